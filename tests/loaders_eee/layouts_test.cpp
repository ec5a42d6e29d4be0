// The published record layouts: the fixture writer gives the byte examples of the notes on
// the debug records, and the reader loads those bytes as they stand (member lists without a
// count, the TY name index, bit fields, enumerations with their size, subranges, procedure
// types, the block heads, the linker's ATI); member numbers never take over a real type; the
// frame register is one the CPU16 has.
#include "expr/expr.h"
#include "loaders/eee.h"
#include "loaders/load_state.h"
#include "symbols/functions.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/loaders_eee/writer.h"

namespace {

using namespace eeewriter;
using symbols::ElementHandle;

// Bytes written as in the notes: hexadecimal pairs separated by blanks.
std::string Hex(const char* text) {
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

TEST(EeeWriterTest, GivesTheByteExamplesOfThePublishedLayouts) {
  struct Case {
    std::string written;
    const char* bytes;
  } cases[] = {
      {Signed(-2), "84 FF FF FF FE"},
      {Nn(0x20, "point"), "F0 20 05 70 6F 69 6E 74"},
      {Ty(256, 0x20, 'S', Members(4, {{"x", kShort, 0}, {"y", kShort, 2}})), "F2 82 01 00 CE 20 53 04 01 78 04 00 01 79 04 02"},
      {Ty(257, 0x21, 'U', Members(4, {{"l", kLong, 0}, {"s", kShort, 0}})), "F2 82 01 01 CE 21 55 04 01 6C 06 00 01 73 04 00"},
      {Ty(260, 0x24, 'g', BitField(false, 3, kUShort)), "F2 82 01 04 CE 24 67 00 03 05"},
      {Ty(261, 0x25, 'g', BitField(true, 5, kShort)), "F2 82 01 05 CE 25 67 01 05 04"},
      {Ty(262, 0x26, 'S', Members(4, {{"a", 260, 0}, {"b", 261, 3}, {"c", kShort, 2}})),
       "F2 82 01 06 CE 26 53 04 01 61 82 01 04 00 01 62 82 01 05 03 01 63 04 02"},
      {Ty(271, 0x2F, 'G', GMembers(2, {{"mode", kUShort, 0, 4}, {"rdy", kUShort, 4, 1}})),
       "F2 82 01 0F CE 2F 47 02 04 6D 6F 64 65 05 00 04 03 72 64 79 05 04 01"},
      {Ty(258, 0x22, 'N', Enumerators(2, {{"RED", 0}, {"GREEN", 5}, {"BLUE", 7}})),
       "F2 82 01 02 CE 22 4E 00 02 03 52 45 44 00 05 47 52 45 45 4E 05 04 42 4C 55 45 07"},
      {Ty(259, 0x23, 'E', SimpleEnumerators(1, {"OFF", "ON", "AUTO"})),
       "F2 82 01 03 CE 23 45 01 03 4F 46 46 02 4F 4E 04 41 55 54 4F"},
      {Ty(263, 0x27, 'P', Num(256)), "F2 82 01 07 CE 27 50 82 01 00"},
      {Ty(264, 0x28, 'O', Num(kShort)), "F2 82 01 08 CE 28 4F 04"},
      {Ty(265, 0x29, 'Z', Nums({kShort, 2})), "F2 82 01 09 CE 29 5A 04 02"},
      {Ty(266, 0x2A, 'A', Nums({kChar, 0, 7})), "F2 82 01 0A CE 2A 41 02 00 07"},
      {Ty(267, 0x2B, 'Z', Nums({265, 1})), "F2 82 01 0B CE 2B 5A 82 01 09 01"},
      {Ty(268, 0x2C, 'T', Num(256)), "F2 82 01 0C CE 2C 54 82 01 00"},
      {Ty(269, 0x2D, 'R', Subrange(0, 10, true, 2)), "F2 82 01 0D CE 2D 52 00 0A 01 02"},
      {Ty(270, 0x2E, 'x', Procedure(kShort, {kShort})), "F2 82 01 0E CE 2E 78 00 00 00 04 01 04 00"},
      {Bb1("main.c"), "F8 01 00 06 6D 61 69 6E 2E 63"},
      {Bb4("main", 270, 0x1000), "F8 04 00 04 6D 61 69 6E 00 82 01 0E 82 10 00"},
      {Block(0x1010) + Be(0x101F), "F8 06 00 00 00 00 82 10 10 F9 82 10 1F"},
      {Bb10("crt0", "", 209, "1.00", {1995, 6, 1, 12, 0, 0}),
       "F8 0A 00 04 63 72 74 30 00 81 D1 04 31 2E 30 30 82 07 CB 06 01 0C 00 00"},
      {Bb11(1, 1, 0x1100) + Be(0x120), "F8 0B 00 00 01 01 82 11 00 F9 82 01 20"},
      {Nn(0x40, "argc") + Atn(0x40, kShort, 1, {4}), "F0 40 04 61 72 67 63 F1 CE 40 04 01 04"},
      {Auto(0x41, "loc", kShort, -2), "F0 41 03 6C 6F 63 F1 CE 41 04 01 84 FF FF FF FE"},
      {Register(0x42, "r", kShort, 1), "F0 42 01 72 F1 CE 42 04 02 01"},
      {Static(0x44, "count", kShort, 0x3020), "F0 44 05 63 6F 75 6E 74 F1 CE 44 04 03 E2 CE 44 82 30 20"},
      {Global(0x45, "pt", 256, 0x2000), "F0 45 02 70 74 F1 CE 45 82 01 00 08 E2 CE 45 82 20 00"},
      {Nn(0x46, "") + Line(0x46, 10, 0x1000), "F0 46 00 F1 CE 46 00 07 0A 00 E2 CE 46 82 10 00"},
      {Public(0x20, "_main", kCode, 0x1000), "E8 20 05 5F 6D 61 69 6E F1 C9 20 0F 13 01 E2 C9 20 82 10 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, Hex(c.bytes)) << c.bytes;
}

class EeeLayoutTest : public loadertest::LoaderTest {
 protected:
  int Load(const std::string& content) {
    return LoadFrom(content, true, [](std::FILE* f) { return loaders::LoadIeee695(f, loaders::kModeAll); });
  }
  static ElementHandle TypeOf(const char* name) { return symbols::GetSymbolType(symbols::FindSymbolByName(0, name)); }
  static std::string NameOf(ElementHandle type) {
    char name[80] = "";
    symbols::GetTypeName(type, name, 64);
    return name;
  }
};

// The notes' own bytes for the types of one module, then variables of each.
TEST_F(EeeLayoutTest, TheNotesExampleTypesLoadAsTheyStand) {
  Module m;
  m.name = "main";
  m.debug = Bb1("main.c") +
            Hex("F0 20 05 70 6F 69 6E 74  F2 82 01 00 CE 20 53 04 01 78 04 00 01 79 04 02"
                " F0 21 03 76 61 6C  F2 82 01 01 CE 21 55 04 01 6C 06 00 01 73 04 00"
                " F0 22 05 63 6F 6C 6F 72  F2 82 01 02 CE 22 4E 00 02 03 52 45 44 00 05 47 52 45 45 4E 05 04 42 4C 55 45 07"
                " F0 23 04 6D 6F 64 65  F2 82 01 03 CE 23 45 01 03 4F 46 46 02 4F 4E 04 41 55 54 4F"
                " F2 82 01 04 CE 24 67 00 03 05  F2 82 01 05 CE 25 67 01 05 04"
                " F0 26 05 66 6C 61 67 73  F2 82 01 06 CE 26 53 04 01 61 82 01 04 00 01 62 82 01 05 03 01 63 04 02"
                " F2 82 01 09 CE 29 5A 04 02  F2 82 01 0B CE 2B 5A 82 01 09 01"
                " F0 2C 07 70 6F 69 6E 74 5F 74  F2 82 01 0C CE 2C 54 82 01 00"
                " F0 2D 05 73 6D 61 6C 6C  F2 82 01 0D CE 2D 52 00 0A 01 02"
                " F0 2E 04 6D 61 69 6E  F2 82 01 0E CE 2E 78 00 00 00 04 01 04 00"
                " F0 2F 04 72 65 67 73  F2 82 01 0F CE 2F 47 02 04 6D 6F 64 65 05 00 04 03 72 64 79 05 04 01") +
            Be() + Bb3("main.c");
  const char* vars[] = {"vpoint", "vval", "vcolor", "vmode", "vflags", "vgrid", "vpt", "vsmall", "vregs"};
  const uint32_t types[] = {256, 257, 258, 259, 262, 267, 268, 269, 271};
  for (int i = 0; i < 9; ++i) m.debug += Static(0x60 + static_cast<uint32_t>(i), vars[i], types[i], 0x2000 + 8u * i);
  m.debug += Bb4("main", 270, 0x1000) + Auto(0x70, "argc", kShort, 4) + Be(0x103F) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  EXPECT_EQ(AllBoxes(), "");

  struct Want {
    const char* var;
    const char* name;
    int cls;
    uint32_t value, ext;
    std::vector<std::string> members;
  } wants[] = {
      {"vpoint", "point", 8, 4, 0, {"x", "y"}},
      {"vval", "val", 9, 4, 0, {"l", "s"}},
      {"vcolor", "color", 2, 2, 0, {"RED", "GREEN", "BLUE"}},
      {"vmode", "mode", 2, 1, 0, {"OFF", "ON", "AUTO"}},
      {"vflags", "flags", 8, 4, 0, {"a", "b", "c"}},
      {"vgrid", "", 10, 12, 2, {}},
      {"vpt", "point_t", 7, 4, 0, {}},
      {"vsmall", "small", 6, 0, 10, {}},
      {"vregs", "regs", 8, 2, 0, {"mode", "rdy"}},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.var);
    ElementHandle t = TypeOf(w.var);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(NameOf(t), w.name);  // named through the TY's name index
    EXPECT_EQ(symbols::GetTypeClass(t), w.cls);
    EXPECT_EQ(symbols::GetTypeValue(t), w.value);
    EXPECT_EQ(symbols::GetTypeExtVal(t), w.ext);
    std::vector<std::string> members;
    for (ElementHandle mm = symbols::GetTypeMember(t); mm && members.size() < 10; mm = symbols::GetTypeMember(mm))
      members.push_back(NameOf(mm));
    EXPECT_EQ(members, w.members);
  }
  // Enumerator values: GREEN 5 in the 2-byte 'N', AUTO 2 in the 1-byte 'E'.
  ElementHandle green = symbols::GetTypeMember(symbols::GetTypeMember(TypeOf("vcolor")));
  EXPECT_EQ(symbols::GetTypeValue(green), 5u);
  EXPECT_EQ(symbols::GetTypeFlag(TypeOf("vcolor")), 3);
  EXPECT_EQ(symbols::GetTypeFlag(TypeOf("vmode")), 1);
  // Bit fields: a = bits 0-2 (lowest bit 2), b = bits 3-7 (lowest bit 7) on their own bases; c a
  // plain member at byte 2; in the 'G' record mode (4 bits) and rdy (1 bit) are bit fields.
  struct Bits {
    const char* var;
    int index, cls;
    uint32_t value, width;
    const char* base;
  } bits[] = {{"vflags", 0, 12, 2, 3, "unsigned short"}, {"vflags", 1, 12, 7, 5, "short"},
              {"vflags", 2, 11, 2, 0, "short"},          {"vregs", 0, 12, 3, 4, "unsigned short"},
              {"vregs", 1, 12, 4, 1, "unsigned short"}};
  for (const Bits& b : bits) {
    SCOPED_TRACE(std::string(b.var) + " " + std::to_string(b.index));
    ElementHandle mm = symbols::GetTypeMember(TypeOf(b.var));
    for (int i = 0; i < b.index; ++i) mm = symbols::GetTypeMember(mm);
    EXPECT_EQ(symbols::GetTypeClass(mm), b.cls);
    EXPECT_EQ(symbols::GetTypeValue(mm), b.value);
    if (b.cls == 12) {
      EXPECT_EQ(symbols::GetTypeExtVal(mm), b.width);
    }
    EXPECT_EQ(NameOf(symbols::GetTypeType(mm, 1)), b.base);
  }
  // The subrange reads as a signed short; the 2-D array's element is the 3-short row.
  EXPECT_EQ(NameOf(symbols::GetTypeType(TypeOf("vsmall"), 0)), "short");
  ElementHandle row = symbols::GetTypeType(TypeOf("vgrid"), 0);
  EXPECT_EQ(symbols::GetTypeClass(row), 10);
  EXPECT_EQ(symbols::GetTypeExtVal(row), 3u);
  // main's 'x' type: the return type short and one parameter.
  ElementHandle main = symbols::FindFunctionByName("main");
  ASSERT_NE(main, 0u);
  EXPECT_EQ(NameOf(symbols::GetFunctionReturntype(main)), "short");
  EXPECT_EQ(symbols::GetFunctionEnd(main), 0x103Fu);
  ElementHandle argc = symbols::FindSymbolByName(0x1002, "argc");
  ASSERT_NE(argc, 0u);
  EXPECT_EQ(symbols::GetSymbolKind(argc), symbols::kKindParam);
  // The CPU16 has no A6: locals are reached through Z.
  EXPECT_STREQ(symbols::GetStackRegisterName(), "Z");
}

// Members and enumerators take numbers of their own: once a structure and an enumeration are
// completed, char is still char (its number, 1, is the first one a counter that starts at
// 0x80000000 would give when bit-reversed).
TEST_F(EeeLayoutTest, MembersNeverTakeOverAPredefinedType) {
  Module m;
  m.debug = Bb1("prog") + NamedTy(256, 0x20, "point", 'S', Members(4, {{"x", kShort, 0}, {"y", kShort, 2}})) +
            NamedTy(257, 0x21, "color", 'N', Enumerators(2, {{"RED", 0}, {"GREEN", 1}})) + Be() + Bb3("prog") +
            Static(0x22, "pt", 256, 0x2000) + Static(0x23, "col", 257, 0x2004) + Static(0x24, "c", kChar, 0x2006) +
            Static(0x25, "uc", kUChar, 0x2007) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  ElementHandle point = TypeOf("pt");
  ElementHandle color = TypeOf("col");
  ASSERT_EQ(symbols::GetTypeClass(point), 8);
  ASSERT_EQ(symbols::GetTypeClass(color), 2);
  EXPECT_EQ(AllBoxes(), "");  // no "Renaming of 'type'" warning
  for (const char* var : {"c", "uc"}) {
    ElementHandle t = TypeOf(var);
    EXPECT_EQ(symbols::GetTypeClass(t), 0) << var;
    EXPECT_EQ(NameOf(t), std::string(var) == "c" ? "char" : "unsigned char");
    EXPECT_EQ(symbols::GetTypeMember(t), 0u) << var;
  }
  for (ElementHandle mm = symbols::GetTypeMember(point); mm; mm = symbols::GetTypeMember(mm))
    EXPECT_GE(symbols::GetTypeIndex(mm), 32u);
  for (ElementHandle e = symbols::GetTypeMember(color); e; e = symbols::GetTypeMember(e))
    EXPECT_GE(symbols::GetTypeIndex(e), 32u);
  EXPECT_EQ(NameOf(symbols::FindType(1)), "char");
}

// Global types (BB2) serve every module that does not define the index itself; a module's own
// definition of the index wins in that module.
TEST_F(EeeLayoutTest, GlobalTypesServeModulesThatDoNotRedefineThem) {
  Module m;
  m.debug = Bb2() + NamedTy(300, 0x20, "gpair", 'S', Members(4, {{"lo", kShort, 0}, {"hi", kShort, 2}})) + Be() +
            Bb1("one") + Be() + Bb3("one") + Static(0x21, "a", 300, 0x100) + Be() + Bb1("two") +
            NamedTy(300, 0x22, "own", 'U', Members(2, {{"w", kShort, 0}})) + Be() + Bb3("two") +
            Static(0x23, "b", 300, 0x200) + Be() +
            // A second global types block between modules: the modules after it number on.
            Bb2() + NamedTy(301, 0x24, "later", 'E', SimpleEnumerators(1, {"A"})) + Be() + Bb1("three") +
            NamedTy(256, 0x25, "mine", 'S', Members(2, {{"m", kShort, 0}})) + Be() + Bb3("three") +
            Static(0x26, "c", 301, 0x300) + Static(0x27, "d", 256, 0x302) + Static(0x28, "e", 300, 0x304) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  EXPECT_EQ(NameOf(TypeOf("c")), "later");
  EXPECT_EQ(NameOf(TypeOf("d")), "mine");
  EXPECT_EQ(NameOf(TypeOf("e")), "gpair");
  EXPECT_EQ(NameOf(TypeOf("a")), "gpair");
  EXPECT_EQ(symbols::GetTypeClass(TypeOf("a")), 8);
  EXPECT_EQ(NameOf(TypeOf("b")), "own");
  EXPECT_EQ(symbols::GetTypeClass(TypeOf("b")), 9);
}

// Parameters come from the 'x' type's argument count when the block head has none; a
// producer that writes the count after the start address is read as well; a type index below
// 256 in the head is the return type itself.
TEST_F(EeeLayoutTest, FunctionHeadsWithAndWithoutAParameterCount) {
  Module m;
  m.debug = Bb1("f") + NamedTy(256, 0x20, "two", 'x', Procedure(kLong, {kShort, kShort})) +
            NamedTy(257, 0x21, "any", 'x', Procedure(kShort, {}, false)) + Be() + Bb3("f") +
            Bb4("two", 256, 0x100) + Auto(0x30, "a", kShort, 4) + Auto(0x31, "b", kShort, 6) +
            Auto(0x32, "l", kShort, -2) + Be(0x11F) +
            Bb4("counted", kChar, 0x120) + Num(1) + Auto(0x33, "x", kShort, 4) + Auto(0x34, "y", kShort, -2) + Be(0x13F) +
            Bb6("any", 257, 0x140) + Auto(0x35, "z", kShort, -2) + Be(0x15F) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  struct Want {
    uint32_t at;
    const char* var;
    int kind;
  } wants[] = {{0x100, "a", symbols::kKindParam}, {0x100, "b", symbols::kKindParam}, {0x100, "l", symbols::kKindLocal},
               {0x120, "x", symbols::kKindParam}, {0x120, "y", symbols::kKindLocal}, {0x140, "z", symbols::kKindLocal}};
  for (const Want& w : wants) {
    ElementHandle s = symbols::FindSymbolByName(w.at, w.var);
    ASSERT_NE(s, 0u) << w.var;
    EXPECT_EQ(symbols::GetSymbolKind(s), w.kind) << w.var;
  }
  EXPECT_EQ(NameOf(symbols::GetFunctionReturntype(symbols::FindFunctionByName("two"))), "long");
  EXPECT_EQ(NameOf(symbols::GetFunctionReturntype(symbols::FindFunctionByName("counted"))), "char");
  EXPECT_EQ(symbols::GetFunctionEnd(symbols::FindFunctionByName("any")), 0x15Fu);
}

// The linker's publics carry the class in the type-index field (15 a code address) and an
// attribute definition 19 with its element count: they load, with their values.
TEST_F(EeeLayoutTest, LinkerPublicsWithAttributeDefinition19) {
  Module m;
  m.external = Public(0x20, "_main", kCode, 0x1000) + Public(0x21, "_count", kUShort, 0x3000) +
               Public(0x22, "_limit", kUnknown, 0x10, 16) + Public(0x23, "prog.helper", kCode, 0x1100, 8);
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  EXPECT_EQ(AllBoxes(), "");
  uint32_t value = 0;
  const struct {
    const char* name;
    uint32_t value;
  } wants[] = {{"main", 0x1000}, {"count", 0x3000}, {"limit", 0x10}};
  for (const auto& w : wants) {
    EXPECT_EQ(symbols::LookupName(w.name, &value), 1) << w.name;
    EXPECT_EQ(value, w.value) << w.name;
  }
  EXPECT_EQ(symbols::GetSymbolClass(symbols::FindSymbolByName(0, "count")), 4);  // type index 5 gives class 4
  EXPECT_NE(symbols::GetFunction(symbols::FindModule("prog"), "helper"), 0u);
}

}  // namespace
