// Instruction handlers for multiplication and division (MUL, EMUL, EMULS, FMULS, EDIV,
// EDIVS, IDIV, FDIV) and for the multiply-and-accumulate unit (MAC, RMAC, ACE, ACED,
// the AM transfers, shifts, masks and stacking).
//
// The accumulator AM is 36 bits of two's complement. EV says its value no longer fits in
// 32 bits (bits 35-31 differ); MV says the last accumulation overflowed 36 bits, and SL
// keeps the sign the exact result had. With SM set an overflowing accumulation saturates
// AM, and the transfers to E (TMER, TMET) saturate to 16 bits while EV or MV is set.
// A zero divisor sets C, leaves the registers unchanged and takes the zero-division
// exception; a quotient that does not fit sets V and leaves the registers unchanged.
// Leaves out RMAC's interruptibility: the repetitions run as one instruction.
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"
#include "sim/cpu/forms.h"

namespace sim::cpu {
namespace {

constexpr uint64_t kAmMask = (uint64_t(1) << 36) - 1;
constexpr int64_t kAmMax = (int64_t(1) << 35) - 1;
constexpr int64_t kAmMin = -(int64_t(1) << 35);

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

void ZeroDivide(Cpu16& c) {
  Flags(c, kC, kC);
  TakeException(c, kVecZeroDivide, c.r.pc);
}

void OpEDIV(Cpu16& c, Ex&) {
  if (c.r.ix == 0) return ZeroDivide(c);
  uint32_t n = uint32_t(c.r.e) << 16 | c.r.d;
  uint32_t q = n / c.r.ix, r = n % c.r.ix;
  if (q > 0xFFFF) return Flags(c, kV | kC, kV);
  c.r.ix = uint16_t(q);
  c.r.d = uint16_t(r);
  Flags(c, kN | kZ | kV | kC, NZ16(q));
}
void OpEDIVS(Cpu16& c, Ex&) {
  if (c.r.ix == 0) return ZeroDivide(c);
  int64_t n = int32_t(uint32_t(c.r.e) << 16 | c.r.d);
  int64_t d = int16_t(c.r.ix);
  int64_t q = n / d, r = n % d;
  if (q > 32767 || q < -32768) return Flags(c, kV | kC, kV);
  c.r.ix = uint16_t(q);
  c.r.d = uint16_t(r);
  Flags(c, kN | kZ | kV | kC, NZ16(uint32_t(q)));
}
void OpIDIV(Cpu16& c, Ex&) {
  if (c.r.ix == 0) return ZeroDivide(c);
  uint16_t q = uint16_t(c.r.d / c.r.ix), r = uint16_t(c.r.d % c.r.ix);
  c.r.ix = q;
  c.r.d = r;
  Flags(c, kZ | kV | kC, q == 0 ? kZ : 0);
}
// Fractional divide: D must be below IX, the quotient is (D * 65536) / IX.
void OpFDIV(Cpu16& c, Ex&) {
  if (c.r.ix == 0) return ZeroDivide(c);
  if (c.r.ix <= c.r.d) return Flags(c, kV | kC, kV);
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
inline uint16_t EvOf(int64_t v) {
  int64_t top = v >> 31;  // bits 35-31 all equal: 0 or -1
  return (top == 0 || top == -1) ? 0 : kEV;
}
inline void SetAm(Cpu16& c, int64_t v) { c.r.am = uint64_t(v) & kAmMask; }

// AM + addend with the overflow, sign latch and saturation rules.
void Accumulate(Cpu16& c, int64_t addend) {
  int64_t exact = Am(c) + addend;
  bool over = exact > kAmMax || exact < kAmMin;
  c.r.sl = exact < 0;
  int64_t r;
  if (!over)
    r = exact;
  else if (c.r.ccr & kSM)
    r = exact < 0 ? kAmMin : kAmMax;
  else
    r = (exact & int64_t(kAmMask)) - ((exact & (int64_t(1) << 35)) ? (int64_t(1) << 36) : 0);
  SetAm(c, r);
  Flags(c, kEV | kMV, uint16_t(EvOf(r) | (over ? kMV : 0)));
}

// Post-update of a MAC pointer: the signed 4-bit step, kept inside the bits the mask
// selects (modulo addressing); a zero mask updates the whole 20-bit register.
inline uint32_t Step(uint32_t reg20, uint8_t nibble, uint8_t mask) {
  uint32_t step = uint32_t(int32_t(int8_t(uint8_t(nibble << 4))) >> 4);
  if (!mask) return (reg20 + step) & kAddrMask;
  return (reg20 & ~uint32_t(mask)) | ((reg20 + step) & mask);
}

// One MAC: AM += HR x IR (fractional), step the pointers, then load the next operands
// from the new pointers (so LDHI followed by MACs walks two tables).
void MacOnce(Cpu16& c, uint8_t offsets) {
  int64_t p = int64_t(int32_t(int16_t(c.r.hr)) * int32_t(int16_t(c.r.ir))) * 2;
  Accumulate(c, p);
  uint32_t x = Step(X20(c), offsets >> 4, c.r.xmsk);
  uint32_t y = Step(Y20(c), offsets & 0xF, c.r.ymsk);
  SetX20(c, x);
  SetY20(c, y);
  c.r.hr = Rd16(c, x);
  c.r.ir = Rd16(c, y);
}

void OpMAC(Cpu16& c, Ex& x) { MacOnce(c, uint8_t(x.v)); }

// RMAC repeats MAC and decrements E until E goes negative.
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

bool Saturating(const Cpu16& c) { return (c.r.ccr & kSM) && (c.r.ccr & (kEV | kMV)); }

void ToE(Cpu16& c, uint16_t v) {
  c.r.e = v;
  Logic16(c, v);
}
// TMER rounds to nearest, ties to even, on AM bits 15-0.
void OpTMER(Cpu16& c, Ex&) {
  if (Saturating(c)) return ToE(c, c.r.sl ? 0x8000 : 0x7FFF);
  int64_t v = Am(c);
  uint32_t lo = uint32_t(v) & 0xFFFF;
  int64_t hi = v >> 16;
  if (lo > 0x8000 || (lo == 0x8000 && (hi & 1))) hi++;
  ToE(c, uint16_t(hi));
}
void OpTMET(Cpu16& c, Ex&) {
  if (Saturating(c)) return ToE(c, c.r.sl ? 0x8000 : 0x7FFF);
  ToE(c, uint16_t(Am(c) >> 16));
}
void OpTMXED(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  c.r.ix = uint16_t(v >> 32);
  c.r.e = uint16_t(v >> 16);
  c.r.d = uint16_t(v);
}
void LoadAm(Cpu16& c, int64_t v) {
  SetAm(c, v);
  c.r.sl = v < 0;
  Flags(c, kEV | kMV, EvOf(v));
}
void OpTEM(Cpu16& c, Ex&) { LoadAm(c, int64_t(int16_t(c.r.e)) * 65536); }
void OpTEDM(Cpu16& c, Ex&) { LoadAm(c, int64_t(int32_t(uint32_t(c.r.e) << 16 | c.r.d))); }
void OpCLRM(Cpu16& c, Ex&) { LoadAm(c, 0); }
void OpTDMSK(Cpu16& c, Ex&) {
  c.r.xmsk = uint8_t(c.r.d >> 8);
  c.r.ymsk = uint8_t(c.r.d);
}
void OpLDHI(Cpu16& c, Ex&) {
  c.r.hr = Rd16(c, X20(c));
  c.r.ir = Rd16(c, Y20(c));
}
void OpASLM(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  bool carry = v < 0;
  Accumulate(c, v);
  int64_t r = Am(c);
  Flags(c, kN | kZ | kC, uint16_t((r < 0 ? kN : 0) | (r == 0 ? kZ : 0) | (carry ? kC : 0)));
}
void OpASRM(Cpu16& c, Ex&) {
  int64_t v = Am(c);
  int64_t r = v >> 1;
  SetAm(c, r);
  Flags(c, kN | kZ | kC | kEV,
        uint16_t((r < 0 ? kN : 0) | (r == 0 ? kZ : 0) | ((v & 1) ? kC : 0) | EvOf(r)));
}

// PSHMAC stacks HR, IR, AM 15-0, AM 31-16, SL with AM 35-32, XMSK:YMSK (the order the
// background-mode register dump uses); PULMAC takes them back in reverse.
void OpPSHMAC(Cpu16& c, Ex&) {
  uint64_t am = c.r.am & kAmMask;
  Push16(c, c.r.hr);
  Push16(c, c.r.ir);
  Push16(c, uint16_t(am));
  Push16(c, uint16_t(am >> 16));
  Push16(c, uint16_t((c.r.sl ? 0x8000 : 0) | ((am >> 32) & 0xF)));
  Push16(c, uint16_t(c.r.xmsk << 8 | c.r.ymsk));
}
void OpPULMAC(Cpu16& c, Ex&) {
  uint16_t m = Pull16(c);
  c.r.xmsk = uint8_t(m >> 8);
  c.r.ymsk = uint8_t(m);
  uint16_t top = Pull16(c);
  uint16_t mid = Pull16(c);
  uint16_t low = Pull16(c);
  c.r.sl = top & 0x8000;
  c.r.am = (uint64_t(top & 0xF) << 32 | uint64_t(mid) << 16 | low) & kAmMask;
  c.r.ir = Pull16(c);
  c.r.hr = Pull16(c);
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
