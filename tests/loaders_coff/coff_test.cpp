// The COFF reader: both byte orders of the standard dialect giving the same database, the
// load modes, skipped sections, names, functions with ".bf" lines, blocks, structures and
// enumerations, the blank function, "Sierra" ints, the stack limits of both dialects, the
// once-per-load message, the Introl dialect with its frame-offset pass, and damaged files.
#include <cstring>

#include "loaders/coff.h"
#include "loaders/load_state.h"
#include "loaders/loadobj.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/coff_writer.h"

namespace {

using namespace coffwriter;
using symbols::ElementHandle;

// Load hands the bytes to LoadCoff directly, without the dispatcher. The tests expect 0 when the
// load runs to its end, even if messages were shown, and 1 when it stops. Name copies into a fixed
// 80-byte buffer, so symbol names in these tests have to stay short.
class CoffTest : public loadertest::LoaderTest {
 protected:
  int Load(const std::string& content, int mode = loaders::kModeAll) {
    return LoadFrom(content, false, [mode](std::FILE* f) { return loaders::LoadCoff(f, mode); });
  }
  static std::string Name(ElementHandle symbol) {
    char name[80] = "";
    symbols::GetSymbolName(symbol, name, 0);
    return name;
  }
};

// Seven bytes, 0x1000 to 0x1006 once loaded. The line entries at 0x1000, 0x1002 and 0x1004 and the
// block that ends at 0x1006 lie inside them.
const std::vector<uint8_t> kCode = {0x27, 0x4C, 0x27, 0x4C, 0x12, 0x34, 0x56};

// A C program in the standard dialect: a structure tag with two members, a global of it,
// main with a parameter, a local structure and a nested block, a static, lines.
Coff Standard(bool big, uint16_t magic = kStandard) {
  Coff c(magic, big);
  Coff::Section text;
  text.name = ".text";
  text.address = 0x1000;
  text.data = kCode;
  Coff::Section bss;
  bss.name = ".bss";
  bss.address = 0x4000;
  // The bytes are not zero, so writing this section by mistake would show: RAM at 0x4000 is
  // expected to stay zero because of the 0x80 flag below.
  bss.data = {0xEE, 0xEE};
  bss.flags = 0x80;
  // The file record comes first because the symbols after it go into its module; main is later
  // expected in module prog.
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("src/prog.c"), -2);
  // Symbol returns the record number, and later entries refer to the structure by it: .eos, _gp
  // and _p carry it in their auxiliary entries. The tag's own entry gives the size, 4.
  const uint32_t point = c.Symbol("_point", 0, kStruct, kStructTag, c.AuxTag(0, 4));
  c.Symbol("_x", 0, kShort, kMemberOfStruct);
  c.Symbol("_y", 2, kShort, kMemberOfStruct);
  c.Symbol(".eos", 4, 0, kEndOfStruct, c.AuxTag(point, 4));
  c.Symbol("_gp", 0x3000, kStruct, kExternal, c.AuxTag(point, 4));
  // Size 0x20 from 0x1000 gives the last address 0x1000 + 0x20 - 1 = 0x101F, the end expected in
  // the function's dump line. The record number is kept for the line entries.
  const uint32_t main = c.Symbol("_main", 0x1000, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x20));
  // Line entries inside the function count from 1, relative to this line: entry 1 is 12 + 1 - 1 =
  // 12 and entry 3 is 14.
  c.Symbol(".bf", 0x1000, 0, kFunction, c.AuxLine(12));
  c.Symbol("_argc", 4, kInt, kArgument);
  // As a signed 16-bit number this offset is -4. The database is expected to give it back as FFFC,
  // without sign extension to 32 bits.
  c.Symbol("_p", 0xFFFC, kStruct, kAuto, c.AuxTag(point, 4));
  c.Symbol("_r", 3, kChar, kRegister);
  // The block covers 0x1004 to 0x1006. Summary looks names up at 0x1005, which lies in the block
  // that owns _inner.
  c.Symbol(".bb", 0x1004, 0, kBlock);
  c.Symbol("_inner", 0xFFF8, kChar, kAuto);
  c.Symbol(".eb", 0x1006, 0, kBlock);
  c.Symbol(".ef", 0x101F, 0, kFunction, c.AuxLine(20));
  c.Symbol("_cfg.v", 0x3100, kLong, kStatic);
  c.Symbol("__priv", 0x3200, kChar, kExternal);
  text.lines = {{main, 0}, {0x1000, 1}, {0x1002, 2}, {0x1004, 3}};
  c.sections = {text, bss};
  return c;
}

// What a load put into the database, in a form two loads can be compared by.
std::string Summary() {
  std::string out;
  for (const char* name : {"gp", "main", "argc", "p", "r", "inner", "cfg@v", "_priv"}) {
    // 0x1005 is inside main and inside its block, so parameters, locals and block symbols are
    // found along with the globals.
    ElementHandle s = symbols::FindSymbolByName(0x1005, name);
    char line[160];
    // A missing symbol prints -1 for kind and type class, so the comparison fails with readable
    // text and no null handle is used. A found one reads kind/value/class/type class, for example
    // argc:3/4/30/0.
    std::snprintf(line, sizeof line, "%s:%d/%X/%x/%d;", name, s ? symbols::GetSymbolKind(s) : -1,
                  s ? symbols::GetSymbolValue(s) : 0, s ? symbols::GetSymbolClass(s) : 0,
                  s ? symbols::GetTypeClass(symbols::GetSymbolType(s)) : -1);
    out += line;
  }
  ElementHandle f = symbols::FindFunctionByName("main");
  out += symbols::FunctionDumpLine(f);
  // The lines follow the function text, so a test can cut off the symbol part at "func:".
  for (uint32_t a : {0x1000u, 0x1002u, 0x1004u}) out += ";" + std::to_string(symbols::FindLineForAddress(a, 0, 1, nullptr));
  return out;
}

TEST_F(CoffTest, BothByteOrdersGiveTheSameSymbols) {
  std::string summaries[2];
  for (bool big : {false, true}) {
    const std::string file = Standard(big).Build();
    // The first byte shows that the writer really swapped the order: the magic 0x0150 starts with
    // 01 in big-endian and with 50 in little-endian. With two equal files the comparison at the
    // end would prove nothing.
    EXPECT_EQ(static_cast<uint8_t>(file[0]), big ? 0x01 : 0x50);
    ASSERT_EQ(Load(file), 0) << AllBoxes();
    EXPECT_EQ(AllBoxes(), "");
    EXPECT_EQ(Ram(0x1000, kCode.size()), kCode) << big;
    EXPECT_EQ(Ram(0x4000, 2), (std::vector<uint8_t>{0, 0})) << "the 0x80 section is not written";
    EXPECT_STREQ(symbols::GetStackRegisterName(), "A6");
    summaries[big] = Summary();
    // Symbols and RAM are both cleared between the rounds; otherwise the second file could pass on
    // what the first one left behind.
    symbols::ResetSymbolDatabase();
    board->ram.assign(board->ram.size(), 0);
  }
  EXPECT_EQ(summaries[0], summaries[1]);
  // main GLOBAL, argc a frame-relative parameter, p a frame-relative local structure, r a
  // register, inner a block symbol, cfg.v a module symbol with "." as "@", __priv with
  // one underscore; main's lines from its ".bf" line 12 on.
  EXPECT_EQ(summaries[0].substr(0, summaries[0].find("func:")),
            "gp:0/3000/20/8;main:0/1000/20/14;argc:3/4/30/0;p:2/FFFC/30/8;r:2/3/40/0;inner:4/FFF8/30/0;"
            "cfg@v:1/3100/20/0;_priv:0/3200/20/0;");
  EXPECT_NE(summaries[0].find("func: main():\t(1000-101f)"), std::string::npos) << summaries[0];
  EXPECT_NE(summaries[0].find(";12;13;14"), std::string::npos) << summaries[0];
}

TEST_F(CoffTest, StructureMembersAndModules) {
  ASSERT_EQ(Load(Standard(false).Build()), 0) << AllBoxes();
  ElementHandle prog = symbols::FindModule("prog");
  ASSERT_NE(prog, 0u);
  char path[80] = "";
  symbols::GetModuleFullFile(prog, path, sizeof path);
  // The file record says src/prog.c. The stored path has a backslash, and the module is named by
  // the base name without its extension.
  EXPECT_STREQ(path, "src\\prog.c");
  EXPECT_EQ(symbols::GetFunctionModule(symbols::FindFunctionByName("main")), prog);
  EXPECT_NE(symbols::FindModule("_LINKER"), 0u);
  ElementHandle gp = symbols::GetSymbolType(symbols::FindSymbolByName(0, "gp"));
  char name[80] = "";
  symbols::GetTypeName(gp, name, 0);
  EXPECT_STREQ(name, "point");
  EXPECT_EQ(symbols::GetTypeValue(gp), 4u);
  // GetTypeMember has two uses: on a structure it gives the first member, on a member the next
  // one. After the last member it gives 0, as checked for y.
  ElementHandle x = symbols::GetTypeMember(gp);
  ElementHandle y = symbols::GetTypeMember(x);
  ASSERT_NE(y, 0u);
  EXPECT_EQ(symbols::GetTypeClass(y), 11);
  // For a member the value is its offset, for the type below it the size. Both are 2 here, but
  // they mean different things.
  EXPECT_EQ(symbols::GetTypeValue(y), 2u);
  EXPECT_EQ(symbols::GetTypeValue(symbols::GetTypeType(y, 0)), 2u);
  EXPECT_EQ(symbols::GetTypeMember(y), 0u);
  ElementHandle main = symbols::FindFunctionByName("main");
  // main gets 0 and 4 here. The Introl test expects offsets worked out from a local instead, 10
  // and 14.
  EXPECT_EQ(symbols::GetFunctionOldFpOffset(main), 0);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 4);
  ElementHandle block = symbols::GetFirstBlock(main);
  EXPECT_EQ(symbols::GetBlockStart(block), 0x1004u);
  EXPECT_EQ(symbols::GetBlockEnd(block), 0x1006u);
}

TEST_F(CoffTest, ModesCodeAndSymbols) {
  Coff c = Standard(false);
  c.sections[0].relocationCount = 1;  // not looked at in mode "Code"
  ASSERT_EQ(Load(c.Build(), loaders::kModeCode), 0) << AllBoxes();
  EXPECT_EQ(Ram(0x1000, kCode.size()), kCode);
  // Mode "Code" leaves just the _LINKER module and no symbols, although the file holds a complete
  // symbol table.
  EXPECT_EQ(symbols::GetModuleCount(), 1u);
  EXPECT_NE(symbols::FindModule("_LINKER"), 0u);
  EXPECT_EQ(symbols::GetSymbolCount(), 0u);
  // Symbols, RAM and the byte counter are cleared so that the zero checks after the second load
  // measure that load alone.
  symbols::ResetSymbolDatabase();
  board->ram.assign(board->ram.size(), 0);
  loaders::ResetStatistics();
  ASSERT_EQ(Load(Standard(true).Build(), loaders::kModeSymbols), 0) << AllBoxes();
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_NE(symbols::FindFunctionByName("main"), 0u);
  EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);
}

TEST_F(CoffTest, SectionsWithoutContentsAreSkipped) {
  Coff c(kStandard2, true);
  // The section .e has no bytes, .n has bytes but the last field set, and .d is an ordinary one.
  // Only the three bytes of .d reach RAM, so the byte counter ends at 3.
  Coff::Section empty{".e", 0x2000, {}, 0x20, {}, 0, false};
  Coff::Section noPointer{".n", 0x2100, {1, 2}, 0x20, {}, 0, true};
  Coff::Section data{".d", 0x2200, {3, 4, 5}, 0x40, {}, 0, false};
  c.sections = {empty, noPointer, data};
  ASSERT_EQ(Load(c.Build()), 0) << AllBoxes();
  EXPECT_EQ(Ram(0x2100, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(Ram(0x2200, 3), (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_EQ(loaders::Loaders().stats.bytes, 3u);
}

// A blank file-level name opens the function " "; until the next named function, the
// symbols inside functions are module symbols of the file's module.
TEST_F(CoffTest, BlankFunctionName) {
  Coff c(kStandard, false);
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("b.c"), -2);
  // The record has an empty name and size 0x10, so the function runs from 0x1000 to 0x100F and is
  // stored under a single space.
  c.Symbol("", 0x1000, 0, kStatic, c.AuxFunction(0, 0x10));
  c.Symbol(".bf", 0x1000, 0, kFunction, c.AuxLine(1));
  c.Symbol("_tmp", 0xFFFE, kShort, kAuto);
  c.Symbol(".ef", 0x100F, 0, kFunction);
  // A named function ends the special treatment: _loc is a local again (kind 2), while _tmp above
  // becomes a module symbol (kind 1).
  c.Symbol("_g", 0x1010, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x10));
  c.Symbol(".bf", 0x1010, 0, kFunction, c.AuxLine(1));
  c.Symbol("_loc", 0xFFFC, kShort, kAuto);
  c.Symbol(".ef", 0x101F, 0, kFunction);
  ASSERT_EQ(Load(c.Build()), 0) << AllBoxes();
  ElementHandle blank = symbols::FindFunctionByName(" ");
  ASSERT_NE(blank, 0u);
  EXPECT_EQ(symbols::GetFunctionEnd(blank), 0x100Fu);
  // Address 0 lies in neither function. tmp is still found because it belongs to the module.
  ElementHandle tmp = symbols::FindSymbolByName(0, "tmp");
  ASSERT_NE(tmp, 0u);
  EXPECT_EQ(symbols::GetSymbolKind(tmp), 1);
  // loc is taken from g itself, since a search by name at address 0 would start outside the
  // function that owns it.
  ElementHandle loc = symbols::GetFirstSymbol(symbols::FindFunctionByName("g"), 0);
  EXPECT_EQ(Name(loc), "loc");
  EXPECT_EQ(symbols::GetSymbolKind(loc), 2);
}

TEST_F(CoffTest, SierraIntIsALong) {
  for (bool sierra : {false, true}) {
    Coff c(kStandard, false);
    // The length is passed because the header contains zero bytes; made from the literal alone,
    // the string would end after two characters. The second byte, 7 or 8, is the only difference
    // between the two files.
    c.optional = sierra ? std::string("\x01\x07\0\0", 4) : std::string("\x01\x08\0\0", 4);
    c.Symbol("_n", 0x3000, kInt, kExternal);
    c.Symbol("_u", 0x3004, kUnsignedInt, kExternal);
    // A name is set before the load so that both outcomes show: the reader replaces it with
    // "Sierra" in one round and leaves it alone in the other.
    symbols::SetCompilerName("Intermetrics");
    ASSERT_EQ(Load(c.Build()), 0) << AllBoxes();
    EXPECT_STREQ(symbols::GetCompilerName(), sierra ? "Sierra" : "Intermetrics");
    ElementHandle n = symbols::GetSymbolType(symbols::FindSymbolByName(0, "n"));
    ElementHandle u = symbols::GetSymbolType(symbols::FindSymbolByName(0, "u"));
    // With the Sierra header an int has 4 bytes and flag 5, and an unsigned int has flag 6.
    // Without it the int has 2 bytes and flag 3, and the unsigned one flag 4.
    EXPECT_EQ(symbols::GetTypeValue(n), sierra ? 4u : 2u);
    EXPECT_EQ(symbols::GetTypeFlag(n), sierra ? 5 : 3);
    EXPECT_EQ(symbols::GetTypeFlag(u), sierra ? 6 : 4);
    symbols::ResetSymbolDatabase();
  }
}

TEST_F(CoffTest, StackOfFortyAndOncePerLoadMessage) {
  // The two counts enclose the limit: 38 blocks inside a function still fit, the 39th is refused.
  // No block is closed, so each one adds a level.
  for (int blocks : {38, 39}) {
    Coff c(kStandard, false);
    c.Symbol("_f", 0x1000, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x100));
    c.Symbol(".bf", 0x1000, 0, kFunction, c.AuxLine(1));
    for (int i = 0; i < blocks; ++i) c.Symbol(".bb", 0x1000 + static_cast<uint32_t>(i), 0, kBlock);
    // A .bb without an auxiliary entry takes one record, so the next number minus one is the
    // record of the last block. That is the one the message has to name in the round with 39.
    const uint32_t last = c.NextRecord() - 1;
    // Two unsupported classes occur in one load, yet the message is expected once. It has to
    // appear again in the second round, so the reader must allow it anew for each load.
    c.Symbol("_a", 0, 0, kAlias);
    c.Symbol("_h", 0, 0, kHidden);
    ASSERT_EQ(Load(c.Build()), 0);
    const std::string boxes = AllBoxes();
    const std::string tooDeep = "Blocknesting too deep record " + std::to_string(last) + ".";
    EXPECT_EQ(boxes.find(tooDeep) != std::string::npos, blocks == 39) << boxes;
    const size_t alias = boxes.find("C_ALIAS and C_HIDDEN tag not supported.");
    EXPECT_NE(alias, std::string::npos) << boxes;
    // The search starts one character after the first hit, so it can only find a second message
    // and not the same one again.
    EXPECT_EQ(boxes.find("C_ALIAS", alias + 1), std::string::npos) << boxes;
    symbols::ResetSymbolDatabase();
  }
}

TEST_F(CoffTest, EnumerationsBitFieldsAndDerivations) {
  Coff c(kStandard, true);
  const uint32_t colour = c.Symbol("_colour", 0, kEnum, kEnumTag, c.AuxTag(0, 2));
  c.Symbol("_red", 0, 0, kEnumerator);
  c.Symbol("_blue", 7, 0, kEnumerator);
  c.Symbol(".eos", 2, 0, kEndOfStruct, c.AuxTag(colour, 2));
  // The record number of a tag is also its type index: FindType(flags) below finds the structure
  // by it.
  const uint32_t flags = c.Symbol("_flags", 0, kStruct, kStructTag, c.AuxTag(0, 2));
  // The auxiliary size 2 is the width in bits, which the type keeps as its extra value. The
  // position 3 in the record comes out as the value 4.
  c.Symbol("_on", 3, 0, kBitField, c.AuxTag(0, 2));
  c.Symbol(".eos", 2, 0, kEndOfStruct, c.AuxTag(flags, 2));
  c.Symbol("_col", 0x3000, kEnum, kExternal, c.AuxTag(colour, 2));
  c.Symbol("_pc", 0x3002, Pointer(kChar), kExternal);
  // ArrayOf fills the first derivation field, bits 4 and 5, and 3 << 6 puts a second array above
  // it. The dimensions are used in the same order: 2 elements for the inner type, 3 for the outer.
  c.Symbol("_grid", 0x3010, static_cast<uint16_t>(ArrayOf(kShort) | 3 << 6), kExternal,
           c.AuxArray(0, {2, 3, 0, 0}));
  // The first derivation field is empty while the second is set, which the reader reports as an
  // unknown type. The symbol is still entered, with type 0.
  c.Symbol("_bad", 0x3020, static_cast<uint16_t>(kShort | 1 << 6), kExternal);
  ASSERT_EQ(Load(c.Build()), 0);
  const std::string boxes = AllBoxes();
  // Comparing the whole text also proves that the other entries gave no message.
  EXPECT_EQ(boxes, "[Load error] Unknown dt_type.|");
  ElementHandle col = symbols::GetSymbolType(symbols::FindSymbolByName(0, "col"));
  EXPECT_EQ(symbols::GetTypeClass(col), 2);
  ElementHandle red = symbols::GetTypeMember(col);
  ElementHandle blue = symbols::GetTypeMember(red);
  EXPECT_EQ(symbols::GetTypeClass(blue), 13);
  EXPECT_EQ(symbols::GetTypeValue(blue), 7u);
  ElementHandle on = symbols::GetTypeMember(symbols::FindType(flags));
  EXPECT_EQ(symbols::GetTypeClass(on), 12);
  EXPECT_EQ(symbols::GetTypeValue(on), 4u);
  EXPECT_EQ(symbols::GetTypeExtVal(on), 2u);
  ElementHandle pc = symbols::GetSymbolType(symbols::FindSymbolByName(0, "pc"));
  EXPECT_EQ(symbols::GetTypeClass(pc), 4);
  EXPECT_EQ(symbols::GetTypeValue(symbols::GetTypeType(pc, 0)), 1u);
  // Two array derivations over short: sizes 2 x 2 = 4, then x 3 = 12.
  ElementHandle grid = symbols::GetSymbolType(symbols::FindSymbolByName(0, "grid"));
  EXPECT_EQ(symbols::GetTypeClass(grid), 10);
  EXPECT_EQ(symbols::GetTypeValue(grid), 12u);
  EXPECT_EQ(symbols::GetTypeExtVal(grid), 3u);
  ElementHandle inner = symbols::GetTypeType(grid, 0);
  EXPECT_EQ(symbols::GetTypeValue(inner), 4u);
  EXPECT_EQ(symbols::GetTypeExtVal(inner), 2u);
  // Types made from derivations get indexes above 0x80000000, away from the small record numbers
  // that identify tags.
  EXPECT_GT(symbols::GetTypeIndex(grid), 0x80000000u);
  ElementHandle bad = symbols::FindSymbolByName(0, "bad");
  ASSERT_NE(bad, 0u);
  EXPECT_EQ(symbols::GetSymbolType(bad), 0u);
}

// The Introl dialect: a file record with its lines, a structure type chain, a function
// with a parameter, locals (one a register), a block, a global and a static; then the
// frame-offset pass from the highest frame-relative local.
Coff Introl(bool big) {
  // Records refer to each other by number: the third argument is the type, the fourth the next
  // record of a chain. point starts its members at 3, x goes on to 4, and y ends the chain with 0.
  // Inserting a record means correcting the references to those behind it.
  Coff c(kIntrol, big);
  Coff::Section text{".text", 0x1000, kCode, 0x20, {{0, 0}, {0x1000, 10}, {0x1002, 11}, {0x1004, 12}}, 0, false};
  c.sections = {text};
  c.Introl("C:\\src\\prog.c", 0, 0, 0, 55, 0);   // 0
  c.Introl("short", 0, 0, 0, 20, 4);             // 1
  c.Introl("point", 4, 0, 3, 29, 0);             // 2
  c.Introl("x", 0, 1, 4, 52, 0);                 // 3
  c.Introl("y", 2, 1, 0, 52, 0);                 // 4
  // The end of main comes from the record with tag 4 at 0x1020. That is the first address behind
  // the function, so the end is 0x101F.
  c.Introl("main", 0x1000, 1, 0, 2, 0x10);       // 5
  c.Introl("argc", 4, 1, 0, 51, 0);              // 6
  c.Introl("p", 6, 2, 0, 50, 0);                 // 7
  // This local is loaded as a register, with class 0x40 and value 0x0D. It must not count in the
  // search for the highest frame-relative local, or its 0x10 would beat the offset 6 of p.
  c.Introl("r", 0x10, 1, 0, 50, 0x10);           // 8
  // Tag 7 opens a block and tag 8 closes it, and the value is the address.
  c.Introl("", 0x1004, 0, 0, 7, 0);              // 9
  c.Introl("inner", 2, 1, 0, 50, 0);             // 10
  c.Introl("", 0x1006, 0, 0, 8, 0);              // 11
  c.Introl("", 0x1020, 0, 0, 4, 0);              // 12
  c.Introl("gp", 0x3000, 2, 0, 1, 0);            // 13
  c.Introl("st", 0x3100, 0, 0, 3, 2);            // 14
  return c;
}

TEST_F(CoffTest, IntrolDialectAndFramePass) {
  for (bool big : {false, true}) {
    ASSERT_EQ(Load(Introl(big).Build()), 0) << AllBoxes();
    EXPECT_EQ(AllBoxes(), "");
    EXPECT_STREQ(symbols::GetStackRegisterName(), "Z");
    ElementHandle prog = symbols::FindModule("prog");
    ASSERT_NE(prog, 0u);
    ElementHandle main = symbols::FindFunctionByName("main");
    EXPECT_EQ(symbols::GetFunctionModule(main), prog);
    EXPECT_EQ(symbols::GetFunctionStart(main), 0x1000u);
    EXPECT_EQ(symbols::GetFunctionEnd(main), 0x101Fu);
    // p (offset 6, a 4-byte structure) is the frame record: 6 + 4, and 4 more.
    EXPECT_EQ(symbols::GetFunctionOldFpOffset(main), 10);
    EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 14);
    struct Want {
      const char* name;
      int kind, symbolClass;
      uint32_t value;
    };
    const Want wants[] = {{"argc", 3, 0x30, 4}, {"p", 2, 0x30, 6}, {"r", 2, 0x40, 0x0D}, {"inner", 4, 0x30, 2},
                          {"gp", 0, 0x20, 0x3000}, {"st", 0, 0x22, 0x3100}, {"main", 0, 0x20, 0x1000}};
    for (const Want& w : wants) {
      // The address 0x1005 falls in the block from 0x1004 to 0x1006, so inner is found as kind 4
      // beside the symbols of main.
      ElementHandle s = symbols::FindSymbolByName(0x1005, w.name);
      ASSERT_NE(s, 0u) << w.name;
      EXPECT_EQ(symbols::GetSymbolKind(s), w.kind) << w.name;
      EXPECT_EQ(symbols::GetSymbolClass(s), w.symbolClass) << w.name;
      EXPECT_EQ(symbols::GetSymbolValue(s), w.value) << w.name;
    }
    ElementHandle point = symbols::GetSymbolType(symbols::FindSymbolByName(0, "gp"));
    EXPECT_EQ(symbols::GetTypeClass(point), 8);
    ElementHandle y = symbols::GetTypeMember(symbols::GetTypeMember(point));
    EXPECT_EQ(symbols::GetTypeValue(y), 2u);
    EXPECT_EQ(symbols::GetTypeFlag(symbols::GetTypeType(y, 0)), 3);
    EXPECT_EQ(symbols::FindLineForAddress(0x1002, 0, 1, nullptr), 11);
    symbols::ResetSymbolDatabase();
  }
}

TEST_F(CoffTest, IntrolRefusesTheTwentiethNestedBlock) {
  // 19 open blocks are accepted and the 20th ends the load, while the standard dialect reports a
  // block too deep and reads on. The global "after" shows which happened: it exists only if the
  // reader got past the blocks.
  for (int depth : {19, 20}) {
    Coff c(kIntrol, false);
    c.Introl("f", 0x1000, 0, 0, 1, 0x10);
    for (int i = 0; i < depth; ++i) c.Introl("", 0x1000 + static_cast<uint32_t>(i), 0, 0, 7, 0);
    c.Introl("after", 0x3000, 0, 0, 1, 0);
    Load(c.Build());
    const std::string boxes = AllBoxes();
    EXPECT_EQ(boxes.find("Block nesting to deep.") != std::string::npos, depth == 20) << boxes;
    EXPECT_EQ(symbols::FindSymbolByName(0, "after") != 0, depth == 19);
    symbols::ResetSymbolDatabase();
  }
}

// Patches a little-endian 32-bit field of a built file.
std::string Patch32(std::string file, size_t at, uint32_t v) {
  // The lowest byte goes first, so 0x80000000 becomes 00 00 00 80. The string is passed by value,
  // and the good file stays intact for the next case.
  for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return file;
}

TEST_F(CoffTest, DamagedFilesStopWithTheirMessage) {
  const std::string good = Standard(false).Build();
  // The file header takes 20 bytes, so the first section header starts here. In it the size is at
  // 16, the raw data pointer at 20 and the line number pointer at 28, the fields patched below. An
  // optional header would shift them.
  const size_t section0 = 20;  // no optional header
  Coff counted = Standard(false);
  counted.symbolCountOverride = 0x10000000;
  Coff relocated = Standard(false);
  // In this mode the count is looked at, and the section stops the load; mode "Code" ignores it.
  relocated.sections[0].relocationCount = 2;
  Coff badString(kStandard, false);
  // Four zero bytes at the start mean that the name is in the string table, at the offset in the
  // next four bytes. Here that is 0x7FFF in little-endian order, far behind the end of the table.
  // Byte 16 is the storage class.
  Raw r{};
  r[4] = 0xFF;
  r[5] = 0x7F;
  r[16] = kExternal;
  badString.RawRecord(r);
  Coff introlString(kIntrol, false);
  introlString.RawRecord(Raw{0xFF, 0xFF, 0, 0});
  Coff introlTag(kIntrol, false);
  introlTag.Introl("x", 0, 0, 0, 99, 0);
  struct Case {
    std::string file;
    const char* text;
  };
  // The first two files end inside the file header and inside the first section header. The size
  // 0x00100000 asks for more data than the file holds.
  const Case cases[] = {
      {good.substr(0, 10), "Error in reading object file."},
      {good.substr(0, 30), "Error in reading object file."},
      {Patch32(good, section0 + 20, 0x80000000u), "Illegal negative raw data pointer in object file"},
      {Patch32(good, section0 + 16, 0x00100000u), "Error in reading object file."},
      {Patch32(good, section0 + 28, 0), "Illegal negative line number pointer in object file"},
      {Patch32(good, section0 + 28, 0x00FFFFFFu), "File read error at"},
      {counted.Build(), "Invalid file length"},
      {relocated.Build(), "Illegal reloctable reference in object file."},
      {badString.Build(), "Load symbols failed"},
      {introlString.Build(), "Load symbols failed"},
      {introlTag.Build(), "Error in format. Unexpected tag = 99 found."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.file), 1) << c.text;
    const std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find(c.text), std::string::npos) << c.text << " got " << boxes;
    // A load that stopped may already have entered symbols, so the database is emptied before the
    // next case.
    symbols::ResetSymbolDatabase();
  }
  // An unknown magic ends the load without a message.
  EXPECT_EQ(Load(std::string("\x01\x02", 2) + good.substr(2)), 1);
  EXPECT_EQ(AllBoxes(), "");
}

TEST_F(CoffTest, RecordMessagesLetTheReaderContinue) {
  Coff c(kStandard, false);
  // From here to .ef each symbol causes one message, in file order, and the load still returns 0.
  // Finding _ok after them proves that the reader went on.
  c.SymbolWithAuxCount("_two", kExternal, 2);
  c.Symbol("_s50", 0, 0, 50);
  // The class byte is printed as a signed number, so 200 shows as 200 - 256 = -56.
  c.Symbol("_s200", 0, 0, 200);
  c.Symbol("_u", 0, 0, 7);
  c.Symbol("_m", 0, kShort, kMemberOfStruct);
  // The message says record 7 although _q is the sixth symbol: the number counts records, and
  // auxiliary entries take records too.
  c.Symbol("_q", 0, 0, kExternal, c.AuxTag(0, 0));
  c.Symbol(".ef", 0, 0, kFunction);
  c.Symbol("_ok", 0x3000, kChar, kExternal);
  ASSERT_EQ(Load(c.Build()), 0);
  EXPECT_EQ(AllBoxes(),
            "[Load error] Illegal number of aux entries.|[Load error] Unknown storage class 50.|"
            "[Load error] Unknown storage class -56.|[Load error] The file contains unresolved symbols.|"
            "[Load error] Blocknesting error.|[Load error] Unknown auxilary information in record 7.|"
            "[Load error] Function end and begin do not match.|");
  EXPECT_NE(symbols::FindSymbolByName(0, "ok"), 0u);
}

// The dispatcher sends each first word to this reader with its compiler name.
TEST_F(CoffTest, DispatcherRecognisesEveryMagic) {
  loaders::InstallCoffReader();
  struct Case {
    uint16_t magic;
    bool big;
    const char* compiler;
  };
  // The byte order counts as well as the number: kStandard gives "Introl" in little-endian and
  // "Intermetrics" in big-endian, while kIntrol and kStandard2 give "Introl" in both.
  const Case cases[] = {{kIntrol, false, "Introl"},     {kIntrol, true, "Introl"},
                        {kStandard, false, "Introl"},   {kStandard, true, "Intermetrics"},
                        {kStandard2, false, "Introl"},  {kStandard2, true, "Introl"},
                        {kFileLines, false, "MASM for CPU16"}};
  for (const Case& c : cases) {
    Coff coff(c.magic, c.big);
    coff.sections = {Coff::Section{".text", 0x1000, kCode, 0x20, {}, 0, false}};
    std::FILE* f = Memory(coff.Build());
    // The dispatcher is called directly here, so the test itself has to put PrepareLoad before it
    // and FinishLoad after it.
    symbols::PrepareLoad();
    EXPECT_EQ(loaders::DispatchLoad(0, f, loaders::kModeAll, 0), nullptr);
    symbols::FinishLoad();
    EXPECT_STREQ(symbols::GetCompilerName(), c.compiler) << std::hex << c.magic << c.big;
    EXPECT_EQ(Ram(0x1000, kCode.size()), kCode) << std::hex << c.magic << c.big;
    EXPECT_EQ(AllBoxes(), "");
    // Each round loads the same code, so RAM left from one would hide a failed load in the next.
    board->ram.assign(board->ram.size(), 0);
    symbols::ResetSymbolDatabase();
  }
}

// Magic 0x0330: lines also under file records, based on the last ".bf" line read.
TEST_F(CoffTest, FileRecordLinesOfMagic0330) {
  loaders::ResetCoff();
  Coff c(kFileLines, false);
  Coff::Section text{".text", 0x1000, kCode, 0x20, {{0, 0}, {0x1000, 1}, {0x1002, 2}}, 0, false};
  c.sections = {text};
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("m.c"), -2);
  ASSERT_EQ(Load(c.Build()), 0) << AllBoxes();
  EXPECT_EQ(symbols::FindLineForAddress(0x1002, 0, 1, nullptr), 2);
}

}  // namespace
