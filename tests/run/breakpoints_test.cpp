// The breakpoint table: slot rules, planting and removing around the PC and the code
// limits, the temporary breakpoint, "Disable all", "Delete all" and the dialog's lines.
#include <cstring>

#include "platform/globalmem.h"
#include "platform/menu.h"
#include "run/breakpoint_dialog.h"
#include "tests/run/run_fixture.h"

namespace runtest {
namespace {

using run::IsBreakpointAt;
using run::ToggleBreakpoint;

platform::HGLOBAL Text(const char* s) {
  platform::HGLOBAL h = platform::GlobalAlloc(platform::GHND, static_cast<platform::DWORD>(std::strlen(s) + 1));
  std::strcpy(static_cast<char*>(platform::GlobalLock(h)), s);
  platform::GlobalUnlock(h);
  return h;
}

TEST_F(RunTest, FullTableRefusesAndReusesInactiveSlotsOnlyWhenNoneWasNeverUsed) {
  // With never-used entries left, an inactive entry keeps its slot.
  ASSERT_EQ(ToggleBreakpoint(0x1000, 1, 0), 0);
  ASSERT_EQ(ToggleBreakpoint(0x1002, 1, 0), 1);
  ASSERT_EQ(ToggleBreakpoint(0x1000, 1, 0), 0);  // now inactive
  EXPECT_EQ(ToggleBreakpoint(0x1004, 1, 0), 2);
  EXPECT_EQ(run::Breakpoints().activeCount, 2);
  // Toggle 0 on an inactive entry activates it; on an active one it changes nothing.
  EXPECT_EQ(ToggleBreakpoint(0x1000, 0, 0), 0);
  EXPECT_EQ(ToggleBreakpoint(0x1000, 0, 0), 0);
  EXPECT_EQ(run::Breakpoints().activeCount, 3);

  for (uint32_t i = 3; i < run::kBreakpointCapacity; ++i) ASSERT_EQ(ToggleBreakpoint(0x1000 + 2 * i, 1, 0), int(i));
  EXPECT_EQ(run::Breakpoints().activeCount, 100);
  EXPECT_EQ(run::Breakpoints().neverUsed, 0);
  EXPECT_EQ(ToggleBreakpoint(0x5000, 1, 0), -1);

  // Make 7 and 5 inactive: a new address takes the first inactive entry.
  ToggleBreakpoint(0x1000 + 14, 1, 0);
  ToggleBreakpoint(0x1000 + 10, 1, 0);
  EXPECT_EQ(ToggleBreakpoint(0x5000, 1, 0), 5);
  run::BreakpointEntry e;
  ASSERT_TRUE(run::GetBreakpointEntry(5, &e));
  EXPECT_EQ(e.address, 0x5000u);
  EXPECT_EQ(e.state, run::kBpActive);
  EXPECT_EQ(ToggleBreakpoint(0x5002, 1, 0), 7);
  EXPECT_EQ(ToggleBreakpoint(0x1000 + 14, 1, 0), -1);  // its entry went to 0x5002
  // An address whose entry is inactive finds that entry again, not an earlier reusable one.
  ToggleBreakpoint(0x1000 + 6, 1, 0);
  ToggleBreakpoint(0x1000 + 18, 1, 0);
  EXPECT_EQ(ToggleBreakpoint(0x1000 + 18, 1, 0), 9);
  ASSERT_TRUE(run::GetBreakpointEntry(3, &e));
  EXPECT_EQ(e.address, 0x1006u);
  EXPECT_EQ(e.state, run::kBpInactive);
  ToggleBreakpoint(0x1000 + 6, 1, 0);
  EXPECT_EQ(run::Breakpoints().activeCount, 100);
  EXPECT_TRUE(run::BreakpointListChanged());
}

TEST_F(RunTest, PlantSkipsThePcAndOutOfLimitsAndRemoveRestoresEveryWord) {
  const uint16_t nop = Word(kNop), sub = Word(kSub), start = Word(kStart);
  ToggleBreakpoint(kStart, 1, 0);  // the PC
  ToggleBreakpoint(kNop, 1, 0);
  ToggleBreakpoint(kSub, 1, 0);
  run::SetCodeLimits(1, 0x400, 0x43F);
  ASSERT_EQ(run::PlantBreakpoints(), 0);
  EXPECT_EQ(Word(kStart), start);
  EXPECT_EQ(Word(kNop), 0x37A6);
  EXPECT_EQ(Word(kSub), sub);  // outside the limits: skipped without a message
  EXPECT_EQ(run::Breakpoints().plantedCount, 1);
  EXPECT_TRUE(run::IsStopBreakpoint(kNop));
  EXPECT_TRUE(Boxes().empty());

  EXPECT_EQ(run::RemoveBreakpoints(), 1);
  EXPECT_EQ(Word(kNop), nop);
  EXPECT_EQ(run::Breakpoints().plantedCount, 0);
  EXPECT_EQ(Pc(), kStart);  // not moved: the PC was not two bytes past a breakpoint
}

TEST_F(RunTest, TemporaryBreakpointOutsideTheLimitsIsRefusedWithAMessage) {
  run::SetCodeLimits(1, 0x400, 0x43F);
  const uint16_t sub = Word(kSub);
  EXPECT_EQ(run::SetTempBreakpoint(kSub), 0);
  EXPECT_EQ(Word(kSub), sub);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Attention] A temporary break at 440\nis outside the code limits!\nSee the Config menu.");
  EXPECT_EQ(run::SetTempBreakpoint(kNop), 1);
  EXPECT_EQ(Word(kNop), 0x37A6);
  EXPECT_TRUE(run::IsStopBreakpoint(kNop));
  run::ClearTempBreakpoint();
  EXPECT_NE(Word(kNop), 0x37A6);
  EXPECT_FALSE(run::IsStopBreakpoint(kNop));
}

// Instructions start on even addresses: a breakpoint or a run to an address typed odd stands
// for the instruction word holding it. Written at the odd address, the opcode would straddle
// two instructions and never stop the target.
TEST_F(RunTest, OddAddressesBreakOnTheInstructionHoldingThem) {
  const uint16_t nop = Word(kNop), loop = Word(kNop + 2);
  for (bool temporary : {false, true}) {
    SCOPED_TRACE(temporary ? "run to the address" : "breakpoint");
    SetPc(kStart);
    if (temporary) {
      ASSERT_EQ(run::GoToAddress(1, kNop + 1), 0);
    } else {
      ToggleBreakpoint(kNop + 1, 1, 0);
      EXPECT_TRUE(IsBreakpointAt(kNop, 0));
      ASSERT_EQ(run::Go(), 0);
    }
    Run(300);
    EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
    EXPECT_EQ(Pc(), kNop);
    EXPECT_EQ(Word(kNop), nop);
    EXPECT_EQ(Word(kNop + 2), loop);
    EXPECT_TRUE(Boxes().empty());
    run::DeleteAllBreakpoints();
  }
}

TEST_F(RunTest, PlantingRefusedWhileTheTargetRuns) {
  ToggleBreakpoint(kNop, 1, 0);
  ASSERT_EQ(target::ResumeTarget(0), 1);
  EXPECT_EQ(run::PlantBreakpoints(), -1);
  EXPECT_EQ(run::Breakpoints().plantedCount, 0);
}

TEST_F(RunTest, DisableAllKeepsTheTableAndChecksTheMenuItem) {
  shell::Frame().menu = platform::LoadMenu(0, "MdiFrame");
  ASSERT_NE(shell::Frame().menu, 0u);
  const uint16_t nop = Word(kNop);
  ToggleBreakpoint(kNop, 1, 0);
  ASSERT_TRUE(run::RunMenuCommand(0, 683, 0));
  EXPECT_FALSE(run::BreakpointsEnabled());
  EXPECT_TRUE(platform::GetMenuState(shell::Frame().menu, 683, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
  EXPECT_EQ(IsBreakpointAt(kNop, 0), 0);
  EXPECT_EQ(run::PlantBreakpoints(), 0);
  EXPECT_EQ(Word(kNop), nop);
  EXPECT_TRUE(run::GetBreakpointEntry(0, nullptr));
  run::RunMenuCommand(0, 683, 0);
  EXPECT_FALSE(platform::GetMenuState(shell::Frame().menu, 683, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
  EXPECT_EQ(IsBreakpointAt(kNop, 0), 1);
}

TEST_F(RunTest, DeleteAllRestoresPlantedWordsAndFreesEverything) {
  ToggleBreakpoint(kNop, 1, Text("loop_end"));
  ToggleBreakpoint(kSub, 1, 0);
  ASSERT_EQ(run::PlantBreakpoints(), 0);
  run::RunMenuCommand(0, 684, 0);
  EXPECT_NE(Word(kNop), 0x37A6);
  EXPECT_NE(Word(kSub), 0x37A6);
  EXPECT_EQ(run::Breakpoints().activeCount, 0);
  EXPECT_EQ(run::Breakpoints().neverUsed, 100);
  EXPECT_FALSE(run::GetBreakpointEntry(0, nullptr));
  EXPECT_EQ(ToggleBreakpoint(0x2000, 1, 0), 0);
}

TEST_F(RunTest, DialogLinesAndTheirCommands) {
  ToggleBreakpoint(0x400, 1, Text("main"));
  ToggleBreakpoint(0x12346, 1, 0);
  ToggleBreakpoint(0x12346, 1, 0);
  std::vector<std::string> lines = run::BreakpointLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "#0: 00000400  main     ACTIVE");
  EXPECT_EQ(lines[1], "#1: 00012346     INACTIVE");
  // A long expression is cut so the line stays within 128 characters.
  ToggleBreakpoint(0x500, 1, Text(std::string(300, 'x').c_str()));
  EXPECT_EQ(run::BreakpointLine(2).size(), 127u);
  EXPECT_EQ(run::BreakpointLine(2).substr(116), "     ACTIVE");

  // The dialog: listed in index order, first line selected; Toggle and Delete.
  platform::HWND owner = 0;
  platform::headless::QueueIdleAction([] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_GETCURSEL, 0, 0), 0);
    platform::SendMessage(d, platform::WM_COMMAND, run::kBreakToggle, 0);
    char text[160] = "";
    platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_GETTEXT, 0, reinterpret_cast<platform::LPARAM>(text));
    EXPECT_STREQ(text, "#0: 00000400  main   INACTIVE");
    EXPECT_EQ(platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_GETCURSEL, 0, 0), 0);
    platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_SETCURSEL, 1, 0);
    platform::SendMessage(d, platform::WM_COMMAND, run::kBreakDelete, 0);
    EXPECT_EQ(platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(platform::SendDlgItemMessage(d, run::kBreakList, platform::LB_GETCURSEL, 0, 0), 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  run::OpenBreakpointDialog(owner);
  EXPECT_FALSE(run::GetBreakpointEntry(1, nullptr));
  run::BreakpointEntry e;
  ASSERT_TRUE(run::GetBreakpointEntry(0, &e));
  EXPECT_EQ(e.state, run::kBpInactive);
  EXPECT_EQ(run::Breakpoints().activeCount, 1);
}

TEST_F(RunTest, AtCommandReadsAHexAddressAndKeepsTheText) {
  platform::headless::QueueIdleAction([] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    platform::SetDlgItemText(d, 1191, "zz");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // refused, stays open
    platform::SetDlgItemText(d, 1191, " $414 ");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  ASSERT_TRUE(run::RunMenuCommand(0, 681, 0));
  EXPECT_EQ(IsBreakpointAt(kNop, 0), 1);
  EXPECT_EQ(run::BreakpointLine(0), "#0: 00000414   $414      ACTIVE");
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] \"zz\" is not a hexadecimal address");
}

}  // namespace
}  // namespace runtest
