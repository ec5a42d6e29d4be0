// The Intel OMF reader: code, publics, procedures with their parameters, blocks, locals
// with the pointers made for them, lines, the type leaves (structures with tags and
// self-pointers, arrays, enumerations, bit fields, procedures), the checksum texts of every
// record kind, and damaged files that must end with a message.
#include "expr/expr.h"
#include "loaders/load_state.h"
#include "loaders/loadobj.h"
#include "loaders/omf.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/omf_writer.h"

namespace {

using namespace omfwriter;
using symbols::ElementHandle;

class OmfTest : public loadertest::LoaderTest {
 protected:
  int Load(const std::string& content) {
    return LoadFrom(content, false, [](std::FILE* f) { return loaders::LoadOmf(f); });
  }
  // The first member hangs on the structure and each later one on the member before it, so member
  // n is n + 1 steps along one chain. Counting starts at 0, and a chain that ends early gives 0
  // instead of a handle.
  static ElementHandle Member(ElementHandle structure, int n) {
    ElementHandle m = symbols::GetTypeMember(structure);
    for (int i = 0; i < n && m; ++i) m = symbols::GetTypeMember(m);
    return m;
  }
  static std::string TypeName(ElementHandle t) {
    char name[80] = "";
    symbols::GetTypeName(t, name, 0);
    return name;
  }
};

// Types 32.. : 32 list of member types, 33 list of member names, 34 struct "pair" (alias;
// the structure itself from the counter), 35 pointer to 34, 36 array of 10 shorts,
// 37 list of parameter types, 38 procedure returning short with 2 parameters, 39 list of
// names, 40 list of values, 41 enumeration "colour", 42 bit field "flags".
std::string TypeRecord() {
  // The numbers passed to TRef depend on the order of these leaves: a leaf added or moved shifts
  // the later ones and breaks the references here and in Program. The members take 2 + 2 + 4
  // bytes, which gives the 8 of the structure.
  return Types(List(TRef(6) + TRef(6) + TRef(3)) + List(Str("lo") + Str("hi") + Str("big")) +
               StructType(8, 3, "pair") + PointerType(2, TRef(34)) + ArrayType(20, TRef(6)) +
               List(TRef(6) + TRef(6)) + ProcedureType(TRef(6), 2) + List(Str("red") + Str("green")) +
               List(Num(1) + Num(200)) + EnumType("colour") + BitFieldType(5, 3, "flags"));
}

std::string Program() {
  // Records nest by their order: the locals after the procedure belong to main, those after the
  // block to the block, and the two block ends close them from the inside out. The 6 and 8 that
  // end the procedure's arguments are what GetFunctionOldFpOffset and GetFunctionReturnOffset give
  // back.
  return ModuleHeader("prog") + Ancestor("prog") + TypeRecord() + Content(kCode, 0x1000, {1, 2, 3, 4, 5}) +
         Publics(kCode, {{0x1000, "main", TRef(38)}, {0x2000, "table", TRef(36)}}) +
         Procedure("main", kCode, 0x1000, 0x10, 38, 6, 8) +
         Locals({{kStack, 4, "a", TRef(6)}, {kStack, 6, "b", TRef(6)}, {kStack, 0xFFFA, "p", TRef(34)},
                 {kStack | 0x20, 0xFFF8, "far", TRef(1)}, {kCode | 0x40, 0x3000, "near", TRef(5)}}) +
         Block("", kCode, 0x1004, 0x08) + Locals({{kStack, 0xFFF0, "inner", TRef(7)}}) + BlockEnd() +
         BlockEnd() + Lines(kCode, {{0x1000, 10}, {0x1004, 11}, {0x100C, 12}}) + ModuleEnd() + EndOfFile();
}

TEST_F(OmfTest, ProgramLoadsCodeSymbolsAndLines) {
  ASSERT_EQ(Load(Program()), 0) << AllBoxes();
  EXPECT_EQ(AllBoxes(), "");
  EXPECT_EQ(Ram(0x1000, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_STREQ(symbols::GetStackRegisterName(), "FRAM01");
  ElementHandle prog = symbols::FindModule("prog");
  ASSERT_NE(prog, 0u);
  char file[80] = "";
  symbols::GetModuleFile(prog, file, sizeof file);
  EXPECT_STREQ(file, "prog.c");
  // Publics live in "_Public" with class 0x20.
  ElementHandle table = symbols::FindSymbolByName(0, "table");
  ASSERT_NE(table, 0u);
  EXPECT_EQ(symbols::GetSymbolValue(table), 0x2000u);
  EXPECT_EQ(symbols::GetSymbolClass(table), 0x20);
  // main comes in twice, as a public and as a procedure; this looks up the function, which belongs
  // to the module prog.
  ElementHandle main = symbols::FindFunctionByName("main");
  ASSERT_NE(main, 0u);
  EXPECT_EQ(symbols::GetFunctionModule(main), prog);
  EXPECT_EQ(symbols::GetFunctionOldFpOffset(main), 6);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 8);
  // The return type is reached through the procedure type: main has type 38, which returns
  // TRef(6), the short.
  ElementHandle ret = symbols::GetFunctionReturntype(main);
  EXPECT_EQ(TypeName(ret), "short");
  uint16_t line = 0;
  ElementHandle where = 0;
  line = symbols::FindLineForAddress(0x1004, 0, 0, &where);
  EXPECT_EQ(line, 11);
  EXPECT_EQ(where, prog);
}

// The procedure type says 2 parameters: the first two locals are parameters, the rest
// locals; frame-relative by the stack segment; bits 5 and 6 make pointers.
TEST_F(OmfTest, ProcedureParametersAndLocalClasses) {
  ASSERT_EQ(Load(Program()), 0) << AllBoxes();
  ElementHandle main = symbols::FindFunctionByName("main");
  struct Want {
    const char* name;
    int kind, symbolClass;
    uint32_t value;
  };
  // Kind 3 is a parameter and 2 a local. Only a and b become parameters, because type 38 counts
  // two; p lies in the same stack segment and is a local. Class 0x30 goes with the stack segment,
  // 0x20 with kCode.
  const Want wants[] = {{"a", 3, 0x30, 4}, {"b", 3, 0x30, 6}, {"p", 2, 0x30, 0xFFFA}, {"far", 2, 0x30, 0xFFF8},
                        {"near", 2, 0x20, 0x3000}};
  ElementHandle s = symbols::GetFirstSymbol(main, 0);
  for (const Want& w : wants) {
    ASSERT_NE(s, 0u) << w.name;
    char name[80] = "";
    symbols::GetSymbolName(s, name, 0);
    EXPECT_STREQ(name, w.name);
    EXPECT_EQ(symbols::GetSymbolKind(s), w.kind) << w.name;
    EXPECT_EQ(symbols::GetSymbolClass(s), w.symbolClass) << w.name;
    EXPECT_EQ(symbols::GetSymbolValue(s), w.value) << w.name;
    s = symbols::NextElement(s);
  }
  // The symbol inner is not in this list: it belongs to the block and not to the function itself.
  EXPECT_EQ(s, 0u);
  // 0x1001 lies inside main but before the block at 0x1004, so the lookup starts among the locals
  // of main.
  auto pointerOf = [&](const char* n) { return symbols::GetSymbolType(symbols::FindSymbolByName(0x1001, n)); };
  ElementHandle far = pointerOf("far");
  EXPECT_EQ(symbols::GetTypeClass(far), 4);
  // Bit 5 of the segment byte makes the pointer with flag 6, bit 6 the one with flag 4. The type
  // in the record is the target, not the type of the symbol: TRef(1) and TRef(5) turn up one step
  // further on.
  EXPECT_EQ(symbols::GetTypeFlag(far), 6);
  EXPECT_EQ(TypeName(symbols::GetTypeType(far, 0)), "unsigned char");
  ElementHandle near = pointerOf("near");
  EXPECT_EQ(symbols::GetTypeFlag(near), 4);
  EXPECT_EQ(TypeName(symbols::GetTypeType(near, 0)), "char");
  // Types the reader makes itself are numbered from 0x80000000 up, clear of the numbers that the
  // file's own leaves take from 32.
  EXPECT_GE(symbols::GetTypeIndex(near), 0x80000000u);
}

// A block of length 16 at 0x1000 covers 0x1000-0x1010; a procedure of the same size
// 0x1000-0x100F.
TEST_F(OmfTest, BlockAndProcedureRanges) {
  ASSERT_EQ(Load(ModuleHeader("r") + Ancestor("r") + Procedure("f", kCode, 0x1000, 16, 0, 0, 4) +
                 Block("", kCode, 0x1000, 16) + Locals({{kStack, 2, "x", TRef(6)}}) + BlockEnd() + BlockEnd() +
                 EndOfFile()),
            0)
      << AllBoxes();
  ElementHandle f = symbols::FindFunctionByName("f");
  EXPECT_EQ(symbols::GetFunctionStart(f), 0x1000u);
  EXPECT_EQ(symbols::GetFunctionEnd(f), 0x100Fu);
  ElementHandle b = symbols::GetFirstBlock(f);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(symbols::GetBlockStart(b), 0x1000u);
  EXPECT_EQ(symbols::GetBlockEnd(b), 0x1010u);
  ElementHandle x = symbols::GetFirstSymbol(b, 0);
  // A local inside a block has kind 4, where one directly in a function has kind 2.
  EXPECT_EQ(symbols::GetSymbolKind(x), 4);
}

TEST_F(OmfTest, TypeLeaves) {
  ASSERT_EQ(Load(Program()), 0) << AllBoxes();
  // 34 is the alias "pair" over the structure.
  ElementHandle pair = symbols::FindType(34);
  ASSERT_NE(pair, 0u);
  // Class 5 is an alias: it carries the tag and the number 34, and the structure of class 8 lies
  // one step behind it under a number of its own.
  EXPECT_EQ(symbols::GetTypeClass(pair), 5);
  EXPECT_EQ(TypeName(pair), "pair");
  ElementHandle st = symbols::GetTypeType(pair, 0);
  EXPECT_EQ(symbols::GetTypeClass(st), 8);
  EXPECT_EQ(symbols::GetTypeValue(st), 8u);
  EXPECT_GE(symbols::GetTypeIndex(st), 0x80000000u);
  const char* names[] = {"lo", "hi", "big"};
  // The offsets add up the sizes of the members before: 0, then 2 after one short, then 4 after
  // two.
  const uint32_t offsets[] = {0, 2, 4};
  for (int i = 0; i < 3; ++i) {
    ElementHandle m = Member(st, i);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(symbols::GetTypeClass(m), 11);
    EXPECT_EQ(TypeName(m), names[i]);
    EXPECT_EQ(symbols::GetTypeValue(m), offsets[i]) << names[i];
  }
  EXPECT_EQ(Member(st, 3), 0u);
  // 35 pointer (2 bytes) to the alias; 36 array of 10 shorts; 38 procedure.
  ElementHandle p = symbols::FindType(35);
  EXPECT_EQ(symbols::GetTypeClass(p), 4);
  EXPECT_EQ(symbols::GetTypeFlag(p), 4);
  EXPECT_EQ(symbols::GetTypeType(p, 0), pair);
  ElementHandle a = symbols::FindType(36);
  EXPECT_EQ(symbols::GetTypeClass(a), 10);
  EXPECT_EQ(symbols::GetTypeValue(a), 20u);
  // The record gives 20 bytes and an element type; the count 10 is 20 divided by the 2 bytes of a
  // short.
  EXPECT_EQ(symbols::GetTypeExtVal(a), 10u);
  ElementHandle proc = symbols::FindType(38);
  EXPECT_EQ(symbols::GetTypeClass(proc), 14);
  // The value of a procedure type is its number of parameters, the figure that separates
  // parameters from locals in main.
  EXPECT_EQ(symbols::GetTypeValue(proc), 2u);
  // 41 the enumeration alias "colour" with red = 1, green = 200.
  ElementHandle colour = symbols::FindType(41);
  EXPECT_EQ(symbols::GetTypeClass(colour), 5);
  EXPECT_EQ(TypeName(colour), "colour");
  ElementHandle en = symbols::GetTypeType(colour, 0);
  EXPECT_EQ(symbols::GetTypeClass(en), 2);
  ElementHandle red = symbols::GetTypeMember(en);
  // Enumeration values are chained like structure members, each leading to the next, with 13 as
  // their class and the number as their value.
  ElementHandle green = symbols::GetTypeMember(red);
  EXPECT_EQ(TypeName(red), "red");
  EXPECT_EQ(symbols::GetTypeValue(red), 1u);
  EXPECT_EQ(TypeName(green), "green");
  EXPECT_EQ(symbols::GetTypeValue(green), 200u);
  EXPECT_EQ(symbols::GetTypeClass(green), 13);
  // 42 the bit field alias "flags": value 5, extended value 3.
  ElementHandle flags = symbols::FindType(42);
  EXPECT_EQ(symbols::GetTypeClass(flags), 5);
  ElementHandle bits = symbols::GetTypeType(flags, 0);
  EXPECT_EQ(symbols::GetTypeClass(bits), 12);
  EXPECT_EQ(symbols::GetTypeValue(bits), 5u);
  EXPECT_EQ(symbols::GetTypeExtVal(bits), 3u);
}

TEST_F(OmfTest, PredefinedTypesAndSelfPointer) {
  // 32 pointer to a type not yet defined; 33 and 34 the lists; 35 the structure (no tag),
  // which becomes the target of its member's pointer.
  std::string types = Types(PointerType(4, TRef(35)) + List(TRef(6) + TRef(32)) + List(Str("v") + Str("next")) +
                            StructType(6, 2, ""));
  std::vector<Local> entries;
  // Predefined types have no leaf in the file, so one symbol per number from 0 to 13 is made to
  // reach them; the name carries the number.
  for (uint32_t r = 0; r <= 13; ++r) entries.push_back({kCode, 0x100 + r, "t" + std::to_string(r), TRef(r)});
  entries.push_back({kCode, 0x200, "node", TRef(35)});
  ASSERT_EQ(Load(ModuleHeader("p") + Ancestor("p") + types + Locals(entries) + EndOfFile()), 0) << AllBoxes();
  // The index is the type number. Several numbers share a base type: 0, 4 and 12 are void, and 9
  // to 11 repeat the unsigned types 1 to 3.
  const char* bases[] = {"void", "unsigned char", "unsigned short", "unsigned long", "void", "char", "short",
                         "long", "float", "unsigned char", "unsigned short", "unsigned long", "void"};
  for (uint32_t r = 0; r <= 12; ++r) {
    ElementHandle t = symbols::GetSymbolType(symbols::FindSymbolByName(0, ("t" + std::to_string(r)).c_str()));
    EXPECT_EQ(TypeName(t), bases[r]) << r;
    EXPECT_EQ(symbols::GetTypeClass(t), 0) << r;
  }
  // 13 has no predefined type, so the answer is 0 and not a void type.
  EXPECT_EQ(symbols::GetSymbolType(symbols::FindSymbolByName(0, "t13")), 0u);
  // The structure is type 35 (the pointer 32, the lists 33 and 34).
  ElementHandle node = symbols::GetSymbolType(symbols::FindSymbolByName(0, "node"));
  ASSERT_EQ(symbols::GetTypeClass(node), 8);
  ElementHandle next = Member(node, 1);
  EXPECT_EQ(symbols::GetTypeValue(next), 2u);
  ElementHandle pointer = symbols::GetTypeType(next, 0);
  EXPECT_EQ(symbols::GetTypeClass(pointer), 4);
  // Handles are compared, so the pointer must have been tied to this very structure once it was
  // defined, not to a copy or a placeholder.
  EXPECT_EQ(symbols::GetTypeType(pointer, 0), node);
}

// Every record kind with its checksum off by one gives its own text at the record's file
// position and stops the load.
TEST_F(OmfTest, ChecksumOffByOneNamesTheRecordKind) {
  struct Case {
    int type;
    std::string body;
    const char* text;
  };
  // The texts are compared letter for letter with the reader's messages, so a change in the
  // spelling of one has to be made in both places.
  const Case cases[] = {
      {0x02, Name("m"), "module header"},        {0x04, B(0) + B(0), "module end"},
      {0x06, B(kCode) + W(0x1000) + B(1), "content"}, {0x08, B(kCode), "line numbers"},
      {0x0A, Name("") + B(kCode) + W(0) + W(0) + B(0), "block definition"}, {0x0C, "", "block end"},
      {0x0E, "", "EOF"},                         {0x10, Name("m"), "module ancestor"},
      {0x12, "", "local symbols"},               {0x14, "", "type definition"},
      {0x16, B(kCode), "public definition"},     {0x18, "", "external definitions"},
      {0x20, "", "segment definitiion"},         {0x22, "", "fixup"},
  };
  for (const Case& c : cases) {
    for (int delta : {1, -1}) {
      const std::string lead = ModuleHeader("m");
      ASSERT_EQ(Load(lead + Record(c.type, c.body, delta) + EndOfFile()), 1) << c.text;
      char want[160];
      // The damaged record begins right behind the module header, so the position expected is the
      // header's length, printed in hexadecimal.
      std::snprintf(want, sizeof want, "Check sum is failed in %s record, file position %lx", c.text,
                    static_cast<unsigned long>(lead.size()));
      const std::string boxes = AllBoxes();
      EXPECT_NE(boxes.find(want), std::string::npos) << want << " got " << boxes;
      EXPECT_NE(boxes.find("Load error"), std::string::npos) << boxes;
      // The next pass loads a module named m again and needs an empty database.
      symbols::ResetSymbolDatabase();
    }
  }
}

// Damaged files end with one message each, never by reading outside the record.
TEST_F(OmfTest, BadRecordsStopWithAMessage) {
  const std::string head = ModuleHeader("m") + Ancestor("m");
  struct Case {
    std::string tail;
    const char* text;
  };
  // A name length of 20 with three bytes behind it runs off its record. The two structure cases
  // lack the lists they need: one has none, the other has the types but no names. The array of
  // type 0 has elements of length 0, by which its size cannot be divided to get a count.
  const Case cases[] = {
      {"", "unexpected end of file"},
      {Record(0x30, ""), "unknown record type"},
      {EndOfFile().substr(0, 2), "EOF record"},
      {Record(0x10, B(20) + "abc"), "invalid record length"},
      {Record(0x12, B(kStack) + W(2) + Name("x") + B(0x70)), "invalid type index leaf for index"},
      {Record(0x12, B(11) + W(2) + Name("x") + NoType()), "unknown segment type"},
      {Record(0x04, B(1) + B(0)), "invalid module in module end record"},
      {Types(B(0x41)), "Unknown type leaf 41"},
      {Types(StructType(4, 1, "")), "invalid type leaf in structure record"},
      {Types(List(TRef(6)) + StructType(4, 1, "")), "invalid type leaf in structure record"},
      {Types(ProcedureType(TRef(6), 1)), "invalid type leaf in procedure"},
      {Types(ArrayType(8, TRef(0))), "zero length for type in array type record"},
      {Types(B(0x6C) + Num(0) + B(0x41)), "invalid leaf in enumreation"},
      {Types(B(0x6C) + Num(0) + B(0x5F) + Str("e") + NoType() + NoType() + Num(0) + End()),
       "invalid type leaf in enumeration record"},
      {Types(B(0x6D) + Num(1) + Num(2) + B(0x41)), "invalid string leaf for type definition"},
      {Types(B(0x5E) + Num(8)), "invalid record length"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(head + c.tail), 1) << c.text;
    const std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find(c.text), std::string::npos) << c.text << " got " << boxes;
    symbols::ResetSymbolDatabase();
  }
}

TEST_F(OmfTest, WriteFailureStopsTheLoad) {
  // The fault makes the board fail the write of the content record. It is taken back before the
  // checks, so that it does not stay set while they run.
  board->faults.shifterStuck = true;
  EXPECT_EQ(Load(ModuleHeader("m") + Content(kCode, 0x1000, {1, 2}) + Ancestor("late") + EndOfFile()), 1);
  board->faults.shifterStuck = false;
  const std::string boxes = AllBoxes();
  EXPECT_NE(boxes.find("[Error] Memory write error at 1000"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("[Load error] \nFailed to write data into memory"), std::string::npos) << boxes;
  // The ancestor record behind the failed content was not read, so its module does not exist.
  EXPECT_EQ(symbols::FindModule("late"), 0u);
}

TEST_F(OmfTest, WideSegmentsTakeThirtyTwoBitOffsets) {
  // Each of the addresses needs more than 16 bits; cut to 16, 0x12340 would become 0x2340 and
  // 0x54321 would become 0x4321.
  ASSERT_EQ(Load(ModuleHeader("w") + Ancestor("w") + Content(kWide, 0x12340, {9, 8}) +
                 Publics(kWide, {{0x54321, "far_one", NoType()}}) + Lines(kWide, {{0x12340, 3}}) + EndOfFile()),
            0)
      << AllBoxes();
  EXPECT_EQ(Ram(0x12340, 2), (std::vector<uint8_t>{9, 8}));
  EXPECT_EQ(symbols::GetSymbolValue(symbols::FindSymbolByName(0, "far_one")), 0x54321u);
  EXPECT_EQ(symbols::FindLineForAddress(0x12340, 0, 1, nullptr), 3);
}

TEST_F(OmfTest, DispatcherReadsOmfWhateverTheMode) {
  loaders::InstallOmfReader();
  // Code and symbols are checked in both modes, since the mode does not pick out a part of an OMF
  // file.
  for (int mode : {loaders::kModeCode, loaders::kModeSymbols}) {
    std::FILE* f = Memory(Program());
    // Calling DispatchLoad directly puts the preparation and the finishing of the symbol database
    // on the caller, one on each side of the read.
    symbols::PrepareLoad();
    EXPECT_EQ(loaders::DispatchLoad(0, f, mode, 0), nullptr);
    symbols::FinishLoad();
    EXPECT_STREQ(symbols::GetCompilerName(), "Intel OMF");
    EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{1, 2})) << mode;
    EXPECT_NE(symbols::FindFunctionByName("main"), 0u) << mode;
    EXPECT_EQ(AllBoxes(), "");
    symbols::ResetSymbolDatabase();
  }
}

}  // namespace
