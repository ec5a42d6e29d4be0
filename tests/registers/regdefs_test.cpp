// Register definition files: the parsing rules on a small file written here, the lookups
// the symbol database falls back on, the shipped files checked against register addresses
// of the chips' register maps, and every shipped register answered by the simulated pod of
// its chip.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <fstream>

#include "cpu16/disasm.h"
#include "expr/expr.h"
#include "registers/register_defs.h"
#include "registers/register_dialogs.h"
#include "symbols/element_store.h"
#include "tests/hardware/hardware_fixture.h"

namespace regtest {
namespace {

using hwtest::HardwareTest;
using registers::ElementHandle;

// Starts the program with no definitions loaded; each test writes or picks its own file. TearDown
// drops the definitions while the hardware fixture is still up, then resets the module's state for
// the next test.
class RegDefsTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    Start();
    registers::ResetRegisterDefs();
  }
  void TearDown() override {
    registers::dropRegisterDefinitions();
    registers::ResetRegisterDefs();
    HardwareTest::TearDown();
  }
  std::string Write(const char* name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // Binary mode keeps the \r\n line ends exactly as written. The temporary stream closes at the
    // end of the statement, so the returned path names a complete file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Walks the groups in order and returns 0 when no name matches, the same null handle that ends
  // the lists.
  ElementHandle Group(const char* name) {
    for (ElementHandle g = registers::firstGroup(); g; g = registers::nextElement(g))
      if (registers::groupName(g) == name) return g;
    return 0;
  }
  // Gives the names in list order, so comparing the result also checks that registers keep the
  // order of the file.
  std::vector<std::string> Names(ElementHandle group) {
    std::vector<std::string> out;
    for (ElementHandle r = registers::firstRegister(group); r; r = registers::nextElement(r))
      out.push_back(registers::registerName(r));
    return out;
  }
};

// Nearly every line tries one parsing rule: extra words after a group's kind, an unknown kind, a
// missing separator, an empty description, an offset wider than 16 bits, a missing mask, and bit
// keys outside 0 to 31. HIT lies between two SIM offsets but belongs to a later group, for the
// address lookup.
const char* const kFixture =
    "[Register Groups]\r\n"
    "SIM=SFR extra words\r\n"
    "ROM=CODE\r\n"
    "ODD=BANANA\r\n"
    "LATER=DATA\r\n"
    "\r\n"
    "[SIM]\r\n"
    "*SIMCR=A00 EBCF ;Module configuration\r\n"
    "NOSEMI=A04 FFFF Clock without separator\r\n"
    "EMPTY=A06 FF ;\r\n"
    "BIG=12345 FFFFFFFF \"Long register\"\r\n"
    "WIDE=A10 10000 ;Wide\r\n"
    "MID=A12 0100 ;Mid\r\n"
    "ONLYOFF=A14\r\n"
    "\r\n"
    "[*SIMCR]\r\n"
    "0=IARB0 ;Arbitration. More text\r\n"
    "1=IARB1;no blank\r\n"
    "32=TOOHIGH ;Bit 32\r\n"
    "-1=NEG ;Bit minus one\r\n"
    "2=SHEN \"Show cycles \" trailing\r\n"
    "\r\n"
    "[ROM]\r\n"
    "ROMCR=820 FFFF ;ROM\r\n"
    "[ODD]\r\n"
    "IGNORED=900 FF ;not read\r\n"
    "[LATER]\r\n"
    "HIT=A02 FFFF ;found in a later group\r\n";

TEST_F(RegDefsTest, ParsingRules) {
  ASSERT_EQ(registers::loadRegisterDefinitionsFrom(Write("t.reg", kFixture)), 0);
  EXPECT_TRUE(Boxes().empty());
  const ElementHandle sim = Group("SIM");
  ASSERT_NE(sim, 0u);
  // NOSEMI drops out because nothing separates its description, ONLYOFF because it has no mask.
  // EMPTY stays, since its separator is there, and BIG shows that a quoted description needs no
  // semicolon.
  EXPECT_EQ(Names(sim), (std::vector<std::string>{"SIMCR", "EMPTY", "BIG", "WIDE", "MID"}));
  EXPECT_TRUE(Names(Group("ODD")).empty());  // an unknown kind word: listed, no registers
  ASSERT_NE(Group("ODD"), 0u);
  uint32_t address = 0;
  const ElementHandle big = registers::findSpecialRegisterByName("BIG", &address);
  ASSERT_NE(big, 0u);
  // The file says 12345, but the offset comes back as its low 16 bits, 0x2345.
  EXPECT_EQ(registers::registerOffset(big), 0x2345u);
  EXPECT_EQ(registers::registerDescription(big), "Long register");
  EXPECT_EQ(registers::registerDescription(registers::findSpecialRegisterByName("EMPTY", nullptr)), "");
  const struct {
    const char* name;
    // The size of the mask sets the width: up to FF is 8 bits, MID's 0100 has a single bit set but
    // lies above FF and gives 16, and WIDE's 10000 lies above FFFF and gives 32.
    int width;
  } widths[] = {{"EMPTY", 8}, {"MID", 16}, {"WIDE", 32}, {"SIMCR", 16}};
  for (const auto& w : widths)
    EXPECT_EQ(registers::registerWidth(registers::registerMask(registers::findSpecialRegisterByName(w.name, nullptr))),
              w.width)
        << w.name;
  // Bits: in section order; no blank before ";", keys 32 and -1 skipped; "." and quotes end
  // a description, trailing blanks go.
  const ElementHandle simcr = registers::findSpecialRegisterByName("SIMCR", nullptr);
  std::vector<std::pair<std::string, std::string>> bits;
  for (ElementHandle b = registers::firstBit(simcr); b; b = registers::nextElement(b))
    bits.push_back({registers::bitName(b), registers::bitDescription(b)});
  // Five lines in the section leave two bits. "Arbitration" ends at its full stop, and "Show
  // cycles" loses the blank before the closing quote.
  EXPECT_EQ(bits, (std::vector<std::pair<std::string, std::string>>{{"IARB0", "Arbitration"}, {"SHEN", "Show cycles"}}));
}

TEST_F(RegDefsTest, AddressAndNameLookups) {
  registers::loadRegisterDefinitionsFrom(Write("t.reg", kFixture));
  char name[16] = "";
  // Lookups take the full address, 0xFF000 plus the offset in the file, so SIMCR at A00 is found
  // at 0xFFA00.
  EXPECT_NE(registers::findSpecialRegisterAtAddress(0xFFA00, name), 0u);
  EXPECT_STREQ(name, "SIMCR");
  // 0xA02 lies in SIM's range but SIM has no register there; the later group has one.
  EXPECT_NE(registers::findSpecialRegisterAtAddress(0xFFA02, name), 0u);
  EXPECT_STREQ(name, "HIT");
  // A08 lies between EMPTY at A06 and WIDE at A10 and belongs to no register. The next check uses
  // SIMCR's offset in the lowest bank, which must not match either.
  EXPECT_EQ(registers::findSpecialRegisterAtAddress(0xFFA08, name), 0u);
  EXPECT_EQ(registers::findSpecialRegisterAtAddress(0x00A00, name), 0u);
  uint32_t address = 0;
  ASSERT_NE(registers::findSpecialRegisterByName("WIDE", &address), 0u);
  EXPECT_EQ(address, 0xFFA10u);
  EXPECT_EQ(registers::findSpecialRegisterByName("wide", &address), 0u);  // case matters
  // The symbol database falls back on them: the disassembler names a store to SIMCR.
  cpu16::SetDisasmAddressRegisters(0, 0, 0, 0, 0xF0000);
  board->ram[0x400] = 0x17;
  board->ram[0x401] = 0x7A;
  // The last two bytes are the 16-bit address FA00. With the 0xF0000 passed above it becomes
  // 0xFFA00, which the disassembler can replace with SIMCR.
  board->ram[0x402] = 0xFA;
  board->ram[0x403] = 0x00;
  uint32_t at = 0x400;
  std::string text;
  cpu16::Disassemble(at, &board->ram[0x400], 4, text);
  EXPECT_NE(text.find("SIMCR"), std::string::npos) << text;
}

TEST_F(RegDefsTest, MissingFileAndDropping) {
  EXPECT_EQ(registers::loadRegisterDefinitionsFrom(dir_ + "/none.reg"), -1);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[File open or read error] Loading file\n'" + dir_ + "/none.reg'\nfailed.");
  // A file that opens but has no [Register Groups] section fails with -1 as well.
  EXPECT_EQ(registers::loadRegisterDefinitionsFrom(Write("empty.reg", "[Other]\r\nA=1\r\n")), -1);
  registers::loadRegisterDefinitionsFrom(Write("t.reg", kFixture));
  EXPECT_TRUE(registers::registerDefinitionsLoaded());
  EXPECT_EQ(registers::loadRegisterDefinitions(1), 0);  // loaded: nothing happens
  registers::dropRegisterDefinitions();
  EXPECT_FALSE(registers::registerDefinitionsLoaded());
  // Dropping must give the elements back: the head of this pool is 0 again, and the lookup below
  // finds nothing rather than an old handle.
  EXPECT_EQ(symbols::ElementStore().poolHead[1], 0u);
  EXPECT_EQ(registers::findSpecialRegisterByName("SIMCR", nullptr), 0u);
}

TEST_F(RegDefsTest, Command503LoadsTheChipsFileAndTheEvaluatorFindsItsRegisters) {
  // Chip 1 selects KORB16Z1.REG, as FileNamesByChip below shows, and the program directory is
  // where the command looks for it.
  registers::Chips().currentChip = 1;
  platform::SetProgramDirectory(KORB16_BINARY_DIR);  // where the build puts the files
  platform::SendMessage(Frame(), platform::WM_COMMAND, 503, 0);
  // Pending messages run while the program directory is still set, so work the command may have
  // posted can find the files too.
  platform::DispatchPendingMessages();
  // Put back before the first ASSERT, so a failure there cannot leave the directory set for later
  // tests.
  platform::SetProgramDirectory("");
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(registers::registerDefinitionsLoaded());
  uint32_t value = 0;
  // A register name evaluates to its address, not its contents: 0xFFA21 + 1 is 0xFFA22.
  ASSERT_EQ(expr::EvalInteger("SYPCR+1", &value, expr::kModeInteger), 1);
  EXPECT_EQ(value, 0xFFA22u);
  ASSERT_EQ(expr::EvalAddress("CSBARBT", &value), 1);
  EXPECT_EQ(value, 0xFFA48u);
}

TEST_F(RegDefsTest, FileNamesByChip) {
  // Six chips share three files: 3 and 4 use the Y1 file; 2, 5 and 6 use the X1 file.
  const struct {
    uint8_t chip;
    const char* file;
  } cases[] = {{1, "KORB16Z1.REG"}, {2, "KORB16X1.REG"}, {3, "KORB16Y1.REG"},
               {4, "KORB16Y1.REG"}, {5, "KORB16X1.REG"}, {6, "KORB16X1.REG"}};
  for (const auto& c : cases) {
    registers::Chips().currentChip = c.chip;
    EXPECT_STREQ(registers::registerFileName(), c.file);
  }
}

// Addresses from the chips' register maps, typed in separately from the files.
struct Expected {
  const char* name;
  // The full address as findSpecialRegisterByName reports it, not the offset written in the file.
  uint32_t address;
  // Compared with the width worked out from the register's mask, so a mask of the wrong size in a
  // file shows up here.
  int width;
};

// Looked up in each of the three files, so a register that one of them lacks belongs in a per-chip
// table below instead.
const Expected kCommon[] = {
    {"SYNCR", 0xFFA04, 16},   {"RSR", 0xFFA07, 8},      {"SYPCR", 0xFFA21, 8},    {"PICR", 0xFFA22, 16},
    {"PITR", 0xFFA24, 16},    {"SWSR", 0xFFA27, 8},     {"CSPAR0", 0xFFA44, 16},  {"CSPAR1", 0xFFA46, 16},
    {"CSBARBT", 0xFFA48, 16}, {"CSORBT", 0xFFA4A, 16},  {"CSBAR0", 0xFFA4C, 16},  {"CSOR0", 0xFFA4E, 16},
    {"CSBAR5", 0xFFA60, 16},  {"CSOR10", 0xFFA76, 16},  {"GPTMCR", 0xFF900, 16},  {"ICR", 0xFF904, 16},
    {"TCNT", 0xFF90A, 16},    {"PACTL", 0xFF90C, 8},    {"TIC1", 0xFF90E, 16},    {"TOC1", 0xFF914, 16},
    {"TOC4", 0xFF91A, 16},    {"TCTL1", 0xFF91E, 8},    {"TMSK1", 0xFF920, 8},    {"TFLG1", 0xFF922, 8},
    {"PWMCNT", 0xFF928, 16},  {"PRESCL", 0xFF92C, 16},  {"ADCMCR", 0xFF700, 16},  {"ADCSTAT", 0xFF70C, 16},
    {"RJURR0", 0xFF710, 16},  {"LJSRR0", 0xFF720, 16},  {"LJURR7", 0xFF73E, 16},
};
const Expected kZ1[] = {{"SIMCR", 0xFFA00, 16}, {"PORTC", 0xFFA41, 8},  {"RAMMCR", 0xFFB00, 16},
                        {"RAMBAL", 0xFFB06, 16}, {"QSMCR", 0xFFC00, 16}, {"SCCR0", 0xFFC08, 16},
                        {"SCCR1", 0xFFC0A, 16},  {"SCSR", 0xFFC0C, 16},  {"SCDR", 0xFFC0E, 16},
                        {"PORTQS", 0xFFC15, 8},  {"SPCR0", 0xFFC18, 16}, {"SPSR", 0xFFC1F, 8}};
// The & 0xFFFFF cuts MRMCR's address to 20 bits, giving 0xFF820. SCCR0A sits at 0xFFC18, where the
// Z1 table has SPCR0: the same address can carry different names in different files.
const Expected kY1[] = {{"TPUMCR", 0xFFE00, 16}, {"TICR", 0xFFE08, 16},  {"CIER", 0xFFE0A, 16},
                        {"CFSR0", 0xFFE0C, 16},  {"HSQR0", 0xFFE14, 16}, {"HSRR0", 0xFFE18, 16},
                        {"CPR0", 0xFFE1C, 16},   {"CISR", 0xFFE20, 16},  {"TRAMMCR", 0xFFB00, 16},
                        {"MRMCR", 0xFFF820 & 0xFFFFF, 16}, {"FEECTL", 0xFF829, 8}, {"SCCR0A", 0xFFC18, 16}};
// MRMCR and FEEMCR share the address 0xFF820, since this file serves chips with ROM and chips with
// flash. Lookup by name must find both.
const Expected kX1[] = {{"SIMCR", 0xFFA00, 16}, {"QSMCR", 0xFFC00, 16}, {"MRMCR", 0xFF820, 16},
                        {"FEEMCR", 0xFF820, 16}, {"SCSR", 0xFFC0C, 16}};

class ShippedFilesTest : public RegDefsTest {
 protected:
  void CheckFile(const char* file, const Expected* extra, size_t n);
};

// Checks one shipped file against kCommon and the chip's own table of n entries. Earlier
// definitions are dropped first, so the answers come from this file alone.
void ShippedFilesTest::CheckFile(const char* file, const Expected* extra, size_t n) {
  registers::dropRegisterDefinitions();
  ASSERT_EQ(registers::loadRegisterDefinitionsFrom(std::string(KORB16_SOURCE_DIR) + "/resources/" + file), 0);
  EXPECT_TRUE(Boxes().empty()) << file;
  // A failed ASSERT in the lambda leaves just the lambda: a missing register is reported without
  // comparing its address, and the checks go on with the next one.
  auto check = [file](const Expected& e) {
    uint32_t address = 0;
    const ElementHandle r = registers::findSpecialRegisterByName(e.name, &address);
    ASSERT_NE(r, 0u) << file << " " << e.name;
    EXPECT_EQ(address, e.address) << file << " " << e.name;
    EXPECT_EQ(registers::registerWidth(registers::registerMask(r)), e.width) << file << " " << e.name;
  };
  for (const Expected& e : kCommon) check(e);
  for (size_t i = 0; i < n; ++i) check(extra[i]);
}

TEST_F(ShippedFilesTest, LoadAndFollowTheRegisterMaps) {
  // Likewise, a file that fails to load ends its own CheckFile call, and the remaining files are
  // still checked.
  CheckFile("KORB16Z1.REG", kZ1, std::size(kZ1));
  CheckFile("KORB16Y1.REG", kY1, std::size(kY1));
  CheckFile("KORB16X1.REG", kX1, std::size(kX1));
}

TEST_F(RegDefsTest, EveryShippedRegisterAnswersOnItsSimulatedChip) {
  const struct {
    sim::ChipKind kind;
    const char* file;
    // Groups are skipped by name because a file may serve two chips: HC16Y1 skips FLASH and
    // HC916Y1 skips ROM of the same Y1 file. The Z1 file has nothing to skip.
    std::vector<std::string> skip;  // groups of the other chip sharing the file
  } cases[] = {{sim::ChipKind::HC16Z1, "KORB16Z1.REG", {}},
               {sim::ChipKind::HC16Y1, "KORB16Y1.REG", {"FLASH"}},
               {sim::ChipKind::HC916Y1, "KORB16Y1.REG", {"ROM"}},
               {sim::ChipKind::HC16X1, "KORB16X1.REG", {"FLASH"}},
               {sim::ChipKind::HC916X1, "KORB16X1.REG", {"ROM"}}};
  for (const auto& c : cases) {
    sim::BoardConfig config;
    config.chip = c.kind;
    // The board becomes the new chip before the target is reset and the file loaded, so the reads
    // below meet that chip's modules.
    sim::BoardPowerOn(*board, config);
    ASSERT_EQ(target::ResetTarget(0, 0), 1);
    registers::dropRegisterDefinitions();
    ASSERT_EQ(registers::loadRegisterDefinitionsFrom(std::string(KORB16_SOURCE_DIR) + "/resources/" + c.file), 0);
    for (ElementHandle g = registers::firstGroup(); g; g = registers::nextElement(g)) {
      if (std::find(c.skip.begin(), c.skip.end(), registers::groupName(g)) != c.skip.end()) continue;
      for (ElementHandle r = registers::firstRegister(g); r; r = registers::nextElement(r)) {
        uint32_t v = 0;
        // Just the success of the read counts; the value in v is not checked. EXPECT lets the loop
        // go on, so one run names each register that does not answer.
        EXPECT_TRUE(registers::readPeripheral(r, &v)) << c.file << " " << registers::registerName(r);
      }
    }
  }
}

}  // namespace
}  // namespace regtest
