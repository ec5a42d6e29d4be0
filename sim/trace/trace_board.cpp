// The simulated trace board's ports, memories, counters and recording (see trace_board.h).
// Port map: +0 index register (write) / status (read), +1..+3 memory address bits 7-0,
// 15-8, 23-16, +4 sequential data port (the address moves on by one per access), +5
// single data port, +6 control register. Memories wrap at their size, which is how the
// host's sizing finds it. Left out: anything of the board's timing.
#include "sim/trace/trace_board.h"

#include <bit>
#include <cstring>
#include <memory>

#include "sim/board/board.h"

namespace sim {
namespace {

constexpr uint8_t kCtrlBreakOnTrigger = 0x01, kCtrlWindow = 0x02, kCtrlOpcodeMode = 0x08;
constexpr uint8_t kCtrlLatchLoad = 0x10, kCtrlReset = 0x20, kCtrlBreakOnStop = 0x40;
constexpr uint8_t kRunRecording = 0x80;
constexpr uint32_t kPage = 8192;

// Position of an index in the 13-byte frame (indexes 0-10, then 15, then 13); -1 for the
// other indexes.
int FramePlane(uint8_t index) {
  if (index <= 10) return index;
  if (index == 15) return 11;
  if (index == 13) return 12;
  return -1;
}

// The page map answers one byte per 8 KB page at address page << 13; low addresses reach
// the same entries, so the host's sizing (which writes near address 0) sees 2048 bytes.
uint32_t PageMapEntry(uint32_t address) { return (address | address >> 13) & 2047; }

uint8_t ReadMemory(TraceBoard& b, uint8_t index, uint32_t address) {
  int plane = FramePlane(index);
  if (plane >= 0) return b.frames[(address & (b.config.frameDepth - 1)) * 13 + unsigned(plane)];
  switch (index) {
    case 11: return b.pageMap[PageMapEntry(address)];
    case 12: return b.qualifier[address & (b.qualifier.size() - 1)];
    case 14: return b.dataQual.empty() ? 0xFF : uint8_t(b.dataQual[address & 0xFFFF] | 0xF0);
    case 16: return uint8_t(b.repeatCounter);
    case 17: return uint8_t(b.repeatCounter >> 8);
    case 18: return uint8_t(b.frameCounter);
    case 19: return uint8_t(b.frameCounter >> 8);
    case 20: return uint8_t(b.frameCounter >> 16);
    case 21: return uint8_t(b.postCounter);
    case 22: return uint8_t(b.postCounter >> 8);
    case 23: return uint8_t(b.postCounter >> 16);
    default: return 0xFF;
  }
}

// The page map entry and the qualifier page it selects change together.
void SetPageMapEntry(TraceBoard& b, uint32_t entry, uint8_t v) {
  b.pageMap[entry] = v;
  b.qualifierPage[entry] = b.qualifierData + ((uint32_t(v) * kPage) & b.qualifierMask);
}

void SetByte(uint32_t& reg, unsigned shift, uint8_t v) {
  reg = (reg & ~(0xFFu << shift)) | uint32_t(v) << shift;
}

void LoadPreset(TraceBoard& b, uint8_t preset) {
  b.latch1 = (preset & 0xC0) != 0;
  b.latch2 = (preset & 0x30) != 0;
}

void WriteMemory(TraceBoard& b, uint8_t index, uint32_t address, uint8_t v) {
  int plane = FramePlane(index);
  if (plane >= 0) {
    b.frames[(address & (b.config.frameDepth - 1)) * 13 + unsigned(plane)] = v;
    return;
  }
  switch (index) {
    case 11: SetPageMapEntry(b, PageMapEntry(address), v); break;
    case 12:
      // With the latch-load strobe raised, a write at address 0 loads the trigger latches
      // instead of the memory.
      if ((b.control & kCtrlLatchLoad) && (address & 0xFFFFFF) == 0)
        LoadPreset(b, v);
      else
        b.qualifier[address & (b.qualifier.size() - 1)] = v;
      break;
    case 14:
      if (!b.dataQual.empty()) b.dataQual[address & 0xFFFF] = v & 0x0F;
      break;
    case 16: b.repeatCounter = uint16_t((b.repeatCounter & 0xFF00) | v); break;
    case 17: b.repeatCounter = uint16_t((b.repeatCounter & 0x00FF) | v << 8); break;
    case 18: SetByte(b.frameCounter, 0, v); break;
    case 19: SetByte(b.frameCounter, 8, v); break;
    case 20: SetByte(b.frameCounter, 16, v); break;
    case 21: SetByte(b.postCounter, 0, v); break;
    case 22: SetByte(b.postCounter, 8, v); break;
    case 23: SetByte(b.postCounter, 16, v); break;
    default: break;
  }
}

void Listen(void* ctx, const BusCycle& cycle);

// The probe listens exactly while the board records.
void UpdateProbe(TraceBoard& b) {
  if (!b.cpu) return;
  if (b.recording) {
    b.cpu->bus.busCycle = Listen;
    b.cpu->bus.busCycleCtx = &b;
  } else if (b.cpu->bus.busCycleCtx == &b) {
    b.cpu->bus.busCycle = nullptr;
    b.cpu->bus.busCycleCtx = nullptr;
  }
}

void ResetBoard(TraceBoard& b) {
  b.repeatCounter = 0;
  b.frameCounter = 0;
  b.postCounter = 0;
  b.latch1 = b.latch2 = b.triggered = b.finished = false;
  b.wrapped = b.stampOverflow = b.windowOpen = false;
  b.recording = false;
  UpdateProbe(b);
}

void SetRunMode(TraceBoard& b, uint8_t mode) {
  bool start = mode == kRunRecording && b.runMode != kRunRecording;
  bool stop = mode != kRunRecording && b.runMode == kRunRecording;
  b.runMode = mode;
  if (start) {
    b.frameCounter = b.memAddress & 0xFFFFFF;
    b.triggered = b.finished = b.wrapped = b.stampOverflow = b.windowOpen = false;
    b.startCycles = b.cpu ? b.cpu->cycles : 0;
    b.recording = true;
  } else if (stop) {
    b.recording = false;
  }
  UpdateProbe(b);
}

uint8_t Status(const TraceBoard& b) {
  uint8_t s = 0xFF;  // active bits are 0
  if (b.triggered) s &= uint8_t(~0x01);
  if (b.finished) s &= uint8_t(~0x02);
  if (b.wrapped) s &= uint8_t(~0x04);
  if (b.stampOverflow) s &= uint8_t(~0x08);
  if (b.latch2) s &= uint8_t(~0x10);
  if (b.latch1) s &= uint8_t(~0x20);
  return s;
}

// A bus cycle's size and kind as one index for the tables below: bits 1-0 the size
// code, bit 2 a write, bit 3 a program fetch, bit 4 a fetch as an instruction starts.
// (Field by field: the core has just stored them one by one, and a wider load across
// those stores would wait for them.)
[[gnu::always_inline]] inline unsigned CycleIndex(const BusCycle& c) {
  return unsigned(c.size & 3) | unsigned(c.write) << 2 | unsigned(c.program) << 3 |
         unsigned(c.start) << 4;
}
constexpr bool IndexWrite(unsigned i) { return (i & 4) != 0; }
constexpr bool IndexProgram(unsigned i) { return (i & 8) != 0; }
constexpr bool IndexStart(unsigned i) { return (i & 16) != 0; }

// The qualifier codes (bit n for code n) that admit a cycle: 0 none, 3 all; in data mode
// 1 = data reads and 2 = data writes, in opcode mode 1 = data cycles and 2 = program
// fetches.
constexpr uint8_t AdmittingCodes(unsigned index, bool opcodeMode) {
  if (opcodeMode) return IndexProgram(index) ? 0b1100 : 0b1010;
  if (IndexProgram(index)) return 0b1000;
  return IndexWrite(index) ? 0b1100 : 0b1010;
}

// For each mode, cycle index and qualifier byte, which of its four codes admit the cycle,
// placed where the data-qualification nibble keeps the same decision: bit 0 the filter
// (qualifier bits 1-0), bit 3 event 1 (bits 7-6), bit 2 event 2 (bits 5-4), bit 1 event 3
// (bits 3-2). A cycle's decisions are then this byte ANDed with its data's nibble.
struct HitTable {
  uint8_t hits[2][32][256];
};
constexpr HitTable MakeHitTable() {
  HitTable t{};
  for (unsigned mode = 0; mode < 2; mode++)
    for (unsigned index = 0; index < 32; index++)
      for (unsigned q = 0; q < 256; q++) {
        const unsigned codes = AdmittingCodes(index, mode != 0);
        unsigned h = (codes >> (q & 3)) & 1;
        for (unsigned event = 1; event <= 3; event++)
          h |= ((codes >> ((q >> (8 - 2 * event)) & 3)) & 1) << (4 - event);
        t.hits[mode][index][q] = uint8_t(h);
      }
  return t;
}
constexpr HitTable kHits = MakeHitTable();
const uint8_t* HitsForControl(uint8_t control) {
  return &kHits.hits[(control & kCtrlOpcodeMode) ? 1 : 0][0][0];
}

// Frame index 10 by cycle index: the size code in bits 7-6; bit 2 data cycle, bit 1 read
// (a fetch is a read too), bit 0 a fetch that starts nothing.
struct FlagTable {
  uint8_t flags[32];
};
constexpr FlagTable MakeFlagTable() {
  FlagTable t{};
  for (unsigned i = 0; i < 32; i++)
    t.flags[i] = uint8_t((i & 3) << 6 | (IndexProgram(i) ? (IndexStart(i) ? 0x02 : 0x03)
                                                          : (IndexWrite(i) ? 0x04 : 0x06)));
  return t;
}
constexpr FlagTable kFlags = MakeFlagTable();

[[gnu::always_inline]] inline void StoreFrame(TraceBoard& b, uint32_t address, const BusCycle& c,
                                              unsigned index, uint64_t stamp) {
  const uint32_t counter = b.frameCounter;
  uint8_t* f = b.frameData + (counter & b.frameMask) * 13;
  // Address bits 23-0 and timestamp bits 39-0 are the frame's first eight bytes, low byte
  // first; the data word, index 10 (size code in bits 7-6) and index 15 the next four.
  const uint64_t head = (address & 0xFFFFFF) | stamp << 24;
  const uint32_t tail = uint32_t(c.data) | uint32_t(kFlags.flags[index]) << 16 |
                        uint32_t(b.signals[1]) << 24;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(f, &head, 8);
    std::memcpy(f + 8, &tail, 4);
  } else {
    for (unsigned i = 0; i < 8; i++) f[i] = uint8_t(head >> (8 * i));
    for (unsigned i = 0; i < 4; i++) f[8 + i] = uint8_t(tail >> (8 * i));
  }
  f[12] = b.signals[0];
  const uint32_t next = (counter + 1) & 0xFFFFFF;
  b.frameCounter = next;
  if ((next & b.frameMask) == 0) b.wrapped = true;
}

void Finish(TraceBoard& b) {
  b.finished = true;
  b.recording = false;
  UpdateProbe(b);
  if ((b.control & kCtrlBreakOnStop) && b.cpu) b.cpu->breakRequest = true;
}

}  // namespace

namespace {

[[gnu::always_inline]] inline void Record(TraceBoard& b, const BusCycle& c, uint64_t cpuCycles) {
  if (!b.recording) return;
  b.cyclesSeen++;
  // The CPU16 drives address lines 23-20 like line 19.
  const uint32_t address = uint32_t(int32_t(c.address << 12) >> 12) & 0xFFFFFF;
  const uint64_t stamp = cpuCycles - b.startCycles;
  if (stamp >> 39) b.stampOverflow = true;
  const uint8_t q = b.qualifierPage[address >> 13][address & (kPage - 1)];
  const unsigned index = CycleIndex(c);
  const uint8_t control = b.control;
  // Bit 0 the filter, bits 3, 2 and 1 events 1, 2 and 3.
  const unsigned hits = b.hitTable[index * 256 + q] & b.dataQualData[c.data];
  bool record = hits & 1;
  bool trigger = false;
  if (!b.triggered) {
    bool fires = false;
    if (control & kCtrlWindow) {
      if (hits & 8) b.windowOpen = true;
      if (hits & 4) b.windowOpen = false;
      fires = hits & 2;
    } else if (!b.latch1) {
      b.latch1 = hits & 8;
    } else if (!b.latch2) {
      b.latch2 = hits & 4;
    } else {
      fires = hits & 2;
    }
    if (fires) {
      b.repeatCounter = uint16_t(b.repeatCounter - 1);
      if (b.repeatCounter == 0) trigger = true;
    }
  }
  if (control & kCtrlWindow) record = record && b.windowOpen;
  if (trigger) {
    // The trigger cycle is always stored: it is frame 0 of the recording.
    b.triggered = true;
    StoreFrame(b, address, c, index, stamp);
    if ((b.control & kCtrlBreakOnTrigger) && b.cpu) b.cpu->breakRequest = true;
    if (b.postCounter == 0) Finish(b);
    return;
  }
  if (!record) return;
  StoreFrame(b, address, c, index, stamp);
  if (b.triggered && b.postCounter > 0 && --b.postCounter == 0) Finish(b);
}

// The probe's listener: the board is the context, the CPU's count the timestamp.
void Listen(void* ctx, const BusCycle& cycle) {
  auto* b = static_cast<TraceBoard*>(ctx);
  Record(*b, cycle, b->cpu->cycles);
}

}  // namespace

void TraceBoardCycle(TraceBoard& b, const BusCycle& c, uint64_t cpuCycles) { Record(b, c, cpuCycles); }

uint8_t TraceBoard::Read(uint16_t offset) {
  if (beforeAccess) beforeAccess(beforeAccessCtx);
  UpdateProbe(*this);  // a chip power-on re-initialises the CPU's bus
  switch (offset) {
    case 0: return Status(*this);
    case 1: return uint8_t(memAddress);
    case 2: return uint8_t(memAddress >> 8);
    case 3: return uint8_t(memAddress >> 16);
    case 4: {
      uint8_t v = ReadMemory(*this, indexReg, memAddress);
      memAddress = (memAddress + 1) & 0xFFFFFF;
      return v;
    }
    case 5: return ReadMemory(*this, indexReg, memAddress);
    case 6: return control;
    default: return 0xFF;
  }
}

void TraceBoard::Write(uint16_t offset, uint8_t value) {
  if (beforeAccess) beforeAccess(beforeAccessCtx);
  UpdateProbe(*this);
  switch (offset) {
    case 0:
      indexReg = value & 0x1F;
      SetRunMode(*this, value & 0xC0);
      break;
    case 1: SetByte(memAddress, 0, value); break;
    case 2: SetByte(memAddress, 8, value); break;
    case 3: SetByte(memAddress, 16, value); break;
    case 4:
      WriteMemory(*this, indexReg, memAddress, value);
      memAddress = (memAddress + 1) & 0xFFFFFF;
      break;
    case 5: WriteMemory(*this, indexReg, memAddress, value); break;
    case 6:
      // The control register is written through index 24 only.
      if (indexReg != 24) break;
      if ((value & kCtrlReset) && !(control & kCtrlReset)) ResetBoard(*this);
      control = value;
      hitTable = HitsForControl(value);
      break;
    default: break;
  }
}

void TraceBoardPowerOn(TraceBoard& b, const TraceBoardConfig& config) {
  Cpu16* cpu = b.cpu;
  if (cpu && cpu->bus.busCycleCtx == &b) {
    cpu->bus.busCycle = nullptr;
    cpu->bus.busCycleCtx = nullptr;
  }
  b.config = config;
  b.indexReg = 0;
  b.runMode = 0;
  b.memAddress = 0;
  b.control = 0;
  b.hitTable = HitsForControl(0);
  b.frames.assign(size_t(config.frameDepth) * 13 + 3, 0);  // + 3: the last frame's 8-byte head store
  b.frameData = b.frames.data();
  b.frameMask = config.frameDepth - 1;
  b.qualifier.assign(size_t(config.mappingPages) * kPage, 0);
  b.qualifierMask = uint32_t(b.qualifier.size() - 1);
  b.qualifierData = b.qualifier.data();
  for (uint32_t e = 0; e < 2048; e++) SetPageMapEntry(b, e, 0);
  b.dataQual.assign(config.dataOption ? 65536 : 0, 0);
  // Without the option every data value passes every event.
  static const std::vector<uint8_t> kAllPass(65536, 0x0F);
  b.dataQualData = config.dataOption ? b.dataQual.data() : kAllPass.data();
  b.signals[0] = b.signals[1] = 0;
  b.cyclesSeen = 0;
  b.startCycles = 0;
  b.cpu = cpu;
  ResetBoard(b);
}

void ConnectTraceProbe(TraceBoard& b, Cpu16* cpu) {
  if (b.cpu && b.cpu != cpu && b.cpu->bus.busCycleCtx == &b) {
    b.cpu->bus.busCycle = nullptr;
    b.cpu->bus.busCycleCtx = nullptr;
  }
  b.cpu = cpu;
  UpdateProbe(b);
}

namespace {

struct SimulatedTraceInstance {
  std::unique_ptr<TraceBoard> board;
  bool attached = false;
  uint16_t base = 0;
};
SimulatedTraceInstance g_trace;

}  // namespace

TraceBoard& SimulatedTraceBoard() {
  if (!g_trace.board) {
    g_trace.board = std::make_unique<TraceBoard>();
    TraceBoardPowerOn(*g_trace.board);
    EmulatorBoard& emulator = SimulatedBoard();
    ConnectTraceProbe(*g_trace.board, &emulator.cpu);
    g_trace.board->beforeAccess = [](void* ctx) { BoardCatchUp(*static_cast<EmulatorBoard*>(ctx)); };
    g_trace.board->beforeAccessCtx = &emulator;
  }
  return *g_trace.board;
}

TraceBoard* AttachSimulatedTraceBoard(uint16_t base) {
  TraceBoard& board = SimulatedTraceBoard();
  if (!g_trace.attached || g_trace.base != base) {
    if (g_trace.attached) platform::UnmapPortDevice(&board);
    platform::MapPortDevice(base, kTracePortCount, &board);
    g_trace.attached = true;
    g_trace.base = base;
  }
  return &board;
}

void DetachSimulatedTraceBoard() {
  if (g_trace.board) platform::UnmapPortDevice(g_trace.board.get());
  g_trace.attached = false;
}

bool SimulatedTraceBoardAttached() { return g_trace.attached; }

void ResetSimulatedTraceBoard() {
  DetachSimulatedTraceBoard();
  if (g_trace.board) ConnectTraceProbe(*g_trace.board, nullptr);
  g_trace = SimulatedTraceInstance{};
}

}  // namespace sim
