// Frame exchange, link resynchronisation, line control, reset sequences, forced break,
// pod configuration shift, loopback test and pod-bus reads on the emulator board's ports.
// The delay calibration lives in delay.cpp.
#include "target/port_link.h"

#include "platform/portbus.h"
#include "target/board_kind.h"
#include "target/hardware_config.h"

namespace target {
namespace {

// Drives the emulator board by port reads and writes, with every wait bounded by a poll count. The
// control byte is kept in g_link.shadow[2]: the line helpers change bits there, and nothing
// reaches the board until WriteControl sends the byte. A frame or settle is first offered to
// TakeLinkSteps and goes over the ports only when that call does not take it. A timed-out exchange
// leaves linkError set until ClearLinkError, ResyncLink or ResetPortLink clears it. Pod-bus reads
// borrow the link-reset port and the low control nibble for their address.
PortLinkState g_link;

uint16_t Port(uint16_t offset) { return static_cast<uint16_t>(g_link.base + offset); }
uint8_t ReadStatus() { return platform::inp(Port(kPortStatus)); }

void WriteControl() { platform::outp(Port(kPortControl), g_link.shadow[2]); }

// Bit 7 of the control byte equal to the board kind asserts RESET.
void SetResetBit(bool asserted) {
  // On board kind 1 a set bit asserts RESET, on kind 0 a clear bit does, so asserting and
  // releasing swap bit values between the two boards.
  bool bit = asserted ? kBoardKind == 1 : kBoardKind == 0;
  if (bit) {
    g_link.shadow[2] |= kCtrlReset;
  } else {
    g_link.shadow[2] &= static_cast<uint8_t>(~kCtrlReset);
  }
}

void SetBkptBit(bool asserted) {
  if (asserted) {
    // BKPT is active low here: clearing the bit asserts the line.
    g_link.shadow[2] &= static_cast<uint8_t>(~kCtrlBkptReleased);
  } else {
    g_link.shadow[2] |= kCtrlBkptReleased;
  }
}

// Waits for the shifter without touching the link error flag (pod configuration).
void WaitShifterQuietly() {
  for (uint32_t i = 0; i < kShiftPolls; ++i) {
    if (!(ReadStatus() & kStatusShifterBusy)) return;
  }
}

}  // namespace

PortLinkState& PortLink() { return g_link; }
// Only memory is reset. The board keeps its lines until the next WriteControl, and the delay
// calibration falls back to its default.
void ResetPortLink() { g_link = PortLinkState{}; }

void SetPortBase(uint16_t port) { g_link.base = port; }
uint16_t GetPortBase() { return g_link.base; }
uint8_t GetControlShadow() { return g_link.shadow[2]; }
uint16_t GetLinkError() { return g_link.linkError; }
void ClearLinkError() { g_link.linkError = 0; }

// ExchangeFrame and WaitTargetNotBusy hand their steps on to the platform unchanged, so both sides
// must use the same marker for a settle.
static_assert(kSettleStep == platform::kLinkSettle);

uint32_t TakeLinkSteps(uint32_t* steps, uint32_t count) {
  return platform::ShiftFrames(g_link.base, steps, count, kShiftPolls, kTargetBusyPolls);
}

uint32_t ExchangeFrame(uint32_t frame) {
  // Cutting the frame to 17 bits also keeps bit 31 clear, so a frame cannot be mistaken for
  // kSettleStep.
  uint32_t ahead = frame & 0x1FFFFu;
  if (TakeLinkSteps(&ahead, 1) == 1) return ahead;
  // One counter serves the three waits: once it has run out it stays at the limit, so the
  // rest of a failed exchange still writes its bytes but no longer waits.
  uint32_t busy = 0;
  auto wait = [&busy] {
    while (busy < kShiftPolls && (ReadStatus() & kStatusShifterBusy)) ++busy;
    if (busy >= kShiftPolls) {
      g_link.linkError = 1;
    } else {
      // A wait that succeeds gives the next one the full kShiftPolls again.
      busy = 0;
    }
  };
  // Bit 16 goes first, then the two data bytes, high one first: frame 0x11789 is written as 0x80,
  // 0x17, 0x89.
  platform::outp(Port(kPortShiftBit), static_cast<uint8_t>((frame >> 16 & 1u) << 7));
  wait();
  // Each answer part is read after its shift has ended and before the next write starts another.
  uint32_t status = platform::inp(Port(kPortShiftBit));
  platform::outp(Port(kPortShiftByte), static_cast<uint8_t>(frame >> 8));
  wait();
  uint32_t high = platform::inp(Port(kPortShiftByte));
  platform::outp(Port(kPortShiftByte), static_cast<uint8_t>(frame));
  wait();
  uint32_t low = platform::inp(Port(kPortShiftByte));
  return status << 16 | high << 8 | low;
}

void ResyncLink() {
  platform::outp(Port(kPortLinkReset), 0);
  platform::outp(Port(kPortLinkReset), 1);
  // Cleared before the frames, so a time-out during them shows in the flag when the resync
  // returns.
  g_link.linkError = 0;
  for (int i = 0; i < 3; ++i) ExchangeFrame(0x1789);
}

int WaitTargetNotBusy() {
  uint32_t ahead = kSettleStep;
  if (TakeLinkSteps(&ahead, 1) == 1) return 0;
  for (uint32_t i = 0; i < kTargetBusyPolls; ++i) {
    if (!(ReadStatus() & kStatusTargetBusy)) return 0;
  }
  return 1;
}

int TargetInBdm() { return (ReadStatus() & kStatusRunning) ? 0 : 1; }
int TargetRunning() { return TargetInBdm() ? 0 : 1; }

int WaitForBdm(uint32_t ms) {
  for (uint32_t i = 0; i < ms; ++i) {
    if (TargetInBdm()) return 1;
    DelayMs(1);
  }
  // One more look after the last delay; with ms 0 it is the only one.
  return TargetInBdm();
}

int SetBreakRequest(int on) {
  SetBkptBit(on != 0);
  WriteControl();
  DelayMs(0);
  return TargetInBdm();
}

void SetBgndEnable(int on) {
  if (on) {
    g_link.shadow[2] &= static_cast<uint8_t>(~kCtrlBgndDisable);
  } else {
    g_link.shadow[2] |= kCtrlBgndDisable;
  }
  WriteControl();
}

void SetBergConnection(int on) {
  // Only bit 0 of the argument counts, so callers pass 0 or 1.
  g_link.shadow[2] = static_cast<uint8_t>((g_link.shadow[2] & ~kCtrlBerg) | ((on & 1) << 4));
  WriteControl();
}

int ResetSequence(int kind) {
  platform::outp(Port(kPortLinkReset), 1);
  switch (kind) {
    case 0:
      SetResetBit(true);
      WriteControl();
      return 1;
    case 1:
      SetBkptBit(true);
      SetResetBit(true);
      WriteControl();
      // The pod options are shifted out while RESET is still held.
      SendPodConfig(GetPodConfigValue());
      DelayMs(20);
      SetResetBit(false);
      SetBkptBit(false);
      // Both lines are let go by one port write, so BKPT stays asserted for as long as RESET does.
      WriteControl();
      WaitForBdm(1100);
      if (!TargetInBdm()) ForceBdm();
      return TargetInBdm();
    case 2:
      SetResetBit(true);
      SetBkptBit(false);
      // The disable bit stays in the shadow after the reset, until SetBgndEnable(1) clears it.
      g_link.shadow[2] |= kCtrlBgndDisable;
      WriteControl();
      DelayMs(20);
      SetResetBit(false);
      WriteControl();
      return 1;
    case 3:
      SetBkptBit(false);
      SetResetBit(false);
      g_link.shadow[2] |= kCtrlBgndDisable;
      g_link.shadow[2] &= static_cast<uint8_t>(~kCtrlBerg);
      WriteControl();
      return 0;
    case 4:
      // BKPT is left as the shadow has it, so a pending break request outlasts this pulse; kind 5
      // releases it first.
      SetResetBit(true);
      WriteControl();
      DelayMs(20);
      SetResetBit(false);
      WriteControl();
      return 1;
    case 5:
      SetResetBit(true);
      SetBkptBit(false);
      WriteControl();
      DelayMs(20);
      SetResetBit(false);
      WriteControl();
      return 1;
    default:
      return 0;
  }
}

int ForceBdm() {
  if (TargetInBdm()) return 1;
  SetBkptBit(true);
  WriteControl();
  // The link-reset line is pulsed low while BKPT is held asserted.
  platform::outp(Port(kPortLinkReset), 0);
  // A short pulse: the loop must not be optimised away.
  for (volatile int i = 0; i < 20;) {
    i = i + 1;
  }
  platform::outp(Port(kPortLinkReset), 1);
  SetBkptBit(false);
  WriteControl();
  return TargetInBdm();
}

void SendPodConfig(uint32_t value) {
  uint8_t low = static_cast<uint8_t>(value);
  // The low byte goes out rotated left by five: 0x81 becomes 0x30. The cast drops the bits that
  // the shift moves past bit 7.
  uint8_t rotated = static_cast<uint8_t>(low << 5 | low >> 3);
  platform::outp(Port(kPortShiftBit), static_cast<uint8_t>((value >> 17 & 1u) << 7));
  WaitShifterQuietly();
  platform::outp(Port(kPortShiftBit), static_cast<uint8_t>((value >> 16 & 1u) << 7));
  WaitShifterQuietly();
  platform::outp(Port(kPortShiftByte), static_cast<uint8_t>(value >> 8));
  WaitShifterQuietly();
  platform::outp(Port(kPortShiftByte), rotated);
  WaitShifterQuietly();
}

int LoopbackTest() {
  // With the nibble at 0, adding j up to 7 cannot carry into the line bits: 0xB0 gives 0xB0 to
  // 0xB7. The patterns go to the port only, so the next WriteControl returns these bits to 0.
  g_link.shadow[2] &= static_cast<uint8_t>(~kCtrlAddrNibble);
  int matched = 1;
  for (uint8_t j = 0; j < 8; ++j) {
    platform::outp(Port(kPortControl), static_cast<uint8_t>(g_link.shadow[2] + j));
    if ((ReadStatus() & kStatusLoopback) != j) matched = 0;
  }
  return matched;
}

namespace {
// Starts a pod-bus cycle at the address; false when the bus did not finish in time.
bool StartPodBusCycle(uint32_t address) {
  g_link.shadow[0] = static_cast<uint8_t>(address);
  g_link.shadow[1] = static_cast<uint8_t>(address >> 8);
  // Address bits 19-16 share the control byte with the lines, whose four bits must be kept.
  // Address 0x12345 is split into 0x45, 0x23 and nibble 1.
  g_link.shadow[2] = static_cast<uint8_t>((g_link.shadow[2] & 0xF0) | (address >> 16 & 0x0F));
  WriteControl();
  platform::outp(Port(kPortPodHigh), g_link.shadow[1]);
  // Bit 0 of this port is the link-reset line, so it is forced to 1 to keep a memory read from
  // resetting the link. The lowest address bit is therefore not sent; PodBusReadByte picks the odd
  // or even byte by port.
  platform::outp(Port(kPortLinkReset), static_cast<uint8_t>(g_link.shadow[0] | 1));
  for (uint32_t i = 0; i < kPodBusPolls; ++i) {
    if (!(ReadStatus() & kStatusShifterBusy)) return true;
  }
  return false;
}
}  // namespace

int PodBusReadByte(uint32_t address, uint8_t* byte) {
  // On a time-out the caller's byte is left untouched.
  if (!StartPodBusCycle(address)) return -1;
  *byte = platform::inp(Port((address & 1) ? kPortLinkReset : kPortPodHigh));
  return 0;
}

int PodBusReadWord(uint32_t address, uint16_t* word) {
  // An even address and the odd one after it give the same word: 0x1000 and 0x1001 both read the
  // pair at 0x1000.
  if (!StartPodBusCycle(address | 1)) return -1;
  uint16_t raw = platform::inpw(Port(kPortLinkReset));  // low byte from +0 (odd), high from +1 (even)
  *word = raw;
  return 0;
}

}  // namespace target
