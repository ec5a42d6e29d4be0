// The lowest layer of target access: the emulator board's eight I/O ports turned into
// 17-bit serial frame exchanges with the target's background debug interface, the RESET,
// BKPT and pod option lines, direct reads of the pod's memory bus, status queries, and
// the millisecond delay used for all hardware timing.
//
// Every wait on the board is a bounded poll; nothing here yields or shows a message, and
// only the millisecond delay on real hardware sleeps. A simulated board takes frames and
// settles ahead of the ports when their outcome is certain (TakeLinkSteps); every other
// frame goes over the ports as described. The BDM commands built on the frame exchange are
// in bdm_commands.h.
#pragma once
#include <cstdint>

namespace target {

// Port offsets from the base.
inline constexpr uint16_t kPortLinkReset = 0;  // w: bit 0 link-reset line; pod-bus addr 7-0. r: odd byte
inline constexpr uint16_t kPortPodHigh = 1;    // w: pod-bus addr 15-8. r: even byte
inline constexpr uint16_t kPortControl = 2;    // w: control byte (shadowed)
inline constexpr uint16_t kPortStatus = 5;     // r: status byte
inline constexpr uint16_t kPortShiftBit = 6;   // w: frame bit 16 in bit 7. r: returned status bit
inline constexpr uint16_t kPortShiftByte = 7;  // w/r: eight bits shifted out / in

// Control byte bits.
inline constexpr uint8_t kCtrlAddrNibble = 0x0F;
inline constexpr uint8_t kCtrlBerg = 0x10;        // 1 = pod through the BERG connector
inline constexpr uint8_t kCtrlBkptReleased = 0x20;
inline constexpr uint8_t kCtrlBgndDisable = 0x40;
inline constexpr uint8_t kCtrlReset = 0x80;       // asserted when equal to the board kind

// Status byte bits.
inline constexpr uint8_t kStatusLoopback = 0x07;
inline constexpr uint8_t kStatusTargetBusy = 0x08;
inline constexpr uint8_t kStatusShifterBusy = 0x10;
inline constexpr uint8_t kStatusRunning = 0x20;

inline constexpr uint32_t kShiftPolls = 10000;
inline constexpr uint32_t kTargetBusyPolls = 10000;
inline constexpr uint32_t kPodBusPolls = 100;
inline constexpr uint8_t kInitialControl = 0xB0;

struct PortLinkState {
  uint16_t base = 0x200;
  uint8_t shadow[3] = {0, 0, kInitialControl};  // base+0, base+1, base+2 as last written
  uint16_t linkError = 0;                       // set by a frame exchange that timed out
  uint32_t loopsPerMs = 1000;                   // delay calibration
  // How often a BDM command that failed on the link is sent in all (after a resync each
  // time); 1 is the single attempt of the bare command set.
  uint8_t commandAttempts = 3;
};

PortLinkState& PortLink();
void ResetPortLink();  // back to the start-up state (tests)

void SetPortBase(uint16_t port);
uint16_t GetPortBase();
uint8_t GetControlShadow();
uint16_t GetLinkError();
void ClearLinkError();

// A step of a run handed to TakeLinkSteps: a 17-bit frame, or this wait for the target to
// finish its command (what WaitTargetNotBusy does).
inline constexpr uint32_t kSettleStep = 0x80000000u;
// The board on the bus takes what it can of the run in one call: frames become their answers,
// settles 0. Returns how many steps it took from the start (0 on real hardware, and whenever
// a fault or time-out might show); the caller drives the rest with ExchangeFrame and
// WaitTargetNotBusy.
uint32_t TakeLinkSteps(uint32_t* steps, uint32_t count);

// One full-duplex 17-bit exchange; bit 16 is the control bit. Returns the target's status
// byte << 16 | received data word. A shifter time-out sets the link error flag.
uint32_t ExchangeFrame(uint32_t frame);
// Link-reset pulse, flag cleared, three no-operation frames.
void ResyncLink();
// 0 when the target finished its command, 1 after the polls ran out.
int WaitTargetNotBusy();
int TargetInBdm();
int TargetRunning();
// Polls TargetInBdm up to ms times, 1 ms apart; returns TargetInBdm.
int WaitForBdm(uint32_t ms);
// BKPT asserted when on; returns TargetInBdm after the change.
int SetBreakRequest(int on);
void SetBgndEnable(int on);
void SetBergConnection(int on);
// Kinds 0-5: hold in reset, reset into background mode, reset and run with background
// mode disabled, let go, reset pulse, reset pulse with BKPT released. 1/0.
int ResetSequence(int kind);
// Break with a forced bus error; returns TargetInBdm.
int ForceBdm();
void SendPodConfig(uint32_t value);
// 1 when the board echoes control bits 0-2 in status bits 0-2.
int LoopbackTest();
// 0 on success, -1 when the pod bus did not finish its cycle.
int PodBusReadByte(uint32_t address, uint8_t* byte);
int PodBusReadWord(uint32_t address, uint16_t* word);

void CalibrateDelay();
void DelayMs(uint32_t n);

}  // namespace target
