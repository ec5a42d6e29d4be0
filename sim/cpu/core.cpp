// The CPU16 core's execution loop: instruction fetch (with the prefetch the bus-cycle
// listener sees), dispatch through the per-opcode table, operand preparation, exceptions,
// reset and the background-mode states. Instruction semantics live in the ops_*.cpp
// files. Interrupt requests from peripherals are not modelled: only SWI, illegal
// instructions, zero division and bus errors enter the exception vectors.
#include "sim/cpu/core.h"

#include "sim/cpu/dispatch.h"
#include "sim/cpu/exec.h"

namespace sim {

using namespace cpu;

namespace {

// Reads the six bytes an instruction can span when they are not all in the fast window.
// Returns the index of the first byte the bus refused (6 when none).
unsigned FetchSlow(Cpu16& c, uint32_t pc0, uint8_t* buf) {
  unsigned fault = 6;
  for (unsigned i = 0; i < 6; i++) {
    uint32_t a = (pc0 + i) & kAddrMask;
    if (a < c.bus.fastLimit) {
      buf[i] = c.bus.ram[a];
    } else if (!c.bus.readByte || !c.bus.readByte(c.bus.ctx, a, &buf[i])) {
      buf[i] = 0xFF;
      if (fault == 6) fault = i;
    }
  }
  return fault;
}

uint8_t PeekByte(Cpu16& c, uint32_t a) {
  uint8_t v = 0xFF;
  a &= kAddrMask;
  if (a < c.bus.fastLimit) return c.bus.ram[a];
  if (c.bus.readByte && c.bus.readByte(c.bus.ctx, a, &v)) return v;
  return 0xFF;
}

// The CPU16 keeps three words of program ahead of execution: before an instruction at
// pc0 runs, [pc0, pc0 + 6) has been fetched. A change of flow starts the queue afresh.
void Prefetch(Cpu16& c, uint32_t pc0) {
  if (pc0 > c.prefetchEnd || pc0 + 6 < c.prefetchEnd) c.prefetchEnd = pc0 & ~1u;
  while (c.prefetchEnd < pc0 + 6) {
    uint32_t a = c.prefetchEnd & kAddrMask;
    uint16_t w = uint16_t(PeekByte(c, a) << 8 | PeekByte(c, a + 1));
    ReportCycle(c, a, w, 2, false, true);
    c.prefetchEnd += 2;
  }
}

// Executes the instruction at the PC. Cycle and instruction totals are the caller's, so
// the run loop can keep them in registers.
[[gnu::always_inline]] inline uint32_t StepOne(Cpu16& c, const DispatchTable& t) {
  uint32_t pc0 = c.r.pc;
  uint8_t buf[8];
  const uint8_t* ib;
  unsigned fault = 6;
  if (pc0 + 6 <= c.bus.fastLimit) [[likely]] {
    ib = c.bus.ram + pc0;
  } else {
    fault = FetchSlow(c, pc0, buf);
    ib = buf;
  }
  if (c.bus.busCycle) [[unlikely]] Prefetch(c, pc0);
  const OpEntry& e = t.e[DispatchIndex(ib)];
  Ex x;
  x.ib = ib;
  x.op = &e;
  x.pc0 = pc0;
  x.cyc = e.cyc;
  x.v = 0;
  uint32_t next = (pc0 + e.len) & kAddrMask;
  c.r.pc = next;
  // Sequential execution into the next bank carries into PK; everything else that moves
  // the PC goes through SetPc, which keeps PK in step itself.
  if ((next ^ pc0) >> 16) [[unlikely]] SetPc(c, next);
  if (fault < e.len) [[unlikely]] {
    TakeException(c, kVecBusError, pc0);
    return x.cyc;
  }
  const uint8_t* f = ib + e.aoff;
  uint32_t ea;
  switch (e.kind) {
    case kdNone: break;
    case kdImm8: x.v = f[0]; break;
    case kdImm16: x.v = W(f); break;
    case kdInd8X: ea = X20(c) + f[0]; goto mem;
    case kdInd8Y: ea = Y20(c) + f[0]; goto mem;
    case kdInd8Z: ea = Z20(c) + f[0]; goto mem;
    case kdInd16X: ea = X20(c) + Sext16(W(f)); goto mem;
    case kdInd16Y: ea = Y20(c) + Sext16(W(f)); goto mem;
    case kdInd16Z: ea = Z20(c) + Sext16(W(f)); goto mem;
    case kdEX: ea = X20(c) + Sext16(c.r.e); goto mem;
    case kdEY: ea = Y20(c) + Sext16(c.r.e); goto mem;
    case kdEZ: ea = Z20(c) + Sext16(c.r.e); goto mem;
    case kdExt: ea = uint32_t(c.r.ek) << 16 | W(f); goto mem;
    case kdInd20X: x.ea = (X20(c) + (uint32_t(f[0] & 0xF) << 16 | W(f + 1))) & kAddrMask; break;
    case kdInd20Y: x.ea = (Y20(c) + (uint32_t(f[0] & 0xF) << 16 | W(f + 1))) & kAddrMask; break;
    case kdInd20Z: x.ea = (Z20(c) + (uint32_t(f[0] & 0xF) << 16 | W(f + 1))) & kAddrMask; break;
    case kdExt20: x.ea = uint32_t(f[0] & 0xF) << 16 | W(f + 1); break;
    case kdRel8: x.ea = (pc0 + 6 + Sext8(f[0])) & kAddrMask; break;
    case kdRel16: x.ea = (pc0 + 6 + Sext16(W(f))) & kAddrMask; break;
    mem:
      ea &= kAddrMask;
      x.ea = ea;
      if (e.load == 1) x.v = Rd8(c, ea);
      else if (e.load == 2) x.v = Rd16(c, ea);
      break;
  }
  e.fn(c, x);
  if (c.busFault) [[unlikely]] {
    c.busFault = false;
    TakeException(c, kVecBusError, c.r.pc);
  }
  return x.cyc;
}

}  // namespace

namespace cpu {

void TakeException(Cpu16& c, uint8_t vector, uint32_t returnPc) {
  c.busFault = false;
  uint32_t stacked = (returnPc + 6) & kAddrMask;
  Push16(c, uint16_t(stacked));
  Push16(c, uint16_t((c.r.ccr & 0xFFF0) | (stacked >> 16)));
  uint16_t handler = Rd16(c, uint32_t(vector) * 2);
  SetPc(c, handler);
  if (c.busFault) {
    // A fault while stacking or fetching the vector: the chip can do nothing sensible.
    c.busFault = false;
    c.state = CpuRunState::Halted;
  }
}

}  // namespace cpu

void CpuInit(Cpu16& cpu, const CpuBus& bus) {
  cpu = Cpu16{};
  cpu.bus = bus;
  if (cpu.bus.fastLimit > kAddrMask + 1) cpu.bus.fastLimit = kAddrMask + 1;
  if (!cpu.bus.ram) cpu.bus.fastLimit = 0;
  cpu.prefetchEnd = ~0u;
  GetDispatchTable();
}

void CpuReset(Cpu16& cpu) {
  cpu.busFault = false;
  uint8_t v[8];
  for (unsigned i = 0; i < 8; i++) v[i] = Rd8(cpu, i);
  cpu.r.zk = v[0] & 0xF;
  cpu.r.sk = v[1] >> 4;
  uint8_t pk = v[1] & 0xF;
  cpu.r.sp = uint16_t(v[4] << 8 | v[5]);
  cpu.r.iz = uint16_t(v[6] << 8 | v[7]);
  cpu.r.ek = cpu.r.xk = cpu.r.yk = 0;
  cpu.r.ccr = 0x00E0;  // interrupts masked (IP = 7), saturation off, flags clear
  SetPc(cpu, uint32_t(pk) << 16 | uint32_t(v[2] << 8 | v[3]));
  cpu.prefetchEnd = ~0u;
  cpu.state = cpu.busFault ? CpuRunState::Halted : CpuRunState::Running;
  cpu.busFault = false;
}

uint32_t CpuStep(Cpu16& cpu) {
  if (cpu.state != CpuRunState::Running && cpu.state != CpuRunState::Background) return 0;
  uint32_t n = StepOne(cpu, GetDispatchTable());
  cpu.cycles += n;
  cpu.instructions++;
  return n;
}

uint64_t CpuRun(Cpu16& cpu, uint64_t cycleBudget) {
  const DispatchTable& t = GetDispatchTable();
  uint64_t used = 0, count = 0;
  while (cpu.state == CpuRunState::Running && used < cycleBudget) {
    if (cpu.breakRequest) [[unlikely]] {
      CpuEnterBackground(cpu);
      break;
    }
    used += StepOne(cpu, t);
    count++;
  }
  cpu.cycles += used;
  cpu.instructions += count;
  return used;
}

void CpuResume(Cpu16& cpu) {
  if (cpu.state == CpuRunState::Background) cpu.state = CpuRunState::Running;
}

void CpuEnterBackground(Cpu16& cpu) {
  if (cpu.state != CpuRunState::Halted) cpu.state = CpuRunState::Background;
}

void CpuSetPc(Cpu16& cpu, uint32_t pc) {
  SetPc(cpu, pc);
  cpu.prefetchEnd = ~0u;
}

}  // namespace sim
