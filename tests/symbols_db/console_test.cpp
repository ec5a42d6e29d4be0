// The console's symbol commands over a small database.
#include <sstream>

#include "console/registry.h"
#include "console/runner.h"
#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

// Runs console command lines against a small symbol database and checks what they print. Console()
// gives each command fresh output and error streams and returns both texts with the success flag.
// The test builds one module, ends the load with FinishLoad(), walks a table of single queries and
// then compares the two listings.
struct Result {
  bool ok;
  std::string out;
  std::string err;
};

Result Console(const std::string& command) {
  std::ostringstream out, err;
  console::CommandContext ctx{out, err};
  const bool ok = console::ExecuteCommand(command, ctx);
  return {ok, out.str(), err.str()};
}

TEST_F(DbTest, ConsoleCommandsPrintLookupsAndListings) {
  const ElementHandle m = CreateModule("prog.c");
  ModSym(m, "counter", 0x2000);
  Func(m, "main", 0x500, 0x53F);
  LineInstall(m, 12, 0x500);
  LineInstall(m, 13, 0x508);
  CreateType(0x40, "int");
  FinishLoad();
  const struct {
    const char* command;
    bool ok;
    const char* out;
  } cases[] = {
      {"sym counter", true, "2000\n"},
      {"sym main", true, "500\n"},
      {"sym nothing", false, ""},
      {"addr2name 2000", true, "counter\n"},
      {"addr2name $500", true, "main\n"},
      {"addr2name 502", false, ""},
      {"line 504", true, "prog 12\n"},
      {"line 100", false, ""},
      {"line zz", false, ""},
      {"sym", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = Console(c.command);
    // The error text is not compared, only shown when the success flag differs.
    EXPECT_EQ(r.ok, c.ok) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  const Result listing = Console("symbols");
  EXPECT_TRUE(listing.ok);
  EXPECT_EQ(listing.out,
            "Module: prog\n"
            "  symb: counter\t    2000,\tclass 20, type        0 GLOBAL\n"
            "func: main():\t(500-53f)\t Offs(0.,0.) Ret 0 ParTyp 0\n"
            "\tLINE    12\t addr:      500\n"
            "\tLINE    13\t addr:      508\n");
  const Result types = Console("types");
  EXPECT_TRUE(types.ok);
  EXPECT_NE(types.out.find(", int\n"), std::string::npos);
}

}  // namespace
}  // namespace symtest
