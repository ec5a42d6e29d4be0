// The BDM console commands, called through the registry on the program's simulated board:
// they attach the board themselves, reset it into background mode, move memory and
// registers, and step; bad input fails with a message and touches nothing.
#include <sstream>

#include "console/command_sets.h"
#include "console/registry.h"
#include "sim/board/board.h"
#include "tests/target/board_fixture.h"

namespace {

// Runs the console commands by name through the registry and checks their printed text, their
// result and the simulated board behind them. Run captures the output of one command at a time.
// The board starts out unattached, and a test that needs the target halted issues bdm-reset before
// it touches memory or registers.
class BdmCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_bdm::ResetHost();
    console::RegisterBdmCommands();
  }
  void TearDown() override {
    sim::ResetSimulatedBoard();
    platform::ClearPortDevices();
  }

  // Takes the command name from args[0], so args must not be empty, and passes on the rest. Both
  // streams are cleared first, so out and err describe the latest call only.
  bool Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    const console::Command* command = console::FindCommand(args[0]);
    EXPECT_NE(command, nullptr) << args[0];
    if (!command) return false;
    console::CommandContext ctx{out, err};
    return command->fn(ctx, std::vector<std::string>(args.begin() + 1, args.end()));
  }

  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(BdmCommandsTest, ResetPeekPokeAndWrite) {
  EXPECT_FALSE(sim::SimulatedBoardAttached());
  ASSERT_TRUE(Run({"bdm-reset"})) << err.str();
  EXPECT_TRUE(sim::SimulatedBoardAttached());
  ASSERT_TRUE(Run({"poke", "2000", "1234"})) << err.str();
  ASSERT_TRUE(Run({"peek", "0x2000"}));
  EXPECT_EQ(out.str(), "02000: 1234\n");
  // The bytes go to consecutive addresses from an odd start: AA at 3001, BB at 3002 and 0C at
  // 3003, so the word at 3002 reads BB0C.
  ASSERT_TRUE(Run({"write", "$3001", "AA", "bb", "0C"}));
  ASSERT_TRUE(Run({"peek", "3002"}));
  EXPECT_EQ(out.str(), "03002: BB0C\n");
  EXPECT_EQ(sim::SimulatedBoard().ram[0x3001], 0xAA);
  ASSERT_TRUE(Run({"pc"}));
  // PC is shown six bytes ahead of the next instruction because of the pipeline, so a start at
  // 00000 prints as 00006.
  EXPECT_EQ(out.str(), "PC=00006 next=00000 SP=00000\n");  // the vector of empty memory
}

TEST_F(BdmCommandsTest, RegistersAndSteps) {
  ASSERT_TRUE(Run({"bdm-reset"}));
  ASSERT_TRUE(Run({"write", "400", "75", "11", "75", "22", "27", "4C"}));  // LDAA #$11; LDAA #$22; NOP
  ASSERT_TRUE(Run({"setreg", "pc", "400"})) << err.str();
  ASSERT_TRUE(Run({"setreg", "D", "00FF"}));
  // The fifth digit does not fit the 16-bit register and goes to its extension field, which is why
  // K reads 0003 below.
  ASSERT_TRUE(Run({"setreg", "Z", "3ABCD"}));
  ASSERT_TRUE(Run({"setreg", "SP", "13FFE"}));
  ASSERT_TRUE(Run({"regs"}));
  const std::string regs = out.str();
  for (const char* line : {"PC=00400\n", "SP=13FFE\n", "D=00FF\n", "Z=3ABCD\n", "K=0003\n", "AM:MSB=00000\n"}) {
    EXPECT_NE(regs.find(line), std::string::npos) << line << " in\n" << regs;
  }
  ASSERT_TRUE(Run({"step", "2"}));
  // Two instructions of two bytes each move execution from 400 to 404, and 404 + 6 = 40A.
  EXPECT_EQ(out.str(), "PC=0040A next=00404 SP=13FFE\n");
  ASSERT_TRUE(Run({"regs"}));
  // LDAA loads the high byte of D, so the second one leaves 22 there and the FF set earlier stays
  // in the low byte.
  EXPECT_NE(out.str().find("D=22FF\n"), std::string::npos) << out.str();
}

TEST_F(BdmCommandsTest, BadInputFailsWithAMessage) {
  // Covers missing arguments, text that is not a number, an unknown register, a zero step count
  // and values too wide for their target: 12345 for a word and 1FF for a byte.
  const std::vector<std::vector<std::string>> bad = {
      {"peek"}, {"peek", "xyz"}, {"poke", "100", "12345"}, {"write", "100"}, {"write", "100", "1FF"},
      {"setreg", "FOO", "1"}, {"setreg", "D"}, {"step", "0"}, {"step", "x"},
  };
  for (const auto& words : bad) {
    EXPECT_FALSE(Run(words)) << words[0];
    EXPECT_FALSE(err.str().empty());
  }
  ASSERT_TRUE(Run({"bdm-reset"}));
  EXPECT_FALSE(Run({"peek", "FF000"}));  // nothing answers there
  // The message must name the failing address.
  EXPECT_NE(err.str().find("FF000"), std::string::npos);
  // With the shifter stuck no exchange with the target can finish, so both commands have to report
  // failure. TearDown resets the board and with it this fault.
  sim::SimulatedBoard().faults.shifterStuck = true;
  EXPECT_FALSE(Run({"regs"}));
  EXPECT_FALSE(Run({"pc"}));
}

}  // namespace
