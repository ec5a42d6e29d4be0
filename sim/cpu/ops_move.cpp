// Instruction handlers that move data without computing on it: MOVB/MOVW, LDED/STED,
// the stack (PSHM/PULM, PSHA/PULA/PSHB/PULB), register transfers and exchanges, and the
// K-register nibble transfers. Transfers between index registers and SP move all 20
// bits (the K nibble with the register); TSx adds 2 and TxS subtracts 2, so an index
// register taken from SP points at the last word pushed. Leaves out the MAC unit's own
// stacking (PSHMAC/PULMAC, ops_muldiv_mac.cpp).
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"
#include "sim/cpu/forms.h"

namespace sim::cpu {
namespace {

inline uint32_t ExtAddr(const Cpu16& c, const uint8_t* p) { return uint32_t(c.r.ek) << 16 | W(p); }

// MOVB/MOVW 0x30-0x33: offset byte, then the extended address. X is post-modified by the
// signed offset after the move.
template <bool Word, bool FromX>
void OpMovIxp(Cpu16& c, Ex& x) {
  uint32_t xa = X20(c);
  uint32_t ext = ExtAddr(c, x.ib + 2);
  uint32_t src = FromX ? xa : ext, dst = FromX ? ext : xa;
  uint32_t v;
  if constexpr (Word) {
    v = Rd16(c, src);
    Wr16(c, dst, uint16_t(v));
    Logic16(c, v);
  } else {
    v = Rd8(c, src);
    Wr8(c, dst, uint8_t(v));
    Logic8(c, v);
  }
  SetX20(c, (xa + Sext8(x.ib[1])) & kAddrMask);
}

// MOVB/MOVW 0x37FE/0x37FF: the first address word after the opcode is the source, the
// second the destination, both in the EK bank.
template <bool Word>
void OpMovExt(Cpu16& c, Ex& x) {
  uint32_t src = ExtAddr(c, x.ib + 2), dst = ExtAddr(c, x.ib + 4);
  if constexpr (Word) {
    uint16_t v = Rd16(c, src);
    Wr16(c, dst, v);
    Logic16(c, v);
  } else {
    uint8_t v = Rd8(c, src);
    Wr8(c, dst, v);
    Logic8(c, v);
  }
}

void OpLDED(Cpu16& c, Ex& x) {
  c.r.e = Rd16(c, x.ea);
  c.r.d = Rd16(c, (x.ea + 2) & kAddrMask);
}
void OpSTED(Cpu16& c, Ex& x) {
  Wr16(c, x.ea, c.r.e);
  Wr16(c, (x.ea + 2) & kAddrMask, c.r.d);
}

// PSHM mask bits 0-6 are D, E, X, Y, Z, K, CCR, pushed in that order; PULM's bits 0-6
// are CCR, K, Z, Y, X, E, D, pulled in that order, so a pull undoes a push. Pulling the
// CCR leaves PK alone: only the program counter moves PK. (Bit 7 is reserved.)
//
// When the largest frame (seven words) would lie in plain RAM without SK:SP wrapping, the
// frame is moved without a check per word; otherwise word by word through the watched path.
constexpr uint32_t kMaxFrame = 14;
[[gnu::noinline]] void PushFrameSlow(Cpu16& c, uint8_t m) {
  if (m & 0x01) Push16(c, c.r.d);
  if (m & 0x02) Push16(c, c.r.e);
  if (m & 0x04) Push16(c, c.r.ix);
  if (m & 0x08) Push16(c, c.r.iy);
  if (m & 0x10) Push16(c, c.r.iz);
  if (m & 0x20) Push16(c, KWord(c));
  if (m & 0x40) Push16(c, Ccr(c));
}
void OpPSHM(Cpu16& c, Ex& x) {
  uint8_t m = uint8_t(x.v) & 0x7F;
  uint32_t s = SP20(c);
  if (s >= kMaxFrame - 2 && s + 1 < c.dataLimit) [[likely]] {
    uint8_t* p = c.bus.ram + s;
    auto put = [&p](uint16_t v) {
      SetRamWord(p, v);
      p -= 2;
    };
    if (m & 0x01) put(c.r.d);
    if (m & 0x02) put(c.r.e);
    if (m & 0x04) put(c.r.ix);
    if (m & 0x08) put(c.r.iy);
    if (m & 0x10) put(c.r.iz);
    if (m & 0x20) put(KWord(c));
    if (m & 0x40) put(Ccr(c));
    SetSP20(c, uint32_t(p - c.bus.ram) & kAddrMask);
  } else {
    PushFrameSlow(c, m);
  }
  x.cyc += ((s - SP20(c)) & kAddrMask) / 2 * x.op->perItem;
}

// Returns the number of words pulled.
template <bool Fast>
[[gnu::always_inline]] inline uint32_t PullFrame(Cpu16& c, uint8_t m, uint32_t s) {
  const uint8_t* p = c.bus.ram + s + 2;
  uint32_t n = 0;
  auto get = [&c, &p, &n]() -> uint16_t {
    n++;
    if constexpr (Fast) {
      uint16_t v = RamWord(p);
      p += 2;
      return v;
    } else {
      return Pull16(c);
    }
  };
  if (m & 0x01) SetCcr(c, uint16_t((get() & 0xFFF0) | (c.r.ccr & 0xF)));
  if (m & 0x02) SetKWord(c, get());
  if (m & 0x04) c.r.iz = get();
  if (m & 0x08) c.r.iy = get();
  if (m & 0x10) c.r.ix = get();
  if (m & 0x20) c.r.e = get();
  if (m & 0x40) c.r.d = get();
  return n;
}
[[gnu::noinline]] uint32_t PullFrameSlow(Cpu16& c, uint8_t m, uint32_t s) {
  return PullFrame<false>(c, m, s);
}
void OpPULM(Cpu16& c, Ex& x) {
  uint8_t m = uint8_t(x.v) & 0x7F;
  uint32_t s = SP20(c);
  uint32_t n;
  if (s + kMaxFrame + 1 < c.dataLimit) [[likely]] {
    n = PullFrame<true>(c, m, s);
    SetSP20(c, s + 2 * n);
  } else {
    n = PullFrameSlow(c, m, s);
  }
  x.cyc += n * x.op->perItem;
}

void OpPSHA(Cpu16& c, Ex&) { Push8(c, A(c)); }
void OpPSHB(Cpu16& c, Ex&) { Push8(c, B(c)); }
void OpPULA(Cpu16& c, Ex&) { SetA(c, Pull8(c)); }
void OpPULB(Cpu16& c, Ex&) { SetB(c, Pull8(c)); }

// 20-bit registers by number: 0 X, 1 Y, 2 Z, 3 SP.
inline uint32_t R20(const Cpu16& c, int i) { return i == 3 ? SP20(c) : Reg20(c, unsigned(i)); }
inline void SetR20(Cpu16& c, int i, uint32_t v) {
  v &= kAddrMask;
  if (i == 3)
    SetSP20(c, v);
  else
    SetReg20(c, unsigned(i), v);
}
template <int From, int To>
void OpT(Cpu16& c, Ex&) {
  uint32_t v = R20(c, From);
  if constexpr (From == 3) v += 2;
  if constexpr (To == 3) v -= 2;
  SetR20(c, To, v);
}

inline uint16_t& Idx(Cpu16& c, int i) { return i == 0 ? c.r.ix : i == 1 ? c.r.iy : c.r.iz; }
template <int I>
void OpXGD(Cpu16& c, Ex&) {
  uint16_t t = c.r.d;
  c.r.d = Idx(c, I);
  Idx(c, I) = t;
}
template <int I>
void OpXGE(Cpu16& c, Ex&) {
  uint16_t t = c.r.e;
  c.r.e = Idx(c, I);
  Idx(c, I) = t;
}

// K nibbles by number: 0 EK, 1 XK, 2 YK, 3 ZK, 4 SK.
inline uint8_t& K(Cpu16& c, int i) {
  return i == 0 ? c.r.ek : i == 1 ? c.r.xk : i == 2 ? c.r.yk : i == 3 ? c.r.zk : c.r.sk;
}
template <int I>
void OpTBK(Cpu16& c, Ex&) {
  K(c, I) = B(c) & 0xF;
}
template <int I>
void OpTKB(Cpu16& c, Ex&) {
  SetB(c, K(c, I) & 0xF);
}

const OpDef kDefs[] = {
    {"LDED", Data<OpLDED, 0>()},
    {"STED", Data<OpSTED, 0>()},
    {"MOVB", Inherent<OpMovExt<false>>()},
    {"MOVW", Inherent<OpMovExt<true>>()},  // form chosen by MoveHandler
    {"PSHM", Data<OpPSHM, 0>()},
    {"PULM", Data<OpPULM, 0>()},
    {"PSHA", Inherent<OpPSHA>()},
    {"PSHB", Inherent<OpPSHB>()},
    {"PULA", Inherent<OpPULA>()},
    {"PULB", Inherent<OpPULB>()},
    {"TXY", Inherent<OpT<0, 1>>()},
    {"TXZ", Inherent<OpT<0, 2>>()},
    {"TXS", Inherent<OpT<0, 3>>()},
    {"TYX", Inherent<OpT<1, 0>>()},
    {"TYZ", Inherent<OpT<1, 2>>()},
    {"TYS", Inherent<OpT<1, 3>>()},
    {"TZX", Inherent<OpT<2, 0>>()},
    {"TZY", Inherent<OpT<2, 1>>()},
    {"TZS", Inherent<OpT<2, 3>>()},
    {"TSX", Inherent<OpT<3, 0>>()},
    {"TSY", Inherent<OpT<3, 1>>()},
    {"TSZ", Inherent<OpT<3, 2>>()},
    {"XGDX", Inherent<OpXGD<0>>()},
    {"XGDY", Inherent<OpXGD<1>>()},
    {"XGDZ", Inherent<OpXGD<2>>()},
    {"XGEX", Inherent<OpXGE<0>>()},
    {"XGEY", Inherent<OpXGE<1>>()},
    {"XGEZ", Inherent<OpXGE<2>>()},
    {"TBEK", Inherent<OpTBK<0>>()},
    {"TBXK", Inherent<OpTBK<1>>()},
    {"TBYK", Inherent<OpTBK<2>>()},
    {"TBZK", Inherent<OpTBK<3>>()},
    {"TBSK", Inherent<OpTBK<4>>()},
    {"TEKB", Inherent<OpTKB<0>>()},
    {"TXKB", Inherent<OpTKB<1>>()},
    {"TYKB", Inherent<OpTKB<2>>()},
    {"TZKB", Inherent<OpTKB<3>>()},
    {"TSKB", Inherent<OpTKB<4>>()},
};

// MOVB/MOVW share mnemonics across forms; the builder asks for them by form.
const OpDef kMovDefs[] = {
    {"MOVB", Inherent<OpMovIxp<false, true>>()},  {"MOVW", Inherent<OpMovIxp<true, true>>()},
    {"MOVB", Inherent<OpMovIxp<false, false>>()}, {"MOVW", Inherent<OpMovIxp<true, false>>()},
    {"MOVB", Inherent<OpMovExt<false>>()},        {"MOVW", Inherent<OpMovExt<true>>()},
};

}  // namespace

OpDefList MoveOps() { return {kDefs, sizeof kDefs / sizeof kDefs[0]}; }

ExecFn MoveHandler(bool word, Form form) {
  unsigned i = form == Form::IxpToExt ? 0 : form == Form::ExtToIxp ? 2 : 4;
  return kMovDefs[i + (word ? 1 : 0)].forms.fn[kdNone];
}

}  // namespace sim::cpu
