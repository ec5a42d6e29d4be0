// The "asm -n ADDR TEXT" console command: bytes as spaced hex pairs, or the error line.
#include <gtest/gtest.h>

#include <sstream>

#include "console/command_sets.h"
#include "console/registry.h"

namespace {

struct CmdResult {
  bool ok;
  std::string out, err;
};

CmdResult Asm(const std::vector<std::string>& args) {
  console::RegisterAsmCommands();
  const console::Command* cmd = console::FindCommand("asm");
  EXPECT_NE(cmd, nullptr);
  std::ostringstream out, err;
  console::CommandContext ctx{out, err};
  // "-n": print only; writing the bytes needs a target (tests/console covers it).
  std::vector<std::string> rest{"-n"};
  rest.insert(rest.end(), args.begin() + 1, args.end());
  const bool ok = cmd->fn(ctx, rest);
  return {ok, out.str(), err.str()};
}

TEST(AsmCommand, PrintsBytesOrTheError) {
  CmdResult r = Asm({"asm", "0", "LDD", "#$1234"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.out, "37 B5 12 34\n");
  r = Asm({"asm", "1000", "BRA", "$1004"});
  EXPECT_EQ(r.out, "B0 FE\n");
  r = Asm({"asm", "$1000", "BRCLR", "$10,X,$01,$1026"});
  EXPECT_EQ(r.out, "CB 01 10 20\n");
  r = Asm({"asm", "1000", "BRA", "$1086"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "error 45: Need a byte or 8 bit offset.\n");
  r = Asm({"asm", "0", "LDAA", "$10", "+", "2,X"});  // words rejoined with blanks
  EXPECT_EQ(r.out, "45 12\n");
  r = Asm({"asm", "0", "FOO"});
  EXPECT_EQ(r.err, "error 300: Invalid instruction.\n");
  r = Asm({"asm", "0"});
  EXPECT_FALSE(r.ok);
  r = Asm({"asm", "zz", "NOP"});
  EXPECT_FALSE(r.ok);
}

}  // namespace
