// The CPU16 core's execution loop: instruction fetch (with the prefetch the bus-cycle
// listener sees), dispatch through the per-opcode table, exceptions, reset and the
// background-mode states. Operand preparation lives in the executors (forms.h), the
// instruction semantics in the ops_*.cpp files. Interrupt requests from peripherals are
// not modelled: only SWI, illegal instructions, zero division and bus errors enter the
// exception vectors.
//
// The run loop is the hot path, so per instruction it makes one compare for where it may
// fetch (the fast window and the end of the current bank folded into one address), one
// table load from the first two bytes straight to the entry, and one compare of the cycles
// against a limit that anything needing a look zeroes (see RaiseAttention). N and Z are
// kept as results during a run and put back into the CCR at its end (exec.h). Where the
// host can, both run loops hand hot stretches of program to compiled blocks (compiled.h)
// and dispatch only what those leave to them.
#include "sim/cpu/core.h"

#include "sim/cpu/compiled.h"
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
    ReportCycle(c, a, w, 2, false, true, a == ((pc0 + 4) & kAddrMask));
    c.prefetchEnd += 2;
  }
}

// Runs the decoded instruction. Bus faults of its data accesses are taken by the caller
// when it attends (see Attend).
[[gnu::always_inline]] inline uint64_t Execute(Cpu16& c, const OpEntry& e, const uint8_t* ib,
                                               uint32_t pc0) {
  uint32_t next = (pc0 + e.len) & kAddrMask;
  c.r.pc = next;
  // Sequential execution into the next bank carries into PK; everything else that moves
  // the PC goes through SetPc, which keeps PK in step itself.
  if ((next ^ pc0) >> 16) [[unlikely]]
    SetPc(c, next);
  return (c.bus.busCycle ? e.listened : e.fn)(c, e, ib, pc0);
}

// An instruction fetched through the bus (and the listener) rather than straight from
// RAM: not wholly inside the fast window, a listener wants to see program fetches, or
// the instruction may end in the next bank.
[[gnu::noinline]] uint64_t StepWatched(Cpu16& c, const DispatchTable& t, const uint16_t* index) {
  uint32_t pc0 = c.r.pc;
  uint8_t buf[8] = {};
  RaiseAttention(c);
  if (c.bus.busCycle) Prefetch(c, pc0);
  unsigned fault = 6;
  if (pc0 + 6 <= FastWindow(c)) {
    for (unsigned i = 0; i < 6; i++) buf[i] = c.bus.ram[pc0 + i];
  } else {
    fault = FetchSlow(c, pc0, buf);
  }
  const OpEntry& e = t.e[DispatchIndex(index, buf)];
  if (fault < e.len) {
    SetPc(c, pc0 + e.len);
    TakeException(c, kVecBusError, pc0);
    return e.cyc;
  }
  return Execute(c, e, buf, pc0);
}

// Executes the instruction at the PC and returns its cycles; the caller keeps the cycle
// and instruction totals, so the run loop can hold them in registers. fetchLimit is the
// fast window, or 0 while a listener wants to see program fetches.
[[gnu::always_inline]] inline uint64_t StepOne(Cpu16& c, const DispatchTable& t,
                                               const uint16_t* index, uint32_t fetchLimit) {
  uint32_t pc0 = c.r.pc;
  // The last six bytes of a bank go the careful way too, so that here the next PC can
  // neither leave the window nor carry into PK.
  if (pc0 + 6 > fetchLimit || uint16_t(pc0) > 0xFFF9) [[unlikely]]
    return StepWatched(c, t, index);
  const uint8_t* ib = c.bus.ram + pc0;
  const OpEntry& e = t.e[DispatchIndex(index, ib)];
  c.r.pc = pc0 + e.len;
  return e.fn(c, e, ib, pc0);
}

// The run loop's fast path fetches at pc only below this address: the whole instruction
// must lie in the fast window, and it must not end in the next bank (that carries into
// PK). It holds for the bank of pc only; SetPc raises attention when the bank changes, so
// the loop works it out again.
inline uint32_t FastFetchEnd(uint32_t pc, uint32_t fetchLimit) {
  uint32_t windowEnd = fetchLimit >= 6 ? fetchLimit - 5 : 0;  // pc + 6 <= fetchLimit
  uint32_t bankEnd = (pc & 0xF0000) + 0xFFFA;                   // low 16 bits <= 0xFFF9
  return windowEnd < bankEnd ? windowEnd : bankEnd;
}

// What the run loop does not look at per instruction: a pending bus fault becomes the bus
// error exception; then whether the CPU has left the running state or the break line is
// raised. Returns true when the loop must stop.
bool Attend(Cpu16& c) {
  c.attention = false;
  if (c.busFault) {
    c.busFault = false;
    TakeException(c, kVecBusError, c.r.pc);
    c.attention = false;
  }
  return c.state != CpuRunState::Running || c.breakRequest;
}

}  // namespace

namespace cpu {

void TakeException(Cpu16& c, uint8_t vector, uint32_t returnPc) {
  c.busFault = false;
  RaiseAttention(c);
  uint32_t stacked = (returnPc + 6) & kAddrMask;
  Push16(c, uint16_t(stacked));
  Push16(c, uint16_t((Ccr(c) & 0xFFF0) | (stacked >> 16)));
  uint16_t handler = Rd16(c, uint32_t(vector) * 2);
  SetPc(c, handler);
  if (c.busFault) {
    // A fault while stacking or fetching the vector (a double bus fault). With background
    // mode enabled the chip enters it, so the debugger can look at the wreck; without, it
    // halts until a reset.
    c.busFault = false;
    if (c.backgroundEnabled) {
      SetPc(c, returnPc);
      c.state = CpuRunState::Background;
    } else {
      c.state = CpuRunState::Halted;
    }
  }
}

}  // namespace cpu

void CpuInit(Cpu16& cpu, const CpuBus& bus) {
  cpu = Cpu16{};
  cpu.bus = bus;
  if (cpu.bus.fastLimit > kAddrMask + 1) cpu.bus.fastLimit = kAddrMask + 1;
  if (!cpu.bus.ram) cpu.bus.fastLimit = 0;
  cpu.prefetchEnd = ~0u;
  cpu.dataLimit = DataLimit(cpu);
  // The tables are built here, once, rather than by the first instruction.
  GetDispatchTable();
  OpcodeIndexTable();
  OpcodeEntryTable();
  PrepareBlocks();
}

void CpuReset(Cpu16& cpu) {
  cpu.busFault = false;
  cpu.dataLimit = DataLimit(cpu);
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
  cpu.dataLimit = DataLimit(cpu);
  LoadNZ(cpu);
  uint32_t n = uint32_t(StepOne(cpu, GetDispatchTable(), OpcodeIndexTable(), cpu.dataLimit));
  if (cpu.attention) Attend(cpu);
  StoreNZ(cpu);
  cpu.cycles += n;
  cpu.instructions++;
  return n;
}

namespace {

// Runs the compiled block for pc0, compiling it once the address is hot, and adds what it
// did to the run's totals. False when the instruction at pc0 must be dispatched instead.
[[gnu::always_inline]] inline bool RunBlock(Cpu16& cpu, BlockSlot* blocks, uint32_t pc0,
                                            uint32_t edge, uint64_t& used, uint64_t& count) {
  if (!blocks) return false;
  BlockSlot& s = blocks[BlockSlotIndex(pc0)];
  if (s.pc != pc0) {
    // Another address owns the slot. A compiled block gives way only to an address that
    // keeps coming; without a block the slot's count goes on, so two hot addresses that
    // share a slot do not keep each other out (the one seen when it is hot is compiled).
    if (s.fn) {
      if (++s.visits < kBlockEvictAfter) return false;
      s = BlockSlot{};
    }
    s.pc = pc0;
  }
  if (!s.fn) {
    CompileBlock(cpu, pc0, edge, s);
    return s.fn != nullptr;  // run on the next round of the loop
  }
  if (s.last >= edge) return false;
  s.visits = 0;  // the owner is in use
  const BlockResult r = s.fn(&cpu, cpu.bus.ram, cpu.runLimit - used);
  if (r.insns) {
    used += r.cycles;
    count += r.insns;
    return true;
  }
  // Its program has changed: compiled afresh once it is hot again. Too few cycles left
  // for it: the one instruction is dispatched.
  if (r.cycles) {
    s.fn = nullptr;
    return true;
  }
  return false;
}

// The run loop while a bus-cycle listener is set: every data access takes the watched
// path (dataLimit is 0), and the program fetches of an instruction in the fast window are
// reported straight from RAM. The listener may raise the break line or take itself off
// the bus (a trace board that has finished), so the loop looks at both after each
// instruction. Returns when the budget is used, the CPU must stop or the listener left.
template <bool Blocks>
uint64_t RunListened(Cpu16& cpu, uint64_t cycleBudget, uint64_t& count, BlockSlot* blocks) {
  const DispatchTable& t = GetDispatchTable();
  const uint16_t* index = OpcodeIndexTable();
  const OpcodeEntries& entries = OpcodeEntryTable();
  const uint8_t* const ram = cpu.bus.ram;
  const uint32_t window = FastWindow(cpu);
  cpu.dataLimit = 0;
  uint64_t used = 0;
  while (used < cycleBudget && cpu.bus.busCycle) {
    if (cpu.attention && Attend(cpu)) {
      if (cpu.state == CpuRunState::Running) CpuEnterBackground(cpu);
      break;
    }
    cpu.runLimit = cycleBudget;
    const uint32_t edge = FastFetchEnd(cpu.r.pc, window);
    cpu.fetchEdge = edge;
    while (used < cpu.runLimit) {
      const uint32_t pc0 = cpu.r.pc;
      uint64_t n;
      if (pc0 >= edge) [[unlikely]] {
        n = StepWatched(cpu, t, index);
      } else if (Blocks && RunBlock(cpu, blocks, pc0, edge, used, count)) {
        // The block has counted Cpu16::cycles as it went, and looked at the break line
        // and the listener after each instruction.
        if (cpu.breakRequest || !cpu.bus.busCycle) [[unlikely]]
          RaiseAttention(cpu);
        continue;
      } else {
        PrefetchFast(cpu, pc0);
        const uint8_t* ib = ram + pc0;
        uint16_t two;
        __builtin_memcpy(&two, ib, 2);
        const OpEntry* e = entries.e[two];
        cpu.r.pc = pc0 + entries.len[two];
        n = e->listened(cpu, *e, ib, pc0);
      }
      used += n;
      cpu.cycles += n;  // the listener reads the count as the run goes
      count++;
      if (cpu.breakRequest || !cpu.bus.busCycle) [[unlikely]]
        RaiseAttention(cpu);
    }
  }
  return used;
}

// The run loop without a listener: program and data in the fast window go straight to
// RAM. Returns when the budget is used or the CPU must stop.
// Blocks: with compiled blocks (the table loop alone is kept free of their bookkeeping,
// which would cost it registers).
template <bool Blocks>
uint64_t RunPlain(Cpu16& cpu, uint64_t cycleBudget, uint64_t& count, BlockSlot* blocks) {
  const DispatchTable& t = GetDispatchTable();
  const uint16_t* index = OpcodeIndexTable();
  const OpcodeEntries& entries = OpcodeEntryTable();
  cpu.dataLimit = DataLimit(cpu);
  const uint32_t fetchLimit = cpu.dataLimit;
  const uint8_t* const ram = cpu.bus.ram;
  uint64_t used = 0;
  while (used < cycleBudget) {
    if (cpu.attention && Attend(cpu)) {
      if (cpu.state == CpuRunState::Running) CpuEnterBackground(cpu);
      break;
    }
    // The inner stretch compares against runLimit only: whatever needs a look zeroes it.
    cpu.runLimit = cycleBudget;
    const uint32_t edge = FastFetchEnd(cpu.r.pc, fetchLimit);
    cpu.fetchEdge = edge;  // where a block may go on into the next without the loop
    while (used < cpu.runLimit) {
      const uint32_t pc0 = cpu.r.pc;
      if (pc0 >= edge) [[unlikely]] {
        used += StepWatched(cpu, t, index);  // raises attention, so edge is worked out anew
      } else {
        if (Blocks && RunBlock(cpu, blocks, pc0, edge, used, count)) continue;
        const uint8_t* ib = ram + pc0;
        uint16_t two;
        __builtin_memcpy(&two, ib, 2);
        const OpEntry* e = entries.e[two];
        cpu.r.pc = pc0 + entries.len[two];
        used += e->fn(cpu, *e, ib, pc0);
      }
      count++;
    }
  }
  cpu.cycles += used;
  return used;
}

}  // namespace

uint64_t CpuRun(Cpu16& cpu, uint64_t cycleBudget) {
  uint64_t used = 0, count = 0;
  LoadNZ(cpu);
  cpu.attention = true;  // look at the state and the break line before the first instruction
  if (cpu.bus.busCycle) {
    BlockSlot* blocks = BlockCache(true);
    used = blocks ? RunListened<true>(cpu, cycleBudget, count, blocks)
                  : RunListened<false>(cpu, cycleBudget, count, nullptr);
  }
  // The listener may have left during the run; the rest of the budget runs without it.
  if (used < cycleBudget && cpu.state == CpuRunState::Running && !cpu.bus.busCycle) {
    BlockSlot* blocks = BlockCache(false);
    used += blocks ? RunPlain<true>(cpu, cycleBudget - used, count, blocks)
                   : RunPlain<false>(cpu, cycleBudget - used, count, nullptr);
  }
  if (cpu.attention) Attend(cpu);  // a fault of the last instruction is taken now
  StoreNZ(cpu);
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
