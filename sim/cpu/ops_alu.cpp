// Instruction handlers for arithmetic, logic, loads, stores, compares, shifts and the
// other single-operand operations on A, B, D, E, memory bytes and memory words, plus the
// index-register loads, stores, compares and additions. Condition codes follow the CPU16
// rules: the half carry comes only from 8-bit additions, loads/stores/logic clear V and
// keep C, INC/DEC keep C. Leaves out multiplication and division (ops_muldiv_mac.cpp) and
// data moves without arithmetic (ops_move.cpp).
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"
#include "sim/cpu/forms.h"

namespace sim::cpu {
namespace {

// Accumulators by number: 0 A, 1 B, 2 D, 3 E.
template <int R>
uint32_t Get(const Cpu16& c) {
  // The value comes back zero-extended, which Add8, Sub8 and their 16-bit versions rely on: a
  // stray higher bit would end up in the carry.
  if constexpr (R == 0)
    return A(c);
  else if constexpr (R == 1)
    return B(c);
  else if constexpr (R == 2)
    return c.r.d;
  else
    return c.r.e;
}
// Cuts the value to the register's width, so callers may pass a wider result. Writing A or B
// leaves the other half of D as it was.
template <int R>
void Put(Cpu16& c, uint32_t v) {
  if constexpr (R == 0)
    SetA(c, uint8_t(v));
  else if constexpr (R == 1)
    SetB(c, uint8_t(v));
  else if constexpr (R == 2)
    c.r.d = uint16_t(v);
  else
    c.r.e = uint16_t(v);
}
// Selects the 16-bit helpers for D and E. The load size given to Data in the ACC8 and ACC16 tables
// has to agree with it: 1 byte for A and B, 2 for D and E.
template <int R>
constexpr bool kWide = R >= 2;

// Immediate 8-bit operands of the word instructions (ADDD #, ADDE #) are sign-extended.
inline uint32_t WordOperand(const Ex& x) { return x.kind == kdImm8 ? Sext8(x.v) & 0xFFFF : x.v; }

template <int R>
void OpSub(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>)
    Put<R>(c, Sub16(c, Get<R>(c), WordOperand(x), 0));
  else
    Put<R>(c, Sub8(c, Get<R>(c), x.v, 0));
}
template <int R>
void OpAdd(Cpu16& c, Ex& x) {
  // The operand must be cut to 16 bits after sign extension, or the carry is lost. With D = 0x0010
  // and immediate 0xFF the sum is 0x0010 + 0xFFFF = 0x1000F: D becomes 0x000F and bit 16 gives C.
  if constexpr (kWide<R>)
    Put<R>(c, Add16(c, Get<R>(c), WordOperand(x), 0));
  else
    Put<R>(c, Add8(c, Get<R>(c), x.v, 0, true));
}
// The old C is read as an argument, before Sub8 or Sub16 overwrites cfC. A = 0 minus 0 with C set
// gives 0xFF and a new borrow, so the borrow travels through a multi-byte subtraction. Z describes
// this one result.
template <int R>
void OpSbc(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>)
    Put<R>(c, Sub16(c, Get<R>(c), x.v, CarryIn(c)));
  else
    Put<R>(c, Sub8(c, Get<R>(c), x.v, CarryIn(c)));
}
// For A and B the incoming carry also counts towards H: 0x0F + 0x00 with C set gives 0x10 and sets
// H.
template <int R>
void OpAdc(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>)
    Put<R>(c, Add16(c, Get<R>(c), x.v, CarryIn(c)));
  else
    Put<R>(c, Add8(c, Get<R>(c), x.v, CarryIn(c), true));
}
// The difference is dropped; the subtraction is done for the flags it leaves in c.
template <int R>
void OpCmp(Cpu16& c, Ex& x) {
  if constexpr (kWide<R>)
    Sub16(c, Get<R>(c), x.v, 0);
  else
    Sub8(c, Get<R>(c), x.v, 0);
}
// Sets N and Z at the register's width and clears V. cfC is not written, which is how loads,
// stores and logic keep C.
template <int R>
void Logic(Cpu16& c, uint32_t r) {
  if constexpr (kWide<R>)
    Logic16(c, r);
  else
    Logic8(c, r);
}
template <int R>
void OpEor(Cpu16& c, Ex& x) {
  uint32_t r = Get<R>(c) ^ x.v;
  Put<R>(c, r);
  Logic<R>(c, r);
}
template <int R>
void OpAnd(Cpu16& c, Ex& x) {
  uint32_t r = Get<R>(c) & x.v;
  Put<R>(c, r);
  Logic<R>(c, r);
}
template <int R>
void OpOr(Cpu16& c, Ex& x) {
  uint32_t r = Get<R>(c) | x.v;
  Put<R>(c, r);
  Logic<R>(c, r);
}
// An AND whose result goes to the flags alone; the register keeps its value.
template <int R>
void OpBit(Cpu16& c, Ex& x) {
  Logic<R>(c, Get<R>(c) & x.v);
}
template <int R>
void OpLd(Cpu16& c, Ex& x) {
  Put<R>(c, x.v);
  Logic<R>(c, x.v);
}
// Registered with load size 0, so the destination is not read before the write. Such a read would
// reach the board's callbacks and the listener as an extra bus access.
template <int R>
void OpSt(Cpu16& c, Ex& x) {
  uint32_t v = Get<R>(c);
  if constexpr (kWide<R>)
    StoreOp16(c, x, uint16_t(v));
  else
    StoreOp8(c, x, uint8_t(v));
  Logic<R>(c, v);
}

// Single-operand operations, 8 or 16 bits wide.
enum U { kCom, kDec, kNeg, kInc, kAsl, kClr, kTst, kRol, kAsr, kRor, kLsr };

// Computes the result and all flags but leaves the write-back to MemU8, MemU16 or RegU. v must
// hold no bits above the operand width, since the right shifts would bring them down into the
// result.
template <U O, bool Wide>
uint32_t Unary(Cpu16& c, uint32_t v) {
  constexpr uint32_t sign = Wide ? 0x8000 : 0x80;
  constexpr uint32_t all = Wide ? 0xFFFF : 0xFF;
  uint32_t r = 0;
  uint16_t f = 0;  // V and C; N and Z come from the result
  // The flags this operation may replace. INC and DEC narrow it to V, so a loop counter can step
  // between ADC or SBC instructions without losing their carry.
  uint16_t m = kV | kC;
  bool shift = false, carry = false;
  switch (O) {
    case kCom:
      r = ~v & all;
      f = kC;
      break;
    case kNeg:
      r = (0 - v) & all;
      // The most negative value is its own negation (0x80 stays 0x80), hence V. Any nonzero
      // operand borrows from 0, hence C.
      f = uint16_t((r == sign ? kV : 0) | (r ? kC : 0));
      break;
    case kDec:
      r = (v - 1) & all;
      // Overflow happens at one operand value: 0x80 - 1 = 0x7F turns negative into positive. For
      // INC it is 0x7F + 1 = 0x80.
      f = v == sign ? kV : 0;
      m = kV;
      break;
    case kInc:
      r = (v + 1) & all;
      f = v == sign - 1 ? kV : 0;
      m = kV;
      break;
    case kClr:
      // With f still 0 and m covering V and C, both are cleared here; the same holds for TST
      // below.
      r = 0;
      break;
    case kTst:
      r = v;
      break;
    case kAsl:
      carry = v & sign;
      r = (v << 1) & all;
      shift = true;
      break;
    case kRol:
      carry = v & sign;
      // The old C must be read before Flags stores the new one at the end. ROL of 0x80 with C set
      // gives 0x01, and the bit shifted out becomes the new C.
      r = ((v << 1) | CarryIn(c)) & all;
      shift = true;
      break;
    case kAsr:
      carry = v & 1;
      // The sign bit is put back after the shift: 0x81 becomes 0xC0 with C set.
      r = (v >> 1) | (v & sign);
      shift = true;
      break;
    case kRor:
      carry = v & 1;
      r = (v >> 1) | (CarryIn(c) ? sign : 0);
      shift = true;
      break;
    case kLsr:
      carry = v & 1;
      r = v >> 1;
      shift = true;
      break;
  }
  if (shift) {
    bool n = r & sign;
    // After a shift or rotate V is N xor C. ASL of 0x40 gives 0x80 with no carry, so N = 1, C = 0
    // and V is set. LSR always leaves N clear, so there V equals C.
    f = uint16_t((carry ? kC : 0) | ((n != carry) ? kV : 0));
  }
  if constexpr (Wide)
    SetNZ16(c, r);
  else
    SetNZ8(c, r);
  Flags(c, m, f);
  return r;
}

// x.v was loaded by the executor, and the result goes back to the same x.ea. TST skips the store,
// so it causes no write cycle. CLR is registered with load size 0 and ignores x.v.
template <U O>
void MemU8(Cpu16& c, Ex& x) {
  uint32_t r = Unary<O, false>(c, x.v);
  if constexpr (O != kTst) StoreOp8(c, x, uint8_t(r));
}
template <U O>
void MemU16(Cpu16& c, Ex& x) {
  uint32_t r = Unary<O, true>(c, x.v);
  if constexpr (O != kTst) StoreOp16(c, x, uint16_t(r));
}
// R chooses both the register and, through kWide, the operand width.
template <U O, int R>
void RegU(Cpu16& c, Ex&) {
  uint32_t r = Unary<O, kWide<R>>(c, Get<R>(c));
  if constexpr (O != kTst) Put<R>(c, r);
}

// Accumulator-to-accumulator operations.
void OpTBA(Cpu16& c, Ex&) {
  SetA(c, B(c));
  Logic8(c, B(c));
}
void OpTAB(Cpu16& c, Ex&) {
  SetB(c, A(c));
  Logic8(c, A(c));
}
// Sets H like any byte addition, so DAA can follow it.
void OpABA(Cpu16& c, Ex&) { SetA(c, Add8(c, A(c), B(c), 0, true)); }
void OpSBA(Cpu16& c, Ex&) { SetA(c, Sub8(c, A(c), B(c), 0)); }
void OpCBA(Cpu16& c, Ex&) { Sub8(c, A(c), B(c), 0); }
void OpXGAB(Cpu16& c, Ex&) { c.r.d = uint16_t(c.r.d << 8 | c.r.d >> 8); }
void OpADE(Cpu16& c, Ex&) { c.r.e = Add16(c, c.r.e, c.r.d, 0); }  // into E, like ADDE
void OpSDE(Cpu16& c, Ex&) { c.r.e = Sub16(c, c.r.e, c.r.d, 0); }
void OpTDE(Cpu16& c, Ex&) {
  c.r.e = c.r.d;
  Logic16(c, c.r.e);
}
void OpTED(Cpu16& c, Ex&) {
  c.r.d = c.r.e;
  Logic16(c, c.r.d);
}
void OpXGDE(Cpu16& c, Ex&) {
  uint16_t t = c.r.d;
  c.r.d = c.r.e;
  c.r.e = t;
}
// D becomes B sign-extended; N and Z describe all of D (Z only when B is 0).
void OpSXT(Cpu16& c, Ex&) {
  SetA(c, (B(c) & 0x80) ? 0xFF : 0x00);
  // Must follow SetA, since it looks at the finished D: B = 0x80 gives D = 0xFF80 and N. V and C
  // are kept.
  SetNZ16(c, c.r.d);
}

// Decimal adjust after a BCD addition into A: the correction comes from the half carry,
// the carry and the digits; C is set when the corrected result carried out of the high
// digit. V is left as the addition set it.
void OpDAA(Cpu16& c, Ex&) {
  // Examples: 0x45 + 0x38 leaves 0x7D, the low digit exceeds 9, and adding 0x06 gives 0x83 without
  // C. 0x99 + 0x01 leaves 0x9A, and adding 0x66 gives 0x00 with C and Z set.
  uint32_t a = A(c);
  uint32_t fix = 0;
  bool carry = FlagC(c);  // H is kept in r.ccr itself, C is not
  // H catches a low digit that wrapped and now looks valid: 0x19 + 0x28 leaves 0x41 with H set,
  // corrected to 0x47.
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
void OpTPA(Cpu16& c, Ex&) { SetA(c, uint8_t(Ccr(c) >> 8)); }
// Reading r.ccr directly is fine here: the stale N, Z, V and C bits lie in the upper byte, which A
// replaces. SetCcr then reloads the separately kept flags.
void OpTAP(Cpu16& c, Ex&) { SetCcr(c, uint16_t((c.r.ccr & 0x00FF) | A(c) << 8)); }
void OpTPD(Cpu16& c, Ex&) { c.r.d = Ccr(c); }
void OpTDP(Cpu16& c, Ex&) { SetCcr(c, uint16_t((c.r.ccr & 0x000F) | (c.r.d & 0xFFF0))); }
// Starts from Ccr, not r.ccr, because N, Z, V and C may survive the mask and are current only
// there. Or-ing 0x000F into the mask protects PK.
void OpANDP(Cpu16& c, Ex& x) { SetCcr(c, uint16_t(Ccr(c) & (x.v | 0x000F))); }
void OpORP(Cpu16& c, Ex& x) { SetCcr(c, uint16_t(Ccr(c) | (x.v & 0xFFF0))); }

// Index registers: 0 X, 1 Y, 2 Z, 3 SP.
template <int I>
uint16_t Idx(const Cpu16& c) {
  if constexpr (I == 0)
    return c.r.ix;
  else if constexpr (I == 1)
    return c.r.iy;
  else if constexpr (I == 2)
    return c.r.iz;
  else
    return c.r.sp;
}
// Writes the low 16 bits and leaves the register's bank nibble alone; SetIdx20 changes both.
template <int I>
void SetIdx(Cpu16& c, uint16_t v) {
  if constexpr (I == 0)
    c.r.ix = v;
  else if constexpr (I == 1)
    c.r.iy = v;
  else if constexpr (I == 2)
    c.r.iz = v;
  else
    c.r.sp = v;
}
template <int I>
uint32_t Idx20(const Cpu16& c) {
  // Reg20 treats every number above 1 as Z, so SP needs its own branch.
  return I == 3 ? SP20(c) : Reg20(c, I);
}
template <int I>
void SetIdx20(Cpu16& c, uint32_t v) {
  // The mask makes sums wrap at 1 MB: 0xFFFFF + 1 becomes 0.
  if constexpr (I == 3)
    SetSP20(c, v & kAddrMask);
  else
    SetReg20(c, I, v & kAddrMask);
}

template <int I>
void OpLdI(Cpu16& c, Ex& x) {
  SetIdx<I>(c, uint16_t(x.v));
  Logic16(c, x.v);
}
template <int I>
void OpStI(Cpu16& c, Ex& x) {
  StoreOp16(c, x, Idx<I>(c));
  Logic16(c, Idx<I>(c));
}
// Compares the low 16 bits; the bank nibble plays no part.
template <int I>
void OpCpI(Cpu16& c, Ex& x) {
  Sub16(c, Idx<I>(c), x.v, 0);
}
// AIX/AIY/AIZ set Z from the 20-bit result; AIS changes no flag.
template <int I>
void OpAI(Cpu16& c, Ex& x) {
  // Both immediate sizes are signed. AIX with 0xFF adds -1, so X = 0x10000 becomes 0x0FFFF and the
  // borrow reaches the bank nibble.
  uint32_t add = x.kind == kdImm8 ? Sext8(x.v) : Sext16(x.v);
  uint32_t r = (Idx20<I>(c) + add) & kAddrMask;
  SetIdx20<I>(c, r);
  // nzZ is only tested against zero, so r needs no shifting; nzN is left alone to keep N. A result
  // of 0x10000 has zero low bits but still leaves Z clear.
  if constexpr (I != 3) c.nzZ = r;  // Z only, from all 20 bits
}
// ABx adds B unsigned; ADx and AEx add D or E sign-extended; no flags.
template <int I>
void OpAB(Cpu16& c, Ex&) {
  SetIdx20<I>(c, Idx20<I>(c) + B(c));
}
// D = 0x8000 moves the register down by 32768: 0x10000 becomes 0x08000.
template <int I>
void OpAD(Cpu16& c, Ex&) {
  SetIdx20<I>(c, Idx20<I>(c) + Sext16(c.r.d));
}
template <int I>
void OpAE(Cpu16& c, Ex&) {
  SetIdx20<I>(c, Idx20<I>(c) + Sext16(c.r.e));
}

// Adjacent string literals join into the mnemonic, "SUB" "A" giving "SUBA". The second argument of
// Data is the number of bytes read before the semantics run, 0 for stores.
#define ACC8(N, L)                                                                                \
  {"SUB" N, Data<OpSub<L>, 1>()}, {"ADD" N, Data<OpAdd<L>, 1>()}, {"SBC" N, Data<OpSbc<L>, 1>()}, \
      {"ADC" N, Data<OpAdc<L>, 1>()}, {"EOR" N, Data<OpEor<L>, 1>()},                             \
      {"LDA" N, Data<OpLd<L>, 1>()}, {"AND" N, Data<OpAnd<L>, 1>()},                              \
      {"ORA" N, Data<OpOr<L>, 1>()}, {"CMP" N, Data<OpCmp<L>, 1>()},                              \
      {"BIT" N, Data<OpBit<L>, 1>()}, {                                                           \
    "STA" N, Data<OpSt<L>, 0>()                                                                   \
  }
// Compares are listed separately in kDefs because D answers to two names, CPD and CMPD.
#define ACC16(N, L)                                                                               \
  {"SUB" N, Data<OpSub<L>, 2>()}, {"ADD" N, Data<OpAdd<L>, 2>()}, {"SBC" N, Data<OpSbc<L>, 2>()}, \
      {"ADC" N, Data<OpAdc<L>, 2>()}, {"EOR" N, Data<OpEor<L>, 2>()},                             \
      {"LD" N, Data<OpLd<L>, 2>()}, {"AND" N, Data<OpAnd<L>, 2>()}, {"OR" N, Data<OpOr<L>, 2>()}, \
  {                                                                                               \
    "ST" N, Data<OpSt<L>, 0>()                                                                    \
  }
// ASL and LSL share one handler. INC and DEC are left out since they are registered for A and B
// alone, next to the uses of this macro.
#define UNARY(S, R)                                                               \
  {"COM" S, Inherent<RegU<kCom, R>>()}, {"NEG" S, Inherent<RegU<kNeg, R>>()},     \
      {"ASL" S, Inherent<RegU<kAsl, R>>()}, {"LSL" S, Inherent<RegU<kAsl, R>>()}, \
      {"CLR" S, Inherent<RegU<kClr, R>>()}, {"TST" S, Inherent<RegU<kTst, R>>()}, \
      {"ROL" S, Inherent<RegU<kRol, R>>()}, {"ASR" S, Inherent<RegU<kAsr, R>>()}, \
      {"ROR" S, Inherent<RegU<kRor, R>>()}, {                                     \
    "LSR" S, Inherent<RegU<kLsr, R>>()                                            \
  }
// AI takes load size 0 because its operand is an immediate, which Body puts in x.v whatever the
// load size.
#define INDEX(S, I)                                                                              \
  {"LD" S, Data<OpLdI<I>, 2>()}, {"ST" S, Data<OpStI<I>, 0>()}, {"CP" S, Data<OpCpI<I>, 2>()}, { \
    "AI" S, Data<OpAI<I>, 0>()                                                                   \
  }

const OpDef kDefs[] = {
    ACC8("A", 0),
    ACC8("B", 1),
    ACC16("D", 2),
    ACC16("E", 3),
    {"CPD", Data<OpCmp<2>, 2>()},
    {"CMPD", Data<OpCmp<2>, 2>()},
    {"CPE", Data<OpCmp<3>, 2>()},
    {"COM", Data<MemU8<kCom>, 1>()},
    {"DEC", Data<MemU8<kDec>, 1>()},
    {"NEG", Data<MemU8<kNeg>, 1>()},
    {"INC", Data<MemU8<kInc>, 1>()},
    {"ASL", Data<MemU8<kAsl>, 1>()},
    {"LSL", Data<MemU8<kAsl>, 1>()},
    {"CLR", Data<MemU8<kClr>, 0>()},
    {"TST", Data<MemU8<kTst>, 1>()},
    {"ROL", Data<MemU8<kRol>, 1>()},
    {"ASR", Data<MemU8<kAsr>, 1>()},
    {"ROR", Data<MemU8<kRor>, 1>()},
    {"LSR", Data<MemU8<kLsr>, 1>()},
    {"COMW", Data<MemU16<kCom>, 2>()},
    {"DECW", Data<MemU16<kDec>, 2>()},
    {"NEGW", Data<MemU16<kNeg>, 2>()},
    {"INCW", Data<MemU16<kInc>, 2>()},
    {"ASLW", Data<MemU16<kAsl>, 2>()},
    {"LSLW", Data<MemU16<kAsl>, 2>()},
    {"CLRW", Data<MemU16<kClr>, 0>()},
    {"TSTW", Data<MemU16<kTst>, 2>()},
    {"ROLW", Data<MemU16<kRol>, 2>()},
    {"ASRW", Data<MemU16<kAsr>, 2>()},
    {"RORW", Data<MemU16<kRor>, 2>()},
    {"LSRW", Data<MemU16<kLsr>, 2>()},
    UNARY("A", 0),
    UNARY("B", 1),
    UNARY("D", 2),
    UNARY("E", 3),
    {"DECA", Inherent<RegU<kDec, 0>>()},
    {"INCA", Inherent<RegU<kInc, 0>>()},
    {"DECB", Inherent<RegU<kDec, 1>>()},
    {"INCB", Inherent<RegU<kInc, 1>>()},
    {"TBA", Inherent<OpTBA>()},
    {"TAB", Inherent<OpTAB>()},
    {"ABA", Inherent<OpABA>()},
    {"SBA", Inherent<OpSBA>()},
    {"CBA", Inherent<OpCBA>()},
    {"XGAB", Inherent<OpXGAB>()},
    {"ADE", Inherent<OpADE>()},
    {"SDE", Inherent<OpSDE>()},
    {"TDE", Inherent<OpTDE>()},
    {"TED", Inherent<OpTED>()},
    {"XGDE", Inherent<OpXGDE>()},
    {"SXT", Inherent<OpSXT>()},
    {"DAA", Inherent<OpDAA>()},
    {"TPA", Inherent<OpTPA>()},
    {"TAP", Inherent<OpTAP>()},
    {"TPD", Inherent<OpTPD>()},
    {"TDP", Inherent<OpTDP>()},
    {"ANDP", Data<OpANDP, 0>()},
    {"ORP", Data<OpORP, 0>()},
    INDEX("X", 0),
    INDEX("Y", 1),
    INDEX("Z", 2),
    INDEX("S", 3),
    {"ABX", Inherent<OpAB<0>>()},
    {"ABY", Inherent<OpAB<1>>()},
    {"ABZ", Inherent<OpAB<2>>()},
    {"ADX", Inherent<OpAD<0>>()},
    {"ADY", Inherent<OpAD<1>>()},
    {"ADZ", Inherent<OpAD<2>>()},
    {"AEX", Inherent<OpAE<0>>()},
    {"AEY", Inherent<OpAE<1>>()},
    {"AEZ", Inherent<OpAE<2>>()},
};

}  // namespace

// The list points into the static kDefs, so it stays valid for the whole run, and the count
// follows the array when an entry is added.
OpDefList AluOps() { return {kDefs, sizeof kDefs / sizeof kDefs[0]}; }

}  // namespace sim::cpu
