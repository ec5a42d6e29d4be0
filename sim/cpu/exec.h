// Shared machinery of the CPU16 core's instruction handlers: the per-opcode dispatch entry,
// the execution context of one instruction, memory access with the bus-cycle listener,
// the stack, condition-code helpers and 20-bit address arithmetic. Everything here is
// inline because it sits on the per-instruction path. Leaves out the instruction semantics
// (ops_*.cpp) and the table building (dispatch.cpp); interrupt inputs are not modelled.
#pragma once
#include <bit>
#include <cstdint>

#include "sim/cpu/core.h"

namespace sim::cpu {

// Condition code bits (the PK nibble is bits 3-0, the IP field bits 7-5).
constexpr uint16_t kC = 0x0100, kV = 0x0200, kZ = 0x0400, kN = 0x0800;
constexpr uint16_t kEV = 0x1000, kH = 0x2000, kMV = 0x4000, kS = 0x8000;
constexpr uint16_t kSM = 0x0010;
constexpr uint32_t kAddrMask = 0xFFFFF;

// Exception vector numbers (vector address = number * 2, bank 0).
constexpr uint8_t kVecBusError = 5, kVecSwi = 6, kVecIllegal = 7, kVecZeroDivide = 8;

// How an instruction's operand is prepared before its semantics run. The indexed forms
// come per register so that each executor knows its form at compile time.
enum DispatchKind : uint8_t {
  kdNone,   // the semantics read what they need themselves
  kdImm8,   // v = operand byte
  kdImm16,  // v = operand word
  kdInd8X,
  kdInd8Y,
  kdInd8Z,  // ea = reg + unsigned byte
  kdInd16X,
  kdInd16Y,
  kdInd16Z,  // ea = reg + signed word
  kdEX,
  kdEY,
  kdEZ,   // ea = reg + signed E
  kdExt,  // ea = EK:word
  kdInd20X,
  kdInd20Y,
  kdInd20Z,  // ea = reg + 20-bit field
  kdExt20,   // ea = 20-bit field
  kdRel8,    // ea = instruction + 6 + signed byte
  kdRel16,   // ea = instruction + 6 + signed word
  kdCount,
};

struct OpEntry;

// One instruction in flight, as the semantics see it. It lives in registers: the
// executor that builds it is instantiated per form and inlines the semantics.
struct Ex {
  const uint8_t* ib;  // instruction bytes (at least 6 readable)
  const OpEntry* op;
  uint32_t pc0;  // address of the instruction
  uint32_t ea;
  uint32_t v;
  uint32_t cyc;
  uint8_t kind;  // DispatchKind, a constant inside each executor
  bool fast;     // the operand at ea is wholly in plain RAM (checked by the executor)
};

// Instruction semantics, and the executor the dispatch table calls (returns cycles).
using OpFn = void (*)(Cpu16&, Ex&);
// Cycles come back 64 bits wide so the run loop adds them without widening.
using ExecFn = uint64_t (*)(Cpu16&, const OpEntry&, const uint8_t* ib, uint32_t pc0);

struct OpEntry {
  ExecFn fn;
  // The same instruction while a bus-cycle listener is set: every data access then goes
  // the watched way, so this executor goes there at once instead of checking for plain
  // RAM first.
  ExecFn listened;
  uint8_t aoff;      // offset of the address/immediate field in the instruction
  uint8_t len;       // instruction length in bytes
  uint8_t cyc;       // cycles (branch taken)
  uint8_t cycOther;  // branch not taken
  uint8_t perItem;   // PSHM/PULM per register, RMAC per repetition
  uint8_t kind;      // DispatchKind (for tests and tools; the executor has it built in)
};

// Asks the run loop to look at the CPU (state, faults, the break line) before the next
// instruction: it ends the loop's inner stretch by zeroing the limit it compares against.
inline void RaiseAttention(Cpu16& c) {
  c.attention = true;
  c.runLimit = 0;
}

// Memory. c.dataLimit is the fast RAM window, or 0 while a bus-cycle listener is set, so
// one compare decides between plain RAM and the watched path (memory.cpp), which goes
// through the callbacks outside the window and reports every access to the listener.
// The bytes outside the fast window, through the callbacks (memory.cpp).
uint8_t BusRead8(Cpu16& c, uint32_t a);
void BusWrite8(Cpu16& c, uint32_t a, uint8_t v);
// A word as two byte accesses, high byte first (one call on the watched path).
uint16_t BusRead16(Cpu16& c, uint32_t a);
void BusWrite16(Cpu16& c, uint32_t a, uint16_t v);
// The fast window, never beyond the 1 MB address space (so accesses wrap at its top).
inline uint32_t FastWindow(const Cpu16& c) {
  return c.bus.fastLimit < kAddrMask + 1 ? c.bus.fastLimit : kAddrMask + 1;
}
inline uint32_t DataLimit(const Cpu16& c) { return c.bus.busCycle ? 0 : FastWindow(c); }

inline uint32_t Sext8(uint32_t v) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
}
inline uint32_t Sext16(uint32_t v) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
}
inline uint16_t W(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Big-endian words of plain RAM as one host load or store each (the target is big-endian).
[[gnu::always_inline]] inline uint16_t RamWord(const uint8_t* p) {
  uint16_t v;
  __builtin_memcpy(&v, p, 2);
  return __builtin_bswap16(v);
}
[[gnu::always_inline]] inline void SetRamWord(uint8_t* p, uint16_t v) {
  v = __builtin_bswap16(v);
  __builtin_memcpy(p, &v, 2);
}

// Tells the listener about one bus cycle. It is looked up for every cycle: a listener may
// take itself off the bus from inside a report (a trace board whose recording has ended),
// and then hears nothing more.
[[gnu::always_inline]] inline void ReportCycle(Cpu16& c, uint32_t a, uint16_t data, uint8_t size,
                                               bool write, bool program, bool start = false) {
  if (BusCycleFn listener = c.bus.busCycle)
    listener(c.bus.busCycleCtx, BusCycle{a & kAddrMask, data, size, write, program, start});
}
// The prefetch of an instruction that lies in the fast window: the words come straight
// from RAM, only the listener is called. The queue runs on by the length of the last
// instruction, or starts afresh after a change of flow: one, two or three words, the
// last of them (pc0 + 4) the one that signals the start of the instruction at pc0.
[[gnu::always_inline]] inline void PrefetchFast(Cpu16& c, uint32_t pc0) {
  const uint32_t missing = pc0 + 6 - c.prefetchEnd;  // bytes, when the queue runs on
  if (missing == 0) return;
  const uint8_t* const ram = c.bus.ram;
  c.prefetchEnd = pc0 + 6;
  if (missing == 2) [[likely]] {
    ReportCycle(c, pc0 + 4, RamWord(ram + pc0 + 4), 2, false, true, true);
    return;
  }
  if (missing == 4) {
    ReportCycle(c, pc0 + 2, RamWord(ram + pc0 + 2), 2, false, true, false);
  } else {
    ReportCycle(c, pc0, RamWord(ram + pc0), 2, false, true, false);
    ReportCycle(c, pc0 + 2, RamWord(ram + pc0 + 2), 2, false, true, false);
  }
  ReportCycle(c, pc0 + 4, RamWord(ram + pc0 + 4), 2, false, true, true);
}

// The watched path: plain RAM straight, the rest through the callbacks, and the listener
// told about each access. Inline, since with a listener every data access comes here.
[[gnu::always_inline]] inline uint8_t WatchedRead8(Cpu16& c, uint32_t a) {
  a &= kAddrMask;
  uint8_t v = a < c.bus.fastLimit ? c.bus.ram[a] : BusRead8(c, a);
  ReportCycle(c, a, v, 1, false, false);
  return v;
}
[[gnu::always_inline]] inline uint16_t WatchedRead16(Cpu16& c, uint32_t a) {
  a &= kAddrMask;
  uint16_t v = a + 1 < c.bus.fastLimit ? RamWord(c.bus.ram + a) : BusRead16(c, a);
  ReportCycle(c, a, v, 2, false, false);
  return v;
}
[[gnu::always_inline]] inline void WatchedWrite8(Cpu16& c, uint32_t a, uint8_t v) {
  a &= kAddrMask;
  if (a < c.bus.fastLimit)
    c.bus.ram[a] = v;
  else
    BusWrite8(c, a, v);
  ReportCycle(c, a, v, 1, true, false);
}
[[gnu::always_inline]] inline void WatchedWrite16(Cpu16& c, uint32_t a, uint16_t v) {
  a &= kAddrMask;
  if (a + 1 < c.bus.fastLimit)
    SetRamWord(c.bus.ram + a, v);
  else
    BusWrite16(c, a, v);
  ReportCycle(c, a, v, 2, true, false);
}

[[gnu::always_inline]] inline uint8_t Rd8(Cpu16& c, uint32_t a) {
  if (a < c.dataLimit) [[likely]]
    return c.bus.ram[a];
  return WatchedRead8(c, a);
}
[[gnu::always_inline]] inline uint16_t Rd16(Cpu16& c, uint32_t a) {
  if (a + 1 < c.dataLimit) [[likely]]
    return RamWord(c.bus.ram + a);
  return WatchedRead16(c, a);
}
[[gnu::always_inline]] inline void Wr8(Cpu16& c, uint32_t a, uint8_t v) {
  if (a < c.dataLimit) [[likely]]
    c.bus.ram[a] = v;
  else
    WatchedWrite8(c, a, v);
}
[[gnu::always_inline]] inline void Wr16(Cpu16& c, uint32_t a, uint16_t v) {
  if (a + 1 < c.dataLimit) [[likely]] {
    SetRamWord(c.bus.ram + a, v);
  } else {
    WatchedWrite16(c, a, v);
  }
}

// Stores to the instruction's own operand: an executor that has already checked the
// operand lies in plain RAM (x.fast, a constant inside it) stores without a check.
struct Ex;
inline void StoreOp8(Cpu16& c, const Ex& x, uint8_t v);
inline void StoreOp16(Cpu16& c, const Ex& x, uint16_t v);

// 20-bit register views.
inline uint32_t X20(const Cpu16& c) { return uint32_t(c.r.xk) << 16 | c.r.ix; }
inline uint32_t Y20(const Cpu16& c) { return uint32_t(c.r.yk) << 16 | c.r.iy; }
inline uint32_t Z20(const Cpu16& c) { return uint32_t(c.r.zk) << 16 | c.r.iz; }
inline uint32_t SP20(const Cpu16& c) { return uint32_t(c.r.sk) << 16 | c.r.sp; }
inline void SetX20(Cpu16& c, uint32_t v) {
  c.r.ix = uint16_t(v);
  c.r.xk = (v >> 16) & 0xF;
}
inline void SetY20(Cpu16& c, uint32_t v) {
  c.r.iy = uint16_t(v);
  c.r.yk = (v >> 16) & 0xF;
}
inline void SetZ20(Cpu16& c, uint32_t v) {
  c.r.iz = uint16_t(v);
  c.r.zk = (v >> 16) & 0xF;
}
inline void SetSP20(Cpu16& c, uint32_t v) {
  c.r.sp = uint16_t(v);
  c.r.sk = (v >> 16) & 0xF;
}
inline uint32_t Reg20(const Cpu16& c, unsigned r) {
  return r == 0 ? X20(c) : r == 1 ? Y20(c) : Z20(c);
}
inline void SetReg20(Cpu16& c, unsigned r, uint32_t v) {
  if (r == 0)
    SetX20(c, v);
  else if (r == 1)
    SetY20(c, v);
  else
    SetZ20(c, v);
}
inline uint16_t KWord(const Cpu16& c) {
  return uint16_t(c.r.ek << 12 | c.r.xk << 8 | c.r.yk << 4 | c.r.zk);
}
inline void SetKWord(Cpu16& c, uint16_t k) {
  c.r.ek = k >> 12 & 0xF;
  c.r.xk = k >> 8 & 0xF;
  c.r.yk = k >> 4 & 0xF;
  c.r.zk = k & 0xF;
}

inline uint8_t A(const Cpu16& c) { return uint8_t(c.r.d >> 8); }
inline uint8_t B(const Cpu16& c) { return uint8_t(c.r.d); }
// One byte store into D where the host's byte order allows it.
inline void SetA(Cpu16& c, uint8_t v) {
  if constexpr (std::endian::native == std::endian::little)
    reinterpret_cast<uint8_t*>(&c.r.d)[1] = v;
  else
    c.r.d = uint16_t((c.r.d & 0x00FF) | v << 8);
}
inline void SetB(Cpu16& c, uint8_t v) {
  if constexpr (std::endian::native == std::endian::little)
    reinterpret_cast<uint8_t*>(&c.r.d)[0] = v;
  else
    c.r.d = uint16_t((c.r.d & 0xFF00) | v);
}

// Stack: SK:SP points at the next free word. A word push stores at SK:SP and SK:SP + 1,
// then SK:SP - 2 (20-bit); a pull is the mirror image. A byte push goes into the higher
// byte of the free word (SK:SP + 1) and leaves SK:SP one lower; a byte pull reads the
// byte the last push stored (SK:SP + 2) and leaves SK:SP one higher, so byte and word
// traffic share one layout and SP may end up odd.
[[gnu::always_inline]] inline void Push16(Cpu16& c, uint16_t v) {
  uint32_t s = SP20(c);
  Wr16(c, s, v);
  SetSP20(c, (s - 2) & kAddrMask);
}
[[gnu::always_inline]] inline uint16_t Pull16(Cpu16& c) {
  uint32_t s = (SP20(c) + 2) & kAddrMask;
  SetSP20(c, s);
  return Rd16(c, s);
}
// Calls and returns move two words at a time: one check for the pair when both lie in
// plain RAM and SK:SP does not wrap at the ends of the address space, one SP update. The
// careful way is out of line, so the executors of calls and returns need no stack frame.
[[gnu::noinline]] void Push16PairSlow(Cpu16& c, uint16_t first, uint16_t second);
[[gnu::noinline]] void Pull16PairSlow(Cpu16& c, uint16_t* first, uint16_t* second);
[[gnu::always_inline]] inline void Push16Pair(Cpu16& c, uint16_t first, uint16_t second) {
  uint32_t s = SP20(c);
  uint32_t low = s - 2;
  if (low < s && s + 1 < c.dataLimit) [[likely]] {
    SetRamWord(c.bus.ram + s, first);
    SetRamWord(c.bus.ram + low, second);
    SetSP20(c, (s - 4) & kAddrMask);
  } else {
    Push16PairSlow(c, first, second);
  }
}
// Pulls two words: the one pushed last comes back in *first.
[[gnu::always_inline]] inline void Pull16Pair(Cpu16& c, uint16_t* first, uint16_t* second) {
  uint32_t s = SP20(c);
  if (s + 5 < c.dataLimit) [[likely]] {
    *first = RamWord(c.bus.ram + s + 2);
    *second = RamWord(c.bus.ram + s + 4);
    SetSP20(c, (s + 4) & kAddrMask);
  } else {
    Pull16PairSlow(c, first, second);
  }
}
inline void Push8(Cpu16& c, uint8_t v) {
  uint32_t s = SP20(c);
  Wr8(c, (s + 1) & kAddrMask, v);
  SetSP20(c, (s - 1) & kAddrMask);
}
inline uint8_t Pull8(Cpu16& c) {
  uint32_t s = SP20(c);
  uint8_t v = Rd8(c, (s + 2) & kAddrMask);
  SetSP20(c, (s + 1) & kAddrMask);
  return v;
}

// Program counter with PK kept in step. A change of flow empties the prefetch queue. The
// CPU has no odd program addresses: bit 0 of every new PC is dropped (an odd branch
// offset, jump address, stacked return address or vector rounds down).
// A change of bank asks the run loop to look: its fast path knows where the current bank
// ends and would otherwise miss the end of the new one. (The old PC is compared rather
// than PK, which RTI has already taken from the stack.)
inline void SetPc(Cpu16& c, uint32_t pc) {
  pc &= kAddrMask & ~1u;
  if (((pc ^ c.r.pc) >> 16) != 0) [[unlikely]]
    RaiseAttention(c);
  c.r.pc = pc;
  c.prefetchEnd = ~0u;
  c.r.ccr = uint16_t((c.r.ccr & 0xFFF0) | (pc >> 16));
}

// Condition codes. Inside a run N, Z, V and C are kept as results (Cpu16::nzN, nzZ, cfV,
// cfC) and those bits of r.ccr mean nothing; every reader of the whole register goes
// through Ccr and every writer through SetCcr. LoadNZ and StoreNZ move them in and out of
// r.ccr at the edges of CpuStep and CpuRun. Most results are never looked at, so storing
// them is cheaper than working out the flag bits each time.
constexpr uint32_t kCfC = 0x10000;     // C in cfC
constexpr uint32_t kCfV = 0x80000000;  // V in cfV
inline uint16_t Ccr(const Cpu16& c) {
  return uint16_t((c.r.ccr & ~(kN | kZ | kV | kC)) | (int32_t(c.nzN) < 0 ? kN : 0) |
                  (c.nzZ == 0 ? kZ : 0) | ((c.cfV >> 22) & kV) | ((c.cfC >> 8) & kC));
}
inline void LoadNZ(Cpu16& c) {
  c.nzN = (c.r.ccr & kN) ? 0x80000000u : 0;
  c.nzZ = (c.r.ccr & kZ) ? 0 : 1;
  c.cfC = (c.r.ccr & kC) ? kCfC : 0;
  c.cfV = (c.r.ccr & kV) ? kCfV : 0;
}
inline void StoreNZ(Cpu16& c) { c.r.ccr = Ccr(c); }
inline void SetCcr(Cpu16& c, uint16_t v) {
  c.r.ccr = v;
  LoadNZ(c);
}
inline bool FlagN(const Cpu16& c) { return int32_t(c.nzN) < 0; }
inline bool FlagZ(const Cpu16& c) { return c.nzZ == 0; }
inline bool FlagC(const Cpu16& c) { return c.cfC & kCfC; }
inline bool FlagV(const Cpu16& c) { return int32_t(c.cfV) < 0; }
// N and Z of an 8- or 16-bit result: shifted so its sign is bit 31 and nothing else is left.
[[gnu::always_inline]] inline void SetNZ8(Cpu16& c, uint32_t r) {
  uint32_t v = r << 24;
  c.nzN = v;
  c.nzZ = v;
}
[[gnu::always_inline]] inline void SetNZ16(Cpu16& c, uint32_t r) {
  uint32_t v = r << 16;
  c.nzN = v;
  c.nzZ = v;
}
// Any flags by mask; the mask is a constant at nearly every call, so the N and Z parts
// fold away where they are not in it.
[[gnu::always_inline]] inline void Flags(Cpu16& c, uint16_t mask, uint16_t bits) {
  if (mask & kN) c.nzN = (bits & kN) ? 0x80000000u : 0;
  if (mask & kZ) c.nzZ = (bits & kZ) ? 0 : 1;
  if (mask & kC) c.cfC = (bits & kC) ? kCfC : 0;
  if (mask & kV) c.cfV = (bits & kV) ? kCfV : 0;
  mask &= uint16_t(~(kN | kZ | kV | kC));
  if (mask) c.r.ccr = uint16_t((c.r.ccr & ~mask) | (bits & mask));
}
inline uint16_t NZ8(uint32_t r) {
  return uint16_t(((r & 0x80) ? kN : 0) | ((r & 0xFF) == 0 ? kZ : 0));
}
inline uint16_t NZ16(uint32_t r) {
  return uint16_t(((r & 0x8000) ? kN : 0) | ((r & 0xFFFF) == 0 ? kZ : 0));
}
inline unsigned CarryIn(const Cpu16& c) { return (c.cfC >> 16) & 1; }

// Additions and subtractions of 8- and 16-bit values (a and b hold no higher bits): the
// carry or borrow out is bit 8 or 16 of the 32-bit result, the overflow the sign bit of
// the usual xor terms; both are stored shifted to the places Ccr reads them from.
inline uint8_t Add8(Cpu16& c, uint32_t a, uint32_t b, unsigned cin, bool half) {
  uint32_t r = a + b + cin;
  c.cfC = r << 8;
  c.cfV = ((a ^ r) & (b ^ r)) << 24;
  if (half) Flags(c, kH, ((a ^ b ^ r) & 0x10) ? kH : 0);
  SetNZ8(c, r);
  return uint8_t(r);
}
inline uint8_t Sub8(Cpu16& c, uint32_t a, uint32_t b, unsigned bin) {
  uint32_t r = a - b - bin;
  c.cfC = r << 8;
  c.cfV = ((a ^ b) & (a ^ r)) << 24;
  SetNZ8(c, r);
  return uint8_t(r);
}
inline uint16_t Add16(Cpu16& c, uint32_t a, uint32_t b, unsigned cin) {
  uint32_t r = a + b + cin;
  c.cfC = r;
  c.cfV = ((a ^ r) & (b ^ r)) << 16;
  SetNZ16(c, r);
  return uint16_t(r);
}
inline uint16_t Sub16(Cpu16& c, uint32_t a, uint32_t b, unsigned bin) {
  uint32_t r = a - b - bin;
  c.cfC = r;
  c.cfV = ((a ^ b) & (a ^ r)) << 16;
  SetNZ16(c, r);
  return uint16_t(r);
}
inline void Logic8(Cpu16& c, uint32_t r) {
  SetNZ8(c, r);
  c.cfV = 0;
}
inline void Logic16(Cpu16& c, uint32_t r) {
  SetNZ16(c, r);
  c.cfV = 0;
}

inline void StoreOp8(Cpu16& c, const Ex& x, uint8_t v) {
  if (x.fast)
    c.bus.ram[x.ea] = v;
  else
    Wr8(c, x.ea, v);
}
inline void StoreOp16(Cpu16& c, const Ex& x, uint16_t v) {
  if (x.fast) {
    SetRamWord(c.bus.ram + x.ea, v);
  } else {
    Wr16(c, x.ea, v);
  }
}

// Exceptions, in core.cpp. returnPc is the address the handler's RTI comes back to.
void TakeException(Cpu16& c, uint8_t vector, uint32_t returnPc);

// Registration of semantics by mnemonic, used once by the dispatch builder: each
// mnemonic comes with one executor per form it can be decoded with.
struct FormTable {
  ExecFn fn[kdCount];
  ExecFn listened[kdCount];  // OpEntry::listened
};
struct OpDef {
  const char* mnemonic;
  FormTable forms;
};
struct OpDefList {
  const OpDef* defs;
  unsigned count;
};
OpDefList AluOps();
OpDefList FlowOps();
OpDefList MoveOps();
OpDefList MulDivMacOps();

// Executor of opcodes that no instruction has.
ExecFn IllegalExec();

}  // namespace sim::cpu
