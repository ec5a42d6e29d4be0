// EEPROM programming end to end on the simulated 68HC916Y1: the routine eeprog.s19 that the
// build assembles, the buffering into 512-byte calls, verification, the S-record reader's
// errors, and the simulated flash array's programming rules.
#include <fstream>

#include "platform/messages.h"
#include "loaders/load_command.h"
#include "run/run_control.h"
#include "sim/board/board_internal.h"
#include "target/bdm_commands.h"
#include "target/target_memory.h"
#include "tests/hardware/hardware_fixture.h"
#include "tests/hardware/srec_writer.h"

namespace hwtest {
namespace {

const std::string kRoutineDir = KORB16_BINARY_DIR;

class EepromTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    Settings({{"Hardware/Processor", "68HC916Y1"}});
    Start();
    ASSERT_EQ(sim::SimulatedBoard().config.chip, sim::ChipKind::HC916Y1);
  }
  std::string File(const char* name) const { return dir_ + "/" + name; }
  uint8_t FlashByte(uint32_t address) {
    uint8_t b = 0;
    EXPECT_TRUE(sim::BoardBusRead(*board, address, &b));
    return b;
  }
};

TEST_F(EepromTest, ProgramsInTwoBufferCallsAndHoldsThroughAReset) {
  const std::vector<SRecord> records = Pattern(0x10000, 0x10400, 32);
  WriteSRecords(File("flash.s19"), records);
  ASSERT_EQ(target::ProgramEeprom(kRoutineDir.c_str(), File("flash.s19").c_str()), 0);
  EXPECT_TRUE(Boxes().empty());
  const target::EepromState& e = target::Eeprom();
  ASSERT_EQ(e.programCalls, 2);
  EXPECT_EQ(e.callTargets, (std::vector<uint32_t>{0x10000, 0x10200}));
  EXPECT_EQ(e.callLengths, (std::vector<uint32_t>{512, 512}));
  // Protected again afterwards.
  EXPECT_TRUE(board->modules[0x821] & 0x08);
  ASSERT_EQ(run::ResetChip(0, 0), 1);
  for (const SRecord& r : records) {
    for (size_t i = 0; i < r.data.size(); ++i) {
      uint8_t b = 0;
      ASSERT_EQ(target::BdmReadDataByte(r.address + static_cast<uint32_t>(i), &b), 0);
      ASSERT_EQ(b, r.data[i]) << std::hex << r.address + i;
    }
  }
}

TEST_F(EepromTest, AGapStartsANewCall) {
  WriteSRecords(File("gap.s19"), {{0x10000, {1, 2, 3, 4}}, {0x10004, {5, 6}}, {0x10100, {7}}, {0x10101, {8}}});
  target::ProgramEeprom(kRoutineDir.c_str(), File("gap.s19").c_str());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(target::Eeprom().callTargets, (std::vector<uint32_t>{0x10000, 0x10100}));
  EXPECT_EQ(target::Eeprom().callLengths, (std::vector<uint32_t>{6, 2}));
  EXPECT_EQ(FlashByte(0x10005), 6);
  EXPECT_EQ(FlashByte(0x10101), 8);
}

TEST_F(EepromTest, ABadChecksumStopsTheProgrammingPass) {
  std::vector<SRecord> records = Pattern(0x10000, 0x10080, 32);
  records[2].badChecksum = true;
  WriteSRecords(File("bad.s19"), records);
  target::ProgramEeprom(kRoutineDir.c_str(), File("bad.s19").c_str());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] Error 5");
  EXPECT_EQ(target::Eeprom().programCalls, 0);
  EXPECT_EQ(FlashByte(0x10000), 0xFF);
}

TEST_F(EepromTest, AMissingRoutineStopsBeforeTheFlashIsTouched) {
  WriteSRecords(File("flash.s19"), Pattern(0x10000, 0x10020, 32));
  target::ProgramEeprom(dir_.c_str(), File("flash.s19").c_str());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] Could not open:\n" + dir_ + "/eeprog.s19");
  EXPECT_EQ(target::Eeprom().programCalls, 0);
  EXPECT_EQ(FlashByte(0x10000), 0xFF);
  EXPECT_TRUE(board->modules[0x821] & 0x08);  // still protected
}

TEST_F(EepromTest, VerifyReportsBitsThatCannotBeSet) {
  // Programming clears bits only: 0x0F over 0xF0 cannot become 0xFF.
  WriteSRecords(File("a.s19"), {{0x10000, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0}}});
  target::ProgramEeprom(kRoutineDir.c_str(), File("a.s19").c_str());
  ASSERT_TRUE(Boxes().empty());
  WriteSRecords(File("b.s19"), {{0x10000, {0xFF, 0x0F, 0xFF, 0xFF, 0xFF}}});
  target::ProgramEeprom(kRoutineDir.c_str(), File("b.s19").c_str());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0], "[Error] Error at 10000\nexpected FF found F0");
  EXPECT_EQ(boxes[1], "[Error] Error at 10001\nexpected 0F found 00");
  EXPECT_EQ(boxes[4], "[Error] Verify failed");
  EXPECT_FALSE(board->modules[0x821] & 0x08);  // a failed verification leaves it unprotected
}

TEST_F(EepromTest, ThroughTheLoadCommandWithTheRoutineInTheEmulatorDirectory) {
  std::ifstream in(kRoutineDir + "/eeprog.s19", std::ios::binary);
  std::ofstream out(File("eeprog.s19"), std::ios::binary);
  out << in.rdbuf();
  out.close();
  WriteSRecords(File("c.s19"), {{0x10010, {0x12, 0x34}}});
  loaders::LoadCommand(Frame(), 1, 1, 0, File("c.s19").c_str());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(FlashByte(0x10011), 0x34);
}

TEST_F(EepromTest, PlainWritesDoNotChangeTheFlash) {
  ASSERT_TRUE(target::TargetInBdm());
  EXPECT_EQ(target::WriteTargetByte(target::kSpaceData, 0x10000, 0x00), 1);  // the bus cycle completes
  EXPECT_EQ(FlashByte(0x10000), 0xFF);
  // Even with the protection off and the latch set, the host cannot give a pulse the length
  // it needs: the CPU is halted, so no bus cycles pass.
  EXPECT_EQ(target::WriteTargetWord(target::kSpaceData, 0xFF820, 0x0000), 1);
  EXPECT_EQ(target::WriteTargetByte(target::kSpaceData, 0xFF829, 0x02), 1);
  EXPECT_EQ(target::WriteTargetByte(target::kSpaceData, 0x10000, 0x00), 1);
  EXPECT_EQ(target::WriteTargetByte(target::kSpaceData, 0xFF829, 0x0B), 1);
  EXPECT_EQ(target::WriteTargetByte(target::kSpaceData, 0xFF829, 0x0A), 1);
  EXPECT_EQ(FlashByte(0x10000), 0xFF);
}

// The flash array's rules, driven on the board's bus directly; bus reads between ENPE on
// and off stand for the time a pulse lasts.
TEST(FlashArray, ProgrammingNeedsTheWholeSequenceAndItsMargin) {
  platform::ResetClock(true);
  sim::EmulatorBoard b;
  sim::BoardConfig config;
  config.chip = sim::ChipKind::HC916Y1;
  sim::BoardPowerOn(b, config);
  auto pulse = [&b](int accesses) {
    sim::BoardBusWrite(b, 0xFF829, 0x0B);
    uint8_t v = 0;
    for (int i = 0; i < accesses; ++i) sim::BoardBusRead(b, 0x80000, &v);
    sim::BoardBusWrite(b, 0xFF829, 0x0A);
  };
  auto read = [&b](uint32_t a) {
    uint8_t v = 0;
    sim::BoardBusRead(b, a, &v);
    return v;
  };
  auto latch = [&b](uint32_t a, uint8_t v) {
    sim::BoardBusWrite(b, 0xFF829, 0x02);
    sim::BoardBusWrite(b, a, v);
    sim::BoardBusWrite(b, 0xFF829, 0x0A);
  };
  // Protected out of reset: pulses do nothing.
  latch(0x10000, 0x00);
  for (int i = 0; i < 6; ++i) pulse(300);
  EXPECT_EQ(read(0x10000), 0xFF);
  sim::BoardBusWrite(b, 0xFF821, 0x00);  // PROT off
  // Short pulses do nothing.
  latch(0x10000, 0x00);
  for (int i = 0; i < 6; ++i) pulse(10);
  EXPECT_EQ(read(0x10000), 0xFF);
  // Three pulses: reads programmed, but without the margin it is lost at a reset.
  for (int i = 0; i < 3; ++i) pulse(300);
  EXPECT_EQ(read(0x10000), 0x00);
  sim::board_detail::ResetModules(b);
  EXPECT_EQ(read(0x10000), 0xFF);
  sim::BoardBusWrite(b, 0xFF821, 0x00);
  latch(0x10001, 0x5A);
  for (int i = 0; i < 6; ++i) pulse(300);
  sim::BoardBusWrite(b, 0xFF829, 0x00);
  sim::board_detail::ResetModules(b);
  EXPECT_EQ(read(0x10001), 0x5A);
  // Erase sets the whole array to 0xFF.
  sim::BoardBusWrite(b, 0xFF821, 0x00);
  sim::BoardBusWrite(b, 0xFF829, 0x06);
  sim::BoardBusWrite(b, 0x10123, 0x00);
  sim::BoardBusWrite(b, 0xFF829, 0x0E);
  sim::BoardBusWrite(b, 0xFF829, 0x0F);
  uint8_t v = 0;
  for (int i = 0; i < 60000; ++i) sim::BoardBusRead(b, 0x80000, &v);
  sim::BoardBusWrite(b, 0xFF829, 0x0E);
  EXPECT_EQ(read(0x10001), 0xFF);
  // A chip without flash has none.
  sim::BoardConfig z1;
  sim::BoardPowerOn(b, z1);
  EXPECT_TRUE(b.flash.array.empty());
}

TEST(EepromReader, RecordsAndErrors) {
  const struct {
    const char* line;
    int result;
    uint32_t address;
    size_t bytes;
  } cases[] = {
      {"S1050010AABB85", 1, 0x0010, 2},     {"S20701000011223391", 1, 0x010000, 3}, {"S30601000000AA4E", 1, 0x01000000, 1},
      {"S9030000FC", 1, 0, 0},              {"S1050010AABB86", 5, 0, 0},             {"S1050010AABB8", 3, 0, 0},
      {"S1060010AABB85", 3, 0, 0},          {"S102FD", 3, 0, 0},                     {"S1050010AXBB85", 3, 0, 0},
  };
  for (const auto& c : cases) {
    std::FILE* f = std::tmpfile();
    std::fprintf(f, "\n%s\n", c.line);
    std::rewind(f);
    target::EepromRecord r;
    EXPECT_EQ(target::ReadEepromRecord(f, &r), c.result) << c.line;
    if (c.result == 1) {
      EXPECT_EQ(r.address, c.address) << c.line;
      EXPECT_EQ(r.bytes.size(), c.bytes) << c.line;
      EXPECT_EQ(r.data, c.bytes > 0) << c.line;
    }
    std::fclose(f);
  }
}

}  // namespace
}  // namespace hwtest
