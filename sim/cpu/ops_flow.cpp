// Instruction handlers that change the flow of control: conditional and long branches,
// BSR/LBSR/JSR/JMP, RTS, RTI, SWI, BGND, WAI, LPSTOP and NOP, and the bit instructions
// (BCLR/BSET on bytes and words, BRCLR/BRSET with 8- and 16-bit displacements).
//
// Calls push the return address + 2 and then the CCR (whose PK is the return bank), so
// RTS restores PK from the stacked CCR, takes the PC and steps back 2; nothing else of
// the CCR is restored by RTS. Exceptions stack the return address + 6, which RTI undoes.
// Leaves out the exception sequence itself (TakeException in core.cpp).
#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"
#include "sim/cpu/forms.h"

namespace sim::cpu {
namespace {

void OpIllegal(Cpu16& c, Ex& x) { TakeException(c, kVecIllegal, x.pc0); }

enum Cond {
  kAlways,
  kNever,
  kHi,
  kLs,
  kCc,
  kCs,
  kNe,
  kEq,
  kVc,
  kVs,
  kPl,
  kMi,
  kGe,
  kLt,
  kGt,
  kLe,
  kMv,
  kEv
};

template <Cond K>
bool Test(const Cpu16& cpu) {
  uint16_t ccr = cpu.r.ccr;  // its N, Z, V and C bits are stale inside a run
  bool c = FlagC(cpu), v = FlagV(cpu), z = FlagZ(cpu), n = FlagN(cpu);
  switch (K) {
    case kAlways:
      return true;
    case kNever:
      return false;
    case kHi:
      return !c && !z;
    case kLs:
      return c || z;
    case kCc:
      return !c;
    case kCs:
      return c;
    case kNe:
      return !z;
    case kEq:
      return z;
    case kVc:
      return !v;
    case kVs:
      return v;
    case kPl:
      return !n;
    case kMi:
      return n;
    case kGe:
      return n == v;
    case kLt:
      return n != v;
    case kGt:
      return !z && n == v;
    case kLe:
      return z || n != v;
    case kMv:
      return ccr & kMV;
    case kEv:
      return ccr & kEV;
  }
  return false;
}

template <Cond K>
void OpBranch(Cpu16& c, Ex& x) {
  if (Test<K>(c))
    SetPc(c, x.ea);
  else
    x.cyc = x.op->cycOther;
}

void PushReturn(Cpu16& c) {
  uint32_t stacked = (c.r.pc + 2) & kAddrMask;
  Push16Pair(c, uint16_t(stacked), uint16_t((Ccr(c) & 0xFFF0) | (stacked >> 16)));
}

void OpCall(Cpu16& c, Ex& x) {
  PushReturn(c);
  SetPc(c, x.ea);
}
void OpJmp(Cpu16& c, Ex& x) { SetPc(c, x.ea); }

void OpRTS(Cpu16& c, Ex&) {
  uint16_t ccr, pc;
  Pull16Pair(c, &ccr, &pc);
  SetPc(c, ((uint32_t(ccr & 0xF) << 16 | pc) - 2) & kAddrMask);
}

void OpRTI(Cpu16& c, Ex&) {
  uint16_t ccr, pc;
  Pull16Pair(c, &ccr, &pc);
  SetCcr(c, ccr);
  SetPc(c, ((uint32_t(ccr & 0xF) << 16 | pc) - 6) & kAddrMask);
}

void OpSWI(Cpu16& c, Ex&) { TakeException(c, kVecSwi, c.r.pc); }

// With background mode disabled, BGND is an illegal instruction.
void OpBGND(Cpu16& c, Ex& x) {
  RaiseAttention(c);
  if (c.backgroundEnabled)
    c.state = CpuRunState::Background;
  else
    TakeException(c, kVecIllegal, x.pc0);
}

void OpWAI(Cpu16& c, Ex&) {
  c.state = CpuRunState::Waiting;
  RaiseAttention(c);
}

// LPSTOP stops the clock only while the S bit is clear; with S set it does nothing.
void OpLPSTOP(Cpu16& c, Ex& x) {
  if (c.r.ccr & kS) return;
  c.state = CpuRunState::Stopped;
  RaiseAttention(c);
  x.cyc = x.op->cycOther;
}

void OpNOP(Cpu16&, Ex&) {}

// The mask byte sits just ahead of the address field (aoff - 1); the displacement is the
// last byte (4-byte forms) or the last word (6-byte forms).
inline uint32_t BitTarget(const Ex& x) {
  uint32_t d = x.op->len == 4 ? Sext8(x.ib[3]) : Sext16(W(x.ib + 4));
  return (x.pc0 + 6 + d) & kAddrMask;
}
void OpBRCLR(Cpu16& c, Ex& x) {
  uint8_t mask = x.ib[x.op->aoff - 1];
  if ((x.v & mask) == 0)
    SetPc(c, BitTarget(x));
  else
    x.cyc = x.op->cycOther;
}
void OpBRSET(Cpu16& c, Ex& x) {
  uint8_t mask = x.ib[x.op->aoff - 1];
  if ((~x.v & mask) == 0)
    SetPc(c, BitTarget(x));
  else
    x.cyc = x.op->cycOther;
}
void OpBCLR(Cpu16& c, Ex& x) {
  uint8_t r = uint8_t(x.v & ~x.ib[x.op->aoff - 1]);
  StoreOp8(c, x, r);
  Logic8(c, r);
}
void OpBSET(Cpu16& c, Ex& x) {
  uint8_t r = uint8_t(x.v | x.ib[x.op->aoff - 1]);
  StoreOp8(c, x, r);
  Logic8(c, r);
}
// The word forms carry the 16-bit mask after the address word.
void OpBCLRW(Cpu16& c, Ex& x) {
  uint16_t r = uint16_t(x.v & ~W(x.ib + 4));
  StoreOp16(c, x, r);
  Logic16(c, r);
}
void OpBSETW(Cpu16& c, Ex& x) {
  uint16_t r = uint16_t(x.v | W(x.ib + 4));
  StoreOp16(c, x, r);
  Logic16(c, r);
}

#define BR(N, K) \
  {"B" N, Branch<OpBranch<K>>()}, { "LB" N, Branch<OpBranch<K>>() }

const OpDef kDefs[] = {
    BR("RA", kAlways),
    BR("RN", kNever),
    BR("HI", kHi),
    BR("LS", kLs),
    BR("CC", kCc),
    BR("HS", kCc),
    BR("CS", kCs),
    BR("LO", kCs),
    BR("NE", kNe),
    BR("EQ", kEq),
    BR("VC", kVc),
    BR("VS", kVs),
    BR("PL", kPl),
    BR("MI", kMi),
    BR("GE", kGe),
    BR("LT", kLt),
    BR("GT", kGt),
    BR("LE", kLe),
    {"LBMV", Branch<OpBranch<kMv>>()},
    {"LBEV", Branch<OpBranch<kEv>>()},
    {"BSR", Jump<OpCall>()},
    {"LBSR", Jump<OpCall>()},
    {"JSR", Jump<OpCall>()},
    {"JMP", Jump<OpJmp>()},
    {"RTS", Inherent<OpRTS>()},
    {"RTI", Inherent<OpRTI>()},
    {"SWI", Inherent<OpSWI>()},
    {"BGND", Inherent<OpBGND>()},
    {"WAI", Inherent<OpWAI>()},
    {"LPSTOP", Inherent<OpLPSTOP>()},
    {"STOP", Inherent<OpLPSTOP>()},
    {"NOP", Inherent<OpNOP>()},
    {"BRCLR", Data<OpBRCLR, 1>()},
    {"BRSET", Data<OpBRSET, 1>()},
    {"BCLR", Data<OpBCLR, 1>()},
    {"BSET", Data<OpBSET, 1>()},
    {"BCLRW", Data<OpBCLRW, 2>()},
    {"BSETW", Data<OpBSETW, 2>()},
};

}  // namespace

ExecFn IllegalExec() { return Exec<OpIllegal, kdNone, 0>; }

OpDefList FlowOps() { return {kDefs, sizeof kDefs / sizeof kDefs[0]}; }

}  // namespace sim::cpu
