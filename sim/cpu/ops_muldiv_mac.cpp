// Instruction handlers for multiplication and division (MUL, EMUL, EMULS, FMULS, EDIV,
// EDIVS, IDIV, FDIV) and for the multiply-and-accumulate unit (MAC, RMAC, ACE, ACED,
// the AM transfers, shifts, masks and stacking).
//
// The accumulator AM is 36 bits of two's complement and always wraps. EV says its value
// no longer fits in 32 bits (bits 35-31 differ); MV is a sticky overflow flag and SL the
// sign latched at the first overflow. With SM set only the transfers to E (TMER, TMET)
// saturate, to 16 bits, while EV or MV is set.
// EDIV/EDIVS by zero take the zero-division exception; IDIV and FDIV never trap. A long
// division quotient that does not fit sets V and leaves the registers unchanged.
// Leaves out RMAC's interruptibility: the repetitions run as one instruction.
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"
#include "sim/cpu/forms.h"

namespace sim::cpu {
namespace {

constexpr uint64_t kAmMask = (uint64_t(1) << 36) - 1;

void OpMUL(Cpu16& c, Ex&) {
  uint16_t r = uint16_t(A(c) * B(c));
  c.r.d = r;
  Flags(c, kC, (r & 0x80) ? kC : 0);
}

void SetProduct(Cpu16& c, uint32_t r, uint16_t extra) {
  c.r.e = uint16_t(r >> 16);
  c.r.d = uint16_t(r);
  uint16_t f = uint16_t(((r & 0x80000000u) ? kN : 0) | (r == 0 ? kZ : 0) | ((r & 0x8000) ? kC : 0));
  Flags(c, kN | kZ | kC | (extra ? kV : 0), uint16_t(f | (extra == 2 ? kV : 0)));
}
void OpEMUL(Cpu16& c, Ex&) { SetProduct(c, uint32_t(c.r.e) * c.r.d, 0); }
void OpEMULS(Cpu16& c, Ex&) {
  int32_t r = int32_t(int16_t(c.r.e)) * int32_t(int16_t(c.r.d));
  SetProduct(c, uint32_t(r), 0);
}
// Fractional multiply: the product shifted left once. 0x8000 x 0x8000 (-1 x -1) has no
// fractional result; it gives 0x80000000 with V set.
void OpFMULS(Cpu16& c, Ex&) {
  int32_t p = int32_t(int16_t(c.r.e)) * int32_t(int16_t(c.r.d));
  uint32_t r = uint32_t(p) << 1;
  SetProduct(c, r, (c.r.e == 0x8000 && c.r.d == 0x8000) ? 2 : 1);
}

// EDIV and EDIVS by zero take the zero-division exception before anything changes: the
// stacked CCR is the one from before the instruction and the registers are untouched.
void ZeroDivide(Cpu16& c) { TakeException(c, kVecZeroDivide, c.r.pc); }

// C of the long divisions rounds the quotient: set when the remainder is at least half
// the divisor (worked out in more than 16 bits, so 2 x remainder cannot overflow).
void OpEDIV(Cpu16& c, Ex&) {
  if (c.r.ix == 0) return ZeroDivide(c);
  uint32_t n = uint32_t(c.r.e) << 16 | c.r.d;
  uint32_t divisor = c.r.ix;
  uint32_t q = n / divisor, r = n % divisor;
  if (q > 0xFFFF) return Flags(c, kV | kC, kV);
  c.r.ix = uint16_t(q);
  c.r.d = uint16_t(r);
  Flags(c, kN | kZ | kV | kC, uint16_t(NZ16(q) | (2 * r >= divisor ? kC : 0)));
}
void OpEDIVS(Cpu16& c, Ex&) {
  if (c.r.ix == 0) return ZeroDivide(c);
  int64_t n = int32_t(uint32_t(c.r.e) << 16 | c.r.d);
  int64_t d = int16_t(c.r.ix);
  int64_t q = n / d, r = n % d;  // truncated toward zero, remainder with the dividend's sign
  if (q > 32767 || q < -32768) return Flags(c, kV | kC, kV);
  int64_t absR = r < 0 ? -r : r, absD = d < 0 ? -d : d;
  c.r.ix = uint16_t(q);
  c.r.d = uint16_t(r);
  Flags(c, kN | kZ | kV | kC, uint16_t(NZ16(uint32_t(q)) | (2 * absR >= absD ? kC : 0)));
}
// IDIV and FDIV never trap: a zero divisor (and for FDIV any divisor not above D) gives
// IX = FFFF and leaves D as it was.
void OpIDIV(Cpu16& c, Ex&) {
  if (c.r.ix == 0) {
    c.r.ix = 0xFFFF;
    return Flags(c, kZ | kV | kC, kC);
  }
  uint16_t q = uint16_t(c.r.d / c.r.ix), r = uint16_t(c.r.d % c.r.ix);
  c.r.ix = q;
  c.r.d = r;
  Flags(c, kZ | kV | kC, q == 0 ? kZ : 0);
}
// Fractional divide: D must be below IX, the quotient is (D * 65536) / IX.
void OpFDIV(Cpu16& c, Ex&) {
  if (c.r.ix <= c.r.d) {
    uint16_t carry = c.r.ix == 0 ? kC : 0;
    c.r.ix = 0xFFFF;
    return Flags(c, kZ | kV | kC, uint16_t(kV | carry));
  }
  uint32_t n = uint32_t(c.r.d) << 16;
  uint16_t q = uint16_t(n / c.r.ix), r = uint16_t(n % c.r.ix);
  c.r.ix = q;
  c.r.d = r;
  Flags(c, kZ | kV | kC, q == 0 ? kZ : 0);
}

// AM helpers.
inline int64_t Am(const Cpu16& c) {
  uint64_t v = c.r.am & kAmMask;
  return (v & (uint64_t(1) << 35)) ? int64_t(v | ~kAmMask) : int64_t(v);
}
// A value taken modulo 2^36, as AM holds it (sign-extended for the host).
inline int64_t Wrap36(int64_t v) {
  uint64_t u = uint64_t(v) & kAmMask;
  return (u & (uint64_t(1) << 35)) ? int64_t(u | ~kAmMask) : int64_t(u);
}
inline uint16_t EvOf(int64_t v) {
  int64_t top = v >> 31;  // bits 35-31 all equal: 0 or -1
  return (top == 0 || top == -1) ? 0 : kEV;
}
inline void SetAm(Cpu16& c, int64_t v) { c.r.am = uint64_t(v) & kAmMask; }

// A result that lost AM's sign: MV is sticky, and SL latches the sign bit of the wrapped
// result only on the first such overflow (while MV is still clear).
inline void AmOverflow(Cpu16& c, int64_t wrapped) {
  if (!(c.r.ccr & kMV)) c.r.sl = wrapped < 0;
  c.r.ccr = uint16_t(c.r.ccr | kMV);
}

// AM + addend, modulo 2^36 whatever SM says (AM itself never saturates); EV is worked
// out afresh from the result.
void Accumulate(Cpu16& c, int64_t addend) {
  int64_t exact = Am(c) + addend;
  int64_t r = Wrap36(exact);
  if (r != exact) AmOverflow(c, r);
  SetAm(c, r);
  Flags(c, kEV, EvOf(r));
}

// Post-update of a MAC pointer: the signed 4-bit step on the 16-bit register (never into
// the bank nibble); a non-zero mask keeps the step inside the low bits it selects
// (modulo addressing over a right-justified mask).
inline uint16_t Step(uint16_t reg, uint8_t nibble, uint8_t mask) {
  uint16_t step = uint16_t(int16_t(int8_t(uint8_t(nibble << 4))) >> 4);
  uint16_t next = uint16_t(reg + step);
  if (!mask) return next;
  return uint16_t((reg & ~uint16_t(mask)) | (next & mask));
}

// HR and IR from the words at X and Y; when both lie in plain RAM without a look at each,
// and otherwise out of line, so MAC needs no stack frame of its own.
[[gnu::noinline]] void LoadOperandsSlow(Cpu16& c) {
  c.r.hr = Rd16(c, X20(c));
  c.r.ir = Rd16(c, Y20(c));
}
[[gnu::always_inline]] inline void LoadOperands(Cpu16& c) {
  uint32_t x = X20(c), y = Y20(c);
  if (x + 1 < c.dataLimit && y + 1 < c.dataLimit) [[likely]] {
    c.r.hr = RamWord(c.bus.ram + x);
    c.r.ir = RamWord(c.bus.ram + y);
  } else {
    LoadOperandsSlow(c);
  }
}

// One multiply-accumulate: AM += HR x IR (fractional, so -1 x -1 adds +1.0), step the
// pointers, then load the next operands from the new pointers (so LDHI followed by MACs
// walks two tables). Returns the product.
uint32_t MacOnce(Cpu16& c, uint8_t offsets) {
  int64_t p = int64_t(int32_t(int16_t(c.r.hr)) * int32_t(int16_t(c.r.ir))) * 2;
  Accumulate(c, p);
  c.r.ix = Step(c.r.ix, offsets >> 4, c.r.xmsk);
  c.r.iy = Step(c.r.iy, offsets & 0xF, c.r.ymsk);
  LoadOperands(c);
  return uint32_t(p);
}

// MAC also leaves the product in E:D and the old HR in IZ; V says the product was -1 x -1.
void OpMAC(Cpu16& c, Ex& x) {
  uint16_t hr = c.r.hr;
  bool minusOne = hr == 0x8000 && c.r.ir == 0x8000;
  uint32_t p = MacOnce(c, uint8_t(x.v));
  c.r.e = uint16_t(p >> 16);
  c.r.d = uint16_t(p);
  c.r.iz = hr;
  Flags(c, kV, minusOne ? kV : 0);
}

// RMAC repeats MAC and decrements E until E goes negative (so at least once).
void OpRMAC(Cpu16& c, Ex& x) {
  unsigned n = 0;
  do {
    MacOnce(c, uint8_t(x.v));
    c.r.e = uint16_t(c.r.e - 1);
    n++;
  } while (!(c.r.e & 0x8000));
  x.cyc += n * x.op->perItem;
}

void OpACE(Cpu16& c, Ex&) { Accumulate(c, int64_t(int16_t(c.r.e)) * 65536); }
void OpACED(Cpu16& c, Ex&) { Accumulate(c, int64_t(int32_t(uint32_t(c.r.e) << 16 | c.r.d))); }

// The transfers to E saturate only with SM set and AM out of 32-bit range (EV) or
// overflowed (MV). After an overflow SL holds the sign the wrapped result showed, the
// opposite of the true result's; without one, AM's own sign says which way to go.
bool Saturating(const Cpu16& c) { return (c.r.ccr & kSM) && (c.r.ccr & (kEV | kMV)); }
uint16_t SaturationValue(const Cpu16& c, int64_t am) {
  bool negative = (c.r.ccr & kMV) ? !c.r.sl : am < 0;
  return negative ? 0x8000 : 0x7FFF;
}

void ToE(Cpu16& c, uint16_t v) {
  c.r.e = v;
  SetNZ16(c, v);
}
// TMER rounds AM at bit 16 to nearest, ties to even, without changing AM; a rounding
// that carries into the sign overflows like an accumulation.
void OpTMER(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  uint32_t lo = uint32_t(v) & 0xFFFF;
  int64_t t = v;
  if (lo > 0x8000 || (lo == 0x8000 && (v & 0x10000))) t += 0x10000;
  int64_t wrapped = Wrap36(t);
  if (wrapped != t) AmOverflow(c, wrapped);
  if (EvOf(wrapped)) c.r.ccr = uint16_t(c.r.ccr | kEV);
  ToE(c, Saturating(c) ? SaturationValue(c, wrapped) : uint16_t(wrapped >> 16));
}
void OpTMET(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  ToE(c, Saturating(c) ? SaturationValue(c, v) : uint16_t(v >> 16));
}
void OpTMXED(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  c.r.ix = uint16_t(v >> 32);
  c.r.e = uint16_t(v >> 16);
  c.r.d = uint16_t(v);
}
// Loading AM starts afresh: MV and EV clear, SL kept.
void LoadAm(Cpu16& c, int64_t v) {
  SetAm(c, v);
  Flags(c, kEV | kMV, 0);
}
void OpTEM(Cpu16& c, Ex&) { LoadAm(c, int64_t(int16_t(c.r.e)) * 65536); }
void OpTEDM(Cpu16& c, Ex&) { LoadAm(c, int64_t(int32_t(uint32_t(c.r.e) << 16 | c.r.d))); }
void OpCLRM(Cpu16& c, Ex&) { LoadAm(c, 0); }
void OpTDMSK(Cpu16& c, Ex&) {
  c.r.xmsk = uint8_t(c.r.d >> 8);
  c.r.ymsk = uint8_t(c.r.d);
}
void OpLDHI(Cpu16& c, Ex&) { LoadOperands(c); }
// ASLM: C takes the old sign, N the new one; a changed sign is an overflow. Z and V stay.
void OpASLM(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  int64_t r = Wrap36(v * 2);
  if ((r < 0) != (v < 0)) AmOverflow(c, r);
  SetAm(c, r);
  Flags(c, kN | kC | kEV, uint16_t((r < 0 ? kN : 0) | (v < 0 ? kC : 0) | EvOf(r)));
}
void OpASRM(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  int64_t r = v >> 1;
  SetAm(c, r);
  Flags(c, kN | kC | kEV, uint16_t((r < 0 ? kN : 0) | ((v & 1) ? kC : 0) | EvOf(r)));
}

// PSHMAC stacks XMSK:YMSK first, then SL with AM 35-32, AM 31-16, AM 15-0, IR and HR, so
// the lowest address holds HR; PULMAC takes them back in reverse.
void OpPSHMAC(Cpu16& c, Ex&) {
  uint64_t am = c.r.am & kAmMask;
  Push16(c, uint16_t(c.r.xmsk << 8 | c.r.ymsk));
  Push16(c, uint16_t((c.r.sl ? 0x8000 : 0) | ((am >> 32) & 0xF)));
  Push16(c, uint16_t(am >> 16));
  Push16(c, uint16_t(am));
  Push16(c, c.r.ir);
  Push16(c, c.r.hr);
}
void OpPULMAC(Cpu16& c, Ex&) {
  c.r.hr = Pull16(c);
  c.r.ir = Pull16(c);
  uint16_t low = Pull16(c);
  uint16_t mid = Pull16(c);
  uint16_t top = Pull16(c);
  c.r.sl = top & 0x8000;
  c.r.am = (uint64_t(top & 0xF) << 32 | uint64_t(mid) << 16 | low) & kAmMask;
  uint16_t m = Pull16(c);
  c.r.xmsk = uint8_t(m >> 8);
  c.r.ymsk = uint8_t(m);
}

const OpDef kDefs[] = {
    {"MUL", Inherent<OpMUL>()},       {"EMUL", Inherent<OpEMUL>()},
    {"EMULS", Inherent<OpEMULS>()},   {"FMULS", Inherent<OpFMULS>()},
    {"EDIV", Inherent<OpEDIV>()},     {"EDIVS", Inherent<OpEDIVS>()},
    {"IDIV", Inherent<OpIDIV>()},     {"FDIV", Inherent<OpFDIV>()},
    {"MAC", Data<OpMAC, 0>()},        {"RMAC", Data<OpRMAC, 0>()},
    {"ACE", Inherent<OpACE>()},       {"ACED", Inherent<OpACED>()},
    {"TMER", Inherent<OpTMER>()},     {"TMET", Inherent<OpTMET>()},
    {"TMXED", Inherent<OpTMXED>()},   {"TEM", Inherent<OpTEM>()},
    {"TEDM", Inherent<OpTEDM>()},     {"CLRM", Inherent<OpCLRM>()},
    {"TDMSK", Inherent<OpTDMSK>()},   {"LDHI", Inherent<OpLDHI>()},
    {"ASLM", Inherent<OpASLM>()},     {"LSLM", Inherent<OpASLM>()},
    {"ASRM", Inherent<OpASRM>()},     {"PSHMAC", Inherent<OpPSHMAC>()},
    {"PULMAC", Inherent<OpPULMAC>()},
};

}  // namespace

OpDefList MulDivMacOps() { return {kDefs, sizeof kDefs / sizeof kDefs[0]}; }

}  // namespace sim::cpu
