// A HI-CROSS program loaded through the load command with the built VETRA.so: code into
// the simulated target, modules, functions with their lines, locals and globals with
// their types, structures, the exclusion list and the environment files; eval and line
// then show what was loaded.
#include <unistd.h>

#include "expr/expr.h"
#include "loaders/load_command.h"
#include "platform/appdirs.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders_hicross/hicross_fixture.h"

namespace {

using hicrosstest::HiCrossTest;
using namespace hicross;
using symbols::ElementHandle;

// Holds the program that the tests here load. Demo() builds it in memory; Load() writes it to the
// temporary directory and runs the load command on it, while other tests pass its bytes straight
// to Run(). Run() still needs the object files on disk, so those tests write them first.
struct LoadTest : HiCrossTest {
  // Demo() computes its source positions from this text, so the main.c a test writes must be this
  // same string; any other text would move the positions to other lines.
  std::string source = CSource(40);

  // main.o: a procedure with two locals and source references, a global of a structure
  // type, an array global and a pointer global; util.o: one procedure, no source found.
  Program Demo() {
    Program p;
    p.code.push_back({0x1000, std::vector<uint8_t>(600, 0x27)});  // 600 bytes: 3 pieces
    p.code.push_back({0x2000, {0x12, 0x34}});
    Unit main;
    main.name = "main.o";
    main.source = "main.c";
    Structure pair;
    // For the bit field, the fields after its type letter are byte offset 4, size 2, width 3 and
    // bit position 5. The test expects these back as bit offset 37 and width 3.
    pair.members = {{"lo", 'F', 0, 2, 0, 0, "i"}, {"hi", 'F', 2, 2, 0, 0, "c"}, {"flag", 'B', 4, 2, 3, 5, "I"}};
    main.structures.push_back(pair);
    main.imports = {"_printf"};
    Procedure proc;
    proc.name = "main_loop";  // a C procedure keeps its underscore
    proc.address = 0x1000;
    proc.codeSize = 0x20;
    proc.r = 4;
    // Positions are character positions in the source text, not line numbers. The first one
    // belongs to the procedure's start address; the references below are steps from it.
    proc.firstPosition = PositionOfLine(source, 10);
    const int32_t l10 = static_cast<int32_t>(PositionOfLine(source, 10));
    const int32_t l11 = static_cast<int32_t>(PositionOfLine(source, 11));
    const int32_t l12 = static_cast<int32_t>(PositionOfLine(source, 12));
    // Two references on line 11 (one line entry), then line 12.
    proc.references = {{l11 - l10, 4}, {2, 2}, {l12 - l11 - 2, 6}};
    // Offsets are relative to the frame for 'L' and an absolute address for 'S'. buf takes bytes
    // -12 to -3 and so ends just below i at -2.
    proc.locals = {{"i", 'L', -2, 2, "i"}, {"buf", 'L', -12, 10, Array(5, 2, "i")}, {"stat", 'S', 0x3000, 1, "C"}};
    main.procedures.push_back(proc);
    // The addresses follow each other without gaps: 4 bytes at 0x2000, 6 at 0x2004, 2 at 0x200A, 4
    // at 0x200C. A changed size means moving what comes after it.
    main.globals = {{"_counter", 0x2000, "l", 4},
                    {"my_pair", 0x2004, StructRef(0, "pair"), 6},
                    {"ptr", 0x200A, "*c", 2},
                    {"fptr", 0x200C, "*(v", 4}};
    p.units.push_back(main);
    Unit util;
    // A unit name without an extension; its object file is still util.o, and the module is found
    // as "util", just as "main.o" is found as "main".
    util.name = "util";
    util.source = "util.c";  // not written: no lines
    util.language = 'A';     // not C: the procedure loses its prefix too
    Procedure u;
    u.name = "_helper";
    // Lies inside the 600-byte code record (0x1000 to 0x1257), so the procedure needs no record of
    // its own.
    u.address = 0x1100;
    u.codeSize = 8;
    util.procedures.push_back(u);
    p.units.push_back(util);
    return p;
  }

  std::string Load(const Program& p) {
    WriteFile(dir + "/main.c", source);
    const std::string path = WriteProgram(dir, p);
    std::string out;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The test goes on after a failed load, and its own checks then fail too.
    EXPECT_TRUE(Console("load", {path}, &out)) << out;
    return out;
  }
};

// Callback for ForEachLine. The context must point to the vector of line and address pairs that
// receives the entries in the order they are visited; returning 1 keeps the walk going.
int CollectLine(uint16_t line, uint32_t address, void* context) {
  static_cast<std::vector<std::pair<int, uint32_t>>*>(context)->emplace_back(line, address);
  return 1;
}

TEST_F(LoadTest, CodeModulesFunctionsLinesAndTypes) {
  const std::string out = Load(Demo());
  (void)out;
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0x27, 0x27}));
  // The record ends at 0x1000 + 600 = 0x1258, so these are its last two bytes: the final piece
  // must have arrived at the right address.
  EXPECT_EQ(Ram(0x1256, 2), (std::vector<uint8_t>{0x27, 0x27}));
  EXPECT_EQ(Ram(0x2000, 2), (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_EQ(loaders::Loaders().stats.bytes, 602u);
  EXPECT_STREQ(symbols::GetCompilerName(), "HI-CROSS");
  EXPECT_STREQ(symbols::GetStackRegisterName(), "Z");

  const ElementHandle main = symbols::FindModule("main");
  ASSERT_NE(main, 0u);
  ASSERT_NE(symbols::FindModule("util"), 0u);
  const ElementHandle f = symbols::GetFunction(main, "main_loop");
  ASSERT_NE(f, 0u);
  EXPECT_EQ(symbols::GetFunctionStart(f), 0x1000u);
  // The end is inclusive: 0x1000 + 0x20 - 1.
  EXPECT_EQ(symbols::GetFunctionEnd(f), 0x101Fu);
  EXPECT_EQ(symbols::GetFunctionReturnOffset(f), 6);
  EXPECT_EQ(symbols::GetFunctionOldFpOffset(f), 0);
  EXPECT_NE(symbols::GetFunction(symbols::FindModule("util"), "helper"), 0u);  // "_" removed

  std::vector<std::pair<int, uint32_t>> lines;
  symbols::ForEachLine(main, CollectLine, &lines);
  const std::vector<std::pair<int, uint32_t>> want = {{10, 0x1000}, {11, 0x1004}, {12, 0x100C}};
  EXPECT_EQ(lines, want);
  char file[128] = "";
  symbols::GetModuleFullFile(main, file, sizeof file);
  EXPECT_NE(std::string(file).find("main.c"), std::string::npos) << file;

  // Locals: frame-relative and static, with their types.
  const ElementHandle i = symbols::FindSymbolByName(0x1004, "i");
  ASSERT_NE(i, 0u);
  EXPECT_EQ(symbols::GetSymbolClass(i), 0x30);
  // The frame offset -2 as an unsigned 32-bit value.
  EXPECT_EQ(symbols::GetSymbolValue(i), 0xFFFFFFFEu);
  EXPECT_EQ(symbols::GetTypeFlag(symbols::GetSymbolType(i)), 3);
  const ElementHandle buf = symbols::FindSymbolByName(0x1004, "buf");
  ASSERT_NE(buf, 0u);
  const ElementHandle array = symbols::GetSymbolType(buf);
  EXPECT_EQ(symbols::GetTypeClass(array), 10);
  // For an array the extra value is the element count and the value is the size in bytes: 5
  // elements of 2 bytes make 10.
  EXPECT_EQ(symbols::GetTypeExtVal(array), 5u);
  EXPECT_EQ(symbols::GetTypeValue(array), 10u);
  EXPECT_GE(symbols::GetTypeIndex(array), 10u);  // new types count from 10
  const ElementHandle stat = symbols::FindSymbolByName(0x1004, "stat");
  ASSERT_NE(stat, 0u);
  EXPECT_EQ(symbols::GetSymbolClass(stat), 0x20);

  // Globals: the prefix up to "_" goes; structure, pointer and function-pointer types.
  const ElementHandle counter = symbols::FindSymbolByName(0x1004, "counter");
  ASSERT_NE(counter, 0u);
  EXPECT_EQ(symbols::GetSymbolValue(counter), 0x2000u);
  EXPECT_EQ(symbols::GetTypeFlag(symbols::GetSymbolType(counter)), 5);
  const ElementHandle pair = symbols::FindSymbolByName(0x1004, "pair");  // "my_" removed
  ASSERT_NE(pair, 0u);
  const ElementHandle alias = symbols::GetSymbolType(pair);
  EXPECT_EQ(symbols::GetTypeClass(alias), 5);
  const ElementHandle record = symbols::GetTypeType(alias, 0);
  EXPECT_EQ(symbols::GetTypeClass(record), 8);
  EXPECT_EQ(symbols::GetTypeValue(record), 6u);  // last member's offset + size
  char name[64] = "";
  symbols::GetTypeName(record, name, sizeof name);
  EXPECT_STREQ(name, "pair");
  const ElementHandle lo = symbols::GetTypeMember(record);
  ASSERT_NE(lo, 0u);
  EXPECT_EQ(symbols::GetTypeClass(lo), 11);
  // Members form a chain: asking the record gives the first member, asking a member gives the next
  // one.
  const ElementHandle hi = symbols::GetTypeMember(lo);
  EXPECT_EQ(symbols::GetTypeValue(hi), 2u);
  const ElementHandle flag = symbols::GetTypeMember(hi);
  EXPECT_EQ(symbols::GetTypeClass(flag), 12);
  // A bit field's value counts bits from the start of the record, 4 * 8 + 5 = 37, whereas the
  // plain member before it counts bytes.
  EXPECT_EQ(symbols::GetTypeValue(flag), 4u * 8 + 5);
  EXPECT_EQ(symbols::GetTypeExtVal(flag), 3u);
  const ElementHandle ptr = symbols::GetSymbolType(symbols::FindSymbolByName(0x1004, "ptr"));
  EXPECT_EQ(symbols::GetTypeClass(ptr), 4);
  EXPECT_EQ(symbols::GetTypeValue(ptr), 2u);
  EXPECT_EQ(symbols::GetTypeFlag(symbols::GetTypeType(ptr, 0)), 1);
  const ElementHandle fptr = symbols::GetSymbolType(symbols::FindSymbolByName(0x1004, "fptr"));
  EXPECT_EQ(symbols::GetTypeValue(fptr), 4u);
  EXPECT_EQ(symbols::FindSymbolByName(0x1004, "printf"), 0u);  // imports are skipped

  // What a user sees.
  std::string text;
  ASSERT_TRUE(Console("line", {"1004"}, &text)) << text;
  EXPECT_NE(text.find("11"), std::string::npos) << text;
  EXPECT_NE(text.find("main"), std::string::npos) << text;
  char value[256] = "";
  expr::EvalExpression(0x1004, "counter", expr::kModeEvaluate, value);
  EXPECT_FALSE(expr::ExprFailed()) << value;
  EXPECT_NE(std::string(value).find("long"), std::string::npos) << value;
  // The code record supplies only 12 34 at 0x2000; the other two bytes of the long are still zero
  // in the fresh board, and the most significant byte comes first.
  EXPECT_NE(std::string(value).find("12340000"), std::string::npos) << value;
  expr::EvalExpression(0x1004, "pair.hi", expr::kModeEvaluate, value);
  EXPECT_FALSE(expr::ExprFailed()) << value;
  EXPECT_NE(std::string(value).find("char"), std::string::npos) << value;
}

// Mode 1 loads code without symbols, mode 2 symbols without code. The state left by the first run
// is cleared in between, or it could hide a mistake in the second.
TEST_F(LoadTest, ModesLoadCodeOrSymbolsOnly) {
  const Program p = Demo();
  WriteFile(dir + "/main.c", source);
  WriteProgram(dir, p);
  EXPECT_EQ(Run(AbsoluteFile(p), 1), 1);
  EXPECT_EQ(Ram(0x2000, 2), (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_EQ(symbols::FindModule("main"), 0u);
  symbols::ResetSymbolDatabase();
  board->ram[0x2000] = 0;
  EXPECT_EQ(Run(AbsoluteFile(p), 2), 1);
  // Reads one byte only: 0x2001 was not cleared and still holds 0x34 from the first run.
  EXPECT_EQ(Ram(0x2000, 1), (std::vector<uint8_t>{0x00}));
  EXPECT_NE(symbols::FindModule("main"), 0u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoadTest, ExcludedUnitIsOnlyAModuleInAngleBrackets) {
  Program p = Demo();
  // The entry is in capitals while the unit is "util", so matching must ignore case; the mixed
  // line ends and the second word on the line test how the list is split.
  WriteFile(dir + "/EXCLUDE.TXT", "startup\r\nUTIL other\n");
  WriteFile(dir + "/Default.Env", "HIPATH=" + dir + "\nOBJPATH=" + dir + "\n");
  Load(p);
  EXPECT_EQ(symbols::FindModule("util"), 0u);
  const ElementHandle m = symbols::FindModule("<util>");
  ASSERT_NE(m, 0u);
  EXPECT_EQ(symbols::GetFirstFunction(m), 0u);
  EXPECT_NE(symbols::FindModule("main"), 0u);  // "main" is not a whole word of the list
}

TEST_F(LoadTest, ObjectFilesAndSourcesAreFoundThroughTheEnvironment) {
  // Objects in obj/, the source in src/deep/, both named by the current directory's
  // environment file; the load path's own file says something else and loses.
  Program p = Demo();
  const std::string objects = dir + "/obj", sources = dir + "/src";
  platform::MakeDirectories(objects + "/x", 0700);
  platform::MakeDirectories(sources + "/deep", 0700);
  for (const Unit& u : p.units) {
    // Adds the extension only where the unit name has none: "util" becomes util.o, "main.o" stays
    // as it is.
    std::string file = u.name.find('.') == std::string::npos ? u.name + ".o" : u.name;
    WriteFile(objects + "/x/" + file, ObjectFile(u));
  }
  WriteFile(sources + "/deep/main.c", source);
  const std::string abs = dir + "/prog.abs";
  WriteFile(abs, AbsoluteFile(p));
  WriteFile(dir + "/Default.Env", "OBJPATH=/nowhere\n");
  const std::string cwd = dir + "/cwd";
  platform::MakeDirectories(cwd, 0700);
  // The leading "*" makes the search go down into subdirectories, needed since the files lie in
  // obj/x and src/deep. HIPATH also lists a directory that does not exist first, which must not
  // end the search.
  WriteFile(cwd + "/Default.Env", "OBJPATH=*" + objects + "\r\nHIPATH=/nowhere;*" + sources + "\r\n");
  char here[512];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  SetPaths(dir + "/nothing", dir + "/nothing");  // neither holds the objects
  EXPECT_EQ(Run(AbsoluteFile(p), 2), 1);
  // The working directory belongs to the whole process, so it is restored before the fatal checks
  // below; one of them failing earlier would leave later tests in the wrong place.
  ASSERT_EQ(chdir(here), 0);
  const ElementHandle main = symbols::FindModule("main");
  ASSERT_NE(main, 0u);
  EXPECT_NE(symbols::GetFunction(main, "main_loop"), 0u);
  uint32_t address = 0;
  EXPECT_EQ(symbols::FindAddressForLine(main, 12, &address, 0), 1);
  char file[160] = "";
  symbols::GetModuleFullFile(main, file, sizeof file);
  EXPECT_NE(std::string(file).find("src/deep"), std::string::npos) << file;
}

// Without the source path setting the load stops before any code is written, not just before the
// symbols: the byte count stays 0 even though the default mode would load both.
TEST_F(LoadTest, MissingPathSettingLoadsNothing) {
  shell::WriteSetting("Paths", "SourceFilePath", nullptr);
  const Program p = Demo();
  WriteProgram(dir, p);
  Run(AbsoluteFile(p));
  EXPECT_EQ(symbols::FindModule("main"), 0u);
  EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);
}

}  // namespace
