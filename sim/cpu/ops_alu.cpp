// Instruction handlers for arithmetic, logic, loads, stores, compares, shifts and the
// other single-operand operations on A, B, D, E, memory bytes and memory words, plus the
// index-register loads, stores, compares and additions. Condition codes follow the CPU16
// rules: the half carry comes only from 8-bit additions, loads/stores/logic clear V and
// keep C, INC/DEC keep C.
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"

namespace sim::cpu {
namespace {

// Accumulators by number: 0 A, 1 B, 2 D, 3 E.
template <int R>
uint32_t Get(const Cpu16& c) {
  if constexpr (R == 0) return A(c);
  else if constexpr (R == 1) return B(c);
  else if constexpr (R == 2) return c.r.d;
  else return c.r.e;
}
template <int R>
void Put(Cpu16& c, uint32_t v) {
  if constexpr (R == 0) SetA(c, uint8_t(v));
  else if constexpr (R == 1) SetB(c, uint8_t(v));
  else if constexpr (R == 2) c.r.d = uint16_t(v);
  else c.r.e = uint16_t(v);
}
template <int R>
constexpr bool kWide = R >= 2;

// Immediate 8-bit operands of the word instructions (ADDD #, ADDE #) are sign-extended.
inline uint32_t WordOperand(const Ex& x) { return x.op->kind == kdImm8 ? Sext8(x.v) & 0xFFFF : x.v; }

template <int R> void OpSub(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>) Put<R>(c, Sub16(c, Get<R>(c), WordOperand(x), 0));
  else Put<R>(c, Sub8(c, Get<R>(c), x.v, 0));
}
template <int R> void OpAdd(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>) Put<R>(c, Add16(c, Get<R>(c), WordOperand(x), 0));
  else Put<R>(c, Add8(c, Get<R>(c), x.v, 0, true));
}
template <int R> void OpSbc(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>) Put<R>(c, Sub16(c, Get<R>(c), x.v, CarryIn(c)));
  else Put<R>(c, Sub8(c, Get<R>(c), x.v, CarryIn(c)));
}
template <int R> void OpAdc(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>) Put<R>(c, Add16(c, Get<R>(c), x.v, CarryIn(c)));
  else Put<R>(c, Add8(c, Get<R>(c), x.v, CarryIn(c), true));
}
template <int R> void OpCmp(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>) Sub16(c, Get<R>(c), x.v, 0);
  else Sub8(c, Get<R>(c), x.v, 0);
}
template <int R> void Logic(Cpu16& c, uint32_t r) {
  if constexpr (kWide<R>) Logic16(c, r);
  else Logic8(c, r);
}
template <int R> void OpEor(Cpu16& c, Ex& x) { uint32_t r = Get<R>(c) ^ x.v; Put<R>(c, r); Logic<R>(c, r); }
template <int R> void OpAnd(Cpu16& c, Ex& x) { uint32_t r = Get<R>(c) & x.v; Put<R>(c, r); Logic<R>(c, r); }
template <int R> void OpOr(Cpu16& c, Ex& x) { uint32_t r = Get<R>(c) | x.v; Put<R>(c, r); Logic<R>(c, r); }
template <int R> void OpBit(Cpu16& c, Ex& x) { Logic<R>(c, Get<R>(c) & x.v); }
template <int R> void OpLd(Cpu16& c, Ex& x) { Put<R>(c, x.v); Logic<R>(c, x.v); }
template <int R> void OpSt(Cpu16& c, Ex& x) {
  uint32_t v = Get<R>(c);
  if constexpr (kWide<R>) Wr16(c, x.ea, uint16_t(v));
  else Wr8(c, x.ea, uint8_t(v));
  Logic<R>(c, v);
}

// Single-operand operations, 8 or 16 bits wide.
enum U { kCom, kDec, kNeg, kInc, kAsl, kClr, kTst, kRol, kAsr, kRor, kLsr };

template <U O, bool Wide>
uint32_t Unary(Cpu16& c, uint32_t v) {
  constexpr uint32_t sign = Wide ? 0x8000 : 0x80;
  constexpr uint32_t all = Wide ? 0xFFFF : 0xFF;
  auto nz = [](uint32_t r) { return Wide ? NZ16(r) : NZ8(r); };
  uint32_t r = 0;
  uint16_t f = 0;
  uint16_t m = kN | kZ | kV | kC;
  bool shift = false, carry = false;
  switch (O) {
    case kCom: r = ~v & all; f = nz(r) | kC; break;
    case kNeg: r = (0 - v) & all; f = nz(r) | (r == sign ? kV : 0) | (r ? kC : 0); break;
    case kDec: r = (v - 1) & all; f = nz(r) | (v == sign ? kV : 0); m = kN | kZ | kV; break;
    case kInc: r = (v + 1) & all; f = nz(r) | (v == sign - 1 ? kV : 0); m = kN | kZ | kV; break;
    case kClr: r = 0; f = kZ; break;
    case kTst: r = v; f = nz(r); break;
    case kAsl: carry = v & sign; r = (v << 1) & all; shift = true; break;
    case kRol: carry = v & sign; r = ((v << 1) | CarryIn(c)) & all; shift = true; break;
    case kAsr: carry = v & 1; r = (v >> 1) | (v & sign); shift = true; break;
    case kRor: carry = v & 1; r = (v >> 1) | (CarryIn(c) ? sign : 0); shift = true; break;
    case kLsr: carry = v & 1; r = v >> 1; shift = true; break;
  }
  if (shift) {
    bool n = r & sign;
    f = nz(r) | (carry ? kC : 0) | ((n != carry) ? kV : 0);
  }
  Flags(c, m, f);
  return r;
}

template <U O> void MemU8(Cpu16& c, Ex& x) {
  uint32_t r = Unary<O, false>(c, x.v);
  if constexpr (O != kTst) Wr8(c, x.ea, uint8_t(r));
}
template <U O> void MemU16(Cpu16& c, Ex& x) {
  uint32_t r = Unary<O, true>(c, x.v);
  if constexpr (O != kTst) Wr16(c, x.ea, uint16_t(r));
}
template <U O, int R> void RegU(Cpu16& c, Ex&) {
  uint32_t r = Unary<O, kWide<R>>(c, Get<R>(c));
  if constexpr (O != kTst) Put<R>(c, r);
}

// Accumulator-to-accumulator operations.
void OpTBA(Cpu16& c, Ex&) { SetA(c, B(c)); Logic8(c, B(c)); }
void OpTAB(Cpu16& c, Ex&) { SetB(c, A(c)); Logic8(c, A(c)); }
void OpABA(Cpu16& c, Ex&) { SetA(c, Add8(c, A(c), B(c), 0, true)); }
void OpSBA(Cpu16& c, Ex&) { SetA(c, Sub8(c, A(c), B(c), 0)); }
void OpCBA(Cpu16& c, Ex&) { Sub8(c, A(c), B(c), 0); }
void OpXGAB(Cpu16& c, Ex&) { c.r.d = uint16_t(c.r.d << 8 | c.r.d >> 8); }
void OpADE(Cpu16& c, Ex&) { c.r.d = Add16(c, c.r.d, c.r.e, 0); }
void OpSDE(Cpu16& c, Ex&) { c.r.e = Sub16(c, c.r.e, c.r.d, 0); }
void OpTDE(Cpu16& c, Ex&) { c.r.e = c.r.d; Logic16(c, c.r.e); }
void OpTED(Cpu16& c, Ex&) { c.r.d = c.r.e; Logic16(c, c.r.d); }
void OpXGDE(Cpu16& c, Ex&) { uint16_t t = c.r.d; c.r.d = c.r.e; c.r.e = t; }
void OpSXT(Cpu16& c, Ex&) { SetA(c, (B(c) & 0x80) ? 0xFF : 0x00); }

// Decimal adjust after a BCD addition into A: the correction comes from the half carry,
// the carry and the digits; C is set when the corrected result carried out of the high
// digit. V is left as the addition set it.
void OpDAA(Cpu16& c, Ex&) {
  uint32_t a = A(c);
  uint32_t fix = 0;
  bool carry = c.r.ccr & kC;
  if ((c.r.ccr & kH) || (a & 0x0F) > 9) fix |= 0x06;
  if (carry || a > 0x99 || ((a & 0xF0) > 0x80 && (a & 0x0F) > 9)) {
    fix |= 0x60;
    carry = true;
  }
  uint32_t r = (a + fix) & 0xFF;
  SetA(c, uint8_t(r));
  Flags(c, kN | kZ | kC, uint16_t(NZ8(r) | (carry ? kC : 0)));
}

// Condition code transfers. PK (bits 3-0) only changes with the program counter.
void OpTPA(Cpu16& c, Ex&) { SetA(c, uint8_t(c.r.ccr >> 8)); }
void OpTAP(Cpu16& c, Ex&) { c.r.ccr = uint16_t((c.r.ccr & 0x00FF) | A(c) << 8); }
void OpTPD(Cpu16& c, Ex&) { c.r.d = c.r.ccr; }
void OpTDP(Cpu16& c, Ex&) { c.r.ccr = uint16_t((c.r.ccr & 0x000F) | (c.r.d & 0xFFF0)); }
void OpANDP(Cpu16& c, Ex& x) { c.r.ccr = uint16_t(c.r.ccr & (x.v | 0x000F)); }
void OpORP(Cpu16& c, Ex& x) { c.r.ccr = uint16_t(c.r.ccr | (x.v & 0xFFF0)); }

// Index registers: 0 X, 1 Y, 2 Z, 3 SP.
template <int I> uint16_t Idx(const Cpu16& c) {
  if constexpr (I == 0) return c.r.ix;
  else if constexpr (I == 1) return c.r.iy;
  else if constexpr (I == 2) return c.r.iz;
  else return c.r.sp;
}
template <int I> void SetIdx(Cpu16& c, uint16_t v) {
  if constexpr (I == 0) c.r.ix = v;
  else if constexpr (I == 1) c.r.iy = v;
  else if constexpr (I == 2) c.r.iz = v;
  else c.r.sp = v;
}
template <int I> uint32_t Idx20(const Cpu16& c) { return I == 3 ? SP20(c) : Reg20(c, I); }
template <int I> void SetIdx20(Cpu16& c, uint32_t v) {
  if constexpr (I == 3) SetSP20(c, v & kAddrMask);
  else SetReg20(c, I, v & kAddrMask);
}

template <int I> void OpLdI(Cpu16& c, Ex& x) { SetIdx<I>(c, uint16_t(x.v)); Logic16(c, x.v); }
template <int I> void OpStI(Cpu16& c, Ex& x) { Wr16(c, x.ea, Idx<I>(c)); Logic16(c, Idx<I>(c)); }
template <int I> void OpCpI(Cpu16& c, Ex& x) { Sub16(c, Idx<I>(c), x.v, 0); }
// AIX/AIY/AIZ set Z from the 20-bit result; AIS changes no flag.
template <int I> void OpAI(Cpu16& c, Ex& x) {
  uint32_t add = x.op->kind == kdImm8 ? Sext8(x.v) : Sext16(x.v);
  uint32_t r = (Idx20<I>(c) + add) & kAddrMask;
  SetIdx20<I>(c, r);
  if constexpr (I != 3) Flags(c, kZ, r == 0 ? kZ : 0);
}
// ABx adds B unsigned; ADx and AEx add D or E sign-extended; no flags.
template <int I> void OpAB(Cpu16& c, Ex&) { SetIdx20<I>(c, Idx20<I>(c) + B(c)); }
template <int I> void OpAD(Cpu16& c, Ex&) { SetIdx20<I>(c, Idx20<I>(c) + Sext16(c.r.d)); }
template <int I> void OpAE(Cpu16& c, Ex&) { SetIdx20<I>(c, Idx20<I>(c) + Sext16(c.r.e)); }

#define ACC8(N, L)                                                                       \
  {"SUB" N, OpSub<L>, 1}, {"ADD" N, OpAdd<L>, 1}, {"SBC" N, OpSbc<L>, 1},               \
      {"ADC" N, OpAdc<L>, 1}, {"EOR" N, OpEor<L>, 1}, {"LDA" N, OpLd<L>, 1},            \
      {"AND" N, OpAnd<L>, 1}, {"ORA" N, OpOr<L>, 1}, {"CMP" N, OpCmp<L>, 1},            \
      {"BIT" N, OpBit<L>, 1}, {"STA" N, OpSt<L>, 0}
#define ACC16(N, L)                                                                      \
  {"SUB" N, OpSub<L>, 2}, {"ADD" N, OpAdd<L>, 2}, {"SBC" N, OpSbc<L>, 2},               \
      {"ADC" N, OpAdc<L>, 2}, {"EOR" N, OpEor<L>, 2}, {"LD" N, OpLd<L>, 2},             \
      {"AND" N, OpAnd<L>, 2}, {"OR" N, OpOr<L>, 2}, {"ST" N, OpSt<L>, 0}
#define UNARY(S, R)                                                                      \
  {"COM" S, RegU<kCom, R>, 0}, {"NEG" S, RegU<kNeg, R>, 0}, {"ASL" S, RegU<kAsl, R>, 0}, \
      {"LSL" S, RegU<kAsl, R>, 0}, {"CLR" S, RegU<kClr, R>, 0},                         \
      {"TST" S, RegU<kTst, R>, 0}, {"ROL" S, RegU<kRol, R>, 0},                         \
      {"ASR" S, RegU<kAsr, R>, 0}, {"ROR" S, RegU<kRor, R>, 0}, {"LSR" S, RegU<kLsr, R>, 0}
#define INDEX(S, I)                                                                      \
  {"LD" S, OpLdI<I>, 2}, {"ST" S, OpStI<I>, 0}, {"CP" S, OpCpI<I>, 2},                  \
      {"AI" S, OpAI<I>, 0}

const OpDef kDefs[] = {
    ACC8("A", 0), ACC8("B", 1), ACC16("D", 2), ACC16("E", 3),
    {"CPD", OpCmp<2>, 2}, {"CMPD", OpCmp<2>, 2}, {"CPE", OpCmp<3>, 2},
    {"COM", MemU8<kCom>, 1}, {"DEC", MemU8<kDec>, 1}, {"NEG", MemU8<kNeg>, 1},
    {"INC", MemU8<kInc>, 1}, {"ASL", MemU8<kAsl>, 1}, {"LSL", MemU8<kAsl>, 1},
    {"CLR", MemU8<kClr>, 0}, {"TST", MemU8<kTst>, 1}, {"ROL", MemU8<kRol>, 1},
    {"ASR", MemU8<kAsr>, 1}, {"ROR", MemU8<kRor>, 1}, {"LSR", MemU8<kLsr>, 1},
    {"COMW", MemU16<kCom>, 2}, {"DECW", MemU16<kDec>, 2}, {"NEGW", MemU16<kNeg>, 2},
    {"INCW", MemU16<kInc>, 2}, {"ASLW", MemU16<kAsl>, 2}, {"LSLW", MemU16<kAsl>, 2},
    {"CLRW", MemU16<kClr>, 0}, {"TSTW", MemU16<kTst>, 2}, {"ROLW", MemU16<kRol>, 2},
    {"ASRW", MemU16<kAsr>, 2}, {"RORW", MemU16<kRor>, 2}, {"LSRW", MemU16<kLsr>, 2},
    UNARY("A", 0), UNARY("B", 1), UNARY("D", 2), UNARY("E", 3),
    {"DECA", RegU<kDec, 0>, 0}, {"INCA", RegU<kInc, 0>, 0},
    {"DECB", RegU<kDec, 1>, 0}, {"INCB", RegU<kInc, 1>, 0},
    {"TBA", OpTBA, 0}, {"TAB", OpTAB, 0}, {"ABA", OpABA, 0}, {"SBA", OpSBA, 0},
    {"CBA", OpCBA, 0}, {"XGAB", OpXGAB, 0}, {"ADE", OpADE, 0}, {"SDE", OpSDE, 0},
    {"TDE", OpTDE, 0}, {"TED", OpTED, 0}, {"XGDE", OpXGDE, 0}, {"SXT", OpSXT, 0},
    {"DAA", OpDAA, 0}, {"TPA", OpTPA, 0}, {"TAP", OpTAP, 0}, {"TPD", OpTPD, 0},
    {"TDP", OpTDP, 0}, {"ANDP", OpANDP, 0}, {"ORP", OpORP, 0},
    INDEX("X", 0), INDEX("Y", 1), INDEX("Z", 2), INDEX("S", 3),
    {"ABX", OpAB<0>, 0}, {"ABY", OpAB<1>, 0}, {"ABZ", OpAB<2>, 0},
    {"ADX", OpAD<0>, 0}, {"ADY", OpAD<1>, 0}, {"ADZ", OpAD<2>, 0},
    {"AEX", OpAE<0>, 0}, {"AEY", OpAE<1>, 0}, {"AEZ", OpAE<2>, 0},
};

}  // namespace

OpDefList AluOps() { return {kDefs, sizeof kDefs / sizeof kDefs[0]}; }

}  // namespace sim::cpu
