// COFF programs loaded through the console's load command on the simulated board, one per
// dialect: the reset vector and code from the sections; the target runs to main, the line
// of the program counter comes from the line entries, and a member of a structure variable
// is evaluated through the types of the file.
#include "expr/expr.h"
#include "loaders/object_readers.h"
#include "symbols/functions.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/coff_writer.h"
#include "tests/support/console_call.h"

namespace {

using namespace coffwriter;
using consolecall::Console;

using CoffEndToEndTest = loadertest::LoaderTest;

std::vector<Coff::Section> Sections(uint32_t mainRecord) {
  std::vector<uint8_t> code;
  for (int i = 0; i < 32; ++i) code.insert(code.end(), {0x27, 0x4C});
  return {Coff::Section{"vectors", 0, {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00}, 0x20, {}, 0, false},
          Coff::Section{".text", 0x200, code, 0x20, {{mainRecord, 0}, {0x210, 1}, {0x214, 2}}, 0, false},
          Coff::Section{".data", 0x3000, {0x00, 0x05, 0x00, 0x07}, 0x40, {}, 0, false}};
}

std::string StandardProgram() {
  Coff c(kStandard, true);
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("demo.c"), -2);
  const uint32_t pair = c.Symbol("_pair", 0, kStruct, kStructTag, c.AuxTag(0, 4));
  c.Symbol("_lo", 0, kShort, kMemberOfStruct);
  c.Symbol("_hi", 2, kShort, kMemberOfStruct);
  c.Symbol(".eos", 4, 0, kEndOfStruct, c.AuxTag(pair, 4));
  c.Symbol("_pr", 0x3000, kStruct, kExternal, c.AuxTag(pair, 4));
  const uint32_t main = c.Symbol("_main", 0x210, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x30));
  c.Symbol(".bf", 0x210, 0, kFunction, c.AuxLine(12));
  c.Symbol(".ef", 0x23F, 0, kFunction, c.AuxLine(14));
  c.sections = Sections(main);
  return c.Build();
}

std::string IntrolProgram() {
  Coff c(kIntrol, false);
  c.Introl("demo.c", 0, 0, 0, 55, 0);   // 0
  c.Introl("short", 0, 0, 0, 20, 4);    // 1
  c.Introl("pair", 4, 0, 3, 29, 0);     // 2
  c.Introl("lo", 0, 1, 4, 52, 0);       // 3
  c.Introl("hi", 2, 1, 0, 52, 0);       // 4
  c.Introl("pr", 0x3000, 2, 0, 1, 0);   // 5
  c.Introl("main", 0x210, 1, 0, 1, 0x10);
  c.Introl("", 0x240, 0, 0, 4, 0);
  c.sections = Sections(0);
  // The file record carries the lines from 11 on: base 0 and lines 12, 13.
  c.sections[1].lines = {{0, 0}, {0x210, 12}, {0x214, 13}};
  return c.Build();
}

TEST_F(CoffEndToEndTest, LoadRunToMainLineAndMemberInBothDialects) {
  loaders::InstallObjectReaders();
  const std::string files[] = {StandardProgram(), IntrolProgram()};
  for (const std::string& file : files) {
    const std::string path = Write("demo.cof", file);
    std::string out;
    ASSERT_TRUE(Console("load", {path}, &out)) << out;
    EXPECT_NE(out.find("loaded 76 bytes"), std::string::npos) << out;
    ASSERT_NO_FATAL_FAILURE(consolecall::RunToMainLine());
    // The evaluator reaches the member through the structure type of the file.
    char value[256] = "";
    expr::EvalExpression(0, "pr.hi", expr::kModeEvaluate, value);
    EXPECT_FALSE(expr::ExprFailed()) << value;
    // The standard dialect's predefined types have no names, the Introl one names "short".
    const std::string shown = value;
    EXPECT_EQ(shown, file == files[0] ? " 7 (0x7)" : "short 7 (0x7)");
    EXPECT_NE(symbols::FindFunctionAt(0x212), 0u);
    symbols::ResetSymbolDatabase();
  }
}

}  // namespace
