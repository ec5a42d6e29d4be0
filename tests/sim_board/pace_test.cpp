// How fast a running simulated target goes: its chip's clock per unit of bus time, a
// "Simulation Speed" percentage times that, and a whole GUI polling step (250 ms) caught up
// at once instead of cut short.
#include "sim/board/board.h"

#include "platform/clock.h"
#include "target/port_link.h"
#include "tests/target/board_fixture.h"

namespace {

using testing_bdm::BoardTest;

// Runs a loop (BRA to itself) for ms of virtual time and returns the cycles it took.
uint64_t CyclesIn(sim::EmulatorBoard& board, uint32_t percent, uint32_t ms) {
  board.config.speedPercent = percent;
  board.ram[0x400] = 0xB0;  // BRA *
  board.ram[0x401] = 0xFA;
  sim::CpuSetPc(board.cpu, 0x400);
  sim::CpuResume(board.cpu);
  target::TargetInBdm();  // the board is brought up to the present
  const uint64_t before = board.cpu.cycles;
  platform::AdvanceVirtualClock(static_cast<uint64_t>(ms) * 1000000u);
  target::TargetInBdm();
  return board.cpu.cycles - before;
}

TEST_F(BoardTest, TheTargetKeepsItsClockAndTheSpeedSettingScalesIt) {
  const uint64_t hz = board.config.cpuClockHz;
  const uint64_t real = CyclesIn(board, 100, 250);
  EXPECT_NEAR(static_cast<double>(real), hz / 4.0, 1000.0);  // all of a 250 ms polling step
  const uint64_t fast = CyclesIn(board, 400, 250);
  EXPECT_NEAR(static_cast<double>(fast), static_cast<double>(hz), 1000.0);
}

}  // namespace
