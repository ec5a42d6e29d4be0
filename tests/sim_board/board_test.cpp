// The simulated board as the host drives it: chip signatures, chip-select registers and
// decoding, reset with and without BKPT, the background-mode disable line, and the
// shifter's busy time on the virtual clock.
#include "sim/board/board.h"

#include "target/bdm_commands.h"
#include "target/port_link.h"
#include "tests/target/board_fixture.h"

namespace {

using testing_bdm::BoardTest;

bool Probe(uint32_t address) {
  uint16_t word = 0;
  return target::BdmReadDataWord(address, &word) == 0;
}

// The module probes of chip detection, in their order; low byte A, high byte B.
uint16_t ModuleSignature() {
  uint8_t a = 0, b = 0;
  if (Probe(0x00FFF900)) a |= 0x01;
  if (Probe(0x00FFFC00)) a |= Probe(0xFFFFFC40) ? 0x04 : 0x02;
  if (Probe(0xFFFFFB00)) b |= 0x08;
  if (!(a & 0x04) && Probe(0xFFFFFD00)) b |= 0x10;
  if (Probe(0x00FFF806)) a |= 0x20;
  if (Probe(0x00FFF826)) b |= 0x01;
  if (Probe(0x00FFF700)) a |= 0x08;
  if (Probe(0x00FFF820)) a |= 0x10;
  if (Probe(0x00FFFE00)) a |= 0x40;
  return static_cast<uint16_t>(b << 8 | a);
}

TEST_F(BoardTest, EachChipShowsItsModuleSignature) {
  const std::pair<sim::ChipKind, uint16_t> chips[] = {
      {sim::ChipKind::HC16Z1, 0x080D}, {sim::ChipKind::HC16Z2, 0x091D},  {sim::ChipKind::HC16Y1, 0x095B},
      {sim::ChipKind::HC916Y1, 0x195B}, {sim::ChipKind::HC16X1, 0x091D}, {sim::ChipKind::HC916X1, 0x093D},
  };
  for (auto [chip, signature] : chips) {
    SCOPED_TRACE(static_cast<int>(chip));
    sim::BoardConfig config;
    config.chip = chip;
    Start(config);
    EXPECT_EQ(ModuleSignature(), signature);
  }
}

TEST_F(BoardTest, ChipSelectRegistersHoldTheirValuesUntilReset) {
  ASSERT_EQ(target::BdmWriteDataLong(0xFFA48, 0x00067830), 0);  // CSBARBT:CSORBT
  const std::pair<uint32_t, uint16_t> regs[] = {{0xFFA44, 0x003F}, {0xFFA4C, 0x0405}, {0xFFA4E, 0x5030},
                                                {0xFFA50, 0x0805}, {0xFFA52, 0x3030}, {0xFFA54, 0x0C05},
                                                {0xFFA56, 0x7830}};
  for (auto [address, value] : regs) ASSERT_EQ(target::BdmWriteDataWord(address, value), 0);
  uint32_t boot = 0;
  ASSERT_EQ(target::BdmReadDataLong(0xFFA48, &boot), 0);
  EXPECT_EQ(boot, 0x00067830u);
  for (auto [address, value] : regs) {
    uint16_t word = 0;
    ASSERT_EQ(target::BdmReadDataWord(address, &word), 0);
    EXPECT_EQ(word, value) << std::hex << address;
  }
  ASSERT_EQ(target::ResetSequence(1), 1);
  uint16_t word = 0;
  ASSERT_EQ(target::BdmReadDataWord(0xFFA48, &word), 0);
  EXPECT_EQ(word, 0x0007);  // the boot chip select maps the whole megabyte after reset
}

TEST_F(BoardTest, ChipSelectDecodeMirrorsSmallMemory) {
  sim::BoardConfig config;
  config.memorySize = 256 * 1024;
  config.chipSelectDecode = true;
  Start(config);
  ASSERT_EQ(target::BdmWriteDataLong(0xFFA48, 0x00067830), 0);  // one 512K block at 0
  ASSERT_EQ(target::BdmWriteDataLong(0x40000, 0x12345678), 0);
  uint32_t value = 0;
  ASSERT_EQ(target::BdmReadDataLong(0x00000, &value), 0);
  EXPECT_EQ(value, 0x12345678u);  // 256K of memory shows twice in the 512K block
  uint8_t byte = 0;
  EXPECT_EQ(target::BdmReadDataByte(0x80000, &byte), -1);  // outside every chip select
  // Boot chip select read-only on the upper byte, CS0 write-only upper, CS1 write-only lower.
  ASSERT_EQ(target::BdmWriteDataLong(0xFFA48, 0x00056830), 0);
  ASSERT_EQ(target::BdmWriteDataLong(0xFFA4C, 0x00055030), 0);
  ASSERT_EQ(target::BdmWriteDataLong(0xFFA50, 0x00053030), 0);
  ASSERT_EQ(target::BdmWriteDataWord(0x00100, 0xA55A), 0);
  uint16_t word = 0;
  ASSERT_EQ(target::BdmReadDataWord(0x00100, &word), 0);
  EXPECT_EQ(word, 0xA55A);
  ASSERT_EQ(target::BdmWriteDataLong(0xFFA50, 0), 0);  // no chip select for the lower byte
  EXPECT_EQ(target::BdmWriteDataWord(0x00100, 0x1111), -1);
}

TEST_F(BoardTest, EightBitMemoryLosesOddBytesOnSixteenBitPorts) {
  sim::BoardConfig config;
  config.chipSelectDecode = true;
  config.memory8Bit = true;
  Start(config);
  ASSERT_EQ(target::BdmWriteDataWord(0x00200, 0x1234), 0);
  uint16_t word = 0;
  ASSERT_EQ(target::BdmReadDataWord(0x00200, &word), 0);
  EXPECT_EQ(word, 0x12FF);
  ASSERT_EQ(target::BdmWriteDataWord(0xFFA44, 0x3FFE), 0);  // CSBOOT as an 8-bit port
  ASSERT_EQ(target::BdmWriteDataWord(0x00200, 0x1234), 0);
  ASSERT_EQ(target::BdmReadDataWord(0x00200, &word), 0);
  EXPECT_EQ(word, 0x1234);
}

TEST_F(BoardTest, ResetFetchesTheVectorAndHonoursBkpt) {
  const uint8_t vector[8] = {0x00, 0x30, 0x04, 0x00, 0x03, 0xFE, 0x12, 0x34};  // SK 3, PK 0
  std::copy(std::begin(vector), std::end(vector), board.ram.begin());
  for (uint32_t a = 0x400; a < 0x8000; a += 2) {  // a run of NOPs for the CPU to run in
    board.ram[a] = 0x27;
    board.ram[a + 1] = 0x4C;
  }
  ASSERT_EQ(target::ResetSequence(1), 1);
  target::BdmPointers p;
  ASSERT_EQ(target::BdmReadPcSp(&p), 0);
  EXPECT_EQ(p.pc, 0x0406);  // the vector plus the pipeline offset
  EXPECT_EQ(p.sk & 0xF, 3);
  EXPECT_EQ(p.sp, 0x03FE);
  EXPECT_EQ(board.cpu.r.iz, 0x1234);

  EXPECT_EQ(target::ResetSequence(5), 1);  // BKPT released: the CPU runs
  EXPECT_EQ(target::TargetRunning(), 1);
  EXPECT_EQ(target::SetBreakRequest(1), 1);  // and stops at the next instruction boundary
  EXPECT_EQ(target::SetBreakRequest(0), 1);
  ASSERT_EQ(target::BdmReadPcSp(&p), 0);
  EXPECT_GT(p.pc, 0x0406);

  EXPECT_EQ(target::ResetSequence(2), 1);  // background mode disabled: nothing stops it
  EXPECT_EQ(target::SetBreakRequest(1), 0);
  EXPECT_EQ(target::ForceBdm(), 0);
  EXPECT_EQ(target::SetBreakRequest(0), 0);
  target::SetBgndEnable(1);
  EXPECT_EQ(target::ResetSequence(1), 1);
}

TEST_F(BoardTest, PodConfigurationShiftLeavesPendingAnswersAlone) {
  board.cpu.r.pc = 0x00400;
  target::ExchangeFrame(0x1782);  // four answers queued: PK, PC, SK, SP
  target::SendPodConfig(0x2C381);
  EXPECT_EQ(board.podConfigRaw, 0x2C330u);  // 0x81 rotated left by five is 0x30
  EXPECT_EQ(board.podConfigValue, 0x2C381u);
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x00000u);  // PK
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x00406u);  // PC
}

TEST_F(BoardTest, ShifterIsBusyBrieflyAfterEachShift) {
  platform::outp(testing_bdm::kBase + target::kPortShiftBit, 0);
  EXPECT_TRUE(platform::inp(testing_bdm::kBase + target::kPortStatus) & target::kStatusShifterBusy);
  platform::AdvanceVirtualClock(10000);
  EXPECT_FALSE(platform::inp(testing_bdm::kBase + target::kPortStatus) & target::kStatusShifterBusy);
}

TEST_F(BoardTest, MemoryAccessKeepsTheTargetBusyForItsDuration) {
  sim::BoardConfig config;
  config.accessNanos = 50000;
  Start(config);
  const uint16_t status = testing_bdm::kBase + target::kPortStatus;
  target::ExchangeFrame(0x1784);
  target::ExchangeFrame(0x4000);
  target::ExchangeFrame(0x0100);
  EXPECT_TRUE(platform::inp(status) & target::kStatusTargetBusy);
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x10000u);  // not ready while busy
  EXPECT_EQ(target::WaitTargetNotBusy(), 0);
  EXPECT_GE(platform::ClockNanos(), 50000u);
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x00000u);
}

}  // namespace
