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

class EeeTest : public loadertest::LoaderTest {
 protected:
  int Load(const std::string& content, int mode = loaders::kModeAll) {
    std::FILE* f = Memory(content);
    loaders::Loaders().keptOpen = f;  // closed by the fixture's ResetLoaders
    symbols::PrepareLoad();
    int r = loaders::LoadIeee695(f, mode);
    symbols::FinishLoad();
    return r;
  }
  static std::string AllBoxes() {
    std::string all;
    for (const std::string& b : Boxes()) all += b + "|";
    return all;
  }
};

// A C module: a structure type, main with a parameter, a local struct and a nested block,
// a static variable, lines, and the public main.
Module ProgramModule() {
  Module m;
  m.name = "prog";
  std::vector<uint8_t> code(32, 0);
  m.data = Asp(0, 0x1000) + Ld(code) + Asg();
  m.section = St(0, "ASP", "code") + Ass(0, 32);
  m.external = Nn(1, "skip") + Public(2, "_main", 0, 0x1000) + Public(3, "prog.helper", 15, 0x1010);
  m.debug = Bb(1, "prog") + Nn(1, "point") + Struct(256, 'S', 4, {{4, "x", 0}, {4, "y", 2}}) +
            Nn(2, "pp") + Ty(257, 'P', Num(256)) + Be() +
            Bb(3, "prog") + Nn(9, "counter") + Atn(9, 5, 3) + Asn(9, 0x3000) +
            Function(4, "main", 3, 0x1000, 1) + Nn(4, "argc") + Atn(4, 3, 1, {6}) +
            Auto(5, "p", 256, 0xFFFFFFFC) + Auto(6, "__12tmp__x", 3, 0xFFFFFFF8) +
            Function(6, "", 0, 0x1004, 0) + Auto(7, "inner", 2, 0xFFFFFFF6) + Be({0x100A}) +
            Be({0x100F}) + Be() +
            Bb(5, "prog.c") + Line(10, 0x1000) + Line(11, 0x1004) + Line(12, 0x100A) + Be();
  return m;
}

TEST_F(EeeTest, RepeatCountWritesTheBytesThreeTimes) {
  Module m;
  m.data = Asp(0, 0x2000) + Re(3) + Ld({1, 2, 3, 4}) + Ld({9, 9}) + Asg();
  EXPECT_EQ(Load(File({m})), 0);
  EXPECT_EQ(Ram(0x2000, 14), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9, 9}));
  EXPECT_EQ(loaders::Loaders().stats.bytes, 14u);
}

TEST_F(EeeTest, LoadModesSelectTheParts) {
  Module m = ProgramModule();
  m.data = Asp(0, 0x2000) + Ld({0xAA, 0xBB}) + Asg();
  EXPECT_EQ(Load(File({m}), loaders::kModeCode), 0);
  EXPECT_EQ(Ram(0x2000, 2), (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(symbols::GetSymbolCount(), 0u);
  EXPECT_EQ(symbols::GetModuleCount(), 0u);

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
  EXPECT_EQ(symbols::GetFunctionEnd(main), 0x100Fu);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(main), 4);
  ElementHandle block = symbols::GetFirstBlock(main);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(symbols::GetBlockStart(block), 0x1004u);
  EXPECT_EQ(symbols::GetBlockEnd(block), 0x100Au);

  ElementHandle argc = symbols::FindSymbolByName(0x1002, "argc");
  ASSERT_NE(argc, 0u);
  EXPECT_EQ(symbols::GetSymbolKind(argc), 3);
  EXPECT_EQ(symbols::GetSymbolClass(argc), 0x30);
  EXPECT_EQ(symbols::GetSymbolValue(argc), 6u);
  // "__12tmp__x" is cleaned to "tmp".
  EXPECT_NE(symbols::FindSymbolByName(0x1002, "tmp"), 0u);
  ElementHandle inner = symbols::FindSymbolByName(0x1006, "inner");
  ASSERT_NE(inner, 0u);
  EXPECT_EQ(symbols::GetSymbolKind(inner), 4);
  ElementHandle counter = symbols::FindSymbolByName(0x1002, "counter");
  ASSERT_NE(counter, 0u);
  EXPECT_EQ(symbols::GetSymbolValue(counter), 0x3000u);
  EXPECT_EQ(symbols::GetSymbolKind(counter), 1);

  ElementHandle module = 0;
  EXPECT_EQ(symbols::FindLineForAddress(0x1004, 0, 0, &module), 11);
  char file[80];
  symbols::GetModuleFile(module, file, sizeof file);
  EXPECT_STREQ(file, "prog.c");
}

TEST_F(EeeTest, DeferredStructureIsCompletedOnFirstUseAndOnce) {
  static int calls;
  calls = 0;
  ASSERT_EQ(Load(File({ProgramModule()})), 0);
  symbols::SetTypeCompleter([](uint32_t position, uint32_t number) {
    ++calls;
    loaders::CompleteIeeeType(position, number);
  });
  ElementHandle p = symbols::FindSymbolByName(0x1002, "p");
  ASSERT_NE(p, 0u);
  uint32_t number = 0;
  ElementHandle type = symbols::GetSymbolType(p);
  ASSERT_NE(type, 0u);
  EXPECT_EQ(calls, 1);
  number = symbols::GetTypeIndex(type);
  EXPECT_EQ(symbols::GetTypeClass(type), 8);
  EXPECT_EQ(symbols::GetTypeValue(type), 4u);
  EXPECT_EQ(symbols::GetTypePos(type), 0u);
  char name[80];
  symbols::GetTypeName(type, name, 64);
  EXPECT_STREQ(name, "point");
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
  EXPECT_EQ(symbols::GetSymbolType(p), type);
  EXPECT_EQ(symbols::GetTypeMember(type), x);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(number, symbols::GetTypeIndex(type));
}

TEST_F(EeeTest, TwoModulesWithTypeIndex256GetDifferentNumbers) {
  Module m;
  m.debug = Bb(1, "one") + Nn(1, "a") + Struct(256, 'S', 2, {{3, "v", 0}}) + Be() + Bb(3, "one") +
            Nn(2, "va") + Atn(2, 256, 3) + Asn(2, 0x100) + Be() + Bb(1, "two") + Nn(1, "b") +
            Struct(256, 'U', 4, {{5, "w", 0}}) + Be() + Bb(3, "two") + Nn(2, "vb") + Atn(2, 256, 3) +
            Asn(2, 0x200) + Be();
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
  m.debug = Bb(1, "t") + Nn(1, "arr") + Ty(256, 'A', Nums({4, 1, 10})) + Nn(2, "zarr") + Ty(257, 'Z', Nums({6, 7})) +
            Nn(3, "color") + Enum(258, 2, {"red", "green"}) + Nn(4, "ptr") + Ty(259, 'O', Num(4)) +
            Nn(5, "alias") + Ty(260, 'T', Num(256)) + Nn(6, "range") + Ty(261, 'R', Nums({1, 9, 3})) +
            Nn(7, "bits") + Ty(262, 'g', Nums({4, 3})) + Nn(8, "flags") + Struct(263, 'G', 2, {{262, "f", 4}, {4, "s", 8}}) +
            Nn(9, "odd") + Ty(264, '!', Num(6)) + Nn(10, "other") + Ty(265, 'q', Nums({1, 2})) + Be();
  m.debug += Bb(3, "t");
  for (uint32_t i = 0; i < 10; ++i) m.debug += Nn(20 + i, "v" + std::to_string(i)) + Atn(20 + i, 256 + i, 3) + Asn(0, 0x10 * i);
  m.debug += Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  auto typeOf = [](int i) { return symbols::GetSymbolType(symbols::FindSymbolByName(0, ("v" + std::to_string(i)).c_str())); };
  struct Want { int var, cls, flag; uint32_t value, ext; };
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
  ElementHandle green = symbols::GetTypeMember(symbols::GetTypeMember(typeOf(2)));
  EXPECT_EQ(symbols::GetTypeClass(green), 13);
  EXPECT_EQ(symbols::GetTypeValue(green), 1u);
  // The bit-field member is the bit-field record itself: offset 4, width 3.
  ElementHandle f = symbols::GetTypeMember(typeOf(7));
  EXPECT_EQ(symbols::GetTypeClass(f), 12);
  EXPECT_EQ(symbols::GetTypeValue(f), 6u);
  ElementHandle s = symbols::GetTypeMember(f);
  EXPECT_EQ(symbols::GetTypeClass(s), 11);
  EXPECT_EQ(symbols::GetTypeValue(s), 1u);
  char name[80];
  symbols::GetTypeName(symbols::GetTypeType(typeOf(3), 0), name, 64);
  EXPECT_STREQ(name, "short");
}

TEST_F(EeeTest, CxxClassRecordsAndTheOnDemandReaders) {
  Module m;
  m.debug = Bb(1, "cls") + Nn(1, "Base") + Struct(256, 'S', 2, {{3, "b", 0}}) + Nn(2, "Derived") +
            Struct(257, 'S', 4, {{3, "d", 2}}) + Be() + Bb(3, "cls") + Function(4, "f", 0, 0x500, 0) +
            ClassRecord({Value('T'), Value('h'), NameItem("Base"), Value('d'), Value(0), NameItem("b"), NameItem("b")}) +
            ClassRecord({Value('T'), Value('h'), NameItem("Derived"), Value('b'), Value(0), NameItem("Base"), Value(0),
                         NameItem("Base"), Value('o'), Value(4), NameItem("x"), Value(1), Value('m'), Value(0),
                         NameItem("get"), NameItem("get__7DerivedFv"), Value(0), Value('v'), Value(0), NameItem("put"),
                         NameItem("put__7DerivedFi"), Value(0), Value(1), Value('s')}) +
            ClassRecord({Value('F'), NameItem("cls.cpp")}) + Be({0x510}) + Nn(5, "obj") + Atn(5, 257, 3) +
            Asn(5, 0x400) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  ElementHandle obj = symbols::FindSymbolByName(0, "obj");
  ASSERT_NE(obj, 0u);
  ElementHandle type = symbols::GetSymbolType(obj);
  uint32_t position = symbols::GetTypeExtVal(type);
  ASSERT_NE(position, 0u);
  std::string base;
  EXPECT_EQ(loaders::GetCxxBaseClass(position, &base), 1);
  EXPECT_EQ(base, "Base");
  ElementHandle baseTag = symbols::FindSymbolByName(0, "Base");
  ElementHandle derivedTag = symbols::FindSymbolByName(0, "Derived");
  ASSERT_NE(derivedTag, 0u);
  EXPECT_EQ(symbols::GetSymbolAuxiliary(derivedTag), symbols::GetSymbolAuxiliary(baseTag) + 1);
  EXPECT_EQ(loaders::GetCxxBaseClass(symbols::GetSymbolValue(baseTag), &base), 0);

  std::string linkage, method;
  ASSERT_EQ(loaders::SeekCxxClass(position), 1);
  EXPECT_EQ(loaders::FindCxxMethod("put", &linkage), 1);
  EXPECT_EQ(linkage, "put__7DerivedFi");
  ASSERT_EQ(loaders::SeekCxxClass(position), 1);
  EXPECT_EQ(loaders::FindCxxMethod("none", &linkage), 0);
  ASSERT_EQ(loaders::SeekCxxClass(position), 1);
  std::vector<std::string> methods;
  for (int start = 1; loaders::NextCxxMethod(start, &method, &linkage); start = 0) methods.push_back(method + "=" + linkage);
  EXPECT_EQ(methods, (std::vector<std::string>{"get=get__7DerivedFv", "put=put__7DerivedFi"}));
  char file[80];
  symbols::GetModuleFile(symbols::FindModule("cls"), file, sizeof file);
  EXPECT_STREQ(file, "cls.cpp");

  // The evaluator's hooks: the base class by name and the method walk.
  expr::CxxHooks& hooks = expr::GetCxxHooks();
  ASSERT_NE(hooks.getBaseClass, nullptr);
  EXPECT_EQ(hooks.getBaseClass(type, "Base"), symbols::GetSymbolType(baseTag));
  EXPECT_EQ(hooks.getBaseClass(type, "Other"), 0u);
  char name[72];
  std::vector<std::string> walked;
  for (uint32_t h = hooks.findMethod(type, name, 64); h; h = hooks.nextMethod(type, h, name, 64)) walked.push_back(name);
  EXPECT_EQ(walked, (std::vector<std::string>{"get", "put"}));
}

TEST_F(EeeTest, RefusedAtnRecordsAndBlockErrors) {
  struct Case {
    std::string debug;
    const char* message;
  };
  const Case cases[] = {
      {Bb(3, "m") + Line(5, 0x100) + Be(), "\nNot valid block for n3(7) of ATN record.("},
      {Bb(3, "m") + Atn(0, 0, 1, {2}) + Be(), "\nNot valid block for n3(1) of ATN record.("},
      {Bb(3, "m") + Atn(0, 0, 50) + Be(), "\nThis(n3 = 50) is not belong to debug part.("},
      {Bb(5, "m") + Atn(0, 0, 65) + Id("x") + Be(), "\nAsk for ATN 65 record.("},
      {Bb(3, "m") + Atn(0, 0, 99) + Be(), "\nNot valid n3 value for ATN record.("},
      {Bb(3, "m") + Function(4, "f", 0, 0, 0) + Atn(0, 0, 11) + Be({1}) + Be(), "(reserved for FORTRAN)"},
      {Bb(3, "m") + Function(4, "f", 0, 0, 0) + Atn(0, 0, 12) + Be({1}) + Be(), "(Based variable)"},
      {Bb(7, "m") + Be(), "\nUnrecognized block type 7 at "},
      {Bb(3, "m") + Bb(1, "x") + Be() + Be(), "\nBlock Type 3: not allowed block type(1) nested inside"},
      {Bb(3, "m") + B(0xE5) + Be(), "\nBlock type 3, Bad object file, file position"},
      {Bb(1, "m") + B(0xE5), "\nBlock type 1, file position"},
      {Bb(2, "g") + B(0xE5), "Block type 2 is never ended, file position"},
      {Bb(3, "m") + Function(4, "f", 0, 0, 1) + B(0xE5), "\nBlock type 4, file position"},
      {Bb(3, "m") + Function(4, "f", 0, 0, 0) + Bb(4, "g") + Be(), "\nBlock Type 4: not allowed block type(4)"},
      {Bb(3, "m") + Nn(1, "s") + Atn(1, 0, 3) + B(0xE5), "Bad ASN record head pair at "},
      {Bb(3, "m") + Function(4, "f", 0, 0, 0) + ClassRecord({Value('Q')}) + Be({1}) + Be(), "unknown record-code for c++ record(category 80)"},
      {Bb(3, "m") + Function(4, "f", 0, 0, 0) + ClassRecord({Value('T'), Value('k'), NameItem("C")}) + Be({1}) + Be(),
       "unknown type class for c++ record"},
      {Bb(3, "m") + Function(4, "f", 0, 0, 0) + ClassRecord({Value('T'), Value('h'), NameItem("C"), Value('#')}) + Be({1}) + Be(),
       "record id-code, file position"},
  };
  for (const Case& c : cases) {
    Module m;
    m.debug = c.debug;
    EXPECT_EQ(Load(File({m})), 5) << c.message;
    std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find(c.message), std::string::npos) << c.message << " got " << boxes;
    symbols::ResetSymbolDatabase();
  }
  Module m;
  m.debug = Bb(3, "m") + Line(5, 0x100) + Be();
  Load(File({m}));
  EXPECT_NE(AllBoxes().find("Invalid ATN record attribute with block type 3 at "), std::string::npos);
}

TEST_F(EeeTest, DataAndExternalErrors) {
  Module ir;
  ir.data = Asp(0, 0x100) + B(0xE3) + Num(1);
  EXPECT_EQ(Load(File({ir})), 6);
  Module lt;
  lt.data = Asp(0, 0x100) + B(0xFA);
  EXPECT_EQ(Load(File({lt})), 6);
  Module ati;
  ati.external = Public(1, "_x", 9, 0x10);
  EXPECT_EQ(Load(File({ati})), 4);
  EXPECT_NE(AllBoxes().find("Bad ATI record at "), std::string::npos);
}

TEST_F(EeeTest, DamagedFilesEndCleanly) {
  const std::string good = File({ProgramModule()});
  // Every truncation of the file.
  for (size_t n = 0; n < good.size(); ++n) {
    Load(good.substr(0, n));
    symbols::ResetSymbolDatabase();
    Boxes();
  }
  // A name length of 0x80 or more, counts past the end, deep nesting.
  Module longName;
  longName.debug = Bb(1, "m") + Nn(1, "") ;
  longName.debug.back() = static_cast<char>(0x90);
  EXPECT_EQ(Load(File({longName})), 5);
  Module count;
  count.data = Asp(0, 0) + B(0xED) + Num4(0x7FFFFFFF) + "abc";
  EXPECT_EQ(Load(File({count})), 6);
  Module members;
  members.debug = Bb(1, "m") + Ty(256, 'S', Nums({4}) + Num4(0x7FFFFFFF));
  EXPECT_EQ(Load(File({members})), 5);
  Module deep;
  deep.debug = Bb(3, "m") + Function(4, "f", 0, 0, 0);
  for (int i = 0; i < 5000; ++i) deep.debug += Function(6, "", 0, 0, 0);
  EXPECT_EQ(Load(File({deep})), 5);
  EXPECT_NE(AllBoxes().find("not allowed block type(6) nested inside"), std::string::npos);
  Module chain;
  chain.debug = Bb(1, "m");
  for (uint32_t i = 0; i < 3000; ++i) chain.debug += Ty(256 + i, 'T', Num(257 + i));
  chain.debug += Be() + Bb(3, "m") + Nn(1, "top") + Atn(1, 256, 3) + Asn(1, 0) + Be();
  EXPECT_EQ(Load(File({chain})), 0);
  symbols::ElementHandle top = symbols::FindSymbolByName(0, "top");
  ASSERT_NE(top, 0u);
  EXPECT_EQ(symbols::GetTypeClass(symbols::GetSymbolType(top)), 7);
  Module repeat;
  repeat.data = Asp(0, 0) + Re(0xFFFFFFFF) + Ld({1, 2});
  Load(File({repeat}));  // ends at the end of the address space or at a write error
  // A part offset past the end and a bad module head.
  std::string file = File({ProgramModule()});
  file[file.find(std::string("\xE2\xD7\x04", 3)) + 4] = 0x7F;
  Load(file);
  EXPECT_EQ(Load(std::string("\xE0\x90", 2)), 1);
}

TEST_F(EeeTest, VerboseTraceInDebugMode) {
  Module m = ProgramModule();
  m.trailer = Asg();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  shell::Startup().debug = true;
  EXPECT_EQ(Load(File({m})), 0);
  shell::Startup().debug = false;
  std::FILE* f = std::fopen("EEE.dat", "r");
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
  const std::string head = Id("start.s") + Nums({1, 2});
  m.debug = Bb(10, "start") + head + Nn(1, "_stack") + Atn(1, 6, 8) + Asn(1, 0x7F0) +
            Bb(11, "code") + Nums({1, 0}) + Be({4}) + Be({8}) +
            Bb(10, "start") + head + Nn(2, "limit") + Atn(2, 4, 5) + Be({0}) +
            Bb(3, "c") + Nn(3, "_stack") + Atn(3, 6, 5) + Be();
  ASSERT_EQ(Load(File({m})), 0) << AllBoxes();
  EXPECT_EQ(AllBoxes(), "");
  EXPECT_EQ(symbols::GetModuleCount(), 3u);  // "start" once, "_Global", "c"
  uint32_t value = 0;
  EXPECT_EQ(symbols::LookupName("_stack", &value), 1);
  EXPECT_EQ(value, 0x7F0u);
  ElementHandle limit = symbols::FindSymbolByName(0, "limit");
  ASSERT_NE(limit, 0u);
  EXPECT_EQ(symbols::GetSymbolClass(limit), 0x20);
}

}  // namespace
