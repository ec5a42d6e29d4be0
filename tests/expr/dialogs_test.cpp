// The program window's entries into the expression dialogs: a typed character opens the
// Assemble dialog with that character, OK writes the instruction at the cursor, Ctrl+A's
// New-address dialog moves the window; and the call-stack parameter text.
#include <string>
#include <vector>

#include <sstream>

#include "console/runner.h"
#include "cpu16/asm.h"
#include "expr/dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/messages.h"
#include "platform/scrollbar.h"
#include "run/breakpoint_dialog.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "shell/frame.h"
#include "target/register_model.h"
#include "symbols/frames.h"
#include "tests/expr/expr_fixture.h"
#include "views/program_window.h"

namespace exprtest {
namespace {

using platform::HWND;

// The buffer starts as an empty string, so a call that writes nothing yields "" instead of stack
// contents.
std::string ItemText(HWND d, int id) {
  char text[300] = "";
  platform::GetDlgItemText(d, id, text, sizeof text);
  return text;
}

// A modal dialog holds up the call that opens it, so these tests queue an idle action first. The
// action runs while the dialog is up, drives it by handle and must leave it closed, or the opening
// call would not return.
class DialogsTest : public ExprTest {
 protected:
  HWND OpenProgram() {
    HWND w = Open("Program", 415, 200);
    platform::SendMessage(w, platform::WM_COMMAND, 656, 0x600);
    Settle();
    return w;
  }
  // Message boxes are logged as "[caption] text", for example "[Error] Invalid address expression,
  // please retry"; other log entries are dropped here.
  std::vector<std::string> Boxes() {
    std::vector<std::string> lines;
    // With a start position of 0, rfind can match at index 0 alone, which makes this a prefix
    // test.
    for (const auto& e : platform::headless::TakeLog())
      if (e.rfind("[", 0) == 0) lines.push_back(e);
    return lines;
  }
};

TEST_F(DialogsTest, TypedCharacterOpensAssembleAndOkWritesAtTheCursor) {
  HWND w = OpenProgram();
  // Taken from the window's state, not assumed to be 0x600, because this is the address where the
  // dialog will write.
  uint32_t cursor = StateOf<views::ProgramWindowState>(w).cursorAddress;
  std::string typed;
  // Must be queued before WM_CHAR is sent: that SendMessage returns after the dialog has closed,
  // so the locals captured by reference are still alive when the action runs.
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    typed = ItemText(d, expr::kAssembleCombo);
    platform::SetDlgItemText(d, expr::kAssembleCombo, "nop nop");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // refused, stays open
    platform::SetDlgItemText(d, expr::kAssembleCombo, "NOP");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  // Clearing both bytes makes the later check meaningful: memory may already hold a NOP here, and
  // then a dialog that wrote nothing would pass.
  board->ram[cursor] = 0;
  board->ram[cursor + 1] = 0;
  platform::SendMessage(w, platform::WM_CHAR, 'n', 0);
  EXPECT_EQ(typed, "n");
  // NOP is the single word 0x274C, stored high byte first.
  EXPECT_EQ(board->ram[cursor], 0x27);
  EXPECT_EQ(board->ram[cursor + 1], 0x4C);
  std::vector<std::string> boxes = Boxes();
  // Exactly one box: "nop nop" was refused, and the accepted "NOP" added no second message.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Invalid instruction. Please, retry."), std::string::npos);
}

// Typing an instruction into the window: the first letter opens the dialog and starts the
// text, and the keys after it follow it rather than replace it.
TEST_F(DialogsTest, TypingAnInstructionKeepsItsFirstLetter) {
  HWND w = OpenProgram();
  // The script's key commands name no window, so the focus decides that the first letter reaches
  // the program window.
  platform::SetFocus(w);
  const uint32_t cursor = StateOf<views::ProgramWindowState>(w).cursorAddress;
  board->ram[cursor] = 0;
  board->ram[cursor + 1] = 0;
  std::ostringstream out, err;
  // "n" goes to the program window and opens the dialog, "op" goes to the dialog, "screen" prints
  // it while it is still open, and Enter accepts. Had the first letter been left selected, "op"
  // would have replaced it and the screen would show "op".
  EXPECT_EQ(console::RunScript("key \"n\"\nkey \"op\"\nscreen\nkey Enter\n", out, err), 0) << err.str();
  EXPECT_NE(out.str().find("Instruction: nop "), std::string::npos) << out.str();
  EXPECT_EQ(board->ram[cursor], 0x27);
  EXPECT_EQ(board->ram[cursor + 1], 0x4C);
  EXPECT_EQ(platform::ModalDialogDepth(), 0);
}

// The first text ends in an operator without a right operand and is refused; "#26" then resolves
// to 0x420, the same address that "#main#26" gives in the breakpoint test.
TEST_F(DialogsTest, NewAddressMovesTheWindowOrSaysWhy) {
  HWND w = OpenProgram();
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    platform::SetDlgItemText(d, expr::kNewAddressCombo, "a&&b+");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // invalid: stays open
    platform::SetDlgItemText(d, expr::kNewAddressCombo, "#26");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  platform::SendMessage(w, platform::WM_COMMAND, 640, 0);
  Settle();
  EXPECT_EQ(StateOf<views::ProgramWindowState>(w).cursorAddress, 0x420u);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Invalid expression"), std::string::npos);
  // Each ampersand of the typed text comes out doubled in the message, so the two in "a&&b+"
  // become four.
  EXPECT_NE(boxes[0].find("a&&&&b+"), std::string::npos);
}

// One symbol is given three types in turn. As a static, its value is the address it is read from:
// 0x2010 holds the int 5, and 0x2018 holds a pointer to 0x2100. The short forms leave out the
// string behind the pointer and the structure's members.
TEST_F(DialogsTest, CallStackParametersUseTheShortForms) {
  uint32_t p = symbols::CreateSymbol(function, "n", symbols::kKindParam);
  symbols::SetSymbolValue(p, 0x2010);
  symbols::SetSymbolClass(p, symbols::kClassStatic);
  symbols::SetSymbolTypeHandle(p, tInt);
  EXPECT_EQ(expr::FormatParameter(p, 0), "5");
  symbols::SetSymbolTypeHandle(p, tCharPtr);
  symbols::SetSymbolValue(p, 0x2018);
  EXPECT_EQ(expr::FormatParameter(p, 0), "char * 2100 ");
  symbols::SetSymbolTypeHandle(p, tPoint);
  EXPECT_EQ(expr::FormatParameter(p, 0), "..");
}

TEST_F(DialogsTest, CtrlEAssignsAndCtrlIInspectsThroughTheAccelerators) {
  std::string value;
  std::vector<std::string> lines;
  // Two actions are queued for two dialogs and are taken in order: this one serves Ctrl+E, the
  // next Ctrl+I. Each cancels its dialog, so index 0 is the right dialog both times.
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    platform::SetDlgItemText(d, expr::kExprCombo, "i = 42");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    // OK evaluates but leaves the Evaluate dialog open, so the result can still be read before the
    // cancel.
    value = ItemText(d, expr::kExprValue);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    platform::SetDlgItemText(d, expr::kExprCombo, "pt");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    platform::LRESULT n = platform::SendDlgItemMessage(d, expr::kExprValue, platform::LB_GETCOUNT, 0, 0);
    for (platform::LRESULT i = 0; i < n; ++i) {
      char text[128] = "";
      platform::SendDlgItemMessage(d, expr::kExprValue, platform::LB_GETTEXT, static_cast<platform::WPARAM>(i),
                                   reinterpret_cast<platform::LPARAM>(text));
      lines.push_back(text);
    }
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  std::ostringstream out, err;
  EXPECT_EQ(console::RunScript("key Ctrl+E\nkey Ctrl+I\n", out, err), 0) << err.str();
  EXPECT_EQ(value, "int 42 (0x2a)");
  // The assignment reached target memory, not just the dialog's text.
  EXPECT_EQ(Word(0x2010), 42);
  EXPECT_EQ(lines, (std::vector<std::string>{"struct point 2000(size 4) ", " 0: x\tint 1 (0x1)", " 2: y\tint 2 (0x2)"}));
}

// A line wider than the Inspect list is not cut: the list scrolls sideways to its end.
TEST_F(DialogsTest, InspectLinesWiderThanTheListScrollSideways) {
  const uint32_t t = Type(130, "a_structure_type_with_a_rather_long_name_indeed", 8, 0, 4);
  // Borrowing the member list of tPoint gives the new type valid members; its long name is what
  // makes the header line too wide.
  symbols::SetTypeMember(t, symbols::GetTypeMember(tPoint));
  Var("wide", 0x2000, t);
  std::string before, after, far;
  int maxPos = 0;
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    platform::SetDlgItemText(d, expr::kExprCombo, "wide");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    HWND list = platform::GetDlgItem(d, expr::kExprValue);
    before = Row(list, 0);
    int minPos = 0;
    platform::GetScrollRange(list, platform::SB_HORZ, &minPos, &maxPos);
    platform::SendMessage(list, platform::WM_HSCROLL, platform::SB_RIGHT, 0);
    after = Row(list, 0);
    // Going back to the left end first makes the single step start at column 0, so exactly the "s"
    // of "struct" must disappear.
    platform::SendMessage(list, platform::WM_HSCROLL, platform::SB_LEFT, 0);
    platform::SendMessage(list, platform::WM_HSCROLL, platform::SB_LINERIGHT, 0);
    far = Row(list, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  std::ostringstream out, err;
  EXPECT_EQ(console::RunScript("key Ctrl+I\n", out, err), 0) << err.str();
  EXPECT_GT(maxPos, 0);
  EXPECT_EQ(before.rfind("struct a_structure_type", 0), 0u) << before;
  EXPECT_EQ(before.find("(size 4)"), std::string::npos) << before;  // beyond the list's width
  EXPECT_NE(after.find("2000(size 4)"), std::string::npos) << after;
  EXPECT_EQ(far.rfind("truct a_structure_type", 0), 0u) << far;  // one column a step
}

// The typed expression is resolved to 0x420 for the breakpoint itself, while the breakpoint's list
// line keeps the text as it was entered.
TEST_F(DialogsTest, BreakpointAtCommandTakesAnExpression) {
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    platform::SetDlgItemText(d, expr::kAddressCombo, "#main#26");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  ASSERT_TRUE(run::RunMenuCommand(shell::Frame().frame, 681, 0));
  EXPECT_EQ(run::IsBreakpointAt(0x420, 0), 1);
  EXPECT_NE(run::BreakpointLine(0).find("#main#26"), std::string::npos) << run::BreakpointLine(0);
}

TEST_F(DialogsTest, GoToAsksTheAddressDialogAndRunsTheTargetThere) {
  // NOPs from the PC on, then a branch to itself, so only the go-to stops the run at 0x420.
  for (uint32_t a = 0x400; a < 0x440; a += 2) PutRam(a, {0x27, 0x4C});
  // If the stop at 0x420 were missed, the PC would run through the remaining NOPs and circle at
  // 0x440, so the PC check below would fail instead of the program running into unknown memory.
  std::string hex;
  ASSERT_TRUE(cpu16::Assemble(0x440, "BRA $440", hex));
  uint32_t a = 0x440;
  for (uint8_t b : cpu16::AsmHexToBytes(hex)) board->ram[a++] = b;
  std::string shown;
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    char caption[64] = "";
    platform::GetWindowText(d, caption, sizeof caption);
    shown = caption;
    platform::SetDlgItemText(d, expr::kAddressCombo, "nosuch+");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // refused, stays open
    platform::SetDlgItemText(d, expr::kAddressCombo, "#26");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  std::ostringstream out, err;
  EXPECT_EQ(console::RunScript("key Ctrl+F9\n", out, err), 0) << err.str();
  EXPECT_EQ(shown, "Address");
  EXPECT_EQ(platform::ModalDialogDepth(), 0);
  // The script ends once the dialog is accepted; the target needs this time to get through the
  // sixteen NOPs from 0x400 to 0x420.
  platform::RunFor(300);
  // The registers have to be read again after the run, before GetPC is asked for the stop address.
  target::EnsureRegistersRead();
  EXPECT_EQ(target::GetPC(), 0x420u);
  EXPECT_TRUE(target::TargetInBdm());
  EXPECT_EQ(board->ram[0x420], 0x27);  // the temporary breakpoint is gone again
  EXPECT_EQ(board->ram[0x421], 0x4C);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] Invalid address expression, please retry");
}

}  // namespace
}  // namespace exprtest
