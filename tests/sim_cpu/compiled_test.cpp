// Compiled blocks against the table loop: the same program, run both ways in the same
// slices of cycles, must leave the same registers, counts and memory. Random memory makes
// blocks of every kind of instruction (and writes over its own code, takes exceptions and
// runs into the part of memory behind the callbacks); small programs show the rules a
// reader can check by eye: a block sees its own stores into its code, writes between runs
// and the exact end of the cycle budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "sim/cpu/compiled.h"
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;

// Restores the default block settings when a test ends.
struct BlockSettings {
  BlockSettings(unsigned limit, unsigned hot) { sim::cpu::SetBlockLimit(limit, hot); }
  ~BlockSettings() { sim::cpu::SetBlockLimit(sim::cpu::kDefaultBlockLimit); }
};

std::string State(const sim::Cpu16& c) {
  const sim::CpuRegisters& r = c.r;
  std::ostringstream s;
  s << std::hex << "D=" << r.d << " E=" << r.e << " X=" << int(r.xk) << ":" << r.ix
    << " Y=" << int(r.yk) << ":" << r.iy << " Z=" << int(r.zk) << ":" << r.iz
    << " S=" << int(r.sk) << ":" << r.sp << " PC=" << r.pc << " CCR=" << r.ccr
    << " EK=" << int(r.ek) << " AM=" << r.am << " HR=" << r.hr << " IR=" << r.ir
    << " state=" << int(c.state) << std::dec << " cycles=" << c.cycles
    << " insns=" << c.instructions;
  return s.str();
}

uint64_t MemoryHash(const Board& b) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t v : b.mem) h = (h ^ v) * 1099511628211ull;
  return h;
}

void Randomise(Board& b, uint32_t seed) {
  std::mt19937 rng(seed);
  for (uint8_t& v : b.mem) v = uint8_t(rng());
  sim::CpuRegisters& r = b.cpu.r;
  r.d = uint16_t(rng());
  r.e = uint16_t(rng());
  r.ix = uint16_t(rng());
  r.iy = uint16_t(rng());
  r.iz = uint16_t(rng());
  r.sp = uint16_t(rng());
  r.xk = uint8_t(rng() & 0xF);
  r.yk = uint8_t(rng() & 0xF);
  r.zk = uint8_t(rng() & 0xF);
  r.sk = uint8_t(rng() & 0xF);
  r.ek = uint8_t(rng() & 0xF);
  r.ccr = uint16_t(rng() & 0xFFF0);
  sim::CpuSetPc(b.cpu, rng() & 0xFFFFE);
  b.cpu.backgroundEnabled = false;  // a double fault halts rather than stopping the run
}

// A listener that folds every bus cycle, and the CPU's cycle count as it hears it, into a
// hash. After `leaveAfter` cycles it leaves the bus, or raises the break line.
struct Ear {
  sim::Cpu16* cpu = nullptr;
  uint64_t hash = 1469598103934665603ull, heard = 0, leaveAfter = ~0ull;
  bool breakInstead = false;
  static void Hear(void* ctx, const sim::BusCycle& c) {
    auto* e = static_cast<Ear*>(ctx);
    const uint64_t fields[] = {c.address, c.data, c.size, c.write, c.program, c.start,
                               e->cpu->cycles};
    for (uint64_t f : fields) e->hash = (e->hash ^ f) * 1099511628211ull;
    if (++e->heard == e->leaveAfter) {
      if (e->breakInstead)
        e->cpu->breakRequest = true;
      else
        e->cpu->bus.busCycle = nullptr;
    }
  }
  void Attach(sim::Cpu16& c) {
    cpu = &c;
    c.bus.busCycle = Hear;
    c.bus.busCycleCtx = this;
  }
};

// Runs a board in slices of cycles with blocks off, then an identical one with blocks on,
// and compares them after every slice (and what their listeners heard, when listened).
void Compare(uint32_t seed, uint32_t fastLimit, unsigned limit, unsigned hot,
             bool listened = false, uint64_t leaveAfter = ~0ull, bool breakInstead = false) {
  Board plain(fastLimit), compiled(fastLimit);
  Randomise(plain, seed);
  Randomise(compiled, seed);
  Ear plainEar, compiledEar;
  if (listened) {
    plainEar.Attach(plain.cpu);
    compiledEar.Attach(compiled.cpu);
    plainEar.leaveAfter = compiledEar.leaveAfter = leaveAfter;
    plainEar.breakInstead = compiledEar.breakInstead = breakInstead;
  }
  const uint64_t slices[] = {1, 2, 3, 5, 8, 13, 100, 1000, 4000, 20000, 1, 50000};
  for (uint64_t budget : slices) {
    uint64_t usedPlain, usedCompiled;
    {
      BlockSettings off(0, 0);
      usedPlain = sim::CpuRun(plain.cpu, budget);
    }
    {
      BlockSettings on(limit, hot);
      usedCompiled = sim::CpuRun(compiled.cpu, budget);
    }
    ASSERT_EQ(State(plain.cpu), State(compiled.cpu)) << "seed " << seed << ", slice " << budget;
    ASSERT_EQ(usedPlain, usedCompiled) << "seed " << seed;
    ASSERT_EQ(plainEar.heard, compiledEar.heard) << "seed " << seed << ", slice " << budget;
    ASSERT_EQ(plainEar.hash, compiledEar.hash) << "seed " << seed << ", slice " << budget;
    ASSERT_EQ(plain.cpu.bus.busCycle == nullptr, compiled.cpu.bus.busCycle == nullptr);
    if (plain.cpu.state != sim::CpuRunState::Running) break;
  }
  EXPECT_EQ(MemoryHash(plain), MemoryHash(compiled)) << "seed " << seed;
}

TEST(CompiledBlocks, RandomProgramsRunAsTheTableLoopRunsThem) {
  for (uint32_t seed = 1; seed <= 60; seed++) {
    // All of memory plain, or the upper half behind the callbacks; blocks from the first
    // dispatch on, or once hot; long blocks and short ones.
    Compare(seed, 0x100000, sim::cpu::kDefaultBlockLimit, 0);
    Compare(seed, 0x80000, sim::cpu::kDefaultBlockLimit, 2);
    Compare(seed, 0x100000, 3, 0);
  }
}

// With a listener the blocks report every program word and data access, in the table
// loop's order and with the cycle count it shows; a listener that leaves the bus or
// raises the break line part-way through is obeyed at the same point.
TEST(CompiledBlocks, ListenersHearWhatTheTableLoopReports) {
  for (uint32_t seed = 1; seed <= 30; seed++) {
    Compare(seed, 0x100000, sim::cpu::kDefaultBlockLimit, 0, true);
    Compare(seed, 0x80000, sim::cpu::kDefaultBlockLimit, 2, true);
    Compare(seed, 0x100000, sim::cpu::kDefaultBlockLimit, 0, true, 100 + seed * 37);
    Compare(seed, 0x100000, sim::cpu::kDefaultBlockLimit, 0, true, 100 + seed * 37, true);
  }
}

// A small endless program: a copy loop with byte and word moves, calls with PSHM/PULM,
// compares and branches of both directions. Its results are the same both ways, however
// the budget slices it.
TEST(CompiledBlocks, LoopsCallsAndStacksAgreeInEverySlicing) {
  const std::vector<uint8_t> program = {
      0x37, 0xBC, 0x20, 0x00,  // 0400 LDX #$2000
      0x37, 0xBD, 0x30, 0x00,  // 0404 LDY #$3000
      0x37, 0x35, 0x00, 0x07,  // 0408 LDE #7
      0x85, 0x00,              // 040C LDD 0,X
      0x9A, 0x00,              // 040E STD 0,Y
      0xC5, 0x01,              // 0410 LDAB 1,X
      0xDA, 0x03,              // 0412 STAB 3,Y  (STAB IND8,Y)
      0x3C, 0x02,              // 0414 AIX #2
      0x3D, 0x04,              // 0416 AIY #4
      0x7C, 0xFF,              // 0418 ADDE #-1
      0xB6, 0xEC,              // 041A BNE $040C
      0x36, 0x0A,              // 041C BSR $042C
      0x37, 0xB8, 0x40, 0x00,  // 0420 CPD #$4000
      0xB5, 0xFE,              // 0424 BCS $0428
      0xB0, 0xD4,              // 0426 BRA $0400
      0xB0, 0xD2,              // 0428 BRA $0400
      0x00, 0x00,              // 042A
      0x34, 0x1F,              // 042C PSHM D,E,X,Y,Z
      0x27, 0x7B,              // 042E TDE
      0x37, 0xB1, 0x11, 0x11,  // 0430 ADDD #$1111
      0x35, 0x7C,              // 0434 PULM Z,Y,X,E,D
      0x27, 0xF7,              // 0436 RTS
  };
  for (uint64_t slice : {1ull, 3ull, 7ull, 64ull, 999ull}) {
    Board plain, compiled;
    for (Board* b : {&plain, &compiled}) {
      b->Put(0x0400, program);
      for (unsigned i = 0; i < 64; i++) b->mem[0x2000 + i] = uint8_t(i * 13 + 1);
      sim::CpuSetPc(b->cpu, 0x0400);
    }
    for (unsigned round = 0; round < 300; round++) {
      {
        BlockSettings off(0, 0);
        sim::CpuRun(plain.cpu, slice);
      }
      {
        BlockSettings on(sim::cpu::kDefaultBlockLimit, 0);
        sim::CpuRun(compiled.cpu, slice);
      }
      ASSERT_EQ(State(plain.cpu), State(compiled.cpu)) << "slice " << slice << ", round " << round;
    }
    EXPECT_EQ(MemoryHash(plain), MemoryHash(compiled));
  }
}

// LDD #imm stores into the immediate of a later instruction of its own block: the later
// instruction must see the new bytes.
TEST(CompiledBlocks, StoreIntoItsOwnBlockTakesEffect) {
  BlockSettings on(sim::cpu::kDefaultBlockLimit, 0);
  Board b;
  b.Put(0x0400, {
                    0x37, 0xB5, 0xAB, 0xCD,  // LDD #$ABCD
                    0x37, 0xFA, 0x04, 0x0E,  // STD $040E   (the operand of LDE below)
                    0x27, 0x7B,              // TDE         (E = D, so the test sees LDE's own)
                    0x27, 0xF5,              // CLRD
                    0x37, 0x35, 0x00, 0x00,  // LDE #$0000  -> #$ABCD once stored
                    0x37, 0xA6,              // BGND
                });
  sim::CpuSetPc(b.cpu, 0x0400);
  sim::CpuRun(b.cpu, 1000);
  EXPECT_EQ(b.cpu.r.e, 0xABCD);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
}

// A write into program between runs (as background-mode memory writes and loads do) is
// seen by the next run, although the block was compiled from the old bytes.
TEST(CompiledBlocks, ProgramWrittenBetweenRunsIsRunAsWritten) {
  BlockSettings on(sim::cpu::kDefaultBlockLimit, 0);
  Board b;
  b.Put(0x0400, {0x37, 0x35, 0x00, 0x01,  // LDE #1
                 0x37, 0xA6});            // BGND
  for (uint16_t value : {0x0001, 0x1234, 0xBEEF}) {
    b.mem[0x0402] = uint8_t(value >> 8);
    b.mem[0x0403] = uint8_t(value);
    sim::CpuSetPc(b.cpu, 0x0400);
    b.cpu.state = sim::CpuRunState::Running;
    sim::CpuRun(b.cpu, 1000);
    EXPECT_EQ(b.cpu.r.e, value);
  }
}

// A budget ends at the instruction boundary where the table loop ends: the first
// instruction that starts with no cycle left does not run.
TEST(CompiledBlocks, BudgetEndsWhereTheTableLoopEnds) {
  BlockSettings on(sim::cpu::kDefaultBlockLimit, 0);
  Board b;
  // Eight two-cycle instructions and a branch back: 2 * 8 + 6 cycles a round.
  b.Put(0x0400, {0x3C, 0x01, 0x3C, 0x01, 0x3C, 0x01, 0x3C, 0x01, 0x3C, 0x01, 0x3C, 0x01,
                 0x3C, 0x01, 0x3C, 0x01, 0xB0, 0xEA});
  sim::CpuSetPc(b.cpu, 0x0400);
  b.cpu.r.ix = 0;
  struct Step {
    uint64_t budget, used;
    uint16_t ix;
  } steps[] = {
      {1, 2, 1},     // one instruction: it starts with a cycle left
      {4, 4, 3},     // exactly two
      {5, 6, 6},     // the third starts at cycle 4 of 5 and runs to 6
      {6, 10, 8},    // two more, and the branch starts at cycle 4
      {1, 2, 9},     // back at the top
      {22, 22, 17},  // seven, the branch, and one that starts at cycle 20
  };
  for (const Step& s : steps) {
    EXPECT_EQ(sim::CpuRun(b.cpu, s.budget), s.used) << "budget " << s.budget;
    EXPECT_EQ(b.cpu.r.ix, s.ix) << "budget " << s.budget;
  }
}

// A loop and the subroutine it calls lie 8 KB apart, so both want the same cache slot: one
// of them keeps its block (the other runs through the table loop), and both run right.
TEST(CompiledBlocks, TwoHotAddressesSharingASlotKeepOneBlock) {
  Board plain, compiled;
  for (Board* b : {&plain, &compiled}) {
    b->Put(0x0400, {0xFA, 0x00, 0x24, 0x00,  // JSR $02400
                    0x3C, 0x01,              // AIX #1
                    0xB0, 0xF4});            // BRA $0400
    b->Put(0x2400, {0x3D, 0x01,              // AIY #1
                    0x27, 0xF7});            // RTS
    sim::CpuSetPc(b->cpu, 0x0400);
  }
  ASSERT_EQ(sim::cpu::BlockSlotIndex(0x0400), sim::cpu::BlockSlotIndex(0x2400));
  {
    BlockSettings off(0, 0);
    sim::CpuRun(plain.cpu, 20000);
  }
  BlockSettings on(sim::cpu::kDefaultBlockLimit, 2);
  sim::CpuRun(compiled.cpu, 20000);
  EXPECT_EQ(State(plain.cpu), State(compiled.cpu));
  const sim::cpu::BlockSlot& s = sim::cpu::BlockCache(false)[sim::cpu::BlockSlotIndex(0x0400)];
  EXPECT_TRUE(s.fn != nullptr);
  EXPECT_TRUE(s.pc == 0x0400 || s.pc == 0x2400) << std::hex << s.pc;
}

}  // namespace
