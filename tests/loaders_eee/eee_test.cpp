// The IEEE-695 reader: code and repeat counts, load modes, publics, blocks and variables,
// type numbers of two modules, the refused ATN records, deferred types completed once, the
// C++ class readers, and damaged files that must end cleanly.
#include <cstring>

#include "expr/expr.h"
#include "loaders/eee.h"
#include "loaders/load_state.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "shell/startup.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/loaders_eee/writer.h"

namespace {

using namespace eeewriter;
using symbols::ElementHandle;

// Fixture for the IEEE-695 tests. Load returns the reader's result, and the tests below rely on
// what it tells: 0 is a clean load, 1 a bad module head, 4 a failure in the external part, 5 in
// the debug part and 6 in the data part.
class EeeTest : public loadertest::LoaderTest {
 protected:
  // The content goes through LoadFrom, which hands the reader an open file; the mode is captured
  // by value, so the lambda stays valid wherever it is run.
  int Load(const std::string& content, int mode = loaders::kModeAll) {
    return LoadFrom(content, true, [mode](std::FILE* f) { return loaders::LoadIeee695(f, mode); });
  }
};

// A C module: a structure type, main with a parameter, a local struct and a nested block,
// a static variable, lines, and the public main.
Module ProgramModule() {
  // Several tests depend on the exact numbers of this module. main runs from 0x1000 to 0x100F and
  // its nested block from 0x1004 to 0x100A, so 0x1002 is inside main but before the block, and
  // 0x1006 is inside both. Type 256 is the structure point, which p uses directly, while 257 is a
  // pointer to it.
  Module m;
  m.name = "prog";
  std::vector<uint8_t> code(32, 0);
  m.data = Code(0x1000, code) + Asg();
  m.section = St(1, "ASP", "code") + Ass(1, 32);
  // Index 0x20 has a name but no public record, so the reader has to step over it. The dotted name
  // "prog.helper" is expected to end up as function helper in module prog.
  m.external = Nn(0x20, "skip") + Public(0x21, "_main", kCode, 0x1000) + Public(0x22, "prog.helper", kCode, 0x1010);
  // main's type 'x': returns short, one short argument.
  m.debug = Bb1("prog") + NamedTy(256, 0x20, "point", 'S', Members(4, {{"x", kShort, 0}, {"y", kShort, 2}})) +
            NamedTy(257, 0x21, "pp", 'P', Num(256)) + NamedTy(258, 0x22, "main", 'x', Procedure(kShort, {kShort})) +
            Be() + Bb3("prog") + Static(0x29, "counter", kLong, 0x3000) + Bb4("main", 258, 0x1000) +
            Auto(0x24, "argc", kShort, 6) + Auto(0x25, "p", 256, -4) + Auto(0x26, "__12tmp__x", kShort, -8) +
            Block(0x1004) + Auto(0x27, "inner", kChar, -10) + Be(0x100A) + Be(0x100F) + Be() + Bb5("prog.c") +
            Nn(0x30, "") + Line(0x30, 10, 0x1000) + Line(0x30, 11, 0x1004) + Line(0x30, 12, 0x100A) + Be();
  return m;
}

TEST_F(EeeTest, RepeatCountWritesTheBytesThreeTimes) {
  Module m;
  // The repeat count holds for the next load record and is then used up: 4 bytes three times are
  // 12, and the following record adds its 2 once, which makes 14 bytes from 0x2000 to 0x200D.
  m.data = Sb(1) + Asp(1, 0x2000) + Re(3) + Ld({1, 2, 3, 4}) + Ld({9, 9}) + Asg();
  EXPECT_EQ(Load(File({m})), 0);
  EXPECT_EQ(Ram(0x2000, 14), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9, 9}));
  // The statistics count bytes written to memory after repetition, not the 6 data bytes that stand
  // in the file.
  EXPECT_EQ(loaders::Loaders().stats.bytes, 14u);
}

TEST_F(EeeTest, LoadModesSelectTheParts) {
  Module m = ProgramModule();
  // Replaces the 32 zero bytes at 0x1000 with two nonzero ones, so that memory shows whether the
  // data part was loaded.
  m.data = Code(0x2000, {0xAA, 0xBB}) + Asg();
  EXPECT_EQ(Load(File({m}), loaders::kModeCode), 0);
  EXPECT_EQ(Ram(0x2000, 2), (std::vector<uint8_t>{0xAA, 0xBB}));
  // Code mode must leave the symbol database empty, although the same file carries publics and a
  // full debug part.
  EXPECT_EQ(symbols::GetSymbolCount(), 0u);
  EXPECT_EQ(symbols::GetModuleCount(), 0u);

  // The code load above left 0xAA and 0xBB here. Without clearing them, the check that a symbol
  // load leaves memory alone would fail on old bytes.
  board->ram[0x2000] = 0;
  board->ram[0x2001] = 0;
  EXPECT_EQ(Load(File({m}), loaders::kModeSymbols), 0);
  EXPECT_EQ(Ram(0x2000, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_GT(symbols::GetSymbolCount(), 0u);
}

TEST_F(EeeTest, PublicsFunctionsBlocksAndLines) {
  EXPECT_EQ(Load(File({ProgramModule()})), 0) << AllBoxes();
  EXPECT_EQ(AllBoxes(), "");
  uint32_t value = 0;
  // The public is written as "_main" and stored without its leading underscore, so the lookup with
  // the underscore has to miss.
  EXPECT_EQ(symbols::LookupName("main", &value), 1);
  EXPECT_EQ(value, 0x1000u);
  EXPECT_EQ(symbols::LookupName("_main", &value), 0);
  ElementHandle helperModule = symbols::FindModule("prog");
  ASSERT_NE(helperModule, 0u);
  ElementHandle helper = symbols::GetFunction(helperModule, "helper");
  ASSERT_NE(helper, 0u);
  EXPECT_EQ(symbols::GetFunctionStart(helper), 0x1010u);

  ElementHandle main = symbols::FindFunctionByName("main");
  ASSERT_NE(main, 0u);
  EXPECT_EQ(symbols::GetFunctionStart(main), 0x1000u);
  // The end address comes from the block end record of main, Be(0x100F), and is kept as it stands:
  // it is neither the size nor one past the end.
  EXPECT_EQ(symbols::GetFunctionEnd(main), 0x100Fu);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 4);
  ElementHandle block = symbols::GetFirstBlock(main);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(symbols::GetBlockStart(block), 0x1004u);
  EXPECT_EQ(symbols::GetBlockEnd(block), 0x100Au);

  // Address 0x1002 selects the scope of main. The next checks tell variables apart by kind
  // although argc and inner are both written with Auto: the parameter argc at offset 6 has kind 3,
  // the block's local inner at -10 has kind 4, and the static counter has kind 1.
  ElementHandle argc = symbols::FindSymbolByName(0x1002, "argc");
  ASSERT_NE(argc, 0u);
  EXPECT_EQ(symbols::GetSymbolKind(argc), 3);
  EXPECT_EQ(symbols::GetSymbolClass(argc), 0x30);
  EXPECT_EQ(symbols::GetSymbolValue(argc), 6u);
  // "__12tmp__x" is cleaned to "tmp".
  EXPECT_NE(symbols::FindSymbolByName(0x1002, "tmp"), 0u);
  // The lookup needs an address within 0x1004 to 0x100A, because inner is declared in the nested
  // block and not in main itself.
  ElementHandle inner = symbols::FindSymbolByName(0x1006, "inner");
  ASSERT_NE(inner, 0u);
  EXPECT_EQ(symbols::GetSymbolKind(inner), 4);
  ElementHandle counter = symbols::FindSymbolByName(0x1002, "counter");
  ASSERT_NE(counter, 0u);
  EXPECT_EQ(symbols::GetSymbolValue(counter), 0x3000u);
  EXPECT_EQ(symbols::GetSymbolKind(counter), 1);

  // The lookup also hands back the module that owns the line. Its file name is taken from the line
  // block, "prog.c", and not from the module name "prog".
  ElementHandle module = 0;
  EXPECT_EQ(symbols::FindLineForAddress(0x1004, 0, 0, &module), 11);
  char file[80];
  symbols::GetModuleFile(module, file, sizeof file);
  EXPECT_STREQ(file, "prog.c");
}

TEST_F(EeeTest, DeferredStructureIsCompletedOnFirstUseAndOnce) {
  // Static, so that the completer lambda can count without a capture. It is set to zero separately
  // because a static keeps its value when the test is repeated in one process.
  static int calls;
  calls = 0;
  ASSERT_EQ(Load(File({ProgramModule()})), 0);
  // Set after the load, so the count covers completions asked for by the lookups below. The real
  // work still goes to the loader, which reads the type again from its file position.
  symbols::SetTypeCompleter([](uint32_t position, uint32_t number) {
    ++calls;
    loaders::CompleteIeeeType(position, number);
  });
  ElementHandle p = symbols::FindSymbolByName(0x1002, "p");
  ASSERT_NE(p, 0u);
  uint32_t number = 0;
  // Asking for the type of p is the first use of point and triggers the completion; finding the
  // symbol p is not counted as a use, or the total would exceed 1 here.
  ElementHandle type = symbols::GetSymbolType(p);
  ASSERT_NE(type, 0u);
  EXPECT_EQ(calls, 1);
  number = symbols::GetTypeIndex(type);
  EXPECT_EQ(symbols::GetTypeClass(type), 8);
  EXPECT_EQ(symbols::GetTypeValue(type), 4u);
  // A completed type has position 0. That is how it differs from a deferred one, which still has
  // to be read from the file.
  EXPECT_EQ(symbols::GetTypePos(type), 0u);
  char name[80];
  symbols::GetTypeName(type, name, 64);
  EXPECT_STREQ(name, "point");
  // Members form a chain: the call on the structure gives its first member, and the same call on a
  // member gives the next one.
  ElementHandle x = symbols::GetTypeMember(type);
  ASSERT_NE(x, 0u);
  ElementHandle y = symbols::GetTypeMember(x);
  ASSERT_NE(y, 0u);
  EXPECT_EQ(symbols::GetTypeClass(y), 11);
  EXPECT_EQ(symbols::GetTypeValue(y), 2u);
  symbols::GetTypeName(y, name, 64);
  EXPECT_STREQ(name, "y");
  ElementHandle yType = symbols::GetTypeType(y, 0);
  symbols::GetTypeName(yType, name, 64);
  EXPECT_STREQ(name, "short");
  // A second request must return the same handles and leave the count at 1. Completing again would
  // build a second member list for the same type.
  EXPECT_EQ(symbols::GetSymbolType(p), type);
  EXPECT_EQ(symbols::GetTypeMember(type), x);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(number, symbols::GetTypeIndex(type));
}

TEST_F(EeeTest, TwoModulesWithTypeIndex256GetDifferentNumbers) {
  Module m;
  // Both type blocks define index 256, first as a 2-byte structure and then as a 4-byte union. An
  // index holds just within its own module, so the reader has to map it to a number of its own, or
  // vb and va would share one type.
  m.debug = Bb1("one") + NamedTy(256, 0x20, "a", 'S', Members(2, {{"v", kShort, 0}})) + Be() + Bb3("one") +
            Static(0x21, "va", 256, 0x100) + Be() + Bb1("two") +
            NamedTy(256, 0x20, "b", 'U', Members(4, {{"w", kLong, 0}})) + Be() + Bb3("two") +
            Static(0x21, "vb", 256, 0x200) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  ElementHandle va = symbols::FindSymbolByName(0, "va");
  ElementHandle vb = symbols::FindSymbolByName(0, "vb");
  ASSERT_NE(va, 0u);
  ASSERT_NE(vb, 0u);
  ElementHandle ta = symbols::GetSymbolType(va);
  ElementHandle tb = symbols::GetSymbolType(vb);
  EXPECT_NE(symbols::GetTypeIndex(ta), symbols::GetTypeIndex(tb));
  EXPECT_EQ(symbols::GetTypeClass(ta), 8);
  EXPECT_EQ(symbols::GetTypeClass(tb), 9);
}

TEST_F(EeeTest, EveryTypeLetterIsCompleted) {
  Module m;
  // The indexes of the types refer to short (4), long (6) and char (2).
  m.debug = Bb1("t") + NamedTy(256, 0x20, "arr", 'A', Nums({kShort, 1, 10})) + NamedTy(257, 0x21, "zarr", 'Z', Nums({kLong, 7})) +
            NamedTy(258, 0x22, "color", 'E', SimpleEnumerators(2, {"red", "green"})) +
            NamedTy(259, 0x23, "ptr", 'O', Num(kShort)) + NamedTy(260, 0x24, "alias", 'T', Num(256)) +
            NamedTy(261, 0x25, "range", 'R', Subrange(1, 9, true, 2)) + NamedTy(262, 0x26, "bits", 'g', BitField(false, 3, kUShort)) +
            NamedTy(263, 0x27, "flags", 'S', Members(2, {{"f", 262, 4}, {"s", kChar, 1}})) +
            NamedTy(264, 0x28, "odd", '!', Num(6)) + NamedTy(265, 0x29, "other", 'q', Nums({1, 2})) + Be();
  m.debug += Bb3("t");
  // Variable v0 has type 256, v1 has 257 and so on up to v9 with 265, so a row number in the table
  // below is also the type's offset from 256. The name indexes begin at 0x40 to stay clear of 0x20
  // to 0x29, which the types use.
  for (uint32_t i = 0; i < 10; ++i) m.debug += Static(0x40 + i, "v" + std::to_string(i), 256 + i, 0x10 * i);
  m.debug += Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  auto typeOf = [](int i) { return symbols::GetSymbolType(symbols::FindSymbolByName(0, ("v" + std::to_string(i)).c_str())); };
  // A flag of -1 means that the flag is not compared. For class 12 the value is skipped as well.
  struct Want { int var, cls, flag; uint32_t value, ext; };
  // The sizes follow from the records. Bounds 1 to 10 of a 2-byte short give 10 elements and 20
  // bytes; the 'Z' array with upper index 7 of a 4-byte long gives 8 elements and 32 bytes. The
  // alias to type 256 takes over its 20, and the subrange keeps its bounds 1 and 9 as value and
  // extra value.
  const Want wants[] = {{0, 3, -1, 20, 10}, {1, 10, -1, 32, 8}, {2, 2, 3, 2, 0}, {3, 4, 4, 2, 0},
                        {4, 7, -1, 20, 0}, {5, 6, 3, 1, 9}, {6, 12, -1, 0, 3}, {7, 8, -1, 2, 0},
                        {8, 0, 0, 6, 0}, {9, 0, 6, 0, 0}};
  for (const Want& w : wants) {
    ElementHandle t = typeOf(w.var);
    ASSERT_NE(t, 0u) << w.var;
    EXPECT_EQ(symbols::GetTypeClass(t), w.cls) << w.var;
    if (w.flag >= 0) {
      EXPECT_EQ(symbols::GetTypeFlag(t), w.flag) << w.var;
    }
    if (w.cls != 12) {
      EXPECT_EQ(symbols::GetTypeValue(t), w.value) << w.var;
    }
    EXPECT_EQ(symbols::GetTypeExtVal(t), w.ext) << w.var;
  }
  // The inner call gives the first enumerator, red, and the outer one the next, green. Simple
  // enumerators are numbered from 0 in the order of the file, so green is 1.
  ElementHandle green = symbols::GetTypeMember(symbols::GetTypeMember(typeOf(2)));
  EXPECT_EQ(symbols::GetTypeClass(green), 13);
  EXPECT_EQ(symbols::GetTypeValue(green), 1u);
  // The bit-field member is a bit-field record: bit offset 4, width 3, so its lowest bit is bit 6.
  ElementHandle f = symbols::GetTypeMember(typeOf(7));
  EXPECT_EQ(symbols::GetTypeClass(f), 12);
  // The value is the offset of the field's last bit: 4 + 3 - 1 = 6. The width of 3 is kept apart,
  // in the extra value.
  EXPECT_EQ(symbols::GetTypeValue(f), 6u);
  EXPECT_EQ(symbols::GetTypeExtVal(f), 3u);
  ElementHandle s = symbols::GetTypeMember(f);
  EXPECT_EQ(symbols::GetTypeClass(s), 11);
  EXPECT_EQ(symbols::GetTypeValue(s), 1u);
  char name[80];
  symbols::GetTypeName(symbols::GetTypeType(typeOf(3), 0), name, 64);
  EXPECT_STREQ(name, "short");
}

TEST_F(EeeTest, CxxClassRecordsAndTheOnDemandReaders) {
  Module m;
  // Base gets a class record without a base class, and Derived one whose 'b' entry names Base.
  // Derived has two methods under different codes, get under 'm' and put under 'v', and the
  // readers have to find both. The 'F' record supplies the source file name of the module.
  m.debug = Bb1("cls") + NamedTy(256, 0x20, "Base", 'S', Members(2, {{"b", kShort, 0}})) +
            NamedTy(257, 0x21, "Derived", 'S', Members(4, {{"d", kShort, 2}})) + Be() + Bb3("cls") + Bb4("f", 0, 0x500) +
            ClassRecord({Value('T'), Value('h'), NameItem("Base"), Value('d'), Value(0), NameItem("b"), NameItem("b")}) +
            ClassRecord({Value('T'), Value('h'), NameItem("Derived"), Value('b'), Value(0), NameItem("Base"), Value(0),
                         NameItem("Base"), Value('o'), Value(4), NameItem("x"), Value(1), Value('m'), Value(0),
                         NameItem("get"), NameItem("get__7DerivedFv"), Value(0), Value('v'), Value(0), NameItem("put"),
                         NameItem("put__7DerivedFi"), Value(0), Value(1), Value('s')}) +
            ClassRecord({Value('F'), NameItem("cls.cpp")}) + Be(0x510) + Static(0x25, "obj", 257, 0x400) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  ElementHandle obj = symbols::FindSymbolByName(0, "obj");
  ASSERT_NE(obj, 0u);
  ElementHandle type = symbols::GetSymbolType(obj);
  // For a structure with a class record the extra value is the file position of that record. The
  // on-demand readers start from it, and 0 would mean that no record was linked to the type.
  uint32_t position = symbols::GetTypeExtVal(type);
  ASSERT_NE(position, 0u);
  std::string base;
  EXPECT_EQ(loaders::GetCxxBaseClass(position, &base), 1);
  EXPECT_EQ(base, "Base");
  ElementHandle baseTag = symbols::FindSymbolByName(0, "Base");
  ElementHandle derivedTag = symbols::FindSymbolByName(0, "Derived");
  ASSERT_NE(derivedTag, 0u);
  // The auxiliary value numbers the classes in file order, so Derived, which follows Base
  // directly, is one higher.
  EXPECT_EQ(symbols::GetSymbolAuxiliary(derivedTag), symbols::GetSymbolAuxiliary(baseTag) + 1);
  // The tag symbol's value serves as a record position too. Base has no 'b' entry, so the answer
  // is 0.
  EXPECT_EQ(loaders::GetCxxBaseClass(symbols::GetSymbolValue(baseTag), &base), 0);

  std::string linkage, method;
  // The method readers work from the place that the seek has set, so the test seeks again before
  // every new search or walk. A search that follows another without it would not start at the head
  // of the class.
  ASSERT_EQ(loaders::SeekCxxClass(position), 1);
  EXPECT_EQ(loaders::FindCxxMethod("put", &linkage), 1);
  EXPECT_EQ(linkage, "put__7DerivedFi");
  ASSERT_EQ(loaders::SeekCxxClass(position), 1);
  EXPECT_EQ(loaders::FindCxxMethod("none", &linkage), 0);
  ASSERT_EQ(loaders::SeekCxxClass(position), 1);
  std::vector<std::string> methods;
  // The first call passes 1 to begin the walk and later calls pass 0 to go on from the last
  // method; a return of 0 ends it.
  for (int start = 1; loaders::NextCxxMethod(start, &method, &linkage); start = 0) methods.push_back(method + "=" + linkage);
  EXPECT_EQ(methods, (std::vector<std::string>{"get=get__7DerivedFv", "put=put__7DerivedFi"}));
  char file[80];
  symbols::GetModuleFile(symbols::FindModule("cls"), file, sizeof file);
  EXPECT_STREQ(file, "cls.cpp");

  // The evaluator's hooks: the base class by name and the method walk.
  expr::CxxHooks& hooks = expr::GetCxxHooks();
  ASSERT_NE(hooks.getBaseClass, nullptr);
  // The hook takes and returns type handles instead of file positions, and gives 0 for a name that
  // is not a base of the class.
  EXPECT_EQ(hooks.getBaseClass(type, "Base"), symbols::GetSymbolType(baseTag));
  EXPECT_EQ(hooks.getBaseClass(type, "Other"), 0u);
  char name[72];
  std::vector<std::string> walked;
  // Each handle returned is passed back in to get the next method, and 0 ends the walk. The limit
  // of 64 is below the 72 bytes of the buffer.
  for (uint32_t h = hooks.findMethod(type, name, 64); h; h = hooks.nextMethod(type, h, name, 64)) walked.push_back(name);
  EXPECT_EQ(walked, (std::vector<std::string>{"get", "put"}));
}

TEST_F(EeeTest, RefusedAtnRecordsAndBlockErrors) {
  struct Case {
    std::string debug;
    const char* message;
  };
  // Opens a function block and leaves it open. Cases that close it add Be(1) for the function and
  // then Be() for the module; others break off inside it on purpose.
  const std::string f = Bb4("f", 0, 0);
  // The texts are fragments that are searched for in the message boxes, since a full message may
  // go on with a file position that changes with the layout of the test file.
  const Case cases[] = {
      {Bb3("m") + Nn(0x20, "") + Line(0x20, 5, 0x100) + Be(), "\nNot valid block for n3(7) of ATN record.("},
      {Bb3("m") + Atn(0x20, 0, 1, {2}) + Be(), "\nNot valid block for n3(1) of ATN record.("},
      {Bb3("m") + Atn(0x20, 0, 50) + Be(), "\nThis(n3 = 50) is not belong to debug part.("},
      {Bb5("m") + Atn(0x20, 0, 65) + Id("x") + Be(), "\nAsk for ATN 65 record.("},
      {Bb3("m") + Atn(0x20, 0, 99) + Be(), "\nNot valid n3 value for ATN record.("},
      {Bb3("m") + f + Atn(0x20, 0, 11) + Be(1) + Be(), "(reserved for FORTRAN)"},
      {Bb3("m") + f + Atn(0x20, 0, 12) + Be(1) + Be(), "(Based variable)"},
      {BbHead(7, "m") + Be(), "\nUnrecognized block type 7 at "},
      {Bb3("m") + Bb1("x") + Be() + Be(), "\nBlock Type 3: not allowed block type(1) nested inside"},
      {Bb3("m") + B(0xE5) + Be(), "\nBlock type 3, Bad object file, file position"},
      {Bb1("m") + B(0xE5), "\nBlock type 1, file position"},
      {Bb2() + B(0xE5), "Block type 2 is never ended, file position"},
      // A producer's parameter count of 1 with no parameter behind it.
      {Bb3("m") + f + Num(1) + B(0xE5), "\nBlock type 4, file position"},
      {Bb3("m") + f + Bb4("g", 0, 0) + Be(), "\nBlock Type 4: not allowed block type(4)"},
      {Bb3("m") + Nn(0x20, "s") + Atn(0x20, 0, 3) + B(0xE5), "Bad ASN record head pair at "},
      {Bb3("m") + f + ClassRecord({Value('Q')}) + Be(1) + Be(), "unknown record-code for c++ record(category 80)"},
      {Bb3("m") + f + ClassRecord({Value('T'), Value('k'), NameItem("C")}) + Be(1) + Be(),
       "unknown type class for c++ record"},
      {Bb3("m") + f + ClassRecord({Value('T'), Value('h'), NameItem("C"), Value('#')}) + Be(1) + Be(),
       "record id-code, file position"},
  };
  for (const Case& c : cases) {
    Module m;
    m.debug = c.debug;
    // Whatever the record, a refusal in the debug part has to end the load with 5; the message
    // tells the cases apart.
    EXPECT_EQ(Load(File({m})), 5) << c.message;
    std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find(c.message), std::string::npos) << c.message << " got " << boxes;
    // Drops what was stored before the error, so that names such as "m" and "f" from one case do
    // not meet those of the next.
    symbols::ResetSymbolDatabase();
  }
  Module m;
  // The same input as the first case, because it raises two messages. The result was checked in
  // the loop, so just the second text is looked for here.
  m.debug = Bb3("m") + Nn(0x20, "") + Line(0x20, 5, 0x100) + Be();
  Load(File({m}));
  EXPECT_NE(AllBoxes().find("Invalid ATN record attribute with block type 3 at "), std::string::npos);
}

TEST_F(EeeTest, DataAndExternalErrors) {
  Module ir;
  // The data part begins in a valid way and then meets a record it has to refuse; the same holds
  // for the 0xFA byte in the next module.
  ir.data = Code(0x100, {}) + B(0xE3) + Num(1);
  EXPECT_EQ(Load(File({ir})), 6);
  Module lt;
  lt.data = Code(0x100, {}) + B(0xFA);
  EXPECT_EQ(Load(File({lt})), 6);
  Module ati;
  // The 9 stands where the other publics pass kCode, and it must be refused in the external part,
  // hence the result 4.
  ati.external = Public(0x20, "_x", 9, 0x10);
  EXPECT_EQ(Load(File({ati})), 4);
  EXPECT_NE(AllBoxes().find("Bad ATI record at "), std::string::npos);
}

TEST_F(EeeTest, DamagedFilesEndCleanly) {
  const std::string good = File({ProgramModule()});
  // Every truncation of the file.
  for (size_t n = 0; n < good.size(); ++n) {
    // The result is not compared, since it depends on where the cut falls. The point is that the
    // load returns, from the empty file at n = 0 up to the file that lacks its last byte.
    Load(good.substr(0, n));
    symbols::ResetSymbolDatabase();
    Boxes();
  }
  // A name length of 0x80 or more, counts past the end, deep nesting.
  Module longName;
  longName.debug = Bb1("m") + Nn(0x20, "");
  // An empty name ends with its length byte, so the last byte of the string is the length, and
  // 0x90 replaces the 0.
  longName.debug.back() = static_cast<char>(0x90);
  EXPECT_EQ(Load(File({longName})), 5);
  Module count;
  // The count announces 0x7FFFFFFF bytes but "abc" is the start of what follows, so the reader
  // must stop on the file's end or contents and not rely on the count.
  count.data = Sb(1) + Asp(1, 0) + B(0xED) + Num4(0x7FFFFFFF) + "abc";
  EXPECT_EQ(Load(File({count})), 6);
  Module members;
  // The member's name claims 0x7F characters and two are present before the debug part breaks off.
  members.debug = Bb1("m") + Ty(256, 0, 'S', Num(4) + B(0x7F) + "ab");
  EXPECT_EQ(Load(File({members})), 5);
  Module deep;
  deep.debug = Bb3("m") + Bb4("f", 0, 0);
  // Nesting has to be refused by an error at some depth. Following 5000 open blocks by recursion
  // could exhaust the stack.
  for (int i = 0; i < 5000; ++i) deep.debug += Block(0);
  EXPECT_EQ(Load(File({deep})), 5);
  EXPECT_NE(AllBoxes().find("not allowed block type(6) nested inside"), std::string::npos);
  Module chain;
  chain.debug = Bb1("m");
  // Type 256 is an alias of 257, that one of 258, and so on; the last, 3255, names 3256, which is
  // not defined. The load must succeed, and asking for the type of top must give an alias, class
  // 7, without trouble from the length of the chain or its open end.
  for (uint32_t i = 0; i < 3000; ++i) chain.debug += Ty(256 + i, 0, 'T', Num(257 + i));
  chain.debug += Be() + Bb3("m") + Static(0x20, "top", 256, 0) + Be();
  EXPECT_EQ(Load(File({chain})), 0);
  symbols::ElementHandle top = symbols::FindSymbolByName(0, "top");
  ASSERT_NE(top, 0u);
  EXPECT_EQ(symbols::GetTypeClass(symbols::GetSymbolType(top)), 7);
  Module repeat;
  repeat.data = Code(0, {}) + Re(0xFFFFFFFF) + Ld({1, 2});
  Load(File({repeat}));  // ends at the end of the address space or at a write error
  // A part offset past the end and a bad module head.
  std::string file = File({ProgramModule()});
  // The search finds the three bytes that begin a part's offset record. Adding 4 passes them and
  // one byte more, so that 0x7F lands in the offset itself and makes it far larger than the file.
  file[file.find(std::string("\xE2\xD7\x04", 3)) + 4] = 0x7F;
  Load(file);
  // The file ends right after a name length of 0x90, so the module head cannot be read and the
  // result is 1.
  EXPECT_EQ(Load(std::string("\xE0\x90", 2)), 1);
}

TEST_F(EeeTest, VerboseTraceInDebugMode) {
  Module m = ProgramModule();
  // Adds a trailer with a starting address, which the trace is expected to report.
  m.trailer = Asg();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The trace file is opened under a relative name, so the test moves to its own directory first
  // to keep EEE.dat out of the caller's.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  shell::Startup().debug = true;
  EXPECT_EQ(Load(File({m})), 0);
  // The debug switch is shared by the whole process and is turned off at once, or later loads
  // would write traces too.
  shell::Startup().debug = false;
  std::FILE* f = std::fopen("EEE.dat", "r");
  // The old directory is restored before the check for a null file, so a missing trace does not
  // leave the following tests in this directory.
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_NE(f, nullptr);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  for (const char* want : {"CPU 68HC16\n", "Load Module: prog\n", "8 bits, 4 bytes  MSB first\n", "abs code\n",
                           " Name\"code\"", "Starting address: \n"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text;
}

TEST_F(EeeTest, AssemblerModulesAndGlobalVariables) {
  Module m;
  // An assembler module as the notes show it (object file, tool 209, version, date) with a
  // section block, assembler statics (ATN 19 with their ASN) and a constant (ATN 16).
  const std::string head = Bb10("start", "", 209, "1.00", {1995, 6, 1, 12, 0, 0});
  // The same head appears twice and must lead to one module "start". _stack gets its value 0x7F0
  // in the first block and is named again in "c" by an ATN 5 record without a value, which must
  // not replace it. limit has such a record alone and still has to become a symbol.
  m.debug = head + Global(0x20, "_stack", kLong, 0x7F0) + Nn(0x21, "L1") + Atn(0x21, 0, 19, {1}) + Asn(0x21, 0x1234) +
            Nn(0x22, "K") + Atn(0x22, 0, 16, {3}) + Asn(0x22, 3) + Bb11(1, 1, 0x1100) + B(0x90) + Num(7) + Be(0x120) +
            Be() + head + Nn(0x23, "limit") + Atn(0x23, kShort, 5) + Be() + Bb3("c") + Nn(0x24, "_stack") +
            Atn(0x24, kLong, 5) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  EXPECT_EQ(AllBoxes(), "");
  EXPECT_EQ(symbols::GetModuleCount(), 3u);  // "start" once, "_Global", "c"
  uint32_t value = 0;
  // Here the leading underscore is kept, unlike that of the public "_main" in the external part.
  EXPECT_EQ(symbols::LookupName("_stack", &value), 1);
  EXPECT_EQ(value, 0x7F0u);
  ElementHandle limit = symbols::FindSymbolByName(0, "limit");
  ASSERT_NE(limit, 0u);
  // limit has no value in the file, so the test checks its class and not an address.
  EXPECT_EQ(symbols::GetSymbolClass(limit), 0x20);
}

}  // namespace
