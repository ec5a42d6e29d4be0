// The P&E map, Avocet and hex-record symbol readers: what each record creates, where the
// symbols go, and where a bad line stops the reading.
#include <cstdio>
#include <string>

#include "loader_fixture.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"

namespace loadertest {
namespace {

// The header is 30 bytes: the four-character signature, 23 zero bytes, the record count with its
// high byte first, and one byte for the number of files. Five records give 00 05.
std::string PeHeader(int records, int files) {
  std::string h = "P&E ";
  h += std::string(23, '\0');
  h += static_cast<char>(records >> 8);
  h += static_cast<char>(records & 0xFF);
  h += static_cast<char>(files);
  return h;
}

// The byte order differs within a record: the address goes low byte first, the line number high
// byte first. PeRecord(0x1010, 1, 12, "") is 10 10 00 00 01 00 0C followed by the zero that ends
// the empty name.
std::string PeRecord(uint32_t address, int file, int line, const std::string& name) {
  std::string r;
  for (int i = 0; i < 4; ++i) r += static_cast<char>(address >> (8 * i));
  r += static_cast<char>(file);
  r += static_cast<char>(line >> 8);
  r += static_cast<char>(line & 0xFF);
  r += name;
  r += '\0';
  return r;
}

// A hex-record line with its checksum.
std::string Hex(const std::string& body) {
  // The checksum is the low byte of the sum of the characters themselves, '#' included, not of the
  // values they spell. For "#9" that is 0x23 + 0x39 = 0x5C, which makes the line "#95C".
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  char tail[4];
  std::snprintf(tail, sizeof tail, "%02X", sum & 0xFF);
  return body + tail + "\n";
}

// True only if the line has a record and its address is the expected one.
bool HasLine(symbols::ElementHandle module, uint16_t line, uint32_t address) {
  uint32_t found = 0;
  return symbols::FindAddressForLine(module, line, &found, 0) && found == address;
}

// 0xDEAD stands for "not found", so no fixture may give a symbol that value.
uint32_t ValueOf(const char* name) {
  uint32_t value = 0xDEAD;
  return symbols::FindSymbolValue(0, name, &value) ? value : 0xDEAD;
}

using SideSymbolsTest = LoaderTest;

// File numbers count from 1 in the header's name list: 1 is main.c, 2 is util.asm. The result is 5
// because the skipped record is counted as well.
TEST_F(SideSymbolsTest, PeMapRecords) {
  const std::string map = PeHeader(5, 2) + "main.c util.asm\n" +
                          PeRecord(0x1000, 1, 0, "start") +   // line 0: only the symbol
                          PeRecord(0x1010, 1, 12, "") +       // empty name: only the line
                          PeRecord(0x1020, 0, 7, "orphan") +  // index 0: the "UNDEF" module
                          PeRecord(0x1030, 9, 3, "lost") +    // outside the table: skipped
                          PeRecord(0x1040, 2, 4, "helper");
  std::FILE* f = Memory(map);
  EXPECT_EQ(loaders::ReadPeMap(f), 5);
  std::fclose(f);
  const symbols::ElementHandle undef = symbols::FindModule("UNDEF");
  const symbols::ElementHandle mainModule = symbols::FindModule("main");
  const symbols::ElementHandle util = symbols::FindModule("util");
  ASSERT_NE(undef, 0u);
  ASSERT_NE(mainModule, 0u);
  ASSERT_NE(util, 0u);
  // The module is found by the name before the dot; the extension is kept apart from it. Four
  // bytes hold "asm" and its terminator.
  char ext[8];
  symbols::GetModuleExt(util, ext, 4);
  EXPECT_STREQ(ext, "asm");
  EXPECT_EQ(ValueOf("start"), 0x1000u);
  EXPECT_EQ(symbols::GetFirstLineRecord(mainModule) == 0 ? 0 : 1, 1);
  EXPECT_TRUE(HasLine(mainModule, 12, 0x1010));
  EXPECT_FALSE(HasLine(mainModule, 0, 0x1000));
  EXPECT_TRUE(HasLine(undef, 7, 0x1020));
  EXPECT_EQ(ValueOf("orphan"), 0x1020u);
  EXPECT_EQ(ValueOf("lost"), 0xDEADu);
  EXPECT_EQ(ValueOf("helper"), 0x1040u);
  EXPECT_EQ(symbols::GetSymbolCount(), 3u);  // start, orphan, helper
}

// Three ways to be refused: a file shorter than the header, one of the header's full length
// without the signature, and a proper header that announces no records and no files.
TEST_F(SideSymbolsTest, NotAPeMap) {
  for (const std::string& text : {std::string("P&E"), std::string(30, 'x'), PeHeader(0, 0)}) {
    std::FILE* f = Memory(text);
    EXPECT_EQ(loaders::ReadPeMap(f), 0);
    std::fclose(f);
  }
}

// The module takes the file's name without its extension. The beta line shows what is tolerated:
// several blanks, the "$$" prefix and a further word after the value. The value 0xZZ ends the
// reading, so alpha and beta stay and late is never reached, yet the result is still 0.
TEST_F(SideSymbolsTest, AvocetSymbolsGoToTheFileModule) {
  loaders::Loaders().fileName = "prog.sym";
  std::FILE* f = Memory("SG segment 0x0\nSY alpha 0x1234\nAS beta  $$FF00 extra\nSY gamma 0xZZ\nSY late 0x1\n");
  EXPECT_EQ(loaders::ReadAvocetSymbols(f), 0);
  std::fclose(f);
  EXPECT_NE(symbols::FindModule("prog"), 0u);
  EXPECT_EQ(ValueOf("alpha"), 0x1234u);
  EXPECT_EQ(ValueOf("beta"), 0xFF00u);
  EXPECT_EQ(ValueOf("late"), 0xDEADu);  // after the bad line
  char name[80] = "";
  EXPECT_EQ(symbols::FindSymbolName(0x1234, name), 1);
  EXPECT_STREQ(name, "alpha");
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("[Load error] ", 0), 0u);
  // The lines before the bad one are 15, 16 and 22 bytes long with their line ends, so it starts
  // at offset 53.
  EXPECT_NE(boxes[0].find("53"), std::string::npos);  // the bad line's file position
}

TEST_F(SideSymbolsTest, HexRecordsByMode) {
  // The literals are split at the fields: record type, column 2 and address, then length, then
  // contents. The "#7junk" line has a valid checksum and is passed over without ending the
  // reading.
  const std::string file = Hex("#004main") + Hex("#101000" "02" "ABCD") + Hex("#301010" "05" "entry") +
                           Hex("#7junk") + Hex("#9");
  loaders::Loaders().fileName = "prog.hex";
  std::FILE* f = Memory(file);
  EXPECT_EQ(loaders::ReadHexRecordFile(f, loaders::kModeCode, nullptr), loaders::kHexEnd);
  std::fclose(f);
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  EXPECT_EQ(symbols::GetSymbolCount(), 0u);

  // Cleared so that the symbols-only pass can show that it leaves memory alone.
  board->ram[0x1000] = 0;
  f = Memory(file);
  EXPECT_EQ(loaders::ReadHexRecordFile(f, loaders::kModeSymbols, nullptr), loaders::kHexEnd);
  std::fclose(f);
  EXPECT_EQ(board->ram[0x1000], 0);
  EXPECT_EQ(ValueOf("entry"), 0x1010u);
  EXPECT_NE(symbols::FindModule("prog"), 0u);

  // A filter that does not name the module skips its symbols.
  symbols::ResetSymbolDatabase();
  // The filter is a list of names ended by a null pointer.
  const char* const filter[] = {"other", nullptr};
  f = Memory(file);
  EXPECT_EQ(loaders::ReadHexRecordFile(f, loaders::kModeAll, filter), loaders::kHexEnd);
  std::fclose(f);
  EXPECT_EQ(ValueOf("entry"), 0xDEADu);
}

TEST_F(SideSymbolsTest, HexRecordResultCodes) {
  std::string badSum = Hex("#101000" "01" "AA");
  // Replaces the last checksum digit, which stands just before the line end, by a different valid
  // digit, so that the checksum is wrong and not the digit.
  badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
  // Most texts go through Hex, so their checksum is right and the result comes from the field
  // under test. "#0FFab", for example, announces 0xFF characters but has two. A file that stops
  // without a "#9" record gives kHexEndOfFile, even when it is empty.
  const struct {
    std::string text;
    int mode;
    int result;
  } cases[] = {
      {"", loaders::kModeAll, loaders::kHexEndOfFile},
      {Hex("#004main"), loaders::kModeAll, loaders::kHexEndOfFile},
      {"S1\n", loaders::kModeAll, loaders::kHexBadLine},
      {Hex("#A"), loaders::kModeAll, loaders::kHexBadLine},
      {"#9\n", loaders::kModeAll, loaders::kHexBadLength},
      {Hex("#" + std::string(260, '7')), loaders::kModeAll, loaders::kHexBadLength},
      {"#9ZZ\n", loaders::kModeAll, loaders::kHexBadDigit},
      {badSum, loaders::kModeAll, loaders::kHexBadChecksum},
      {Hex("#111000" "01" "AA"), loaders::kModeAll, loaders::kHexBadColumn2},
      {Hex("#10100" "05" "AA"), loaders::kModeAll, loaders::kHexBadLength},
      {Hex("#101000" "01" "QQ"), loaders::kModeAll, loaders::kHexBadDigit},
      {Hex("#0FFab"), loaders::kModeAll, loaders::kHexBadLength},
      {Hex("#301010" "05" ""), loaders::kModeAll, loaders::kHexBadLength},
      {Hex("#311010" "01" "x"), loaders::kModeCode, loaders::kHexEndOfFile},
  };
  for (const auto& c : cases) {
    std::FILE* f = Memory(c.text);
    EXPECT_EQ(loaders::ReadHexRecordFile(f, c.mode, nullptr), c.result) << c.text;
    std::fclose(f);
  }
}

}  // namespace
}  // namespace loadertest
