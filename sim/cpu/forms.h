// Builds the executors of the dispatch table: one function per (semantics, form, load
// size), in which the form's address arithmetic and operand load are compile-time
// constants and the semantics are inlined. Included only by the ops_*.cpp files; leaves
// out the semantics themselves and the choice of executor per opcode (dispatch.cpp).
#pragma once
#include "sim/cpu/exec.h"

namespace sim::cpu {

template <uint8_t K>
[[gnu::always_inline]] inline uint32_t EffectiveAddress(const Cpu16& c, const uint8_t* f,
                                                        uint32_t pc0) {
  if constexpr (K == kdInd8X)
    return (X20(c) + f[0]) & kAddrMask;
  else if constexpr (K == kdInd8Y)
    return (Y20(c) + f[0]) & kAddrMask;
  else if constexpr (K == kdInd8Z)
    return (Z20(c) + f[0]) & kAddrMask;
  else if constexpr (K == kdInd16X)
    return (X20(c) + Sext16(W(f))) & kAddrMask;
  else if constexpr (K == kdInd16Y)
    return (Y20(c) + Sext16(W(f))) & kAddrMask;
  else if constexpr (K == kdInd16Z)
    return (Z20(c) + Sext16(W(f))) & kAddrMask;
  else if constexpr (K == kdEX)
    return (X20(c) + Sext16(c.r.e)) & kAddrMask;
  else if constexpr (K == kdEY)
    return (Y20(c) + Sext16(c.r.e)) & kAddrMask;
  else if constexpr (K == kdEZ)
    return (Z20(c) + Sext16(c.r.e)) & kAddrMask;
  else if constexpr (K == kdExt)
    return uint32_t(c.r.ek) << 16 | W(f);
  // JMP/JSR 20-bit indexed: the 16-bit register alone (its bank nibble plays no part)
  // plus the 20-bit offset, modulo 1 MB, so the offset also works as a signed one.
  else if constexpr (K == kdInd20X)
    return (c.r.ix + (uint32_t(f[0] & 0xF) << 16 | W(f + 1))) & kAddrMask;
  else if constexpr (K == kdInd20Y)
    return (c.r.iy + (uint32_t(f[0] & 0xF) << 16 | W(f + 1))) & kAddrMask;
  else if constexpr (K == kdInd20Z)
    return (c.r.iz + (uint32_t(f[0] & 0xF) << 16 | W(f + 1))) & kAddrMask;
  else if constexpr (K == kdExt20)
    return uint32_t(f[0] & 0xF) << 16 | W(f + 1);
  else if constexpr (K == kdRel8)
    return (pc0 + 6 + Sext8(f[0])) & kAddrMask;
  else if constexpr (K == kdRel16)
    return (pc0 + 6 + Sext16(W(f))) & kAddrMask;
  else
    return 0;
}

template <uint8_t K>
inline constexpr bool kDataForm = K >= kdInd8X&& K <= kdExt;

// The semantics with the operand prepared. Fast: the operand is known to lie in plain RAM.
template <OpFn Op, uint8_t K, uint8_t Load, bool Fast>
[[gnu::always_inline]] inline uint64_t Body(Cpu16& c, const OpEntry& e, const uint8_t* ib,
                                            uint32_t pc0, uint32_t ea) {
  Ex x;
  x.ib = ib;
  x.op = &e;
  x.pc0 = pc0;
  x.cyc = e.cyc;
  x.ea = ea;
  x.v = 0;
  x.kind = K;
  x.fast = Fast;
  const uint8_t* f = ib + e.aoff;
  if constexpr (K == kdImm8)
    x.v = f[0];
  else if constexpr (K == kdImm16)
    x.v = W(f);
  if constexpr (kDataForm<K> && Load == 1) {
    x.v = Fast ? c.bus.ram[ea] : Rd8(c, ea);
  } else if constexpr (kDataForm<K> && Load == 2) {
    x.v = Fast ? RamWord(c.bus.ram + ea) : Rd16(c, ea);
  }
  Op(c, x);
  return x.cyc;
}

// The watched path of a data form: its operand is not wholly in plain RAM, or a listener
// watches every access. Out of line, so the fast executor needs no saved registers; while a
// listener is set it is the executor itself (the plain-RAM check would always fail then).
template <OpFn Op, uint8_t K, uint8_t Load>
[[gnu::noinline, gnu::flatten]] uint64_t ExecWatched(Cpu16& c, const OpEntry& e, const uint8_t* ib,
                                                     uint32_t pc0) {
  return Body<Op, K, Load, false>(c, e, ib, pc0, EffectiveAddress<K>(c, ib + e.aoff, pc0));
}

template <OpFn Op, uint8_t K, uint8_t Load>
[[gnu::flatten]] uint64_t Exec(Cpu16& c, const OpEntry& e, const uint8_t* ib, uint32_t pc0) {
  uint32_t ea = EffectiveAddress<K>(c, ib + e.aoff, pc0);
  if constexpr (kDataForm<K>) {
    if (ea + 1 >= c.dataLimit) [[unlikely]]
      return ExecWatched<Op, K, Load>(c, e, ib, pc0);
    return Body<Op, K, Load, true>(c, e, ib, pc0, ea);
  } else {
    return Body<Op, K, Load, false>(c, e, ib, pc0, ea);
  }
}

template <OpFn Op, uint8_t Load, uint8_t... K>
constexpr FormTable FormsOf() {
  FormTable t{};
  ((t.fn[K] = &Exec<Op, K, Load>), ...);
  ((t.listened[K] = kDataForm<K> ? &ExecWatched<Op, K, Load> : &Exec<Op, K, Load>), ...);
  return t;
}

// Inherent instructions have the one form without operand preparation.
template <OpFn Op>
constexpr FormTable Inherent() {
  return FormsOf<Op, 0, kdNone>();
}
// Instructions with a data address or an immediate; Load bytes are read at the address.
template <OpFn Op, uint8_t Load>
constexpr FormTable Data() {
  return FormsOf<Op, Load, kdImm8, kdImm16, kdInd8X, kdInd8Y, kdInd8Z, kdInd16X, kdInd16Y, kdInd16Z,
                 kdEX, kdEY, kdEZ, kdExt>();
}
// Branches (the target in ea) and jumps (20-bit address in ea).
template <OpFn Op>
constexpr FormTable Branch() {
  return FormsOf<Op, 0, kdRel8, kdRel16>();
}
template <OpFn Op>
constexpr FormTable Jump() {
  return FormsOf<Op, 0, kdInd20X, kdInd20Y, kdInd20Z, kdExt20, kdRel8, kdRel16>();
}

}  // namespace sim::cpu
