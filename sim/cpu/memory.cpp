// The core's watched memory paths: accesses outside the fast RAM window go through the
// board's callbacks, and every access is shown to the bus-cycle listener when one is set.
// A refused access marks a bus fault that the core turns into a bus error exception after
// the instruction; the value read is then 0xFF, as an undriven bus would give. Every
// watched access asks the run loop to look at the CPU state, since a callback may have
// changed the break line. Leaves out the plain-RAM fast path (inline in exec.h) and
// program fetches (core.cpp).
#include "sim/cpu/exec.h"

namespace sim::cpu {

namespace {

uint8_t Read8(Cpu16& c, uint32_t a) {
  a &= kAddrMask;
  if (a < c.bus.fastLimit) return c.bus.ram[a];
  uint8_t v = 0xFF;
  if (!c.bus.readByte || !c.bus.readByte(c.bus.ctx, a, &v)) {
    c.busFault = true;
    v = 0xFF;
  }
  return v;
}

void Write8(Cpu16& c, uint32_t a, uint8_t v) {
  a &= kAddrMask;
  if (a < c.bus.fastLimit)
    c.bus.ram[a] = v;
  else if (!c.bus.writeByte || !c.bus.writeByte(c.bus.ctx, a, v))
    c.busFault = true;
}

}  // namespace

uint8_t WatchedRead8(Cpu16& c, uint32_t a) {
  RaiseAttention(c);  // a callback may have raised the break line or refused the access
  uint8_t v = Read8(c, a);
  if (c.bus.busCycle) ReportCycle(c, a, v, 1, false, false);
  return v;
}

uint16_t WatchedRead16(Cpu16& c, uint32_t a) {
  RaiseAttention(c);  // a callback may have raised the break line or refused the access
  uint16_t v = uint16_t(Read8(c, a) << 8 | Read8(c, a + 1));
  if (c.bus.busCycle) ReportCycle(c, a, v, 2, false, false);
  return v;
}

void WatchedWrite8(Cpu16& c, uint32_t a, uint8_t v) {
  RaiseAttention(c);  // a callback may have raised the break line or refused the access
  Write8(c, a, v);
  if (c.bus.busCycle) ReportCycle(c, a, v, 1, true, false);
}

void WatchedWrite16(Cpu16& c, uint32_t a, uint16_t v) {
  RaiseAttention(c);  // a callback may have raised the break line or refused the access
  Write8(c, a, uint8_t(v >> 8));
  Write8(c, a + 1, uint8_t(v));
  if (c.bus.busCycle) ReportCycle(c, a, v, 2, true, false);
}

void ReportCycle(Cpu16& c, uint32_t a, uint16_t data, uint8_t size, bool write, bool program) {
  BusCycle bc{a & kAddrMask, data, size, write, program};
  c.bus.busCycle(c.bus.busCycleCtx, bc);
}

}  // namespace sim::cpu
