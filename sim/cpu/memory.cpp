// The core's bus path for the addresses outside the fast RAM window: the board's
// callbacks. A refused access marks a bus fault that the core turns into a bus error
// exception after the instruction; the value read is then 0xFF, as an undriven bus would
// give. Every access through a callback asks the run loop to look at the CPU state, since
// the callback may have changed the break line (the listener's own effect on it is looked
// at by the listening run loop after each instruction). Leaves out plain RAM and the
// listener (inline in exec.h) and program fetches (core.cpp). Also the careful way of the
// two-word stack moves of calls and returns.
#include "sim/cpu/exec.h"

namespace sim::cpu {

uint8_t BusRead8(Cpu16& c, uint32_t a) {
  a &= kAddrMask;
  if (a < c.bus.fastLimit) return c.bus.ram[a];  // the second byte of a word at the edge
  RaiseAttention(c);
  uint8_t v = 0xFF;
  if (!c.bus.readByte || !c.bus.readByte(c.bus.ctx, a, &v)) {
    c.busFault = true;
    v = 0xFF;
  }
  return v;
}

void BusWrite8(Cpu16& c, uint32_t a, uint8_t v) {
  a &= kAddrMask;
  if (a < c.bus.fastLimit) {
    c.bus.ram[a] = v;
    return;
  }
  RaiseAttention(c);
  if (!c.bus.writeByte || !c.bus.writeByte(c.bus.ctx, a, v)) c.busFault = true;
}

uint16_t BusRead16(Cpu16& c, uint32_t a) {
  uint16_t high = BusRead8(c, a);
  return uint16_t(high << 8 | BusRead8(c, a + 1));
}

void BusWrite16(Cpu16& c, uint32_t a, uint16_t v) {
  BusWrite8(c, a, uint8_t(v >> 8));
  BusWrite8(c, a + 1, uint8_t(v));
}

void Push16PairSlow(Cpu16& c, uint16_t first, uint16_t second) {
  uint32_t s = SP20(c);
  Wr16(c, s, first);
  Wr16(c, (s - 2) & kAddrMask, second);
  SetSP20(c, (s - 4) & kAddrMask);
}

void Pull16PairSlow(Cpu16& c, uint16_t* first, uint16_t* second) {
  uint32_t s = SP20(c);
  *first = Rd16(c, (s + 2) & kAddrMask);
  *second = Rd16(c, (s + 4) & kAddrMask);
  SetSP20(c, (s + 4) & kAddrMask);
}

}  // namespace sim::cpu
