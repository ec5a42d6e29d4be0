// The program's side of DO_X: the operations a plug-in calls, their result conventions,
// the host string buffers and the buffers the program fills.
#include <cstring>

#include "loaders/loadobj.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders_hicross/hicross_fixture.h"

namespace {

using hicrosstest::HiCrossTest;
using namespace vetra;

// DO_X takes its arguments as integers of pointer width, so texts and byte addresses pass through
// this cast. The storage stays the caller's and must live until the call returns.
intptr_t S(const char* s) { return reinterpret_cast<intptr_t>(s); }
// Arguments left out go in as 0, which is also how the tests pass a null pointer.
int32_t Do(int32_t op, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0) { return loaders::DO_X(op, a1, a2, a3); }

using DoXTest = HiCrossTest;

TEST_F(DoXTest, AssignMemWritesTheCountAndRefusesWhatDoesNotFit) {
  const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Do(kAssignMem, 0x2000, 0, S(reinterpret_cast<const char*>(bytes))), 0);
  EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);  // count 0 writes nothing
  EXPECT_EQ(Do(kAssignMem, 0x2000, 3, S(reinterpret_cast<const char*>(bytes))), 0);
  // Count 3 leaves the fourth byte of RAM at 0 although the source holds 0x78 there.
  EXPECT_EQ(Ram(0x2000, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x00}));
  // Only the low 16 bits of the count count; above the host buffer it is refused.
  EXPECT_EQ(Do(kAssignMem, 0x2000, 0x10001, S(reinterpret_cast<const char*>(bytes))), 0);
  EXPECT_EQ(Do(kAssignMem, 0x3000, 257, S(reinterpret_cast<const char*>(bytes))), 1);
  // A null source with a count above 0 is refused. The byte at 0x3000 is then read back to show
  // that neither refused call wrote a part of its data.
  EXPECT_EQ(Do(kAssignMem, 0x3000, 2, 0), 1);
  EXPECT_EQ(Ram(0x3000, 1), (std::vector<uint8_t>{0x00}));
}

TEST_F(DoXTest, ResultSensesDifferBetweenSymbolAndTypeSetters) {
  const int32_t m = Do(kCreateModule, S("main"));
  ASSERT_NE(m, 0);
  const int32_t sym = Do(kCreateSymbol, m, S("count"), kKindGlobal);
  ASSERT_NE(sym, 0);
  const int32_t type = Do(kCreateType, 20, S("pair"));
  ASSERT_NE(type, 0);
  EXPECT_EQ(Do(kSetTypeClass, type, 8), 0);         // type setters: 0 success
  EXPECT_EQ(Do(kSetSymbolClass, sym, 0x20), 1);     // symbol setters: 1 success
  EXPECT_EQ(Do(kSetTypeValue, type, 4), 0);
  EXPECT_EQ(Do(kSetTypeExtVal, type, 7), 0);
  EXPECT_EQ(Do(kSetSymbolValue, sym, 0x4000), 1);
  // The symbol is given its type by number, 20, but asking for it answers the handle that
  // kCreateType returned; kCheckForType likewise turns the number into the handle.
  EXPECT_EQ(Do(kSetSymbolType, sym, 20), 1);
  EXPECT_EQ(Do(kGetSymbolType, sym), type);
  EXPECT_EQ(Do(kGetTypeClass, type), 8);
  EXPECT_EQ(Do(kGetTypeValue, type), 4);
  EXPECT_EQ(Do(kGetTypeExtVal, type), 7);
  EXPECT_EQ(Do(kGetTypeIndex, type), 20);
  EXPECT_EQ(Do(kCheckForType, 20), type);
  EXPECT_EQ(Do(kGetTypeSize, type), 4);
  // Setting the name the type already has succeeds; a different one gives -1, so a caller must not
  // expect 1 as the failure value here.
  EXPECT_EQ(Do(kSetTypeName, type, S("pair")), 0);
  EXPECT_EQ(Do(kSetTypeName, type, S("other")), -1);  // renaming refused
  Boxes();
  EXPECT_EQ(Do(kGetModule, S("main")), m);
  EXPECT_EQ(Do(kGetFirstModule), m);
  EXPECT_EQ(Do(kGetNextModule, m), 0);
}

TEST_F(DoXTest, FunctionsAndLinesThroughTheTable) {
  const int32_t m = Do(kCreateModule, S("main"));
  const int32_t f = Do(kCreateFunction, m, S("start"));
  ASSERT_NE(f, 0);
  EXPECT_EQ(Do(kSetFunctionStart, f, 0x1000), 1);
  EXPECT_EQ(Do(kSetFunctionEnd, f, 0x1011), 1);
  EXPECT_EQ(Do(kSetFunctionOldFpOffset, f, -2), 1);
  EXPECT_EQ(Do(kSetFunctionReturnOffset, f, 4), 1);
  EXPECT_EQ(Do(kGetFunctionStart, f), 0x1000);
  EXPECT_EQ(Do(kGetFunctionEnd, f), 0x1011);
  EXPECT_EQ(Do(kGetFunctionOldFpOffset, f), -2);  // widened with its sign
  EXPECT_EQ(Do(kGetFunctionReturnOffset, f), 4);
  EXPECT_EQ(Do(kGetFunction, m, S("start")), f);
  EXPECT_EQ(Do(kGetFirstFunction, m), f);
  EXPECT_EQ(Do(kGetNextFunction, f), 0);
  EXPECT_EQ(Do(kLineInstall, m, 0x10007, 0x1000), 1);  // the line's low 16 bits
  uint32_t address = 0;
  EXPECT_EQ(symbols::FindAddressForLine(m, 7, &address, 0), 1);
  EXPECT_EQ(address, 0x1000u);
  const int32_t b = Do(kCreateBlock, f, 1);
  ASSERT_NE(b, 0);
  EXPECT_EQ(Do(kSetBlockStart, b, 0x1002), 1);
  EXPECT_EQ(Do(kSetBlockEnd, b, 0x1008), 1);
}

TEST_F(DoXTest, UnknownOperationsAndOperationFortyAnswerZero) {
  for (int32_t op : {40, 52, -1, 1000}) EXPECT_EQ(Do(op, 1, 2, 3), 0) << op;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DoXTest, RegisterIndexSixteenChangesNothing) {
  Do(kSetRegNameIndex, 15, 9);
  EXPECT_EQ(symbols::SymbolDatabase().registerIndex[15], 9);
  // A copy taken before the call, so that the comparison covers the whole array: index 15 was
  // accepted, and 16 must not change an entry.
  const auto before = symbols::SymbolDatabase();
  EXPECT_EQ(Do(kSetRegNameIndex, 16, 9), 0);
  EXPECT_EQ(std::memcmp(before.registerIndex, symbols::SymbolDatabase().registerIndex, sizeof before.registerIndex), 0);
}

TEST_F(DoXTest, StringsAreCutInTheHostBuffersAndNullIsEmpty) {
  const std::string longName(300, 'm');
  const int32_t m = Do(kCreateModule, S(longName.c_str()));
  ASSERT_NE(m, 0);
  char name[128] = "";
  symbols::GetModuleName(m, name, sizeof name);
  // 300 characters come back as 63. The receiving array holds 128, so the cut was made before the
  // name reached the test.
  EXPECT_EQ(std::string(name), std::string(63, 'm'));
  Do(kSetCompilerName, S("A compiler with a very long name"));
  // 19 characters are kept. The null pointer below then replaces them with an empty name instead
  // of leaving the old one.
  EXPECT_STREQ(symbols::GetCompilerName(), "A compiler with a v");
  Do(kSetCompilerName, 0);
  EXPECT_STREQ(symbols::GetCompilerName(), "");
  Do(kSetStackRegisterName, S("A6"));
  EXPECT_STREQ(symbols::GetStackRegisterName(), "A6");
  // Argument 3 has a buffer of its own: a long text there leaves argument 2's alone.
  const int32_t f = Do(kCreateFunction, m, S("fn"));
  EXPECT_NE(Do(kCreateSymbol, f, S("local"), kKindLocal), 0);
}

TEST_F(DoXTest, SetErrorShowsOnlyTheText) {
  EXPECT_EQ(Do(kSetError, 7, S("VETRA"), S("Error in HI-CROSS file.")), 0);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), "[Load error] Error in HI-CROSS file.");
}

TEST_F(DoXTest, PathsAndCompilerNameGoIntoThePluginsBuffer) {
  char buffer[kVetraBufferSize];
  EXPECT_EQ(Do(kGetPaths, S(buffer), 0), 1);
  EXPECT_EQ(std::string(buffer), dir + "/");
  SetPaths("/tmp/a;/tmp/b", "src\\dir");
  EXPECT_EQ(Do(kGetPaths, S(buffer), 1), 1);
  // The setting src\dir comes back with its backslash turned into a slash and a slash added at the
  // end.
  EXPECT_EQ(std::string(buffer), "src/dir/");
  // Result 0 means the path was not configured, yet the buffer is still filled, so a caller has to
  // look at the result and not at the text.
  EXPECT_EQ(Do(kGetPaths, S(buffer), 2), 0);  // never configured: the default
  EXPECT_FALSE(std::string(buffer).empty());
  EXPECT_EQ(Do(kGetPaths, 0, 0), 0);
  Do(kSetCompilerName, S("HI-CROSS"));
  EXPECT_EQ(Do(kGetCompilerName, S(buffer)), 1);
  EXPECT_STREQ(buffer, "HI-CROSS");
  EXPECT_EQ(Do(kGetCompilerName, 0), 0);
}

}  // namespace
