// The port link against the simulated board and against a port recorder: the control
// shadow, reset sequences, forced break, pod configuration shift, loopback, pod-bus reads,
// the no-board case and the delay under both clocks.
#include <chrono>

#include "sim/board/board.h"
#include "target/bdm_commands.h"
#include "target/port_link.h"
#include "tests/target/board_fixture.h"

namespace {

using testing_bdm::BoardTest;
using testing_bdm::kBase;
using testing_bdm::RecordingPorts;
using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

class PortRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_bdm::ResetHost();
    platform::MapPortDevice(kBase, 8, &ports);
  }
  void TearDown() override { platform::ClearPortDevices(); }
  RecordingPorts ports;
};

TEST_F(PortRecorderTest, ControlShadowStartsAtB0) {
  EXPECT_EQ(target::GetControlShadow(), 0xB0);
  target::SetBgndEnable(0);
  target::SetBergConnection(0);
  EXPECT_EQ(ports.writes, (Writes{{2, 0xF0}, {2, 0xE0}}));
}

TEST_F(PortRecorderTest, ResetSequenceWritesAndResults) {
  struct Case {
    int kind;
    int result;
    Writes writes;
  };
  // Full emulator board: bit 7 = 0 asserts RESET, bit 5 = 0 asserts BKPT.
  const Case cases[] = {
      {0, 1, {{0, 1}, {2, 0x30}}},
      {2, 1, {{0, 1}, {2, 0x70}, {2, 0xF0}}},
      {3, 0, {{0, 1}, {2, 0xE0}}},
      {4, 1, {{0, 1}, {2, 0x30}, {2, 0xB0}}},
      {5, 1, {{0, 1}, {2, 0x30}, {2, 0xB0}}},
      {6, 0, {{0, 1}}},
      {99, 0, {{0, 1}}},
      {-1, 0, {{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    target::ResetPortLink();
    target::SetPortBase(kBase);
    ports.writes.clear();
    const uint64_t before = platform::ClockNanos();
    EXPECT_EQ(target::ResetSequence(c.kind), c.result);
    EXPECT_EQ(ports.writes, c.writes);
    if (c.kind == 2 || c.kind == 4 || c.kind == 5) {
      EXPECT_GE(platform::ClockNanos() - before, 20000000u);  // the 20 ms reset pulse
    }
  }
}

TEST_F(PortRecorderTest, PodConfigFourthByteIsRotated) {
  const std::pair<uint32_t, uint8_t> cases[] = {{0x00001, 0x20}, {0x00080, 0x10}, {0x3A5C3, 0x78}};
  for (auto [value, fourth] : cases) {
    ports.writes.clear();
    target::SendPodConfig(value);
    ASSERT_EQ(ports.writes.size(), 4u);
    EXPECT_EQ(ports.writes[0], (std::pair<uint16_t, uint8_t>{6, (value >> 17 & 1) ? 0x80 : 0}));
    EXPECT_EQ(ports.writes[1], (std::pair<uint16_t, uint8_t>{6, (value >> 16 & 1) ? 0x80 : 0}));
    EXPECT_EQ(ports.writes[2], (std::pair<uint16_t, uint8_t>{7, static_cast<uint8_t>(value >> 8)}));
    EXPECT_EQ(ports.writes[3], (std::pair<uint16_t, uint8_t>{7, fourth}));
  }
}

TEST_F(PortRecorderTest, PodBusReadsPickTheByteLane) {
  ports.writes.clear();
  uint8_t byte = 0;
  ASSERT_EQ(target::PodBusReadByte(0x5A3C7, &byte), 0);
  // Control nibble = address bits 19-16, then the high byte, then the low byte with bit 0.
  EXPECT_EQ(ports.writes, (Writes{{2, 0xB5}, {1, 0xA3}, {0, 0xC7}}));
  ports.writes.clear();
  uint16_t word = 0;
  ASSERT_EQ(target::PodBusReadWord(0x00122, &word), 0);
  EXPECT_EQ(ports.writes, (Writes{{2, 0xB0}, {1, 0x01}, {0, 0x23}}));
  ports.status = 0x10;  // the pod bus never finishes its cycle
  EXPECT_EQ(target::PodBusReadByte(0x100, &byte), -1);
  EXPECT_EQ(target::PodBusReadWord(0x100, &word), -1);
}

TEST_F(BoardTest, NoBoardFailsEveryFrameAndReportsNotHalted) {
  platform::ClearPortDevices();
  target::ClearLinkError();
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0xFFFFFFu);
  EXPECT_EQ(target::GetLinkError(), 1);
  EXPECT_EQ(target::TargetInBdm(), 0);
  EXPECT_EQ(target::TargetRunning(), 1);
  uint16_t word = 0;
  EXPECT_EQ(target::BdmReadDataWord(0x1000, &word), -1);
  EXPECT_EQ(target::BdmWriteDataLong(0x1000, 1), -1);
  uint16_t words[target::kRegisterWords];
  uint8_t valid[target::kRegisterWords];
  EXPECT_EQ(target::BdmReadRegisters(words, valid), -1);
  target::BdmPointers p;
  EXPECT_NE(target::BdmReadPcSp(&p), 0);
  EXPECT_EQ(target::ResetSequence(1), 0);
  EXPECT_EQ(target::ForceBdm(), 0);
  EXPECT_EQ(target::LoopbackTest(), 0);
}

TEST_F(BoardTest, ResetIntoBackgroundModeSendsThePodConfiguration) {
  target::HardwareConfig().podMode = 0;  // single chip: (0x3FFFF & ~0x30FFF) | (0x3FBFD & 0x30FFF)
  const uint32_t expected = target::GetPodConfigValue();
  EXPECT_EQ(expected, 0x3FBFDu);
  EXPECT_EQ(target::ResetSequence(1), 1);
  EXPECT_EQ(board.podConfigCount, 1u);
  EXPECT_EQ(board.podConfigValue, expected);
  EXPECT_EQ(board.podConfigRaw & 0xFF, 0xBFu);  // 0xFD rotated left by five
  EXPECT_EQ(target::TargetInBdm(), 1);
  EXPECT_EQ(target::GetControlShadow(), 0xB0);
  // The default (transparent mode) configuration.
  target::ResetHardwareConfig();
  EXPECT_EQ(target::ResetSequence(1), 1);
  EXPECT_EQ(board.podConfigValue, 0x0FFFFu);
}

TEST_F(BoardTest, HoldInResetLeavesTheTargetUnhalted) {
  EXPECT_EQ(target::ResetSequence(0), 1);
  EXPECT_TRUE(board.inReset);
  const uint64_t before = platform::ClockNanos();
  EXPECT_EQ(target::WaitForBdm(1100), 0);
  EXPECT_GE(platform::ClockNanos() - before, 1100u * 1000000u);
  EXPECT_EQ(target::ForceBdm(), 0);  // nothing breaks a chip held in reset
}

TEST_F(BoardTest, ForceBdmOnAHaltedTargetTouchesNothing) {
  const uint32_t resets = board.linkResets;
  EXPECT_EQ(target::ForceBdm(), 1);
  EXPECT_EQ(board.linkResets, resets);
}

TEST_F(BoardTest, LoopbackEchoOnlyOnTheBdmOnlyBoard) {
  EXPECT_EQ(target::LoopbackTest(), 0);
  sim::BoardConfig config;
  config.boardKind = 1;
  Start(config);
  EXPECT_EQ(target::LoopbackTest(), 1);
}

TEST_F(BoardTest, PodBusReadsEmulatorMemory) {
  board.ram[0x12344] = 0xCD;
  board.ram[0x12345] = 0xAB;
  uint8_t byte = 0;
  ASSERT_EQ(target::PodBusReadByte(0x12345, &byte), 0);
  EXPECT_EQ(byte, 0xAB);
  ASSERT_EQ(target::PodBusReadByte(0x12344, &byte), 0);
  EXPECT_EQ(byte, 0xCD);
  uint16_t word = 0;
  ASSERT_EQ(target::PodBusReadWord(0x12345, &word), 0);  // the word of the even address below
  EXPECT_EQ(word, 0xCDAB);
  board.faults.shifterStuck = true;
  EXPECT_EQ(target::PodBusReadWord(0x12344, &word), -1);
}

TEST_F(BoardTest, ShifterStuckSetsTheFlagAndResyncStillReturns) {
  board.faults.shifterStuck = true;
  target::ClearLinkError();
  target::ExchangeFrame(0x1789);
  EXPECT_EQ(target::GetLinkError(), 1);
  target::ResyncLink();
  EXPECT_EQ(target::GetLinkError(), 1);  // the resync's own frames timed out again
  board.faults.shifterStuck = false;
  target::ResyncLink();
  EXPECT_EQ(target::GetLinkError(), 0);
}

TEST(Delay, DelaysAreBusTimeOnTheSimulatedBusUnderBothClocks) {
  platform::ResetClock(true);
  target::ResetPortLink();
  target::CalibrateDelay();  // one status read is one 1 us port access of bus time
  EXPECT_EQ(target::PortLink().loopsPerMs, 1000u);
  const uint64_t before = platform::ClockNanos();
  target::DelayMs(0);
  EXPECT_EQ(platform::ClockNanos(), before);
  target::DelayMs(20);
  EXPECT_EQ(platform::ClockNanos() - before, 20000000u);
  EXPECT_EQ(platform::BusNanos(), platform::ClockNanos());

  // On wall time the board's 1.1 s wait is the bus's own time: it has passed for the board,
  // not for the host.
  platform::ResetClock(false);
  target::CalibrateDelay();
  EXPECT_EQ(target::PortLink().loopsPerMs, 1000u);
  const uint64_t bus = platform::BusNanos();
  const uint64_t wall = platform::ClockNanos();
  target::DelayMs(1100);
  EXPECT_GE(platform::BusNanos() - bus, 1100000000u);
  EXPECT_LT(platform::ClockNanos() - wall, 1100000000u);
  platform::ResetClock(true);
}

}  // namespace
