// The run loop's shortcuts against whole programs: N and Z kept as results inside a run
// must still reach every reader of the whole CCR (TPA, TPD, PSHM, branches, the host
// after the run) and must take what the host or TAP writes, including N and Z both set;
// and the fast path's bank limit must follow jumps into other banks, so an instruction
// that runs into the next bank still carries into PK. Leaves out single-instruction
// semantics (the other files of this folder).
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;

// A short branch at `at` to `target` (displacement from the instruction + 6).
std::vector<uint8_t> Branch(uint8_t op, uint32_t at, uint32_t target) {
  return {op, uint8_t(target - (at + 6))};
}

void Start(Board& b, uint32_t pc) {
  sim::CpuSetPc(b.cpu, pc);
  b.cpu.state = sim::CpuRunState::Running;
}

TEST(CpuRunLoop, CcrReadersSeeTheFlagsOfTheSameRun) {
  Board b;
  b.Put(0x0400, {0xF5, 0x00,               // 0400 LDAB #0         Z
                 0x34, 0x40,               // 0402 PSHM CCR
                 0x37, 0x2C,               // 0404 TPD
                 0x27, 0x7A,               // 0406 XGDE
                 0x37, 0x7A, 0x30, 0x00,   // 0408 STE $3000
                 0x75, 0xFF,               // 040C LDAA #$FF       N
                 0x37, 0xFD});             // 040E TAP             every flag, N and Z both
  b.Put(0x0410, Branch(0xB6, 0x0410, 0x0480));  // BNE fail
  b.Put(0x0412, Branch(0xBA, 0x0412, 0x0480));  // BPL fail
  b.Put(0x0414, {0x37, 0xFC,                    // 0414 TPA
                 0x17, 0x7A, 0x30, 0x02,        // 0416 STAA $3002  N, V and Z cleared
                 0x37, 0xA6});                  // 041A BGND
  b.Put(0x0480, {0x37, 0xA6});                  // fail: BGND
  b.cpu.r.ccr = 0x00E0;
  Start(b, 0x0400);
  sim::CpuRun(b.cpu, 1000);
  ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x041Cu);
  EXPECT_EQ(b.Word(0x0FFE), 0x04E0);  // PSHM stacked Z
  EXPECT_EQ(b.Word(0x3000), 0x04E0);  // TPD read it
  EXPECT_EQ(b.mem[0x3002], 0xFF);     // TPA after TAP #$FF
  EXPECT_EQ(b.cpu.r.ccr, 0xF9E0);     // what STAA left, whole again after the run
}

TEST(CpuRunLoop, BranchesTakeTheCcrTheHostWroteBetweenRuns) {
  for (bool z : {true, false}) {
    Board b;
    b.Put(0x2000, Branch(0xB7, 0x2000, 0x2040));  // BEQ 2040
    b.Put(0x2002, {0x37, 0xA6});
    b.Put(0x2040, {0x37, 0xA6});
    b.cpu.r.ccr = z ? 0x0400 : 0x0800;
    Start(b, 0x2000);
    sim::CpuRun(b.cpu, 100);
    EXPECT_EQ(b.cpu.r.pc, z ? 0x2042u : 0x2004u) << z;
    EXPECT_EQ(b.cpu.r.ccr, z ? 0x0400 : 0x0800) << z;  // the run changed no flag
    // The same, one step at a time (the path GO with BKPT held takes).
    Start(b, 0x2000);
    sim::CpuStep(b.cpu);
    EXPECT_EQ(b.cpu.r.pc, z ? 0x2040u : 0x2002u) << z;
  }
}

TEST(CpuRunLoop, JumpsIntoAnotherBankStillCarryIntoPkAtItsEnd) {
  struct Jump {
    uint32_t from, to;
    bool rti;  // return from an exception handler rather than jump
  };
  // Down from bank 1 to the end of bank 0, up from bank 0 to the end of bank 1, and down
  // by RTI, which takes PK from the stack before the PC changes.
  for (Jump j : {Jump{0x12000, 0x0FFF8, false}, Jump{0x00400, 0x1FFF8, false},
                 Jump{0x12000, 0x0FFF8, true}}) {
    Board b;
    if (j.rti) {
      b.Put(j.from, {0x27, 0x77});              // RTI
      b.Put(0x1000, {0x00, 0x00,                // stacked CCR, PK 0
                     uint8_t((j.to + 6) >> 8), uint8_t(j.to + 6)});
    } else {
      b.Put(j.from, {0x7A, uint8_t(j.to >> 16), uint8_t(j.to >> 8), uint8_t(j.to)});  // JMP
    }
    b.Put(j.to, {0x27, 0x4C, 0x27, 0x4C,  // NOP, NOP
                 0x37, 0xB5, 0x12, 0x34});  // LDD #$1234, the last bytes of the bank
    uint32_t next = (j.to + 8) & 0xFFFFF;
    b.Put(next, {0x37, 0xA6});  // BGND
    Start(b, j.from);
    sim::CpuRun(b.cpu, 1000);
    ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background) << std::hex << j.to;
    EXPECT_EQ(b.cpu.r.d, 0x1234) << std::hex << j.to;
    EXPECT_EQ(b.cpu.r.pc, next + 2) << std::hex << j.to;
    EXPECT_EQ(b.cpu.r.ccr & 0xF, next >> 16) << std::hex << j.to << " " << j.rti;
    EXPECT_EQ(b.cpu.instructions, 5u) << std::hex << j.to;
  }
}

}  // namespace
