// The program window on the simulated board: row texts, the cursor highlight, the scroll
// walks (the backward scan in particular), clicks that toggle breakpoints, following the PC,
// typed characters that open the assembler's entry, operand comments, the clipboard copy,
// and following the PC through a real step of run control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/input.h"
#include "platform/scrollbar.h"
#include "platform/profile.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "tests/views/views_fixture.h"
#include "views/program_rows.h"

namespace viewstest {
namespace {

using namespace platform;

std::vector<uint32_t> g_toggled;
std::vector<char> g_assembled;
uint32_t g_breakpoint = 0xFFFFFFFF;
int g_assembleResult = 0;

int FakeToggle(uint32_t address) {
  g_toggled.push_back(address);
  return 0;
}
bool FakeIsBreakpoint(uint32_t address) { return address == g_breakpoint; }
int FakeAssemble(HWND, uint32_t, char first) {
  g_assembled.push_back(first);
  return g_assembleResult;
}
bool FakeLabel(uint32_t address, std::string& name) {
  if (address == 0x404) name = "start";
  else if (address == 0x406) name = "a_rather_long_label";
  else return false;
  return true;
}

class ProgramWindowTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    g_toggled.clear();
    g_assembled.clear();
    g_breakpoint = 0xFFFFFFFF;
    g_assembleResult = 0;
    views::GetProgramHooks().toggleBreakpoint = FakeToggle;
    views::GetProgramHooks().isBreakpointAt = FakeIsBreakpoint;
    views::GetProgramHooks().openAssemble = FakeAssemble;
    Fill(0x400, 0x800, {0x27, 0x4C});  // NOPs
  }

  HWND OpenProgram() { return Open("Program", 415, 200); }
  views::ProgramWindowState& St(HWND w) { return StateOf<views::ProgramWindowState>(w); }
  void Show(HWND w, uint32_t address) {
    SendMessage(w, WM_COMMAND, 656, static_cast<LPARAM>(address));
    Settle();
  }
  void Scroll(HWND w, UINT code) {
    SendMessage(w, WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), 0), 0);
    Settle();
  }
};

TEST_F(ProgramWindowTest, RowsLabelsInvalidBytesAndHighlight) {
  PutRam(0x400, {0x37, 0xB5, 0x12, 0x34, 0x27, 0x4C, 0x17, 0x07});
  HWND w = OpenProgram();
  EXPECT_EQ(Row(w, 0), "00400:>37B51234     LDD #$1234");
  EXPECT_EQ(Row(w, 1), "00404: 274C         NOP");
  EXPECT_EQ(Row(w, 2), "00406: 1707  **** invalid instruction ****");
  EXPECT_EQ(Row(w, 3), "00408: 274C         NOP");
  // The cursor row is highlighted from column 7 on; the PC arrow sits in column 6.
  const Surface* s = GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->At(7, 0)->bg, views::kProgramHighlight);
  EXPECT_EQ(s->At(7, 0)->fg, views::kProgramHighlight ^ 0xFFFFFFu);
  EXPECT_NE(s->At(6, 0)->bg, views::kProgramHighlight);
  ASSERT_EQ(s->bitmaps.size(), 1u);
  EXPECT_EQ(s->bitmaps[0].name, "PC_VGA");
  EXPECT_EQ(s->bitmaps[0].x, 6 * 7);
  EXPECT_EQ(s->bitmaps[0].y, 0);

  // Labels go before the text; a long one pushes the text 3 columns past its end.
  cpu16::SetFindNameForAddressHook(FakeLabel);
  views::ProgramRow row;
  views::FormatProgramRow(0x404, false, &row);
  EXPECT_EQ(row.text, "00404: 274C start:  NOP");
  PutRam(0x406, {0x27, 0x4C});
  views::FormatProgramRow(0x406, false, &row);
  EXPECT_EQ(row.text, "00406: 274C a_rather_long_label:  NOP");

  // Unreadable memory: the address alone on the first row, empty rows after it.
  views::FormatProgramRow(0xFFFFE, true, &row);
  EXPECT_EQ(row.text, "FFFFE: ");
  EXPECT_EQ(row.next, 0u);
  views::FormatProgramRow(0xFFFFE, false, &row);
  EXPECT_EQ(row.text, "");
}

TEST_F(ProgramWindowTest, ScrollUpOneRowFindsThePreviousInstruction) {
  // NOPs up to a 4-byte instruction that ends at the top: the scan lands on the top.
  Fill(0x1000 - 50, 0x1000 - 4, {0x27, 0x4C});
  PutRam(0x1000 - 4, {0x37, 0xB5, 0x12, 0x34});
  // NOPs up to a 4-byte instruction that starts 2 bytes above the top: nothing lands.
  Fill(0x2000 - 50, 0x2000 - 2, {0x27, 0x4C});
  PutRam(0x2000 - 2, {0x37, 0xB5, 0x12, 0x34});
  HWND w = OpenProgram();
  Show(w, 0x1000);
  ASSERT_EQ(Row(w, 0).substr(0, 6), "01000:");
  Scroll(w, SB_LINEUP);
  EXPECT_EQ(Row(w, 0).substr(0, 6), "00FFC:");
  EXPECT_EQ(Row(w, 1).substr(0, 6), "01000:");

  Show(w, 0x2000);
  Scroll(w, SB_LINEUP);
  EXPECT_EQ(Row(w, 0).substr(0, 6), "01FFE:");

  // At address 0 the top stays.
  Show(w, 0);
  Scroll(w, SB_LINEUP);
  EXPECT_EQ(Row(w, 0).substr(0, 6), "00000:");
  EXPECT_EQ(St(w).topAddress, 0u);

  // Forward: one row down from the cursor at the bottom walks one instruction.
  Show(w, 0x0FFC);
  int last = St(w).head.rows - 1;
  SendMessage(w, WM_KEYDOWN, VK_END, 0);
  Settle();
  EXPECT_EQ(St(w).head.cursorRow, last);
  std::string second = Row(w, 1);
  Scroll(w, SB_LINEDOWN);
  EXPECT_EQ(Row(w, 0), second);
  EXPECT_EQ(views::ScanRowsBackward(0x1000, 3), 0x0FF8u);
}

TEST_F(ProgramWindowTest, ClickInTheAddressColumnTogglesABreakpoint) {
  HWND w = OpenProgram();
  ASSERT_EQ(St(w).head.cursorRow, 0);
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2 * 16 + 3));
  Settle();
  EXPECT_EQ(St(w).head.cursorRow, 2);
  EXPECT_EQ(g_toggled, std::vector<uint32_t>{0x404});
  // A click further right on another row only moves the cursor; a second one there toggles.
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3 * 16 + 3));
  Settle();
  EXPECT_EQ(St(w).head.cursorRow, 3);
  EXPECT_EQ(g_toggled.size(), 1u);
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3 * 16 + 3));
  Settle();
  EXPECT_EQ(g_toggled, (std::vector<uint32_t>{0x404, 0x406}));

  // F2 (680) toggles at the cursor; a full table is reported and the cursor still moves.
  views::GetProgramHooks().toggleBreakpoint = [](uint32_t) { return -1; };
  headless::TakeLog();
  SendMessage(w, WM_COMMAND, 680, 0);
  Settle();
  std::string log;
  for (const std::string& line : headless::TakeLog()) log += line + "\n";
  EXPECT_NE(log.find("No more breakpoints available!"), std::string::npos) << log;

  // A breakpoint row shows its address in inverted colours.
  g_breakpoint = 0x402;
  InvalidateRect(w, nullptr, FALSE);
  const Surface* s = GetWindowSurface(w);
  Settle();
  EXPECT_EQ(s->At(0, 1)->fg, s->At(10, 4)->bg);
  EXPECT_EQ(s->At(0, 1)->bg, s->At(10, 4)->bg ^ 0xFFFFFFu);
  EXPECT_EQ(s->At(5, 1)->bg, s->At(10, 4)->bg);
}

TEST_F(ProgramWindowTest, FollowingThePc) {
  HWND w = OpenProgram();
  const int last = St(w).lastRow;
  ASSERT_GT(last, 3);
  // The PC in the middle of the window: no scroll, the cursor jumps to the PC row.
  target::SetPC(0x406);
  shell::BroadcastCommand(650, 0);
  Settle();
  EXPECT_EQ(Row(w, 0).substr(0, 6), "00400:");
  EXPECT_EQ(St(w).head.cursorRow, 3);
  EXPECT_EQ(St(w).pcRow, 3);
  EXPECT_EQ(Row(w, 3).substr(0, 7), "00406:>");
  // The PC on the last row: the window re-tops at the PC.
  uint32_t lastAddress = St(w).lastRowAddress;
  target::SetPC(lastAddress);
  shell::BroadcastCommand(650, 0);
  Settle();
  char expected[8];
  std::snprintf(expected, sizeof expected, "%05X:>", lastAddress);
  EXPECT_EQ(Row(w, 0).substr(0, 7), expected);
  EXPECT_EQ(St(w).head.cursorRow, 0);
  // Origin (Ctrl+O, through the frame's accelerators) brings the window back to the PC.
  Show(w, 0x600);
  SetFocus(w);
  Keys("Ctrl+O");
  EXPECT_EQ(Row(w, 0).substr(0, 7), expected);
}

TEST_F(ProgramWindowTest, TypedLettersOpenTheAssembleEntry) {
  HWND w = OpenProgram();
  SetFocus(w);
  InputText("l");
  Settle();
  InputText("L");
  Settle();
  InputText("1.;");
  Settle();
  EXPECT_EQ(g_assembled, (std::vector<char>{'l', 'L'}));
  // After a successful assembly the cursor moves down a row.
  g_assembleResult = 1;
  InputText("n");
  Settle();
  EXPECT_EQ(St(w).head.cursorRow, 1);
  // Nothing while the target runs.
  g_assembled.clear();
  target::ResumeTarget(0);
  InputText("x");
  InvalidateRect(w, nullptr, FALSE);
  Settle();
  EXPECT_TRUE(g_assembled.empty());
  EXPECT_EQ(Row(w, 0), "  400:   ***********");
  target::BreakTarget();
}

TEST_F(ProgramWindowTest, OperandAndBranchComments) {
  // Z clear: BEQ is not taken and shows nothing; BRA back is taken and shows "^".
  target::SetRegister("CCR", 0x0000, 0, 0);
  PutRam(0x400, {0xB7, 0x10, 0xB0, 0xF0, 0x45, 0x10});
  board->ram[0x10] = 0xAB;
  HWND w = OpenProgram();
  EXPECT_EQ(Row(w, 0), "00400:>B710         BEQ $416");
  target::SetPC(0x402);
  shell::BroadcastCommand(650, 0);
  EXPECT_EQ(Row(w, 1), "00402:>B0F0         BRA $3f8   ^");
  target::SetPC(0x404);
  shell::BroadcastCommand(650, 0);
  EXPECT_EQ(Row(w, 2), "00404:>4510         LDAA $10,X     ; [ab]");
  // Z set: the BEQ on the cursor row is taken forward.
  target::SetRegister("CCR", 0x0400, 0, 0);
  SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3));
  Settle();
  EXPECT_EQ(Row(w, 0), "00400: B710         BEQ $416   v");
}

TEST_F(ProgramWindowTest, CopyToClipboardAndScrollLimit) {
  PutRam(0x400, {0x37, 0xB5, 0x12, 0x34});
  HWND w = OpenProgram();
  SendMessage(w, WM_COMMAND, 100, 0);
  std::string text;
  ASSERT_TRUE(ClipboardTextForExport(&text));
  EXPECT_EQ(text.substr(0, 57), "00400: 37B51234     LDD #$1234\r\n00404: 274C         NOP\r\n");
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), St(w).head.rows);
  // The scroll limit follows the end of memory, rounded down to even.
  SendMessage(w, WM_COMMAND, 659, 0x80000);
  EXPECT_EQ(St(w).head.end, 0x7FFFE);
}

TEST_F(ProgramWindowTest, SavedLayoutAddressPositionsTheWindow) {
  WritePrivateProfileString("WindowLayout", "Program", "0,0,415,200,Normal,addr=600",
                            shell::Startup().settingsFile.c_str());
  shell::RestoreWindowLayout(0);
  HWND w = shell::FindSiblingWindow(0, "Program");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(Row(w, 0).substr(0, 6), "00600:");
  char addr[16] = "";
  EXPECT_EQ(shell::GetWindowExpression(w, shell::kExprAddr, addr, sizeof addr), 1);
  EXPECT_STREQ(addr, "600");
}

TEST_F(ProgramWindowTest, FollowsThePcThroughAStep) {
  PutRam(0x400, {0x37, 0xB5, 0x12, 0x34, 0x27, 0x4C});
  HWND w = OpenProgram();
  EXPECT_EQ(Row(w, 0).substr(0, 7), "00400:>");
  SendMessage(shell::Frame().frame, WM_COMMAND, 550, 0);
  Settle();
  EXPECT_EQ(Row(w, 1).substr(0, 7), "00404:>");
  EXPECT_EQ(St(w).head.cursorRow, 1);
  EXPECT_EQ(target::GetRegister("D"), 0x1234);
}

}  // namespace
}  // namespace viewstest
