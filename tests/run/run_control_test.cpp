// Run control on the simulated board: go from a breakpoint, stops shown at the breakpoint,
// steps over each call form, the go-to guard, reset and break with background mode off,
// the "not ready" question, animation and the state machine's broadcasts.
#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

using run::ToggleBreakpoint;

TEST_F(RunTest, GoFromABreakpointStepsOffPlantsAndStopsAtTheNextOne) {
  const uint16_t start = Word(kStart), nop = Word(kNop);
  const uint8_t b = B();
  ToggleBreakpoint(kStart, 1, 0);
  ToggleBreakpoint(kNop, 1, 0);
  ASSERT_EQ(run::Go(), 0);
  Run(300);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_EQ(Pc(), kNop);  // at the breakpoint, not after its opcode
  EXPECT_EQ(Word(kStart), start);
  EXPECT_EQ(Word(kNop), nop);
  EXPECT_EQ(run::Breakpoints().plantedCount, 0);
  EXPECT_EQ(B(), static_cast<uint8_t>(b + 6));  // INCB, then sub through BSR and the four JSRs
  // Again: off the NOP, round the loop, and stopped at the start.
  ASSERT_EQ(run::Go(), 0);
  Run(300);
  EXPECT_EQ(Pc(), kStart);
  EXPECT_EQ(Word(kStart), start);
}

TEST_F(RunTest, GoWhoseFirstStepLandsOnABreakpointStaysThere) {
  const uint16_t next = Word(kStart + 2);
  ToggleBreakpoint(kStart, 1, 0);
  ToggleBreakpoint(kStart + 2, 1, 0);
  ASSERT_EQ(run::Go(), 0);
  EXPECT_TRUE(target::TargetInBdm());
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_EQ(Pc(), kStart + 2);
  EXPECT_EQ(Word(kStart + 2), next);
  EXPECT_EQ(run::Breakpoints().plantedCount, 0);
}

TEST_F(RunTest, AStopOnABreakpointTwoBytesAfterAnotherIsNotMovedBackTwice) {
  ToggleBreakpoint(kStart - 2, 1, 0);  // never executed
  ToggleBreakpoint(kStart, 1, 0);
  SetPc(kStart + 2);
  ASSERT_EQ(run::Go(), 0);
  Run(300);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_EQ(Pc(), kStart);
  EXPECT_EQ(Word(kStart - 2), 0);
  EXPECT_EQ(Word(kStart), 0x3713);
}

// A step given before the polling timer has seen the halt on a breakpoint (or while the
// target still runs) processes the stop first: it starts at the breakpoint with the code
// restored, not from the opcode or from the uncorrected PC inside an instruction.
TEST_F(RunTest, AStepBeforeTheStopIsProcessedStartsFromTheProcessedStop) {
  const struct {
    uint32_t breakAt;  // 0: none, the target is still running when the step comes
    bool over;
    uint32_t expected;
  } cases[] = {
      {kStart + 2, true, kStart + 4},   // over the BSR
      {kStart + 2, false, kSub},        // into it
      {kNop, true, kLoopBranch},
      {kNop, false, kLoopBranch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.breakAt);
    run::DeleteAllBreakpoints();
    SetPc(kStart);
    const uint16_t code = Word(c.breakAt);
    ToggleBreakpoint(c.breakAt, 1, 0);
    ASSERT_EQ(run::Go(), 0);
    platform::AdvanceVirtualClock(2000000);  // the target reaches the breakpoint; no timer ran
    ASSERT_TRUE(target::TargetInBdm());
    ASSERT_EQ(run::GetEmulatorState(), run::kStateRunning);
    if (c.over) {
      run::StepOver(1);
    } else {
      run::StepInto(1, 0);
    }
    Run(300);
    EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
    EXPECT_EQ(Pc(), c.expected);
    EXPECT_EQ(Word(c.breakAt), code);
    EXPECT_EQ(run::Breakpoints().plantedCount, 0);
  }
  // Still running: the step breaks the target, takes the opcodes out and steps.
  run::DeleteAllBreakpoints();
  ToggleBreakpoint(kSub + 0x100, 1, 0);  // planted, never reached
  SetPc(kStart);
  ASSERT_EQ(run::Go(), 0);
  platform::AdvanceVirtualClock(2000000);
  ASSERT_FALSE(target::TargetInBdm());
  run::StepInto(1, 0);
  Run(300);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_EQ(run::Breakpoints().plantedCount, 0);
  EXPECT_EQ(Word(kSub + 0x100), 0);
  EXPECT_TRUE(Boxes().empty());
}

struct OverCase {
  uint32_t at;
  uint32_t expected;
  int subCalls;
};

TEST_F(RunTest, StepOverRunsPastEachCallFormAndSingleStepsTheRest) {
  const OverCase cases[] = {
      {0x402, 0x404, 1},  // BSR
      {0x404, 0x408, 1},  // JSR extended
      {0x408, 0x40C, 1},  // JSR 0,X
      {0x40C, 0x410, 1},  // JSR 0,Y
      {0x410, 0x414, 1},  // JSR 0,Z
      {kNop, kLoopBranch, 0},
      {kLoopBranch, kStart, 0},
  };
  for (const OverCase& c : cases) {
    SCOPED_TRACE(c.at);
    SetPc(c.at);
    target::SetRegister("X", 0x0440, 0, 0);
    target::SetRegister("Y", 0x0440, 0, 0);
    target::SetRegister("Z", 0x0440, 0, 0);
    target::SetRegister("B", 0, 0, 0);
    run::StepOver(1);
    EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
    EXPECT_EQ(Pc(), c.expected);
    EXPECT_EQ(B(), c.subCalls);
    EXPECT_NE(Word(c.expected), 0x37A6);
    EXPECT_FALSE(run::Breakpoints().flags & run::kBpTempPlanted);
  }
}

TEST_F(RunTest, StepIntoFollowsTheCallAndIgnoresASecondStepUntilProcessed) {
  SetPc(0x402);
  EXPECT_EQ(run::StepInto(1, 0), 1);
  EXPECT_EQ(Pc(), kSub);
  EXPECT_FALSE(run::RunControl().stepBusy);
  run::RunControl().stepBusy = true;
  EXPECT_EQ(run::StepInto(1, 0), 0);
  EXPECT_EQ(Pc(), kSub);
}

TEST_F(RunTest, ASecondGoToWhilePendingIsRefused) {
  static int nested = 1;
  nested = 1;
  run::RunHookRegistry().startTracing = [](int) {
    nested = run::GoToAddress(1, 0x410);
    return 1;
  };
  ASSERT_EQ(run::GoToAddress(1, kNop), 0);
  EXPECT_EQ(nested, -1);
  Run(300);
  EXPECT_EQ(Pc(), kNop);
  EXPECT_FALSE(run::RunControl().gotoPending);
  EXPECT_NE(Word(kNop), 0x37A6);
}

TEST_F(RunTest, GoToReturnAddressWithoutSymbolsSaysSo) {
  run::GoToReturnAddress();
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Attention] Unable to find return address");
  EXPECT_TRUE(target::TargetInBdm());
}

TEST_F(RunTest, ResetAndBreakWithBackgroundModeDisabledLetsTheTargetRun) {
  target::HardwareConfig().bgndEnabled = false;
  ASSERT_TRUE(run::RunMenuCommand(0, 559, 0));
  EXPECT_FALSE(target::TargetInBdm());
  EXPECT_EQ(run::GetEmulatorState(), run::kStateRunning);
  for (const std::string& line : Boxes()) EXPECT_EQ(line.find("[Question]"), std::string::npos) << line;
}

TEST_F(RunTest, BreakStopsARunningTargetAndShowsThePc) {
  ASSERT_EQ(run::Go(), 0);
  Run(100);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateRunning);
  run::BreakEmulation();
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_GE(Pc(), kStart);
  EXPECT_LE(Pc(), kSub + 2);
}

TEST_F(RunTest, RunNoBreakpointsNeedsBackgroundMode) {
  ToggleBreakpoint(kNop, 1, 0);
  run::RunNoBreakpoints(1);
  EXPECT_EQ(Word(kNop), 0x274C);  // not planted
  EXPECT_EQ(run::GetEmulatorState(), run::kStateRunning);
  run::RunNoBreakpoints(1);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Attention] Must be in BDM mode to execute a command");
}

TEST_F(RunTest, EnsureReadyBreaksOnNoAndStopsOnCancel) {
  ASSERT_EQ(target::ResumeTarget(0), 1);
  platform::headless::QueueMessageBoxAnswer(platform::IDNO);
  EXPECT_EQ(run::EnsureReady(), 1);
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "[Question] Emulator is NOT READY!\nDo you want to RESET (Yes)\nor just BREAK (No)\nor Cancel? ");
  ASSERT_EQ(target::ResumeTarget(0), 1);
  platform::headless::QueueMessageBoxAnswer(platform::IDCANCEL);
  EXPECT_EQ(run::EnsureReady(), 0);
}

TEST_F(RunTest, EnsureReadyWithBackgroundModeDisabledEnablesItAndResets) {
  target::HardwareConfig().bgndEnabled = false;
  ASSERT_TRUE(run::RunMenuCommand(0, 559, 0));
  ASSERT_FALSE(target::TargetInBdm());
  Boxes();
  platform::headless::QueueMessageBoxAnswer(platform::IDYES);
  EXPECT_EQ(run::EnsureReady(), 1);
  EXPECT_TRUE(target::BgndEnabled());
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_EQ(Pc(), kStart);
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "[Question] Emulator not in DEBUG mode!\nDo you want bring into debug mode now?");
}

TEST_F(RunTest, ResetAppliesTheForcedPcAndSp) {
  run::RunHookRegistry().forcedResetPc = [](uint32_t* pc) {
    *pc = 0x410;
    return 1;
  };
  run::RunHookRegistry().forcedResetSp = [](uint32_t* sp) {
    *sp = 0x6000;
    return 1;
  };
  ASSERT_EQ(run::ResetChip(0, 0), 1);
  EXPECT_EQ(Pc(), 0x410u);
  EXPECT_EQ(target::GetSP(), 0x6000u);
  run::SoftReset();
  EXPECT_EQ(target::GetPC(), 0x410u);
  run::RunHookRegistry().forcedResetPc = nullptr;
  run::SoftReset();
  EXPECT_EQ(target::GetPC(), kStart);
}

TEST_F(RunTest, AnimationStepsOnTicksAndStopsAtABreakpoint) {
  ToggleBreakpoint(0x408, 1, 0);
  run::Animate();
  EXPECT_TRUE(run::RunControl().animating);
  EXPECT_EQ(Pc(), kStart + 2);
  Run(3000);
  EXPECT_FALSE(run::RunControl().animating);
  // Stepped into the calls on the way: 0402 -> sub -> 0404 -> sub -> 0408.
  EXPECT_EQ(Pc(), 0x408u);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
}

}  // namespace
}  // namespace runtest
