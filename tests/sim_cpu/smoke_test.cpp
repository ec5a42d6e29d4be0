// First light for the core: reset vector fetch, and a short program of loads, stores and
// branches that stops on BGND.
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;

TEST(CpuReset, FetchesBanksPcSpAndIz) {
  Board b;
  b.Put(0, {0x0A, 0x3F, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  sim::CpuReset(b.cpu);
  EXPECT_EQ(b.cpu.r.zk, 0xA);
  EXPECT_EQ(b.cpu.r.sk, 0x3);
  EXPECT_EQ(b.cpu.r.pc, 0xF1234u);
  EXPECT_EQ(b.cpu.r.ccr & 0xF, 0xF);
  EXPECT_EQ(b.cpu.r.sp, 0x5678);
  EXPECT_EQ(b.cpu.r.iz, 0x9ABC);
  EXPECT_EQ((b.cpu.r.ccr >> 5) & 7, 7);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Running);
}

TEST(CpuSmoke, LoadsStoresBranchesAndStopsOnBgnd) {
  Board b;
  b.Put(0, {0x00, 0x00, 0x04, 0x00, 0x0F, 0xFE, 0x00, 0x00});
  b.Put(0x0400, {
                    0x37, 0xB5, 0x12, 0x34,  // LDD #$1234
                    0x37, 0xFA, 0x30, 0x00,  // STD $3000
                    0x75, 0x05,              // LDAA #5
                    0x37, 0x01,              // loop: DECA
                    0xB6, 0xFC,              // BNE loop (0x40C + 6 - 4 = 0x40A)
                    0x27, 0x4C,              // NOP
                    0x17, 0x75, 0x30, 0x01,  // LDAA $3001
                    0x37, 0xA6,              // BGND
                });
  sim::CpuReset(b.cpu);
  sim::CpuRun(b.cpu, 100000);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.Word(0x3000), 0x1234);
  EXPECT_EQ(b.cpu.r.d, 0x3434);
  EXPECT_EQ(b.cpu.r.pc, 0x0416u);  // BGND at 0x414, next instruction
}

}  // namespace
