// The SDSI reader: byte-order twins, data records of one section following each other,
// the refused headers, names, modules and line numbers by extension, functions with their
// argument lists, blocks (and the one nested too deep), location lists, deferred types
// completed on first use, the end to end run, and damaged files.
#include "expr/expr.h"
#include "loaders/load_state.h"
#include "loaders/object_readers.h"
#include "loaders/sdsi.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/console_call.h"
#include "tests/support/sdsi_writer.h"

namespace {

using namespace sdsiwriter;
using symbols::ElementHandle;

// Builds SDSI images in memory with the Sdsi writer, loads them through loadSdsi and checks what
// reached target memory and the symbol database. Program supplies the shared sample image, and
// Summary boils a loaded database down to one string so that loads can be compared. Smaller images
// are put together in the tests that need one special record. Loaded symbols and loader state
// outlive a load, so loops over several images reset the symbol database before the next one.
// Deferred types are read from the image later, so their checks must run before such a reset.
class SdsiTest : public loadertest::LoaderTest {
 protected:
  // Hands back the reader's own result, which the tests expect to be 0 for a good image and 1 for
  // a refused or damaged one.
  int Load(const std::string& content, int mode = loaders::kModeAll) {
    return LoadFrom(content, true, [mode](std::FILE* f) { return loaders::loadSdsi(f, mode); });
  }
};

// n counts instructions, not bytes: each adds the same two bytes, so Nops(20) is 40 bytes long.
std::vector<uint8_t> Nops(int n) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) v.insert(v.end(), {0x27, 0x4C});
  return v;
}

// The program: a structure description, module MAIN.C with the static pr, main (0x210)
// with an argument list, a local, a block with its own local, a register local and a
// location list, a skipped "@" name; module UTIL.S; globals after the last "q".
Sdsi Program(uint16_t order, bool swappedMagic) {
  Sdsi s(order, swappedMagic);
  s.sections = {0x0000, 0x0200, 0x3000};
  // Section 1 comes in two records, 40 and 24 bytes, which together fill 0x200 to 0x23F, the range
  // the two functions lie in. The last record puts the shorts 5 and 7 at 0x3000, where pr lives,
  // so pr.lo is 5 and pr.hi is 7.
  s.data = {{0, {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00}}, {1, Nops(20)}, {1, Nops(12)}, {2, {0, 5, 0, 7}}};
  const uint32_t pair = s.Add({'t', 0, 0, 0, 4, "pair"});
  s.Add({'b', 0, 0, kShort, 0, "lo"});
  s.Add({'b', 0, 0, kShort, 2, "hi"});
  s.Add({'u', 0, 0, 0, 0, "", false});
  s.Add({'p', 0, 0, 0, 0, "C:\\SRC\\MAIN.C"});
  s.Add({2, pair, 0, kStructType, 0x3000, "_pr"});
  s.Add({8, 0, 0, static_cast<uint16_t>(kShort | First(kArrayOf)), 0x3004, "tab", true, {6}});
  s.Add({16, 0, 12, kInt, 0x210, "_main"});
  // Stands for the link from the function to its argument list. The list is written further down,
  // so the target is still unknown here and SetB fills it in later.
  const uint32_t pointer = s.Add({0, 0, 0, 0, 0, "", false});
  s.Add({0x60, 0, 0, kShort, 0xFFFC, "loc"});
  s.Add({18, 0, 13, 0, 0x214, "", false});
  s.Add({0x60, 0, 0, kChar, 0xFFF8, "inner"});
  s.Add({19, 0, 0, 0, 0x218, "", false});
  s.Add({'a', 0, 0, kShort, 3, "rv"});
  // The 2 is the number of range records that follow. In each, the top four bits of the extra
  // value choose the kind of place: 0 reads back as 0x20, an address, and 1 as 0x40, a register.
  s.Add({'f', 0, 0, kShort, 2, "moving"});
  s.Add({0, 0x210, 0, 0, 0x10, "", false, {0u << 28}});
  s.Add({0, 0x214, 0, 0, 4, "", false, {1u << 28}});
  s.Add({2, 0, 0, kShort, 0x3008, "@hidden"});
  s.Add({17, 0, 0, 0, 0x23C, "", false});
  s.Add({'q', 0, 0, 0, 0, "", false});
  s.Add({'p', 0, 0, 0, 0, "UTIL.S"});
  s.Add({16, 0, 5, kVoid, 0x23E, "util"});
  s.Add({0, 0, 0, 0, 0, "", false});
  s.Add({17, 0, 0, 0, 0x23E, "", false});
  s.Add({'q', 0, 0, 0, 0, "", false});
  const uint32_t arguments = s.Add({'r', 0, 0, 0, 0, "", false});
  s.Add({0x60, 0, 0, kInt, 4, "argc"});
  // This inner scope must be skipped as a balanced pair. A reader that stopped at the first "s"
  // would lose argr, which still belongs to main.
  s.Add({'r', 0, 0, 0, 0, "", false});
  s.Add({2, 0, 0, kInt, 0, "notanargument"});
  s.Add({'s', 0, 0, 0, 0, "", false});
  s.Add({'a', 0, 0, kInt, 1, "argr"});
  s.Add({'s', 0, 0, 0, 0, "", false});
  // SetB wants an offset from the first symbol record, hence the subtraction of SymbolBase.
  s.SetB(pointer, arguments - s.SymbolBase());
  s.Add({'q', 0, 0, 0, 0, "", false});
  s.Add({8, 0, 0, kLong, 0x3010, "gcount"});
  return s;
}

// Gives kind, value and class for each name, with kind -1 for a name that was not found, so a
// missing symbol shows up in the comparison instead of stopping it.
std::string Summary() {
  std::string out;
  for (const char* name : {"pr", "tab", "argc", "argr", "loc", "inner", "rv", "moving", "gcount"}) {
    // 0x215 lies inside both main and its block, so one address reaches globals, statics,
    // parameters, locals and the block's own symbol.
    ElementHandle s = symbols::FindSymbolByName(0x215, name);
    char line[120];
    // For class 0x50 the value is a handle to the first range of the location list, not something
    // stored in the image, so 0 is printed in its place.
    std::snprintf(line, sizeof line, "%s:%d/%X/%x;", name, s ? symbols::GetSymbolKind(s) : -1,
                  s && symbols::GetSymbolClass(s) != 0x50 ? symbols::GetSymbolValue(s) : 0,
                  s ? symbols::GetSymbolClass(s) : 0);
    out += line;
  }
  // 24 characters reach just past the tab after the address range, and the rest of the dump line
  // is left out of the comparison.
  out += symbols::FunctionDumpLine(symbols::FindFunctionByName("main")).substr(0, 24);
  for (uint32_t a : {0x210u, 0x214u, 0x23Eu}) out += "," + std::to_string(symbols::FindLineForAddress(a, 0, 1, nullptr));
  return out;
}

TEST_F(SdsiTest, ByteOrderTwinsLoadTheSame) {
  struct Order {
    uint16_t word;
    bool swappedMagic;
  };
  // The word 0x0200 appears with both forms of the magic, so the test also covers an order word
  // that does not go hand in hand with a swapped magic.
  const Order orders[] = {{0x0100, false}, {0x0200, true}, {0x0300, false}, {0x0400, true}, {0x0200, false}};
  std::string first;
  for (const Order& o : orders) {
    const std::string file = Program(o.word, o.swappedMagic).Build();
    EXPECT_EQ(static_cast<uint8_t>(file[0]), o.swappedMagic ? 0xAB : 0xCD);
    ASSERT_EQ(Load(file), 0) << AllBoxes();
    EXPECT_EQ(AllBoxes(), "");
    // The 20 and 12 instructions of the two section 1 records must join without a gap, 32 in a
    // row.
    EXPECT_EQ(Ram(0x200, 64), Nops(32)) << o.word;
    EXPECT_EQ(Ram(0x3000, 4), (std::vector<uint8_t>{0, 5, 0, 7}));
    const std::string summary = Summary();
    // The first load becomes the reference for the others. It is itself checked against the
    // literal text after the loop, so five equally wrong loads would still fail.
    if (first.empty()) first = summary;
    EXPECT_EQ(summary, first) << o.word;
    symbols::ResetSymbolDatabase();
    loaders::ResetLoaders();
    // Without clearing the memory, bytes left by the previous load could make the next one pass.
    board->ram.assign(board->ram.size(), 0);
  }
  // pr a module static, tab a module static array, argc and argr parameters (the nested
  // scope of the argument list skipped), loc a frame local, inner in the block, rv a
  // register, moving a location list, gcount a global of "_Global".
  EXPECT_EQ(first,
            "pr:1/3000/20;tab:1/3004/20;argc:3/4/30;argr:3/1/40;loc:2/FFFC/30;inner:4/FFF8/30;rv:2/3/40;"
            "moving:2/0/50;gcount:0/3010/20;func: main():\t(210-23f)\t,12,13,0");
}

TEST_F(SdsiTest, TwoDataRecordsOfOneSectionFollowEachOther) {
  Sdsi s(0x0100, false);
  s.sections = {0x1000, 0x2000};
  std::vector<uint8_t> a(40), b(24);
  // The values 1 to 40 here and 0x80 to 0x97 below do not overlap, so a misplaced or overwritten
  // record shows in the comparison.
  for (int i = 0; i < 40; ++i) a[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
  for (int i = 0; i < 24; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(0x80 + i);
  // The section 0 record in between shows that the write position is kept for each section: the
  // second section 1 record must go to 0x2000 + 40 = 0x2028.
  s.data = {{1, a}, {0, {0xEE}}, {1, b}};
  ASSERT_EQ(Load(s.Build(), loaders::kModeCode), 0) << AllBoxes();
  std::vector<uint8_t> want = a;
  want.insert(want.end(), b.begin(), b.end());
  EXPECT_EQ(Ram(0x2000, 64), want);
  EXPECT_EQ(Ram(0x1000, 1), (std::vector<uint8_t>{0xEE}));
  // 40 + 1 + 24 bytes, counted over both sections.
  EXPECT_EQ(loaders::Loaders().stats.bytes, 65u);
}

TEST_F(SdsiTest, RefusedHeaders) {
  // Each of the three checked header fields is spoiled alone, once with 1 and once with 2. The
  // value 3 further down shows that not every nonzero value is refused.
  for (int field = 0; field < 3; ++field) {
    for (uint16_t value : {1, 2}) {
      Sdsi s = Program(0x0100, false);
      s.checked[field] = value;
      EXPECT_EQ(Load(s.Build()), 1);
      EXPECT_EQ(symbols::GetModuleCount(), 0u);
      // Zero bytes and zero modules mean the refusal comes before any data or symbol is taken in.
      EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);
      symbols::ResetSymbolDatabase();
    }
  }
  EXPECT_EQ(Load(Program(0x0900, false).Build()), 1);
  EXPECT_EQ(Load(Program(0x0900, true).Build()), 1);
  EXPECT_EQ(symbols::GetModuleCount(), 0u);
  // A refused header gives only the result 1 and no message box, unlike the damaged records tested
  // below.
  EXPECT_EQ(AllBoxes(), "");
  Sdsi ok = Program(0x0100, false);
  ok.checked[0] = 3;
  EXPECT_EQ(Load(ok.Build()), 0);
}

TEST_F(SdsiTest, NamesFunctionsAndModules) {
  ASSERT_EQ(Load(Program(0x0200, true).Build()), 0) << AllBoxes();
  EXPECT_NE(symbols::FindFunctionByName("main"), 0u);
  // Both spellings are tried, since a leading underscore is dropped from names and the "@" might
  // have been dropped the same way.
  EXPECT_EQ(symbols::FindSymbolByName(0x215, "hidden"), 0u);
  EXPECT_EQ(symbols::FindSymbolByName(0x215, "@hidden"), 0u);
  ElementHandle main = symbols::FindFunctionByName("main");
  EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 4);
  char name[80] = "";
  symbols::GetTypeName(symbols::GetFunctionReturntype(main), name, 0);
  // The function record says kInt, which reads back under the name short in this image.
  EXPECT_STREQ(name, "short");
  // The module is found by its bare name, without directory and extension, while the full path
  // stays available as its file.
  ElementHandle main_c = symbols::FindModule("MAIN");
  char file[80] = "";
  symbols::GetModuleFullFile(main_c, file, sizeof file);
  EXPECT_STREQ(file, "C:\\SRC\\MAIN.C");
  ElementHandle block = symbols::GetFirstBlock(main);
  EXPECT_EQ(symbols::GetBlockStart(block), 0x214u);
  EXPECT_EQ(symbols::GetBlockEnd(block), 0x218u);
  // The location list: two ranges, an address and a register.
  ElementHandle moving = symbols::FindSymbolByName(0x215, "moving");
  ASSERT_EQ(symbols::GetSymbolClass(moving), 0x50);
  // For a location list the symbol's value is the handle of its first range, and the others follow
  // as next elements.
  ElementHandle range = symbols::GetSymbolValue(moving);
  uint32_t from[2] = {}, to[2] = {};
  uint8_t where[2] = {};
  for (int i = 0; i < 2; ++i) {
    // Stops the test when a range is missing, before handle 0 could be locked and read through.
    ASSERT_NE(range, 0u);
    // The pointer is used only between lock and unlock, so all three fields are copied out before
    // moving on to the next range.
    uint8_t* p = symbols::LockElement(range);
    from[i] = symbols::GetU32(p + symbols::rng::kFrom);
    to[i] = symbols::GetU32(p + symbols::rng::kTo);
    where[i] = p[symbols::rng::kLocation];
    symbols::UnlockElement(range);
    range = symbols::NextElement(range);
  }
  EXPECT_EQ(from[0], 0x210u);
  EXPECT_EQ(to[0], 0x10u);
  EXPECT_EQ(where[0], 0x20);
  EXPECT_EQ(from[1], 0x214u);
  EXPECT_EQ(to[1], 4u);
  EXPECT_EQ(where[1], 0x40);
}

TEST_F(SdsiTest, LineNumbersByModuleExtension) {
  struct Case {
    const char* file;
    bool lines;
  };
  // Both .C and .c get lines, also behind a directory, while .cpp must not pass as a .c that
  // merely starts alike.
  const Case cases[] = {{"UTIL.S", false}, {"UTIL.ASM", true}, {"MAIN.C", true}, {"lib\\x.c", true}, {"x.cpp", false}};
  for (const Case& c : cases) {
    Sdsi s(0x0100, false);
    s.Add({'p', 0, 0, 0, 0, c.file});
    s.Add({16, 0, 5, kVoid, 0x400, "f"});
    s.Add({0, 0, 0, 0, 0, "", false});
    s.Add({18, 0, 6, 0, 0x404, "", false});
    s.Add({19, 0, 0, 0, 0x408, "", false});
    s.Add({17, 0, 0, 0, 0x410, "", false});
    ASSERT_EQ(Load(s.Build()), 0) << AllBoxes();
    EXPECT_EQ(symbols::FindLineForAddress(0x400, 0, 1, nullptr), c.lines ? 5 : 0) << c.file;
    EXPECT_EQ(symbols::FindLineForAddress(0x404, 0, 1, nullptr), c.lines ? 6 : 0) << c.file;
    symbols::ResetSymbolDatabase();
    loaders::ResetLoaders();
  }
}

// Blocks nest 10 deep; the 11th is skipped with all it holds up to its end record.
TEST_F(SdsiTest, BlockNestedElevenDeepIsSkipped) {
  Sdsi s(0x0100, false);
  s.Add({'p', 0, 0, 0, 0, "deep.c"});
  s.Add({16, 0, 0, kVoid, 0x400, "f"});
  s.Add({0, 0, 0, 0, 0, "", false});
  // Each pass opens a block and adds one symbol without closing it, so every block lies inside the
  // one before.
  for (int depth = 1; depth <= 11; ++depth) {
    s.Add({18, 0, 0, 0, 0x400 + static_cast<uint32_t>(depth), "", false});
    s.Add({0x60, 0, 0, kShort, static_cast<uint32_t>(depth), "b" + std::to_string(depth)});
  }
  // A twelfth block inside the skipped one. Its end record must be paired with its own start;
  // taken for the end of the eleventh, it would end the skipping one record too early.
  s.Add({18, 0, 0, 0, 0x420, "", false});
  s.Add({0x60, 0, 0, kShort, 99, "inside12"});
  s.Add({19, 0, 0, 0, 0x421, "", false});
  s.Add({19, 0, 0, 0, 0x430, "", false});  // ends the 11th
  s.Add({0x60, 0, 0, kShort, 10, "after"});
  // Closes the ten kept blocks from the inside out, with ends from 0x44A for the tenth down to
  // 0x441 for the first.
  for (int depth = 10; depth >= 1; --depth) s.Add({19, 0, 0, 0, 0x440 + static_cast<uint32_t>(depth), "", false});
  s.Add({17, 0, 0, 0, 0x450, "", false});
  ASSERT_EQ(Load(s.Build()), 0) << AllBoxes();
  // b1..b10 and "after" (in the 10th block) exist; b11 and inside12 do not.
  EXPECT_EQ(symbols::GetSymbolCount(), 11u);
  ElementHandle block = symbols::GetFirstBlock(symbols::FindFunctionByName("f"));
  int depth = 0;
  ElementHandle innermost = 0;
  // Goes down through the first child of each block, so the count is the nesting depth and
  // innermost ends as the tenth block.
  for (; block; block = symbols::GetFirstBlock(block)) {
    innermost = block;
    ++depth;
  }
  EXPECT_EQ(depth, 10);
  ElementHandle s1 = symbols::GetFirstSymbol(innermost, 0);
  ElementHandle s2 = symbols::NextElement(s1);
  char a[80] = "", b[80] = "";
  symbols::GetSymbolName(s1, a, 0);
  symbols::GetSymbolName(s2, b, 0);
  EXPECT_STREQ(a, "b10");
  EXPECT_STREQ(b, "after");
  // 0x440 + 10, the tenth block's own end. A miscounted skip would leave 0x421 or 0x430 here.
  EXPECT_EQ(symbols::GetBlockEnd(innermost), 0x44Au);
}

TEST_F(SdsiTest, DeferredStructureCompletesOnFirstUse) {
  ASSERT_EQ(Load(Program(0x0100, false).Build()), 0) << AllBoxes();
  ElementHandle pr = symbols::FindSymbolByName(0, "pr");
  ASSERT_NE(pr, 0u);
  // Built a second time only to learn where the symbol records start. The pair description is the
  // first of them, so its file position equals this base.
  const uint32_t base = Program(0x0100, false).SymbolBase();
  // Deferred types are keyed by the file position of their record plus 100.
  ElementHandle deferred = symbols::FindType(base + 100);
  ASSERT_NE(deferred, 0u);
  // A nonzero position marks a type still to be read, and FindType leaves it that way. This check
  // has to come before GetSymbolType, which completes the type.
  EXPECT_EQ(symbols::GetTypePos(deferred), base);
  ElementHandle type = symbols::GetSymbolType(pr);
  // Completion fills in the same element, so handles taken earlier stay good; only the position
  // drops to 0.
  EXPECT_EQ(type, deferred);
  EXPECT_EQ(symbols::GetTypePos(type), 0u);
  EXPECT_EQ(symbols::GetTypeClass(type), 8);
  EXPECT_EQ(symbols::GetTypeValue(type), 4u);
  char name[80] = "";
  symbols::GetTypeName(type, name, 0);
  EXPECT_STREQ(name, "pair");
  ElementHandle lo = symbols::GetTypeMember(type);
  // Members form a chain: the structure leads to lo, and lo leads to hi.
  ElementHandle hi = symbols::GetTypeMember(lo);
  symbols::GetTypeName(hi, name, 0);
  EXPECT_STREQ(name, "hi");
  EXPECT_EQ(symbols::GetTypeValue(hi), 2u);
  EXPECT_EQ(symbols::GetTypeClass(hi), 11);
  // The array's own type, keyed by its record, completes too: 6 shorts.
  ElementHandle tab = symbols::GetSymbolType(symbols::FindSymbolByName(0, "tab"));
  EXPECT_EQ(symbols::GetTypeClass(tab), 10);
  EXPECT_EQ(symbols::GetTypeExtVal(tab), 6u);
  // 6 elements of 2 bytes each.
  EXPECT_EQ(symbols::GetTypeValue(tab), 12u);
}

TEST_F(SdsiTest, TypedefPointerAndEnumeration) {
  Sdsi s(0x0200, true);
  // Shows up below as the size of pp, 4 bytes.
  s.sizePointer = 4;
  const uint32_t colour = s.Add({'x', 0, 0, 0, 2, "colour"});
  s.Add({0, 0, 0, 0, 1, "red"});
  s.Add({0, 0, 0, 0, 5, "blue"});
  s.Add({'y', 0, 0, 0, 0, "", false});
  const uint32_t typedefAt = s.Add({'c', 0, 0, static_cast<uint16_t>(kShort | First(kPointerTo)), 0, "pshort"});
  s.Add({'p', 0, 0, 0, 0, "t.c"});
  s.Add({2, colour, 0, kEnumType, 0x3000, "c"});
  // Two qualifiers on one base type, read as a pointer to a pointer to unsigned char and unwrapped
  // one level at a time below.
  s.Add({2, 0, 0, static_cast<uint16_t>(kChar | kUnsigned | First(kPointerTo) | Second(kPointerTo)), 0x3004, "pp"});
  // The first extra number, 3, comes back as the extended value. The third is the word size: 2 is
  // accepted here, and 3 is refused in the damaged cases.
  s.Add({2, 0, 0, kBitFieldType, 0x3008, "bits", true, {3, 4, 2}});
  ASSERT_EQ(Load(s.Build()), 0) << AllBoxes();
  ElementHandle c = symbols::GetSymbolType(symbols::FindSymbolByName(0, "c"));
  EXPECT_EQ(symbols::GetTypeClass(c), 2);
  EXPECT_EQ(symbols::GetTypeFlag(c), 3);
  // The enumeration leads to red and red to blue, so two steps are needed.
  ElementHandle blue = symbols::GetTypeMember(symbols::GetTypeMember(c));
  EXPECT_EQ(symbols::GetTypeClass(blue), 13);
  EXPECT_EQ(symbols::GetTypeValue(blue), 5u);
  ElementHandle pp = symbols::GetSymbolType(symbols::FindSymbolByName(0, "pp"));
  EXPECT_EQ(symbols::GetTypeClass(pp), 4);
  EXPECT_EQ(symbols::GetTypeValue(pp), 4u);
  ElementHandle inner = symbols::GetTypeType(pp, 0);
  EXPECT_EQ(symbols::GetTypeClass(inner), 4);
  char name[80] = "";
  symbols::GetTypeName(symbols::GetTypeType(inner, 0), name, 0);
  EXPECT_STREQ(name, "unsigned char");
  ElementHandle bits = symbols::GetSymbolType(symbols::FindSymbolByName(0, "bits"));
  EXPECT_EQ(symbols::GetTypeClass(bits), 12);
  EXPECT_EQ(symbols::GetTypeValue(bits), 6u);
  EXPECT_EQ(symbols::GetTypeExtVal(bits), 3u);
  ElementHandle pshort = symbols::FindType(typedefAt + 100);
  ASSERT_NE(pshort, 0u);
  // No symbol uses pshort, so nothing has completed it yet and the test has to ask for it.
  symbols::CompleteType(pshort);
  EXPECT_EQ(symbols::GetTypeClass(pshort), 7);
  EXPECT_EQ(symbols::GetTypeClass(symbols::GetTypeType(pshort, 0)), 4);
}

TEST_F(SdsiTest, DamagedFilesStopWithTheirMessage) {
  struct Case {
    std::vector<Rec> records;
    const char* text;
  };
  // The third case lacks the "p" record on purpose: without an open module the symbol has no
  // owner. The later cases start with a module so that the load gets as far as the fault under
  // test.
  const Case cases[] = {
      {{{'p', 0, 0, 0, 0, std::string(256, 'n')}}, "corrupt symbol table detected"},
      {{{'p', 0, 0, 0, 0, "m.c", true, {}, 65}}, "corrupt symbol table detected"},
      {{{2, 0, 0, kShort, 0, "early"}}, "Failed to create symbol early(no owner)"},
      {{{'p', 0, 0, 0, 0, "m.c"}, {2, 0, 0, 13, 0, "v"}}, "\nInvalid basic type"},
      {{{'p', 0, 0, 0, 0, "m.c"}, {2, 0, 0, static_cast<uint16_t>(kShort | First(1)), 0, "v"}},
       "\nInvalid type qualifier"},
      {{{'p', 0, 0, 0, 0, "m.c"}, {2, 0, 0, kBitFieldType, 0, "v", true, {3, 0, 3}}},
       "\nInvalid size of the bit field word"},
      {{{'p', 0, 0, 0, 0, "m.c"}, {16, 0, 0, kVoid, 0x400, "f"}, {0, 0, 0, 0, 0, "", false}, {'s', 0, 0, 0, 0, "", false}},
       "Begin of argument class expected"},
  };
  for (const Case& c : cases) {
    Sdsi s(0x0100, false);
    uint32_t pointerAt = 0;
    for (const Rec& r : c.records) {
      const uint32_t at = s.Add(r);
      // Remembers the first record of type 0, the link to an argument list. Only the last case has
      // one.
      if (r.type == 0 && !pointerAt) pointerAt = at;
    }
    // Points the link at the last 16-byte record, which is the "s" that ends a list, where the
    // reader expects the "r" that begins one.
    if (pointerAt) s.SetB(pointerAt, s.SymbolEnd() - 16 - s.SymbolBase());
    EXPECT_EQ(Load(s.Build()), 1) << c.text;
    const std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find(c.text), std::string::npos) << c.text << " got " << boxes;
    symbols::ResetSymbolDatabase();
    loaders::ResetLoaders();
  }
  Sdsi badSection(0x0100, false);
  badSection.sections = {0x1000};
  // Only section 0 exists, so a data record for section 3 has nowhere to go.
  badSection.data = {{3, {1, 2}}};
  EXPECT_EQ(Load(badSection.Build()), 1);
  EXPECT_NE(AllBoxes().find("Failed to write data into memory"), std::string::npos);
}

TEST_F(SdsiTest, EndToEndLineOfThePcAndAMember) {
  loaders::InstallObjectReaders();
  const std::string path = Write("demo.sdsi", Program(0x0200, true).Build());
  std::string out;
  ASSERT_TRUE(consolecall::Console("load", {path}, &out)) << out;
  EXPECT_STREQ(symbols::GetCompilerName(), "SDSI");
  // The file has to stay open after the load, because types are still read from it on first use,
  // as for pr below.
  ASSERT_NE(loaders::Loaders().keptOpen, nullptr);
  ASSERT_TRUE(consolecall::Console("reset", {}, &out)) << out;
  ASSERT_TRUE(consolecall::Console("goto", {"210"}, &out)) << out;
  ASSERT_TRUE(consolecall::Console("pc", {}, &out)) << out;
  const size_t next = out.find("next=");
  ASSERT_NE(next, std::string::npos) << out;
  // Takes the five characters after "next=" as the address to hand to the line command.
  const std::string address = out.substr(next + 5, 5);
  ASSERT_TRUE(consolecall::Console("line", {address}, &out)) << out;
  EXPECT_NE(out.find("MAIN 12"), std::string::npos) << out;
  char value[256] = "";
  // Needs the deferred structure completed and the data loaded: hi lies at 0x3000 + 2, where the
  // image holds 0, 7.
  expr::EvalExpression(0, "pr.hi", expr::kModeEvaluate, value);
  EXPECT_FALSE(expr::ExprFailed()) << value;
  EXPECT_EQ(std::string(value), "short 7 (0x7)");
}

}  // namespace
