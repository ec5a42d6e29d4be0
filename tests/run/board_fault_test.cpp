// The console's board-fault command: each form sets or clears the simulated board's fault
// switches as it says, and bad forms are refused with the usage.
#include <sstream>

#include "console/registry.h"
#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

// Runs board-fault lines through the console's own command lookup, then checks the simulated
// board's fault fields or what the target and run layers make of the fault. Fault() splits a line
// into words, calls the command with them and returns its verdict, handing back the error text on
// request. The later tests use it to set up a missing or power-cycled board before calling run
// control.
class BoardFaultTest : public RunTest {
 protected:
  bool Fault(const std::string& line, std::string* err = nullptr) {
    console::RegisterAllCommands();
    std::istringstream words(line);
    std::vector<std::string> args;
    // Splitting on whitespace turns an empty line into an empty argument list, which is how the
    // bare command is tested.
    for (std::string w; words >> w;) args.push_back(w);
    std::ostringstream out, errors;
    console::CommandContext ctx{out, errors};
    const bool ok = console::FindCommand("board-fault")->fn(ctx, args);
    if (err) *err = errors.str();
    return ok;
  }
};

TEST_F(BoardFaultTest, EachFormSetsItsFault) {
  ASSERT_TRUE(Fault("lose 3"));
  // The count is one-based and the delay zero-based: "lose 3" lets 2 frames pass and loses the one
  // after them.
  EXPECT_EQ(board->faults.faultDelayFrames, 2u);
  EXPECT_EQ(board->faults.loseFrames, 1u);
  ASSERT_TRUE(Fault("slow 1"));
  EXPECT_EQ(board->faults.faultDelayFrames, 0u);
  EXPECT_EQ(board->faults.slowFrames, 1u);
  // Asking for a slow frame also cancels the loss still pending from "lose 3".
  EXPECT_EQ(board->faults.loseFrames, 0u);
  ASSERT_TRUE(Fault("stuck on"));
  EXPECT_TRUE(board->faults.shifterStuck);
  ASSERT_TRUE(Fault("busy on"));
  EXPECT_TRUE(board->faults.targetStuckBusy);
  ASSERT_TRUE(Fault("clear"));
  EXPECT_FALSE(board->faults.shifterStuck);
  EXPECT_FALSE(board->faults.targetStuckBusy);
  EXPECT_EQ(board->faults.slowFrames, 0u);
}

TEST_F(BoardFaultTest, TheLostFrameIsTheNthFromNow) {
  ASSERT_TRUE(Fault("lose 2"));
  const uint64_t before = board->frameCount;
  target::ExchangeFrame(0x1789);
  EXPECT_EQ(board->frameCount, before + 1);
  // Cleared here so that the error read below can only come from the second exchange.
  target::ClearLinkError();
  target::ExchangeFrame(0x1789);  // lost: it never reaches the target, and it times out
  EXPECT_EQ(board->frameCount, before + 1);
  EXPECT_EQ(target::GetLinkError(), 1);
  target::ResyncLink();
}

TEST_F(BoardFaultTest, DetachAttachAndPowerCycle) {
  ASSERT_TRUE(Fault("detach"));
  EXPECT_EQ(target::TargetInBdm(), 0);  // nothing at the port: the status reads 0xFF
  ASSERT_TRUE(Fault("attach"));
  EXPECT_EQ(target::TargetInBdm(), 1);
  // The word must be nonzero first, or the zero after the power cycle would prove nothing.
  ASSERT_NE(board->ram[kStart], 0);
  ASSERT_TRUE(Fault("power-cycle"));
  EXPECT_EQ(board->ram[kStart], 0);
}

TEST_F(BoardFaultTest, BadFormsAreRefused) {
  for (const char* line : {"", "lose", "lose 0", "lose x", "lose -1", "stuck maybe", "busy", "detach now", "melt"}) {
    SCOPED_TRACE(line);
    std::string err;
    EXPECT_FALSE(Fault(line, &err));
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace
}  // namespace runtest

namespace runtest {
namespace {

TEST_F(BoardFaultTest, EnsureReadyWithNoBoardEndsInABatchRun) {
  ASSERT_TRUE(Fault("detach"));
  // Empties the log so that the count below covers EnsureReady alone.
  platform::headless::TakeLog();
  EXPECT_EQ(run::EnsureReady(), 0);
  const std::vector<std::string> boxes = platform::headless::TakeLog();
  EXPECT_LE(boxes.size(), 2u * platform::headless::kMaxUnscriptedRun + 2);
}

}  // namespace
}  // namespace runtest

namespace runtest {
namespace {

TEST_F(BoardFaultTest, APowerCycleIsSaidBeforeTheNextStepOrGo) {
  for (int go = 0; go < 2; ++go) {
    SCOPED_TRACE(go ? "go" : "step");
    // Each pass needs its own power cycle, because the step or go that reports the loss also
    // resets the target.
    ASSERT_TRUE(Fault("power-cycle"));
    platform::headless::TakeLog();
    if (go) {
      run::Go();
    } else {
      run::StepInto(0, 1);
    }
    const std::vector<std::string> boxes = platform::headless::TakeLog();
    ASSERT_FALSE(boxes.empty());
    // The notice must be the first box, ahead of anything else the command shows.
    EXPECT_EQ(boxes.front(),
              "[Error] The target was switched off and on: its memory and registers are lost.\n"
              "It is reset into background mode now.");
    EXPECT_FALSE(sim::BoardCpuRunning(*board));  // nothing ran from the lost state
    EXPECT_EQ(board->modules[sim::kResetStatusOffset], sim::kResetExternal);
    // From here on the target is the program's again.
    platform::headless::TakeLog();
    // A second step shows no box, so the loss is reported once per power cycle.
    run::StepInto(0, 1);
    EXPECT_TRUE(platform::headless::TakeLog().empty());
  }
}

}  // namespace
}  // namespace runtest
