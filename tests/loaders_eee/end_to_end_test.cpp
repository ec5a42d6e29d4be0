// An IEEE-695 program loaded through the console's load command on the simulated board:
// the reset vector and code come from the data part; the target then runs to the function
// and the line of the program counter is the one the line table gives.
#include "expr/expr.h"
#include "loaders/eee.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/loaders_eee/writer.h"
#include "tests/support/console_call.h"

namespace {

using namespace eeewriter;

using consolecall::Console;

using EeeEndToEndTest = loadertest::LoaderTest;

TEST_F(EeeEndToEndTest, LoadRunToFunctionAndFindItsLine) {
  loaders::InstallIeee695Reader();
  Module m;
  m.name = "demo";
  // Reset vector: PK 0, PC 0x0200, SP 0x0F00, IZ 0. Then NOPs (0x274C) up to and through main.
  std::vector<uint8_t> vector = {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00};
  std::vector<uint8_t> code;
  for (int i = 0; i < 32; ++i) {
    code.push_back(0x27);
    code.push_back(0x4C);
  }
  m.data = Code(0, vector) + Code(0x200, code) + Asg();
  m.external = Public(0x20, "_main", kCode, 0x210);
  m.debug = Bb1("demo") + NamedTy(256, 0x20, "pair", 'S', Members(4, {{"lo", kShort, 0}, {"hi", kShort, 2}})) + Be() +
            Bb3("demo") + Bb4("main", kShort, 0x210) + Auto(0x21, "pr", 256, -4) + Be(0x23F) + Be() +
            Bb5("demo.c") + Nn(0x22, "") + Line(0x22, 7, 0x200) + Line(0x22, 12, 0x210) + Line(0x22, 13, 0x214) + Be();
  std::string content = File({m});
  ASSERT_EQ(static_cast<uint8_t>(content[0]), 0xE0);
  const std::string path = Write("demo.abs", content);
  std::string out;
  ASSERT_TRUE(Console("load", {path}, &out)) << out;
  ASSERT_NO_FATAL_FAILURE(consolecall::RunToMainLine());
  // The local structure's type is completed from the file the load keeps open.
  symbols::ElementHandle pr = symbols::FindSymbolByName(0x212, "pr");
  ASSERT_NE(pr, 0u);
  symbols::ElementHandle type = symbols::GetSymbolType(pr);
  EXPECT_EQ(symbols::GetTypeClass(type), 8);
  EXPECT_EQ(symbols::GetTypeValue(type), 4u);
  // The evaluator reaches the member through the completed type.
  char value[256] = "";
  expr::EvalExpression(0, "pr.hi", expr::kModeEvaluate, value);
  EXPECT_FALSE(expr::ExprFailed()) << value;
  EXPECT_EQ(std::string(value).rfind("short ", 0), 0u) << value;
}

}  // namespace
