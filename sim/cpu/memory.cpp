// The core's slow memory paths: accesses outside the fast RAM window go through the
// board's callbacks, and every access can be shown to the bus-cycle listener. A refused
// access marks a bus fault that the core turns into a bus error exception after the
// instruction; the value read is then 0xFF, as an undriven bus would give.
#include "sim/cpu/exec.h"

namespace sim::cpu {

uint8_t SlowRead8(Cpu16& c, uint32_t a) {
  uint8_t v = 0xFF;
  if (!c.bus.readByte || !c.bus.readByte(c.bus.ctx, a & kAddrMask, &v)) {
    c.busFault = true;
    v = 0xFF;
  }
  return v;
}

void SlowWrite8(Cpu16& c, uint32_t a, uint8_t v) {
  if (!c.bus.writeByte || !c.bus.writeByte(c.bus.ctx, a & kAddrMask, v)) c.busFault = true;
}

void ReportCycle(Cpu16& c, uint32_t a, uint16_t data, uint8_t size, bool write, bool program) {
  BusCycle bc{a & kAddrMask, data, size, write, program};
  c.bus.busCycle(c.bus.busCycleCtx, bc);
}

}  // namespace sim::cpu
