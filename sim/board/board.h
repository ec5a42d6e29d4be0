// The simulated emulator board: the eight I/O ports the host's port link drives, the
// target's RESET, BKPT and BGND-disable lines, the serial shifter with the target side of
// background mode, the pod's memory bus, emulator memory and the chip's module register
// block. It is a device on the layer's port bus and knows nothing of the host: everything
// it does follows from what is written to and read from its ports, on the layer's clock.
//
// The CPU executes through the core of sim/cpu (core.h) as time passes, caught up lazily
// on each port access. The background-mode protocol the board speaks is written down as a
// state machine at the top of bdm_target.cpp. Left out: the trace board (its own device), chip selects CS3-CS10,
// function-code (space) decoding, and a running CPU's bus cycles that hang: those end with
// a bus error at once, as the chip's bus monitor does.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/portbus.h"
#include "sim/cpu/core.h"

namespace sim {

// The CPU16 chips a pod can carry; each has its own set of on-chip modules.
enum class ChipKind : uint8_t { HC16Z1, HC16Z2, HC16Y1, HC916Y1, HC16X1, HC916X1 };

inline constexpr uint32_t kModuleBase = 0xFF000;  // module register block, 4K
inline constexpr uint32_t kModuleSize = 0x1000;
// The system integration module's reset status register (its low byte) and the bits that
// tell a power-on reset from one on the RESET line.
inline constexpr uint32_t kResetStatusOffset = 0xA07;
inline constexpr uint8_t kResetPowerOn = 0x40;
inline constexpr uint8_t kResetExternal = 0x80;

struct BoardConfig {
  uint32_t memorySize = 1u << 20;  // emulator RAM in bytes
  ChipKind chip = ChipKind::HC16Z1;
  uint32_t cpuClockHz = 16780000;
  // Memory answers only where CSBOOT or CS0-CS2 map it, mirrored to its size.
  bool chipSelectDecode = false;
  // With chipSelectDecode: the memory sits on the upper data byte only, so a chip select
  // programmed as a 16-bit port loses every odd byte.
  bool memory8Bit = false;
  int boardKind = 0;             // 1 = BDM-only interface board: RESET high, loopback echo
  uint32_t shiftNanos = 2000;    // shifter busy after each bit or byte shift
  uint32_t podBusNanos = 500;    // one pod-bus cycle
  uint32_t accessNanos = 4000;   // one background-mode bus cycle
  // Bus time run per port access at most: more than the GUI's 250 ms polling step, so a
  // running target keeps its pace, yet short enough that a host that looks after a long
  // pause does not stall on the backlog.
  uint32_t maxCatchUpNanos = 1000000000;
  // Target time per bus time, in percent: 100 is the chip's own speed; more runs the
  // target faster than real time, at that much more host processor (at most 10000).
  uint32_t speedPercent = 100;
};

// Faults tests switch on; the host must fail cleanly, resynchronise and never hang.
struct BoardFaults {
  bool shifterStuck = false;     // the shifter never goes idle; no frame gets through
  bool targetStuckBusy = false;  // status "target busy" stays set; accesses never finish
  uint32_t loseFrames = 0;       // the next N frames never reach the target
  uint32_t slowFrames = 0;       // the next N frames get through, but each shift takes 20 ms
  uint32_t faultDelayFrames = 0; // frames that pass untouched before loseFrames/slowFrames act
};

struct BdmAnswer {
  uint8_t status;
  uint16_t data;
};

enum class BdmPhase : uint8_t { Idle, Operands, Busy, Hung };

// Target side of background mode (see the state machine in bdm_target.cpp).
struct BdmTargetState {
  BdmPhase phase = BdmPhase::Idle;
  uint16_t command = 0;
  uint16_t operands[8] = {};
  int operandCount = 0;
  int operandsNeeded = 0;
  BdmAnswer queue[8] = {};
  int queueHead = 0;
  int queueCount = 0;
  BdmAnswer pending[2] = {};  // results queued when the running access ends
  int pendingCount = 0;
  uint64_t accessEnd = 0;
  bool secondCycle = false;   // a long read's low word waits for its high word's fetch
  uint32_t secondAddress = 0;
  bool strayCommand = false;  // a command came while the CPU ran: busy until a link reset
  bool writePending = false;  // a write lands when its bus cycles end
  uint32_t writeAddress = 0;
  int writeSize = 0;
  uint16_t writeData[2] = {};
};

// The serial shifter: a frame is a write to +6 followed by two writes to +7; two writes to
// +6 in a row start the 18-bit pod configuration shift instead.
struct ShifterState {
  int position = 0;           // 0 idle, 1 after the control bit, 2 after the high byte
  bool podShift = false;
  int podPosition = 0;
  uint32_t podBits = 0;
  uint8_t frameControl = 0;
  uint16_t frameData = 0;
  BdmAnswer out = {0, 0xFFFF};  // the answer shifted out during this frame
  bool outFromQueue = false;
  bool lost = false;          // this frame does not reach the target
  bool slow = false;
  uint8_t lastIn = 0xFF;      // the byte read back at +7
  uint64_t busyUntil = 0;
};

// The on-chip flash EEPROM of the 68HC916 chips (flash_eeprom.cpp). Its control registers
// live in the module block like every other register; this holds what is not a register:
// the array (non-volatile: kept across resets, lost only at power-on), the latched
// address and data of a programming or erase cycle, and the pulse in progress.
struct FlashEepromState {
  std::vector<uint8_t> array;  // empty on chips without flash
  bool latched = false;
  uint32_t latchOffset = 0;
  uint8_t latchData = 0xFF;
  bool pulsing = false;
  uint64_t pulseAccesses = 0;  // bus accesses since ENPE was set
  // Bits programmed by fewer pulses than the margin needs: they read as programmed but
  // do not hold through a reset. offset -> {bits to clear, pulses so far}.
  struct Pending {
    uint8_t bits = 0;
    uint8_t pulses = 0;
  };
  std::vector<std::pair<uint32_t, Pending>> pending;
  uint32_t pulses = 0;         // effective pulses since power-on (tests)
};

struct EmulatorBoard : platform::PortDevice {
  BoardConfig config;
  BoardFaults faults;
  uint8_t control = 0xB0;     // the control latch (base+2)
  uint8_t podLow = 0;         // base+0 as last written
  uint8_t podHigh = 0;        // base+1
  bool linkResetLow = false;
  bool inReset = false;
  bool bkptDuringReset = false;
  uint32_t podBusAddress = 0;
  ShifterState shifter;
  BdmTargetState bdm;
  std::vector<uint8_t> ram;
  uint8_t modules[kModuleSize] = {};
  FlashEepromState flash;
  Cpu16 cpu;
  uint64_t lastNanos = 0;      // the bus time the board has been brought up to (its present)
  uint64_t cycleRemainder = 0;
  // For tests: every frame that reached the target (17 bits), up to kFrameLogLimit.
  std::vector<uint32_t> frameLog;
  uint64_t frameCount = 0;  // every frame that reached the target, logged or not
  // The last pod configuration shift: the 18 bits as shifted, and the value they encode
  // (the fourth byte goes out rotated left by five).
  uint32_t podConfigRaw = 0;
  uint32_t podConfigValue = 0;
  uint32_t podConfigCount = 0;
  uint32_t linkResets = 0;

  EmulatorBoard() = default;
  EmulatorBoard(const EmulatorBoard&) = delete;  // the CPU's bus points into this board
  EmulatorBoard& operator=(const EmulatorBoard&) = delete;

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;
  uint16_t ReadWord(uint16_t offset) override;
  uint32_t ShiftFrames(uint32_t* steps, uint32_t count, uint32_t shiftPolls, uint32_t busyPolls) override;
};

inline constexpr size_t kFrameLogLimit = 4096;
inline constexpr uint16_t kBoardPortCount = 8;

// Power-on: memory cleared, modules at their reset values, the CPU halted in background
// mode, all lines released, no faults. Call after platform::ResetClock in tests.
void BoardPowerOn(EmulatorBoard& board, const BoardConfig& config = BoardConfig{});

// The memory map as the chip's own bus sees it (modules, then emulator memory by the
// chip-select decode). False where nothing answers.
bool BoardBusRead(EmulatorBoard& board, uint32_t address, uint8_t* value);
bool BoardBusWrite(EmulatorBoard& board, uint32_t address, uint8_t value);
// Whether anything answers a read or write at the address, without accessing it.
bool BoardBusAnswers(const EmulatorBoard& board, uint32_t address, bool write);

// The CPU is executing (not halted in background mode, not held in reset).
bool BoardCpuRunning(const EmulatorBoard& board);
// Lets a running CPU execute the time that has passed, as a port access does. Devices
// that watch the CPU (the trace board) call it before they answer the host.
void BoardCatchUp(EmulatorBoard& board);

// The program's board instance and its place on the port bus.
EmulatorBoard& SimulatedBoard();  // created, powered on, on first use
EmulatorBoard* AttachSimulatedBoard(uint16_t base = 0x200);  // maps it at base if not there yet
void DetachSimulatedBoard();
// Puts a pod with this chip on the program's board: its modules take their reset values
// and a flash array starts erased; memory is kept.
void SetSimulatedChip(ChipKind chip);
bool SimulatedBoardAttached();
void ResetSimulatedBoard();  // unmaps and discards the instance (tests)

}  // namespace sim
