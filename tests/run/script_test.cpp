// The console's run commands as a batch script uses them: a program written with "write",
// a breakpoint inside its loop, "go; wait 1000; regs" stopping on it, then "step" walking
// through the subroutine call and "over" stepping over it.
#include <sstream>

#include "console/registry.h"
#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

class ScriptTest : public RunTest {
 protected:
  // Runs "cmd args; cmd args; ..."; returns the output of the last command, and fails the
  // test when a command fails.
  std::string Script(const std::string& script) {
    console::RegisterAllCommands();
    std::string last;
    std::stringstream commands(script);
    std::string one;
    while (std::getline(commands, one, ';')) {
      std::istringstream words(one);
      std::vector<std::string> args;
      std::string word;
      while (words >> word) args.push_back(word);
      if (args.empty()) continue;
      const console::Command* command = console::FindCommand(args[0]);
      if (!command) {
        ADD_FAILURE() << "no command " << args[0];
        return {};
      }
      std::ostringstream out, err;
      console::CommandContext ctx{out, err};
      std::vector<std::string> rest(args.begin() + 1, args.end());
      EXPECT_TRUE(command->fn(ctx, rest)) << one << ": " << err.str();
      last = out.str();
    }
    return last;
  }
};

TEST_F(ScriptTest, BreakpointInALoopThenStepAndOver) {
  // 0600 INCB; 0602 BSR 0640; 0604 NOP; 0606 BRA 0600.   0640 INCB; 0642 RTS.
  Script("write 600 37 13 36 38 27 4C B0 F4; write 640 37 13 27 F7; setreg pc 600");
  EXPECT_EQ(Script("bp 604"), "#0: 00000604       ACTIVE\n");
  EXPECT_EQ(Script("bpl"), "#0: 00000604       ACTIVE\n");
  Script("go");
  const std::string regs = Script("wait 1000; regs");
  EXPECT_NE(regs.find("00604"), std::string::npos) << regs;
  EXPECT_EQ(Pc(), 0x604u);
  EXPECT_EQ(Word(0x604), 0x274C);

  EXPECT_EQ(Script("step 3"), "READY PC=00602\n");
  EXPECT_EQ(Script("step"), "READY PC=00640\n");  // into the subroutine
  EXPECT_EQ(Script("step 2"), "READY PC=00604\n");
  EXPECT_EQ(Script("step 3"), "READY PC=00602\n");
  EXPECT_EQ(Script("over"), "READY PC=00604\n");  // over it
  EXPECT_EQ(Word(0x604), 0x274C);

  EXPECT_EQ(Script("wait 10"), "READY PC=00604\n");
  EXPECT_EQ(Script("bp 604; bpl"), "#0: 00000604     INACTIVE\n");
}

TEST_F(ScriptTest, GotoResetAndBreak) {
  EXPECT_EQ(Script("goto 414; wait 500"), "READY PC=00414\n");
  EXPECT_EQ(Script("reset"), "READY PC=00400\n");
  Script("go");
  EXPECT_EQ(Script("wait 100"), "RUNNING\n");
  EXPECT_EQ(Script("break").substr(0, 9), "READY PC=");
}

}  // namespace
}  // namespace runtest
