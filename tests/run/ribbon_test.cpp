// The status ribbon and the polling timer: the state text and the Go/Break label follow
// the emulator state, the READY of a stop shows within a tick, and a click that arrives
// while the previous one still runs is dropped.
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

platform::LRESULT FrameProc(platform::HWND w, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
  return platform::DefWindowProc(w, m, wp, lp);
}

class RibbonTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    platform::WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "RunTestFrame";
    platform::RegisterClass(&wc);
    frame = platform::CreateWindow("RunTestFrame", "frame", platform::WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, 0, 0, 0,
                                   nullptr);
    ASSERT_NE(frame, 0u);
    ribbon = shell::CreateStatusRibbon(frame);
    ASSERT_NE(ribbon, 0u);
  }

  std::string Text(int id) {
    char text[32] = "";
    platform::GetDlgItemText(ribbon, id, text, sizeof text);
    return text;
  }

  void Click(int id) {
    platform::SendMessage(ribbon, platform::WM_COMMAND, platform::MAKEWPARAM(id, platform::BN_CLICKED),
                          platform::GetDlgItem(ribbon, id));
  }

  platform::HWND frame = 0;
  platform::HWND ribbon = 0;
};

TEST_F(RibbonTest, GoBecomesBreakWhileRunningAndReadyShowsWithinATick) {
  EXPECT_EQ(Text(shell::kRibbonState), " READY ");
  EXPECT_EQ(Text(shell::kRibbonGo), "  Go ");
  for (int id = 1125; id <= 1129; ++id) EXPECT_FALSE(Text(id).empty());

  Click(shell::kRibbonGo);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateRunning);
  EXPECT_EQ(Text(shell::kRibbonState), "       ");
  EXPECT_EQ(Text(shell::kRibbonGo), "Break");
  // Pressing it again breaks the target.
  Click(shell::kRibbonGo);
  EXPECT_TRUE(target::TargetInBdm());
  EXPECT_EQ(Text(shell::kRibbonState), " READY ");
  EXPECT_EQ(Text(shell::kRibbonGo), "  Go ");

  // A breakpoint hit while running is shown by the next tick.
  run::ToggleBreakpoint(kNop, 1, 0);
  SetPc(kStart);
  Click(shell::kRibbonGo);
  EXPECT_EQ(Text(shell::kRibbonGo), "Break");
  Run(shell::kPollingPeriodMs + 10);
  EXPECT_EQ(Text(shell::kRibbonState), " READY ");
  EXPECT_EQ(Pc(), kNop);
}

TEST_F(RibbonTest, ASecondResetClickDuringTheFirstResetIsDropped) {
  static int resets = 0;
  static platform::HWND theRibbon = 0;
  resets = 0;
  theRibbon = ribbon;
  run::RunHookRegistry().startTracing = [](int withMessages) {
    if (withMessages) {
      ++resets;  // once per chip reset; click again while this one runs
      platform::SendMessage(theRibbon, platform::WM_COMMAND, platform::MAKEWPARAM(shell::kRibbonReset, platform::BN_CLICKED), 0);
    }
    return 0;
  };
  Click(shell::kRibbonReset);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(shell::Ribbon().clickGuard, 0);
  EXPECT_EQ(Text(shell::kRibbonState), " READY ");
  // A later click is a new reset.
  Click(shell::kRibbonReset);
  EXPECT_EQ(resets, 2);
}

TEST_F(RibbonTest, TraceLabelFollowsTheRecording) {
  static bool recording = false;
  recording = true;
  run::RunHookRegistry().tracingActive = [] { return recording ? 1 : 0; };
  shell::UpdateRibbon(ribbon, 0);
  EXPECT_EQ(Text(shell::kRibbonTrace), "Trace End");
  recording = false;
  shell::UpdateRibbon(ribbon, 0);
  EXPECT_EQ(Text(shell::kRibbonTrace), "Trace Beg");
}

TEST_F(RibbonTest, TimerSkipsANestedTickAndStopsCleanly) {
  shell::StartPolling();
  const platform::UINT id = shell::Polling().timerId;
  ASSERT_NE(id, 0u);
  shell::StartPolling();
  EXPECT_EQ(shell::Polling().timerId, id);
  static int serviced = 0;
  serviced = 0;
  run::RunHookRegistry().servicePokeQueue = [] {
    ++serviced;
    shell::TIMERPROC(0, platform::WM_TIMER, shell::Polling().timerId, 0);  // re-entered
  };
  shell::TIMERPROC(0, platform::WM_TIMER, id, 0);
  EXPECT_EQ(serviced, 1);
  run::RunControl().animating = true;
  shell::StopPolling();
  EXPECT_EQ(shell::Polling().timerId, 0u);
  EXPECT_FALSE(run::RunControl().animating);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace runtest
