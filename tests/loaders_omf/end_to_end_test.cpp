// An Intel OMF program loaded through the console's load command on the simulated board:
// the reset vector and code from content records; the target runs to main, the line of the
// program counter comes from the line records, and a member of a structure variable is
// evaluated through the types of the file.
#include "expr/expr.h"
#include "loaders/object_readers.h"
#include "symbols/functions.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/console_call.h"
#include "tests/support/omf_writer.h"

namespace {

using namespace omfwriter;
using consolecall::Console;

using OmfEndToEndTest = loadertest::LoaderTest;

TEST_F(OmfEndToEndTest, LoadRunToMainLineAndMember) {
  loaders::InstallObjectReaders();
  std::vector<uint8_t> code;
  for (int i = 0; i < 32; ++i) code.insert(code.end(), {0x27, 0x4C});
  // 32 member types, 33 member names, 34 "pair" {short lo; short hi}.
  const std::string types =
      Types(List(TRef(6) + TRef(6)) + List(Str("lo") + Str("hi")) + StructType(4, 2, "pair"));
  const std::string file = ModuleHeader("demo") + Ancestor("demo") + types +
                           Content(kCode, 0, {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00}) +
                           Content(kCode, 0x200, code) + Content(kCode, 0x3000, {0x00, 0x05, 0x00, 0x07}) +
                           Publics(kCode, {{0x3000, "pr", TRef(34)}}) + Procedure("main", kCode, 0x210, 0x30, 0, 0, 2) +
                           BlockEnd() + Lines(kCode, {{0x200, 7}, {0x210, 12}, {0x214, 13}}) + ModuleEnd() +
                           EndOfFile();
  const std::string path = Write("demo.obj", file);
  std::string out;
  ASSERT_TRUE(Console("load", {path}, &out)) << out;
  EXPECT_NE(out.find("loaded 76 bytes"), std::string::npos) << out;
  ASSERT_NO_FATAL_FAILURE(consolecall::RunToMainLine());
  // The evaluator reaches the member through the structure type of the file.
  char value[256] = "";
  expr::EvalExpression(0, "pr.hi", expr::kModeEvaluate, value);
  EXPECT_FALSE(expr::ExprFailed()) << value;
  EXPECT_EQ(std::string(value), "short 7 (0x7)");
  EXPECT_NE(symbols::FindFunctionAt(0x212), 0u);
}

}  // namespace
