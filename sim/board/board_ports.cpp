// The board's port map, control lines, serial shifter and pod bus, and the clock that
// drives the CPU. Port offsets: +0 link-reset line / pod-bus address 7-0 (read: odd pod-bus
// byte), +1 pod-bus address 15-8 (read: even byte), +2 control latch, +5 status, +6 frame
// control bit / returned status bit, +7 shift byte. The target side of background mode is
// in bdm_target.cpp, the memory map in board_memory.cpp.
#include <algorithm>

#include "platform/clock.h"
#include "sim/board/board_internal.h"

namespace sim {
namespace {

using namespace board_detail;

constexpr uint8_t kCtrlBkptReleased = 0x20;
constexpr uint8_t kCtrlBgndDisable = 0x40;
constexpr uint8_t kCtrlReset = 0x80;
constexpr uint64_t kSlowShiftNanos = 20000000;  // longer than the host's 10000 polls
constexpr uint64_t kForever = UINT64_MAX;

bool ResetAsserted(const EmulatorBoard& b, uint8_t control) {
  return ((control & kCtrlReset) != 0) == (b.config.boardKind == 1);
}

bool CanBreak(CpuRunState state) {
  return state == CpuRunState::Running || state == CpuRunState::Waiting || state == CpuRunState::Stopped;
}

// Brings the target up to the present of the bus clock: finishes a background-mode access
// whose time is up and lets a running CPU execute the cycles the elapsed time allows.
void CatchUp(EmulatorBoard& b) {
  const uint64_t now = platform::BusNanos();
  uint64_t elapsed = now >= b.lastNanos ? now - b.lastNanos : 0;
  b.lastNanos = now;
  FinishAccess(b, now);
  if (!BoardCpuRunning(b) || elapsed == 0) {
    b.cycleRemainder = 0;
    return;
  }
  elapsed = std::min<uint64_t>(elapsed, b.config.maxCatchUpNanos);
  const uint64_t percent = std::clamp<uint64_t>(b.config.speedPercent, 1, 10000);
  const uint64_t hz = static_cast<uint64_t>(b.config.cpuClockHz) * percent / 100u;
  const uint64_t scaled = elapsed * hz + b.cycleRemainder;
  const uint64_t cycles = scaled / 1000000000u;
  b.cycleRemainder = scaled % 1000000000u;
  if (cycles) CpuRun(b.cpu, cycles);
}

void SetShiftBusy(EmulatorBoard& b) {
  ShifterState& sh = b.shifter;
  if (sh.lost) {
    sh.busyUntil = kForever;
  } else {
    sh.busyUntil = b.lastNanos + (sh.slow ? kSlowShiftNanos : b.config.shiftNanos);
  }
}

bool ShifterBusy(const EmulatorBoard& b) {
  return b.faults.shifterStuck || b.lastNanos < b.shifter.busyUntil;
}

void WriteControl(EmulatorBoard& b, uint8_t value) {
  b.control = value;
  const bool bkpt = !(value & kCtrlBkptReleased);
  b.cpu.backgroundEnabled = !(value & kCtrlBgndDisable);
  if (ResetAsserted(b, value)) {
    if (!b.inReset) {
      b.inReset = true;
      b.bkptDuringReset = false;
      AbortBdm(b);
      ResetModules(b);
      b.modules[kResetStatusOffset] = kResetExternal;
    }
    if (bkpt) b.bkptDuringReset = true;
    return;
  }
  if (b.inReset) {
    // Out of reset the CPU fetches its vector; BKPT held during reset makes it enter
    // background mode right after that, unless background mode is disabled.
    b.inReset = false;
    CpuReset(b.cpu);
    if (b.bkptDuringReset && b.cpu.backgroundEnabled) CpuEnterBackground(b.cpu);
    b.cycleRemainder = 0;
  }
  if (bkpt && b.cpu.backgroundEnabled && CanBreak(b.cpu.state)) CpuEnterBackground(b.cpu);
}

void LinkResetPulse(EmulatorBoard& b) {
  ++b.linkResets;
  b.shifter.position = 0;
  b.shifter.podShift = false;
  b.shifter.lost = false;
  b.shifter.slow = false;
  b.shifter.busyUntil = 0;
  // The pulse resets the shifter and ends a hung background-mode bus cycle with a bus error.
  AbortBdm(b);
}

void WriteLinkReset(EmulatorBoard& b, uint8_t value) {
  b.podLow = value;
  if (!(value & 1)) {
    b.linkResetLow = true;
    return;
  }
  if (b.linkResetLow) {
    b.linkResetLow = false;
    LinkResetPulse(b);
  }
  // Bit 0 high with a new low address byte starts a pod-bus cycle.
  b.podBusAddress = static_cast<uint32_t>(b.control & 0x0F) << 16 | static_cast<uint32_t>(b.podHigh) << 8 | value;
  b.shifter.busyUntil = std::max(b.shifter.busyUntil, b.lastNanos + b.config.podBusNanos);
}

void WriteShiftBit(EmulatorBoard& b, uint8_t value) {
  ShifterState& sh = b.shifter;
  const uint8_t bit = value >> 7 & 1;
  if (sh.position == 1 && !sh.podShift && !sh.lost) {
    // A second control bit in a row: this is the pod configuration shift, not a frame.
    if (sh.outFromQueue) UnshiftAnswer(b, sh.out);
    sh.outFromQueue = false;
    sh.podShift = true;
    sh.podPosition = 2;
    sh.podBits = static_cast<uint32_t>(sh.frameControl) << 1 | bit;
    SetShiftBusy(b);
    return;
  }
  sh.podShift = false;
  sh.position = 1;
  sh.frameControl = bit;
  sh.frameData = 0;
  sh.lost = b.faults.shifterStuck;
  sh.slow = false;
  if (b.faults.faultDelayFrames) {
    --b.faults.faultDelayFrames;
  } else if (!sh.lost && b.faults.loseFrames) {
    --b.faults.loseFrames;
    sh.lost = true;
  } else if (!sh.lost && b.faults.slowFrames) {
    --b.faults.slowFrames;
    sh.slow = true;
  }
  if (sh.lost) {
    sh.out = {1, 0xFFFF};
    sh.outFromQueue = false;
  } else {
    sh.out = NextAnswer(b, &sh.outFromQueue);
  }
  SetShiftBusy(b);
}

void WriteShiftByte(EmulatorBoard& b, uint8_t value) {
  ShifterState& sh = b.shifter;
  if (sh.podShift) {
    sh.podBits = sh.podBits << 8 | value;
    if (++sh.podPosition == 4) {
      const uint8_t low = static_cast<uint8_t>(sh.podBits);
      b.podConfigRaw = sh.podBits & 0x3FFFF;
      b.podConfigValue = (b.podConfigRaw & 0x3FF00) | static_cast<uint8_t>(low >> 5 | low << 3);
      ++b.podConfigCount;
      sh.podShift = false;
      sh.position = 0;
    }
    sh.lastIn = 0xFF;
    SetShiftBusy(b);
    return;
  }
  if (sh.position == 1) {
    sh.frameData = static_cast<uint16_t>(value << 8);
    sh.lastIn = sh.lost ? 0xFF : static_cast<uint8_t>(sh.out.data >> 8);
    sh.position = 2;
  } else if (sh.position == 2) {
    sh.frameData = static_cast<uint16_t>(sh.frameData | value);
    sh.lastIn = sh.lost ? 0xFF : static_cast<uint8_t>(sh.out.data);
    sh.position = 0;
    SetShiftBusy(b);
    if (!sh.lost) ProcessFrame(b, static_cast<uint32_t>(sh.frameControl) << 16 | sh.frameData);
    return;
  } else {
    sh.lastIn = 0xFF;  // a byte outside any frame goes nowhere
  }
  SetShiftBusy(b);
}

uint8_t ReadStatus(const EmulatorBoard& b) {
  uint8_t status = 0;
  if (b.config.boardKind == 1) status |= b.control & 0x07;
  if (TargetBusy(b)) status |= 0x08;
  if (ShifterBusy(b)) status |= 0x10;
  if (b.inReset || b.cpu.state != CpuRunState::Background) status |= 0x20;
  return status;
}

uint8_t PodBusByte(const EmulatorBoard& b, uint32_t address) {
  return address < b.ram.size() ? b.ram[address] : 0xFF;
}

}  // namespace

bool BoardCpuRunning(const EmulatorBoard& board) {
  return !board.inReset && board.cpu.state == CpuRunState::Running;
}

void BoardPowerOn(EmulatorBoard& board, const BoardConfig& config) {
  board.config = config;
  board.faults = BoardFaults{};
  board.control = 0xB0;
  board.podLow = board.podHigh = 0;
  board.linkResetLow = false;
  board.inReset = false;
  board.bkptDuringReset = false;
  board.podBusAddress = 0;
  board.shifter = ShifterState{};
  board.bdm = BdmTargetState{};
  board.ram.assign(std::max<uint32_t>(config.memorySize, 2), 0);
  FlashPowerOn(board);
  ResetModules(board);
  board.modules[kResetStatusOffset] = kResetPowerOn;
  AttachCpuBus(board);
  board.cpu.backgroundEnabled = true;
  CpuEnterBackground(board.cpu);
  board.lastNanos = platform::BusNanos();
  board.cycleRemainder = 0;
  board.frameLog.clear();
  board.frameCount = 0;
  board.podConfigRaw = board.podConfigValue = board.podConfigCount = 0;
  board.linkResets = 0;
}

uint8_t EmulatorBoard::Read(uint16_t offset) {
  CatchUp(*this);
  switch (offset) {
    case 0: return PodBusByte(*this, podBusAddress | 1);
    case 1: return PodBusByte(*this, podBusAddress & ~1u);
    case 5: return ReadStatus(*this);
    case 6: return shifter.lost ? 1 : shifter.out.status;
    case 7: return shifter.lastIn;
    default: return 0xFF;
  }
}

uint16_t EmulatorBoard::ReadWord(uint16_t offset) {
  if (offset != 0) return PortDevice::ReadWord(offset);
  CatchUp(*this);
  return static_cast<uint16_t>(PodBusByte(*this, podBusAddress & ~1u) << 8 | PodBusByte(*this, podBusAddress | 1));
}

void EmulatorBoard::Write(uint16_t offset, uint8_t value) {
  CatchUp(*this);
  switch (offset) {
    case 0: WriteLinkReset(*this, value); break;
    case 1: podHigh = value; break;
    case 2: WriteControl(*this, value); break;
    case 6: WriteShiftBit(*this, value); break;
    case 7: WriteShiftByte(*this, value); break;
    default: break;
  }
}

void BoardCatchUp(EmulatorBoard& board) { CatchUp(board); }

}  // namespace sim
