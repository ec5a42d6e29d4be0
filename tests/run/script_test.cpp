// The console's run commands as a batch script uses them: a program written with "write",
// a breakpoint inside its loop, "go; wait 1000; regs" stopping on it, then "step" walking
// through the subroutine call and "over" stepping over it.
#include <sstream>

#include "console/registry.h"
#include "cpu16/asm.h"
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

  // Assembles one line per instruction from address on and writes the code with "write".
  uint32_t Code(uint32_t address, std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
      std::string hex;
      EXPECT_TRUE(cpu16::Assemble(address, line, hex)) << line;
      std::string write = "write " + Hex(address);
      for (size_t i = 0; i + 1 < hex.size(); i += 2) write += " " + hex.substr(i, 2);
      Script(write);
      address += static_cast<uint32_t>(hex.size() / 2);
    }
    return address;
  }

  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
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

// A four-tap filter on the MAC unit: coefficients 0.5 against samples 0.25 sum to 0.5 in
// the accumulator (fractional products, shifted left once).
TEST_F(ScriptTest, MacFilterProgram) {
  Script("write 700 40 00 40 00 40 00 40 00 40 00; write 800 20 00 20 00 20 00 20 00 20 00");
  const uint32_t end = Code(0x600, {"LDX #$0700", "LDY #$0800", "CLRM", "LDHI", "MAC 2,2", "MAC 2,2",
                                    "MAC 2,2", "MAC 2,2", "BGND"});
  Script("setreg pc 600; go");
  const std::string regs = Script("wait 1000; regs -raw");
  EXPECT_NE(regs.find("AM:MSB=04000\n"), std::string::npos) << regs;
  EXPECT_NE(regs.find("AM:LSB=0000\n"), std::string::npos) << regs;
  EXPECT_NE(regs.find("X=00708\n"), std::string::npos) << regs;
  EXPECT_EQ(Pc(), end);  // just past the BGND
}

// A stop on BGND: over the background-mode link the PC reads 8 beyond the BGND (the next
// instruction plus the pipeline's 6), and the register window shows the next instruction.
TEST_F(ScriptTest, ProgramStoppingOnBgnd) {
  Code(0x600, {"LDD #$1234", "BGND", "NOP"});  // BGND at 0x604
  Script("setreg pc 600; go; wait 1000");
  EXPECT_EQ(Script("pc").substr(0, 23), "PC=0060C next=00606 SP=");
  EXPECT_EQ(Pc(), 0x606u);
  EXPECT_NE(Script("regs -raw").find("D=1234\n"), std::string::npos);
}

}  // namespace
}  // namespace runtest
