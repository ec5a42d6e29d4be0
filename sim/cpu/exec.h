// Shared machinery of the CPU16 core's instruction handlers: the per-opcode dispatch entry,
// the execution context of one instruction, memory access with the bus-cycle listener,
// the stack, condition-code helpers and 20-bit address arithmetic. Everything here is
// inline because it sits on the per-instruction path. Interrupt inputs are not modelled.
#pragma once
#include <cstdint>

#include "sim/cpu/core.h"

namespace sim::cpu {

// Condition code bits (the PK nibble is bits 3-0, the IP field bits 7-5).
constexpr uint16_t kC = 0x0100, kV = 0x0200, kZ = 0x0400, kN = 0x0800;
constexpr uint16_t kEV = 0x1000, kH = 0x2000, kMV = 0x4000, kS = 0x8000;
constexpr uint16_t kSM = 0x0010;
constexpr uint32_t kAddrMask = 0xFFFFF;

// Exception vector numbers (vector address = number * 2, bank 0).
constexpr uint8_t kVecBkpt = 4, kVecBusError = 5, kVecSwi = 6, kVecIllegal = 7, kVecZeroDivide = 8;

// How the dispatcher prepares an instruction before its handler runs.
enum AddrKind : uint8_t {
  kNone,    // the handler reads what it needs itself
  kImm8,    // v = operand byte
  kImm16,   // v = operand word
  kInd8,    // ea = reg + unsigned byte
  kInd16,   // ea = reg + signed word
  kInd20,   // ea = reg + 20-bit field
  kExt,     // ea = EK:word
  kExt20,   // ea = 20-bit field
  kEIdx,    // ea = reg + signed E
  kRel8,    // ea = instruction + 6 + signed byte
  kRel16,   // ea = instruction + 6 + signed word
};

struct Ex;
using OpFn = void (*)(Cpu16&, Ex&);

struct OpEntry {
  OpFn fn;
  uint8_t kind;     // AddrKind
  uint8_t reg;      // 0 X, 1 Y, 2 Z
  uint8_t aoff;     // offset of the address/immediate field in the instruction
  uint8_t len;      // instruction length in bytes
  uint8_t load;     // 0, 1 or 2: bytes the dispatcher reads at ea into v
  uint8_t cyc;      // cycles (branch taken)
  uint8_t cycOther; // branch not taken
  uint8_t perItem;  // PSHM/PULM per register, RMAC per repetition
};

// One instruction in flight.
struct Ex {
  const uint8_t* ib;  // instruction bytes (at least 6 readable)
  const OpEntry* op;
  uint32_t pc0;       // address of the instruction
  uint32_t ea;
  uint32_t v;
  uint32_t cyc;
};

// Slow paths and reporting, in memory.cpp.
uint8_t SlowRead8(Cpu16& c, uint32_t a);
void SlowWrite8(Cpu16& c, uint32_t a, uint8_t v);
void ReportCycle(Cpu16& c, uint32_t a, uint16_t data, uint8_t size, bool write, bool program);

inline uint32_t Sext8(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))); }
inline uint32_t Sext16(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
inline uint16_t W(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline uint8_t Rd8(Cpu16& c, uint32_t a) {
  uint8_t v = a < c.bus.fastLimit ? c.bus.ram[a] : SlowRead8(c, a);
  if (c.bus.busCycle) [[unlikely]] ReportCycle(c, a, v, 1, false, false);
  return v;
}
inline uint16_t Rd16(Cpu16& c, uint32_t a) {
  uint16_t v;
  if (a + 1 < c.bus.fastLimit) [[likely]] v = static_cast<uint16_t>(c.bus.ram[a] << 8 | c.bus.ram[a + 1]);
  else v = static_cast<uint16_t>(SlowRead8(c, a) << 8 | SlowRead8(c, (a + 1) & kAddrMask));
  if (c.bus.busCycle) [[unlikely]] ReportCycle(c, a, v, 2, false, false);
  return v;
}
inline void Wr8(Cpu16& c, uint32_t a, uint8_t v) {
  if (a < c.bus.fastLimit) [[likely]] c.bus.ram[a] = v;
  else SlowWrite8(c, a, v);
  if (c.bus.busCycle) [[unlikely]] ReportCycle(c, a, v, 1, true, false);
}
inline void Wr16(Cpu16& c, uint32_t a, uint16_t v) {
  if (a + 1 < c.bus.fastLimit) [[likely]] {
    c.bus.ram[a] = static_cast<uint8_t>(v >> 8);
    c.bus.ram[a + 1] = static_cast<uint8_t>(v);
  } else {
    SlowWrite8(c, a, static_cast<uint8_t>(v >> 8));
    SlowWrite8(c, (a + 1) & kAddrMask, static_cast<uint8_t>(v));
  }
  if (c.bus.busCycle) [[unlikely]] ReportCycle(c, a, v, 2, true, false);
}

// 20-bit register views.
inline uint32_t X20(const Cpu16& c) { return uint32_t(c.r.xk) << 16 | c.r.ix; }
inline uint32_t Y20(const Cpu16& c) { return uint32_t(c.r.yk) << 16 | c.r.iy; }
inline uint32_t Z20(const Cpu16& c) { return uint32_t(c.r.zk) << 16 | c.r.iz; }
inline uint32_t SP20(const Cpu16& c) { return uint32_t(c.r.sk) << 16 | c.r.sp; }
inline void SetX20(Cpu16& c, uint32_t v) { c.r.ix = uint16_t(v); c.r.xk = (v >> 16) & 0xF; }
inline void SetY20(Cpu16& c, uint32_t v) { c.r.iy = uint16_t(v); c.r.yk = (v >> 16) & 0xF; }
inline void SetZ20(Cpu16& c, uint32_t v) { c.r.iz = uint16_t(v); c.r.zk = (v >> 16) & 0xF; }
inline void SetSP20(Cpu16& c, uint32_t v) { c.r.sp = uint16_t(v); c.r.sk = (v >> 16) & 0xF; }
inline uint32_t Reg20(const Cpu16& c, unsigned r) { return r == 0 ? X20(c) : r == 1 ? Y20(c) : Z20(c); }
inline void SetReg20(Cpu16& c, unsigned r, uint32_t v) {
  if (r == 0) SetX20(c, v);
  else if (r == 1) SetY20(c, v);
  else SetZ20(c, v);
}
inline uint16_t KWord(const Cpu16& c) {
  return uint16_t(c.r.ek << 12 | c.r.xk << 8 | c.r.yk << 4 | c.r.zk);
}
inline void SetKWord(Cpu16& c, uint16_t k) {
  c.r.ek = k >> 12 & 0xF; c.r.xk = k >> 8 & 0xF; c.r.yk = k >> 4 & 0xF; c.r.zk = k & 0xF;
}

inline uint8_t A(const Cpu16& c) { return uint8_t(c.r.d >> 8); }
inline uint8_t B(const Cpu16& c) { return uint8_t(c.r.d); }
inline void SetA(Cpu16& c, uint8_t v) { c.r.d = uint16_t((c.r.d & 0x00FF) | v << 8); }
inline void SetB(Cpu16& c, uint8_t v) { c.r.d = uint16_t((c.r.d & 0xFF00) | v); }

// Stack: a word push stores at SK:SP and SK:SP + 1, then SK:SP - 2 (20-bit); a pull is the
// mirror image. Bytes move SK:SP by one.
inline void Push16(Cpu16& c, uint16_t v) {
  uint32_t s = SP20(c);
  Wr16(c, s, v);
  SetSP20(c, (s - 2) & kAddrMask);
}
inline uint16_t Pull16(Cpu16& c) {
  uint32_t s = (SP20(c) + 2) & kAddrMask;
  SetSP20(c, s);
  return Rd16(c, s);
}
inline void Push8(Cpu16& c, uint8_t v) {
  uint32_t s = SP20(c);
  Wr8(c, s, v);
  SetSP20(c, (s - 1) & kAddrMask);
}
inline uint8_t Pull8(Cpu16& c) {
  uint32_t s = (SP20(c) + 1) & kAddrMask;
  SetSP20(c, s);
  return Rd8(c, s);
}

// Program counter with PK kept in step. A change of flow empties the prefetch queue.
inline void SetPc(Cpu16& c, uint32_t pc) {
  pc &= kAddrMask;
  c.r.pc = pc;
  c.prefetchEnd = ~0u;
  c.r.ccr = uint16_t((c.r.ccr & 0xFFF0) | (pc >> 16));
}

// Condition codes.
inline void Flags(Cpu16& c, uint16_t mask, uint16_t bits) { c.r.ccr = uint16_t((c.r.ccr & ~mask) | bits); }
inline uint16_t NZ8(uint32_t r) { return uint16_t(((r & 0x80) ? kN : 0) | ((r & 0xFF) == 0 ? kZ : 0)); }
inline uint16_t NZ16(uint32_t r) { return uint16_t(((r & 0x8000) ? kN : 0) | ((r & 0xFFFF) == 0 ? kZ : 0)); }
inline unsigned CarryIn(const Cpu16& c) { return (c.r.ccr & kC) ? 1 : 0; }

inline uint8_t Add8(Cpu16& c, uint32_t a, uint32_t b, unsigned cin, bool half) {
  uint32_t r = a + b + cin;
  uint16_t f = NZ8(r);
  if (r & 0x100) f |= kC;
  if ((a ^ r) & (b ^ r) & 0x80) f |= kV;
  uint16_t m = kN | kZ | kV | kC;
  if (half) {
    m |= kH;
    if ((a ^ b ^ r) & 0x10) f |= kH;
  }
  Flags(c, m, f);
  return uint8_t(r);
}
inline uint8_t Sub8(Cpu16& c, uint32_t a, uint32_t b, unsigned bin) {
  uint32_t r = a - b - bin;
  uint16_t f = NZ8(r);
  if (r & 0x100) f |= kC;
  if ((a ^ b) & (a ^ r) & 0x80) f |= kV;
  Flags(c, kN | kZ | kV | kC, f);
  return uint8_t(r);
}
inline uint16_t Add16(Cpu16& c, uint32_t a, uint32_t b, unsigned cin) {
  uint32_t r = a + b + cin;
  uint16_t f = NZ16(r);
  if (r & 0x10000) f |= kC;
  if ((a ^ r) & (b ^ r) & 0x8000) f |= kV;
  Flags(c, kN | kZ | kV | kC, f);
  return uint16_t(r);
}
inline uint16_t Sub16(Cpu16& c, uint32_t a, uint32_t b, unsigned bin) {
  uint32_t r = a - b - bin;
  uint16_t f = NZ16(r);
  if (r & 0x10000) f |= kC;
  if ((a ^ b) & (a ^ r) & 0x8000) f |= kV;
  Flags(c, kN | kZ | kV | kC, f);
  return uint16_t(r);
}
inline void Logic8(Cpu16& c, uint32_t r) { Flags(c, kN | kZ | kV, NZ8(r)); }
inline void Logic16(Cpu16& c, uint32_t r) { Flags(c, kN | kZ | kV, NZ16(r)); }

// Exceptions, in core.cpp. returnPc is the address the handler's RTI comes back to.
void TakeException(Cpu16& c, uint8_t vector, uint32_t returnPc);

// Registration of handlers by mnemonic, used once by the dispatch builder.
struct OpDef {
  const char* mnemonic;
  OpFn fn;
  uint8_t load;  // bytes to read at the effective address for the memory forms
};
struct OpDefList {
  const OpDef* defs;
  unsigned count;
};
OpDefList AluOps();
OpDefList FlowOps();
OpDefList MoveOps();
OpDefList MulDivMacOps();

// Handler of opcodes that no instruction has.
void OpIllegal(Cpu16& c, Ex& x);

}  // namespace sim::cpu
