// The hardware configuration and miscellaneous setup as the start-up reads them: values
// that parse, values that are corrupt or missing (each falls back to its default), the pod
// configuration value, presets, the pod pin assignment and the internal-error messages.
#include <cstdio>

#include "tests/hardware/hardware_fixture.h"

namespace hwtest {
namespace {

using target::HardwareConfig;
using target::MiscSetup;

TEST_F(HardwareTest, StartupReadsTheHardwareKeys) {
  // The keys are written before the start because start-up is what reads them. The port carries no
  // prefix and is read as hexadecimal, so "300" becomes 0x300.
  Settings({{"Hardware/Emulator Port", "300"},
            {"Hardware/Enable BGND", "No"},
            {"Hardware/POD Connection", "via BERG connector"},
            {"Hardware/Chip Select", "User"},
            {"Hardware/CSBAR0", "1234"},
            {"Hardware/CSOR0", "zz"},
            {"Hardware/PodConfig", "1,ABCD"},
            {"Presets/Enabled", "Yes"},
            {"Presets/#1", "FFA21,5,F,1,1  ;watchdog"},
            {"Presets/#2", "bad"}});
  // Background mode disabled: the start asks whether to change the setup; No.
  platform::headless::QueueMessageBoxAnswer(platform::IDNO);
  // By now both the settings and the queued answer must be in place, since the start reads the one
  // and its message box uses up the other.
  Start();
  const target::HardwareConfigState& c = HardwareConfig();
  EXPECT_EQ(c.emulatorPort, 0x300);
  EXPECT_EQ(target::GetPortBase(), 0x300);
  EXPECT_FALSE(c.bgndEnabled);
  EXPECT_FALSE(c.podDirect);
  EXPECT_EQ(c.chipSelectMode, target::kCsUser);
  // Rows 4 and 5 hold CSBAR0 and CSOR0, so one good and one unreadable register value are checked
  // side by side.
  EXPECT_TRUE(c.rows[4].used);
  EXPECT_EQ(c.rows[4].value, 0x1234);
  EXPECT_FALSE(c.rows[5].used);  // not hexadecimal: unused, value 0
  // "1,ABCD" is a mode followed by a value: it makes mode 1 current and puts 0xABCD in that mode's
  // own user slot.
  EXPECT_EQ(c.podMode, 1);
  EXPECT_EQ(c.podUser[1], 0xABCDu);
  EXPECT_TRUE(target::PresetsEnabled());
  ASSERT_EQ(c.presets.size(), 1u);  // a bad preset is skipped; reading stops at the first missing key
  // Of "FFA21,5,F,1,1  ;watchdog" the first field is the address; the blanks before the comment
  // are dropped, but its semicolon is kept.
  EXPECT_EQ(c.presets[0].address, 0xFFA21u);
  EXPECT_EQ(c.presets[0].comment, ";watchdog");
}

// Each value here is broken in its own way, and the start must still succeed with usable settings.
TEST_F(HardwareTest, CorruptOrMissingValuesFallBackToTheirDefaults) {
  Settings({{"Hardware/Emulator Port", "2x0"},
            {"Hardware/Chip Select", "32-bit"},
            {"Hardware/PodConfig", "7,1234"},
            {"System/DDE interval", "50"},
            {"System/PC", "12 34"},
            {"System/DDE poke flag at", "-5"},
            {"System/Source code range", "200,100"},
            {"System/MemorySize", "2000K"}});
  shell::StartupOptions options;
  options.batch = true;
  ASSERT_EQ(shell::StartShell(1, "", options), 1);
  platform::DispatchPendingMessages();
  EXPECT_EQ(HardwareConfig().emulatorPort, 0x200);
  EXPECT_EQ(HardwareConfig().chipSelectMode, target::kCsIgnore);  // any other text reads as 1
  // Mode 7 is outside the range 0 to 3, so the whole entry is passed over and mode 3 stays
  // current.
  EXPECT_EQ(HardwareConfig().podMode, 3);
  // 50 is below the 100 ms that the setup dialog takes as the least interval, so 100 applies.
  EXPECT_EQ(target::DdeInterval(), 100);
  uint32_t a = 0;
  uint32_t b = 0;
  EXPECT_EQ(target::ForcedPc(&a), 0);
  target::PokeEnabled(&a);
  EXPECT_EQ(a, 0u);
  // The low limit 200 lies above the high limit 100, so the range counts as not set.
  EXPECT_EQ(target::GetCodeLimits(&a, &b), 0);
  // 2000K is more than the 1024K that the K form can express, so the limit is that of one
  // megabyte, 0xFFFFF.
  EXPECT_EQ(target::ScrollLimit(), 0xFFFFFu);
  EXPECT_EQ(target::LoadHardwareConfig(), 0);  // the port did not parse
}

// Addresses are read as hexadecimal but the interval as decimal: "400" gives 0x400, while "300"
// gives 300 ms.
TEST_F(HardwareTest, MiscSetupKeys) {
  Settings({{"System/Reset chip at startup", "no"},
            {"System/Reset chip at after file load", "Maybe"},
            {"System/PC", "400"},
            {"System/SP", "7FFE"},
            {"System/DDE poke enabled", "Yes"},
            {"System/DDE poke flag at", "2000"},
            {"System/DDE interval", "300"},
            {"System/Source code range", "100,1FF"}});
  Start();
  EXPECT_EQ(target::ResetAtStartup(), 0);
  EXPECT_EQ(target::ResetAfterLoad(), 1);  // anything but "No" is yes
  uint32_t a = 0;
  uint32_t b = 0;
  // These getters return whether the setting is active and pass the value through the pointer, so
  // the result is asserted before the value is looked at.
  ASSERT_EQ(target::ForcedPc(&a), 1);
  EXPECT_EQ(a, 0x400u);
  ASSERT_EQ(target::ForcedSp(&a), 1);
  EXPECT_EQ(a, 0x7FFEu);
  ASSERT_EQ(target::PokeEnabled(&a), 1);
  EXPECT_EQ(a, 0x2000u);
  EXPECT_EQ(target::DdeInterval(), 300);
  ASSERT_EQ(target::GetCodeLimits(&a, &b), 1);
  EXPECT_EQ(a, 0x100u);
  EXPECT_EQ(b, 0x1FFu);
  // The forced PC reaches run control through its hook.
  uint32_t pc = 0;
  EXPECT_EQ(run::ForcedResetPc(&pc), 1);
  EXPECT_EQ(pc, 0x400u);
}

// The limit is the last address, one less than the size: 256K is 0x40000 bytes and gives 0x3FFFF.
// 0 marks a text that was refused, such as one without a number, without a known unit, or above
// 1024K. The case of the unit does not matter.
TEST(MemorySize, Names) {
  const struct {
    const char* text;
    uint32_t limit;
  } cases[] = {{"1024K", 0xFFFFF},   {"256K", 0x3FFFF},     {"512k", 0x7FFFF}, {"1Meg", 0xFFFFF},
               {"16Meg", 0xFFFFFF}, {"4Gig", 0xFFFFFFFF},  {"3K", 0xBFF},     {"1025K", 0},
               {"K", 0},            {"12", 0},             {"12X", 0}};
  for (const auto& c : cases) EXPECT_EQ(target::ParseMemorySize(c.text), c.limit) << c.text;
}

TEST_F(HardwareTest, PodConfigValueOfEachMode) {
  // In each mode the bits under the mask are forced and the others come from the user value, here
  // still all ones. For mode 2 the mask 0x30402 forces bits 1, 10, 16 and 17 to 0, which turns
  // 0x3FFFF into 0x0FBFD.
  const uint32_t expected[4] = {(0x3FBFD & 0x30FFF) | (0x3FFFF & ~0x30FFFu), (0x3FFFF & ~0x30CFFu) | (0x1FBFD & 0x30CFF),
                                (0x3FFFF & ~0x30402u) | (0x0FBFD & 0x30402), 0x0FFFF};
  for (uint8_t m = 0; m < 4; ++m) {
    HardwareConfig().podMode = m;
    EXPECT_EQ(target::GetPodConfigValue(), expected[m]) << int(m);
  }
  // Transparent with the defaults: the pod receives 0x0FFFF at the reset into background mode.
  HardwareConfig().podMode = 3;
  ASSERT_EQ(target::ResetSequence(1), 1);
  EXPECT_EQ(board->podConfigValue, 0x0FFFFu);
}

TEST_F(HardwareTest, PresetWithAByteMaskChangesOnlyThoseBits) {
  board->ram[0x3000] = 0xA5;
  board->ram[0x3002] = 0x12;
  board->ram[0x3003] = 0x34;
  target::Preset nibble;
  nibble.size = 1;
  // The bits outside the mask keep what memory held: 0xA5 & 0xF0 is 0xA0, and with the value 3
  // that makes 0xA3.
  nibble.mask = 0x0F;
  nibble.value = 0x03;
  nibble.address = 0x3000;
  target::Preset word;
  word.size = 2;
  word.mask = 0xFFFF;
  // A word is stored high byte first, so 0xBE must appear at 0x3002 and 0xEF at 0x3003.
  word.value = 0xBEEF;
  word.address = 0x3002;
  target::Preset unreadable = nibble;
  unreadable.address = 0xFF000;  // no module answers: skipped
  // The unreadable preset stands between two good ones, so the word preset shows that the run goes
  // on after a skipped entry.
  HardwareConfig().presets = {nibble, unreadable, word};
  target::ApplyPresets();
  EXPECT_EQ(board->ram[0x3000], 0xA3);
  EXPECT_EQ(board->ram[0x3002], 0xBE);
  EXPECT_EQ(board->ram[0x3003], 0xEF);
}

TEST_F(HardwareTest, PresetTextRoundTrip) {
  Start();
  // The fields are address, value, mask, size and memory space. The written form depends on the
  // comment: one that has its own semicolon follows after one blank, and one without gets two
  // blanks and a semicolon put before it.
  const struct {
    const char* text;
    bool ok;
    const char* written;
  } cases[] = {
      {"3000,A5,FF,1,1", true, "3000,A5,FF,1,1"},
      {"3000,A5,FF,2,0  ;boot", true, "3000,A5,FF,2,0 ;boot"},
      {"3000,A5,FF,4,1 no semicolon", true, "3000,A5,FF,4,1  ;no semicolon"},
      {"3000,A5,FF,3,1", false, ""},   // size 3
      {"3000,A5,FF,1", false, ""},     // four fields
      {"(((,A5,FF,1,1", false, ""},    // not an address
  };
  for (const auto& c : cases) {
    target::Preset p;
    ASSERT_EQ(target::ParsePreset(c.text, &p), c.ok ? 1 : 0) << c.text;
    if (!c.ok) continue;
    if (p.comment.size() && p.comment[0] != ';') p.comment = p.comment;  // as read
    EXPECT_EQ(target::FormatPreset(p), c.written) << c.text;
  }
}

TEST_F(HardwareTest, PodPinAssignmentOnlyForThe68HC16Y1) {
  const struct {
    uint8_t chip;
    uint8_t mode;
    uint16_t cspar0;
    uint16_t cspar1;
  } cases[] = {{3, 0, 0x00FF, 0x0300}, {3, 1, 0x26FA, 0x02AA}, {3, 2, 0x3FFF, 0x03FF}, {4, 0, 0x3FFF, 0x03FF}};
  for (const auto& c : cases) {
    // The power-on puts the registers back to their start values, so no case can pass on what the
    // case before it wrote.
    sim::BoardPowerOn(*board);
    registers::Chips().currentChip = c.chip;
    HardwareConfig().podMode = c.mode;
    target::ApplyPodPinAssignment();
    // The module array is indexed by the low 12 bits of the address, and registers lie high byte
    // first: 0x26 at 0xA44 and 0xFA at 0xA45 read as 0x26FA.
    EXPECT_EQ(board->modules[0xA44] << 8 | board->modules[0xA45], c.cspar0) << int(c.chip) << int(c.mode);
    EXPECT_EQ(board->modules[0xA46] << 8 | board->modules[0xA47], c.cspar1);
  }
}

TEST_F(HardwareTest, GettersAndSettersNameTheirInternalErrors) {
  Start();
  EXPECT_EQ(target::GetHdwCfg(1), 3);
  EXPECT_EQ(target::GetHdwCfg(2), 1);
  EXPECT_EQ(target::GetHdwCfg(3), 1);
  EXPECT_EQ(target::GetHdwCfg(4), 0);
  target::SetHdwCfg(1, 0);
  target::SetHdwCfg(2, 0);
  EXPECT_EQ(target::BgndEnabled(), 0);
  EXPECT_EQ(Ini("Hardware", "Enable BGND"), "No");
  std::vector<std::string> boxes = Boxes();
  // Four get calls and two set calls leave just two boxes, one from each function: a selector it
  // does not know is reported, and the others pass silently.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "[Internal Error] GetHdwCfg()");
  EXPECT_EQ(boxes[1], "[Internal Error] SetHdwCfg()");
}

TEST_F(HardwareTest, ProcessorSettingPutsThatChipOnTheSimulatedPod) {
  Settings({{"Hardware/Processor", "68HC916Y1"}});
  Start();
  EXPECT_EQ(registers::currentChip(), 4);
  EXPECT_EQ(sim::SimulatedBoard().config.chip, sim::ChipKind::HC916Y1);
  // Detection on the start-up reset agrees with the pod.
  EXPECT_EQ(registers::detectChip(3), 4);
}

TEST_F(HardwareTest, DetectionSignaturesOfTheSimulatedChips) {
  const struct {
    sim::ChipKind kind;
    uint8_t code;
  } cases[] = {{sim::ChipKind::HC16Z1, 1},  {sim::ChipKind::HC16Z2, 2},  {sim::ChipKind::HC16Y1, 3},
               {sim::ChipKind::HC916Y1, 4}, {sim::ChipKind::HC16X1, 2},  // shares the Z2's signature
               {sim::ChipKind::HC916X1, 6}};
  // Each round powers the board on with another chip and clears the chip state, so the code found
  // comes from the new signature and not from the round before.
  for (const auto& c : cases) {
    sim::BoardConfig config;
    config.chip = c.kind;
    sim::BoardPowerOn(*board, config);
    registers::ResetChips();
    ASSERT_EQ(registers::probeCpuFamily(), 3);
    EXPECT_EQ(registers::detectChip(3), c.code) << registers::chipNameOf(c.code);
  }
}

}  // namespace
}  // namespace hwtest
