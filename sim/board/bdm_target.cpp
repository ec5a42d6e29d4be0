// The target side of background mode: how the chip on the pod answers the 17-bit frames the
// host shifts in. Left out: frames with the control bit set carry no command here.
//
// Protocol state machine
// ----------------------
// Every frame shifts one answer out while it shifts the host's 17 bits in. The answer is
// fixed when the frame starts, so it always belongs to the frame before:
//   - CPU held in reset or not in background mode: status 1, data 0 ("not ready"); the
//     frame itself is not executed, and any word but 0x1789 leaves "target busy" set
//     until a link-reset pulse, so a command sent to a running target fails.
//   - A memory access in progress (Busy) or hung on an address where nothing answers
//     (Hung): "not ready".
//   - Otherwise the next queued answer, or status 0, data 0xFFFF when none is queued.
// When the frame has been shifted in it is taken by the current phase:
//   Idle      0x1789 (no-operation) only clocks answers out; it also starts the second bus
//             cycle of a long read once its high word has been fetched.
//             A command word drops the queued answers and starts the command:
//               - no operands (0x1782 read PC/SP, 0x1788 GO, 0x178A read MAC): executes at
//                 once and queues its results;
//               - with operands: queues "not ready" and goes to Operands;
//               - unknown word, or a frame with the control bit set: queues status 1,
//                 data 0xFFFF.
//   Operands  Each frame is the next operand, taken as it is (0x1789 included). After the
//             last one the command executes; before it, "not ready" is queued. Operand
//             counts: 0x1780 the mask; 0x1781 the mask and one word per mask bit; 0x1783
//             PK, PC, SK, SP; 0x1784/0x1786 address high and low; 0x1785 the address and
//             one data word (two for a long); 0x1787 the address and the word; 0x178B six.
//   Busy      A memory command runs its bus cycles (status "target busy"); when they end
//             the results are queued and the phase is Idle again. Frames are ignored.
//   Hung      A bus cycle found nothing at its address: "target busy" stays set and
//             frames are ignored until a link-reset pulse ends the cycle with a bus error.
// A link-reset pulse, and a chip reset, return to Idle with nothing queued.
//
// Command results: 0x1780 queues the masked registers of CCR, K, IZ, IY, IX, E, D (mask
// bit 0 = CCR); 0x178A queues HR, IR, AM 15-0, AM 31-16, SL<<15 | AM 35-32, XMSK:YMSK;
// 0x178B takes the same six in reverse order. CCR bits 3-0 are PK, which only the
// pointer write changes. 0x1782 queues PK, PC, SK, SP with the PC reported 6 bytes beyond
// the next instruction, as the chip's pipeline shows it; 0x1783 takes the same and removes
// the offset. Data-memory commands carry the size in bits 15-14 of the high address word
// (bit 14 word, else bit 15 long, else byte) and the address bits 19-16 in bits 3-0; a
// long read runs its second bus cycle after the high word has been fetched, so a fault
// there shows as a second busy wait. GO with BKPT held executes one instruction and
// stays in background mode; otherwise the CPU runs.
#include "sim/board/board_internal.h"

#include <bit>


namespace sim::board_detail {
namespace {

constexpr BdmAnswer kNotReady{1, 0x0000};
constexpr BdmAnswer kIdle{0, 0xFFFF};
constexpr BdmAnswer kUnknown{1, 0xFFFF};

bool CpuListening(const EmulatorBoard& b) { return !b.inReset && b.cpu.state == CpuRunState::Background; }

void ClearQueue(BdmTargetState& s) {
  s.queueHead = 0;
  s.queueCount = 0;
}

void Queue(BdmTargetState& s, BdmAnswer a) {
  if (s.queueCount == 8) return;
  s.queue[(s.queueHead + s.queueCount) % 8] = a;
  ++s.queueCount;
}

uint16_t KWord(const CpuRegisters& r) {
  return static_cast<uint16_t>((r.ek & 0xF) << 12 | (r.xk & 0xF) << 8 | (r.yk & 0xF) << 4 | (r.zk & 0xF));
}

uint16_t CpuRegister(const CpuRegisters& r, int index) {
  switch (index) {
    case 0: return r.ccr;
    case 1: return KWord(r);
    case 2: return r.iz;
    case 3: return r.iy;
    case 4: return r.ix;
    case 5: return r.e;
    default: return r.d;
  }
}

void SetCpuRegister(Cpu16& cpu, int index, uint16_t value) {
  CpuRegisters& r = cpu.r;
  switch (index) {
    case 0: r.ccr = static_cast<uint16_t>((value & 0xFFF0) | (r.ccr & 0x000F)); break;
    case 1:
      r.ek = value >> 12 & 0xF;
      r.xk = value >> 8 & 0xF;
      r.yk = value >> 4 & 0xF;
      r.zk = value & 0xF;
      break;
    case 2: r.iz = value; break;
    case 3: r.iy = value; break;
    case 4: r.ix = value; break;
    case 5: r.e = value; break;
    default: r.d = value; break;
  }
}

// Reads the size bytes at address as one big-endian value; false where nothing answers.
bool ReadBytes(EmulatorBoard& b, uint32_t address, int size, uint16_t* value) {
  uint16_t v = 0;
  for (int i = 0; i < size; ++i) {
    uint8_t byte = 0;
    if (!BoardBusRead(b, address + i, &byte)) return false;
    v = static_cast<uint16_t>(v << 8 | byte);
  }
  *value = v;
  return true;
}

// The emulator memory itself where nothing but plain RAM can answer (no chip-select
// decode, below the module block): the same rule the CPU's fast path uses.
uint8_t* PlainRam(EmulatorBoard& b, uint32_t address, int size) {
  if (b.config.chipSelectDecode) return nullptr;
  const uint32_t end = address + static_cast<uint32_t>(size);
  if (end > kModuleBase || end > b.ram.size()) return nullptr;
  return b.ram.data() + address;
}

bool WriteBytes(EmulatorBoard& b, uint32_t address, int size, uint16_t value) {
  if (uint8_t* ram = PlainRam(b, address, size)) {
    for (int i = 0; i < size; ++i) ram[i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    return true;
  }
  for (int i = 0; i < size; ++i) {
    uint8_t byte = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    if (!BoardBusWrite(b, address + i, byte)) return false;
  }
  return true;
}

// Starts the bus cycles of a memory command. Read results wait in pending, and a write in
// writePending, until the cycles end; a cycle that finds nothing hangs instead.
void StartCycles(EmulatorBoard& b, int cycles, bool ok) {
  BdmTargetState& s = b.bdm;
  if (!ok) {
    s.phase = BdmPhase::Hung;
    s.pendingCount = 0;
    s.secondCycle = false;
    s.writePending = false;
    return;
  }
  s.phase = BdmPhase::Busy;
  s.accessEnd = b.lastNanos + static_cast<uint64_t>(cycles) * b.config.accessNanos;
}

uint32_t DataAddress(uint16_t high, uint16_t low) { return static_cast<uint32_t>(high & 0xF) << 16 | low; }

int DataSize(uint16_t high) {
  if (high & 0x4000) return 2;
  if (high & 0x8000) return 4;
  return 1;
}

void ReadMemory(EmulatorBoard& b, uint32_t address, int size) {
  BdmTargetState& s = b.bdm;
  uint16_t value = 0;
  bool ok = ReadBytes(b, address, size == 4 ? 2 : size, &value);
  s.pending[0] = {0, value};
  s.pendingCount = 1;
  if (size == 4) {
    s.secondCycle = true;
    s.secondAddress = (address + 2) & 0xFFFFF;
  }
  StartCycles(b, 1, ok);
}

void WriteMemory(EmulatorBoard& b, uint32_t address, int size, const uint16_t* data) {
  BdmTargetState& s = b.bdm;
  bool ok = PlainRam(b, address, size) != nullptr;
  if (!ok) {
    ok = true;
    for (int i = 0; i < size; ++i) ok = ok && BoardBusAnswers(b, (address + i) & 0xFFFFF, true);
  }
  s.pendingCount = 0;
  s.writePending = ok;
  s.writeAddress = address;
  s.writeSize = size;
  s.writeData[0] = data[0];
  s.writeData[1] = size == 4 ? data[1] : 0;
  StartCycles(b, size == 4 ? 2 : 1, ok);
}

void Go(EmulatorBoard& b) {
  const bool bkptHeld = !(b.control & 0x20);
  if (bkptHeld) {
    CpuStep(b.cpu);
    if (b.cpu.state == CpuRunState::Running) CpuEnterBackground(b.cpu);
  } else {
    CpuResume(b.cpu);
  }
}

void Execute(EmulatorBoard& b) {
  BdmTargetState& s = b.bdm;
  CpuRegisters& r = b.cpu.r;
  const uint16_t* op = s.operands;
  s.phase = BdmPhase::Idle;
  switch (s.command) {
    case 0x1780:
      for (int i = 0; i < 7; ++i) {
        if (op[0] >> i & 1) Queue(s, {0, CpuRegister(r, i)});
      }
      break;
    case 0x1781: {
      int next = 1;
      for (int i = 0; i < 7; ++i) {
        if (op[0] >> i & 1) SetCpuRegister(b.cpu, i, op[next++]);
      }
      break;
    }
    case 0x1782: {
      const uint32_t shown = (r.pc + 6) & 0xFFFFF;
      Queue(s, {0, static_cast<uint16_t>(shown >> 16)});
      Queue(s, {0, static_cast<uint16_t>(shown)});
      Queue(s, {0, static_cast<uint16_t>(r.sk & 0xF)});
      Queue(s, {0, r.sp});
      break;
    }
    case 0x1783: {
      const uint32_t shown = static_cast<uint32_t>(op[0] & 0xF) << 16 | op[1];
      CpuSetPc(b.cpu, (shown - 6) & 0xFFFFF);
      r.sk = op[2] & 0xF;
      r.sp = op[3];
      break;
    }
    case 0x1784: ReadMemory(b, DataAddress(op[0], op[1]), DataSize(op[0])); break;
    case 0x1785: WriteMemory(b, DataAddress(op[0], op[1]), DataSize(op[0]), &op[2]); break;
    case 0x1786: ReadMemory(b, DataAddress(op[0], op[1]), 2); break;
    case 0x1787: WriteMemory(b, DataAddress(op[0], op[1]), 2, &op[2]); break;
    case 0x1788: Go(b); break;
    case 0x178A:
      Queue(s, {0, r.hr});
      Queue(s, {0, r.ir});
      Queue(s, {0, static_cast<uint16_t>(r.am)});
      Queue(s, {0, static_cast<uint16_t>(r.am >> 16)});
      Queue(s, {0, static_cast<uint16_t>((r.sl ? 0x8000 : 0) | (r.am >> 32 & 0xF))});
      Queue(s, {0, static_cast<uint16_t>(r.xmsk << 8 | r.ymsk)});
      break;
    case 0x178B:
      r.xmsk = static_cast<uint8_t>(op[0] >> 8);
      r.ymsk = static_cast<uint8_t>(op[0]);
      r.sl = (op[1] & 0x8000) != 0;
      r.am = (static_cast<uint64_t>(op[1] & 0xF) << 32 | static_cast<uint64_t>(op[2]) << 16 | op[3]);
      r.ir = op[4];
      r.hr = op[5];
      break;
    default: break;
  }
}

// Operands a command word needs before the operands themselves tell more.
int InitialOperands(uint16_t command) {
  switch (command) {
    case 0x1780: return 1;
    case 0x1781: return 1;
    case 0x1782: return 0;
    case 0x1783: return 4;
    case 0x1784: return 2;
    case 0x1785: return 1;
    case 0x1786: return 2;
    case 0x1787: return 3;
    case 0x1788: return 0;
    case 0x178A: return 0;
    case 0x178B: return 6;
    default: return -1;
  }
}

void TakeOperand(EmulatorBoard& b, uint16_t word) {
  BdmTargetState& s = b.bdm;
  s.operands[s.operandCount++] = word;
  if (s.operandCount == 1) {
    if (s.command == 0x1781) s.operandsNeeded = 1 + std::popcount(static_cast<unsigned>(word & 0x7F));
    if (s.command == 0x1785) s.operandsNeeded = DataSize(word) == 4 ? 4 : 3;
  }
  if (s.operandCount >= s.operandsNeeded) {
    Execute(b);
  } else {
    Queue(s, kNotReady);
  }
}

void StartCommand(EmulatorBoard& b, uint16_t word) {
  BdmTargetState& s = b.bdm;
  ClearQueue(s);
  s.secondCycle = false;
  const int needed = InitialOperands(word);
  if (needed < 0) {
    Queue(s, kUnknown);
    return;
  }
  s.command = word;
  s.operandCount = 0;
  s.operandsNeeded = needed;
  if (needed == 0) {
    Execute(b);
  } else {
    s.phase = BdmPhase::Operands;
    Queue(s, kNotReady);
  }
}

}  // namespace

bool TargetBusy(const EmulatorBoard& board) {
  return board.faults.targetStuckBusy || board.bdm.strayCommand || board.bdm.phase == BdmPhase::Busy ||
         board.bdm.phase == BdmPhase::Hung;
}

BdmAnswer NextAnswer(EmulatorBoard& board, bool* fromQueue) {
  *fromQueue = false;
  BdmTargetState& s = board.bdm;
  if (!CpuListening(board) || s.phase == BdmPhase::Busy || s.phase == BdmPhase::Hung) return kNotReady;
  if (s.queueCount == 0) return kIdle;
  BdmAnswer a = s.queue[s.queueHead];
  s.queueHead = (s.queueHead + 1) % 8;
  --s.queueCount;
  *fromQueue = true;
  return a;
}

void UnshiftAnswer(EmulatorBoard& board, const BdmAnswer& answer) {
  BdmTargetState& s = board.bdm;
  if (s.queueCount == 8) return;
  s.queueHead = (s.queueHead + 7) % 8;
  s.queue[s.queueHead] = answer;
  ++s.queueCount;
}

void ProcessFrame(EmulatorBoard& board, uint32_t frame) {
  ++board.frameCount;
  if (board.frameLog.size() < kFrameLogLimit) board.frameLog.push_back(frame);
  BdmTargetState& s = board.bdm;
  if (!CpuListening(board)) {
    if (frame != 0x1789) s.strayCommand = true;
    return;
  }
  const uint16_t word = static_cast<uint16_t>(frame);
  switch (s.phase) {
    case BdmPhase::Busy:
    case BdmPhase::Hung:
      return;
    case BdmPhase::Operands:
      TakeOperand(board, word);
      return;
    case BdmPhase::Idle:
      break;
  }
  if (frame & 0x10000) {
    ClearQueue(s);
    s.secondCycle = false;
    Queue(s, kUnknown);
    return;
  }
  if (word == 0x1789) {
    if (s.secondCycle) {
      s.secondCycle = false;
      uint16_t value = 0;
      bool ok = ReadBytes(board, s.secondAddress, 2, &value);
      s.pending[0] = {0, value};
      s.pendingCount = 1;
      StartCycles(board, 1, ok);
    }
    return;
  }
  StartCommand(board, word);
}

void FinishAccess(EmulatorBoard& board, uint64_t now) {
  BdmTargetState& s = board.bdm;
  if (s.phase != BdmPhase::Busy || board.faults.targetStuckBusy || now < s.accessEnd) return;
  s.phase = BdmPhase::Idle;
  if (s.writePending) {
    s.writePending = false;
    if (s.writeSize == 4) {
      WriteBytes(board, s.writeAddress, 2, s.writeData[0]);
      WriteBytes(board, (s.writeAddress + 2) & 0xFFFFF, 2, s.writeData[1]);
    } else {
      WriteBytes(board, s.writeAddress, s.writeSize, s.writeData[0]);
    }
  }
  for (int i = 0; i < s.pendingCount; ++i) Queue(s, s.pending[i]);
  s.pendingCount = 0;
}

inline void FinishIfBusy(EmulatorBoard& b) {
  if (b.bdm.phase == BdmPhase::Busy) FinishAccess(b, b.lastNanos);
}

// One frame taken ahead of the ports (board_frames.cpp), at the bus times the port-by-port
// exchange reaches the target: write +6, polls, read +6, write +7 (high byte), polls, read
// +7, write +7 (low byte), polls, read +7. It lives here so the target side inlines.
uint32_t ShiftFrameAhead(EmulatorBoard& b, uint64_t access, uint64_t shift, uint32_t frame) {
  ShifterState& sh = b.shifter;
  const uint64_t start = b.lastNanos;
  if (b.faults.faultDelayFrames) --b.faults.faultDelayFrames;
  b.lastNanos = start + access;
  FinishIfBusy(b);
  bool fromQueue = false;
  sh.out = NextAnswer(b, &fromQueue);
  sh.outFromQueue = fromQueue;
  sh.frameControl = static_cast<uint8_t>(frame >> 16 & 1);
  sh.frameData = static_cast<uint16_t>(frame);
  sh.lost = false;
  sh.slow = false;
  b.lastNanos = start + 2 * shift + access;  // the write of the low byte
  FinishIfBusy(b);
  sh.busyUntil = b.lastNanos + b.config.shiftNanos;
  sh.lastIn = static_cast<uint8_t>(sh.out.data);
  sh.position = 0;
  ProcessFrame(b, frame & 0x1FFFF);
  b.lastNanos = start + 3 * shift;
  FinishIfBusy(b);
  return static_cast<uint32_t>(sh.out.status) << 16 | sh.out.data;
}

bool WriteCommandAhead(EmulatorBoard& b, uint64_t access, uint64_t shift, uint32_t* steps) {
  BdmTargetState& s = b.bdm;
  const uint32_t command = steps[0];
  if ((command != 0x1785 && command != 0x1787) || s.phase != BdmPhase::Idle) return false;
  if ((steps[1] | steps[2] | steps[3]) > 0xFFFF) return false;  // a control bit, or no frame
  if (b.faults.loseFrames || b.faults.slowFrames) return false;
  const uint16_t high = static_cast<uint16_t>(steps[1]);
  const int size = command == 0x1787 ? 2 : DataSize(high);
  if (size == 4) return false;  // a long write has one more data frame
  const uint32_t address = DataAddress(high, static_cast<uint16_t>(steps[2]));
  if (!PlainRam(b, address, size)) {
    for (int i = 0; i < size; ++i) {
      if (!BoardBusAnswers(b, (address + i) & 0xFFFFF, true)) return false;  // it hangs: the ports' case
    }
  }
  const uint64_t frame = 3 * shift;
  const uint64_t start = b.lastNanos;
  b.faults.faultDelayFrames = b.faults.faultDelayFrames > 4 ? b.faults.faultDelayFrames - 4 : 0;
  // The command word's answer is what was queued before it; each operand frame shifts out
  // the "not ready" the frame before it queued.
  b.lastNanos = start + access;
  bool fromQueue = false;
  const BdmAnswer first = NextAnswer(b, &fromQueue);
  b.frameCount += 4;
  if (b.frameLog.size() < kFrameLogLimit) {
    for (int i = 0; i < 4 && b.frameLog.size() < kFrameLogLimit; ++i) b.frameLog.push_back(steps[i]);
  }
  // Where StartCommand and three TakeOperand calls leave the queue: three "not ready"
  // answers queued and shifted out again.
  for (int i = 0; i < 3; ++i) s.queue[i] = kNotReady;
  s.queueHead = 3;
  s.queueCount = 0;
  s.secondCycle = false;
  s.command = static_cast<uint16_t>(command);
  s.operands[0] = high;
  s.operands[1] = static_cast<uint16_t>(steps[2]);
  s.operands[2] = static_cast<uint16_t>(steps[3]);
  s.operandCount = 3;
  s.operandsNeeded = 3;
  // The data frame's low byte starts the bus cycles.
  b.lastNanos = start + 3 * frame + 2 * shift + access;
  WriteMemory(b, address, size, &s.operands[2]);
  ShifterState& sh = b.shifter;
  sh.out = kNotReady;
  sh.outFromQueue = true;
  sh.frameControl = 0;
  sh.frameData = static_cast<uint16_t>(steps[3]);
  sh.lost = false;
  sh.slow = false;
  sh.busyUntil = b.lastNanos + b.config.shiftNanos;
  sh.lastIn = static_cast<uint8_t>(kNotReady.data);
  sh.position = 0;
  b.lastNanos = start + 4 * frame;
  FinishIfBusy(b);
  steps[0] = static_cast<uint32_t>(first.status) << 16 | first.data;
  for (int i = 1; i < 4; ++i) steps[i] = static_cast<uint32_t>(kNotReady.status) << 16 | kNotReady.data;
  return true;
}

void AbortBdm(EmulatorBoard& board) {
  BdmTargetState& s = board.bdm;
  s.phase = BdmPhase::Idle;
  ClearQueue(s);
  s.pendingCount = 0;
  s.secondCycle = false;
  s.writePending = false;
  s.strayCommand = false;
  s.operandCount = 0;
}

}  // namespace sim::board_detail
