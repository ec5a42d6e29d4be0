// The value display as the Inspect, Evaluate and watch texts show it, the dialogs' rules
// (nested Inspect, length limit, error boxes) and the history lists.
#include <functional>
#include <string>
#include <vector>

#include "expr/dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "tests/expr/expr_fixture.h"

namespace exprtest {
namespace {

using platform::HWND;

// LB_GETTEXT carries no buffer size, so a row and its terminator must fit in the 300 bytes. Rows
// keep the list's order, with the header of a structure or array at index 0.
std::vector<std::string> ListLines(HWND d, int id) {
  std::vector<std::string> lines;
  platform::LRESULT n = platform::SendDlgItemMessage(d, id, platform::LB_GETCOUNT, 0, 0);
  // The count is signed, so a negative error result gives an empty vector instead of a huge loop.
  for (platform::LRESULT i = 0; i < n; ++i) {
    char text[300] = "";
    platform::SendDlgItemMessage(d, id, platform::LB_GETTEXT, static_cast<platform::WPARAM>(i),
                                 reinterpret_cast<platform::LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

// Texts come back in list order, which lets the history test read the first one as the most
// recent.
std::vector<std::string> ComboTexts(HWND d, int id) {
  std::vector<std::string> texts;
  platform::LRESULT n = platform::SendDlgItemMessage(d, id, platform::CB_GETCOUNT, 0, 0);
  for (platform::LRESULT i = 0; i < n; ++i) {
    char text[300] = "";
    platform::SendDlgItemMessage(d, id, platform::CB_GETLBTEXT, static_cast<platform::WPARAM>(i),
                                 reinterpret_cast<platform::LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

std::string ItemText(HWND d, int id) {
  char text[300] = "";
  platform::GetDlgItemText(d, id, text, sizeof text);
  return text;
}

// Both helpers queue their action before opening the dialog, because the opening call does not
// return until the action has cancelled it. By then the captured result has been filled in.
class DisplayTest : public ExprTest {
 protected:
  // The lines the Inspect dialog shows for text.
  std::vector<std::string> Inspect(const std::string& text) {
    std::vector<std::string> lines;
    // A failed ASSERT in here leaves the lambda, not the test; the helper would then return an
    // empty list.
    platform::headless::QueueIdleAction([&] {
      HWND d = platform::ModalDialogAt(0);
      ASSERT_NE(d, 0u);
      lines = ListLines(d, expr::kExprValue);
      platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
    });
    expr::OpenInspect(shell::Frame().frame, text);
    return lines;
  }
  // The value field of the Evaluate dialog after OK on text.
  std::string Evaluate(const std::string& text) {
    std::string value;
    platform::headless::QueueIdleAction([&] {
      HWND d = platform::ModalDialogAt(0);
      ASSERT_NE(d, 0u);
      platform::SetDlgItemText(d, expr::kExprCombo, text.c_str());
      // OK shows the value and keeps the dialog open, so the field is read between this message
      // and the cancel.
      platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
      value = ItemText(d, expr::kExprValue);
      platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
    });
    shell::FrameCommand(shell::Frame().frame, 543, 0);
    return value;
  }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (const auto& e : platform::headless::Headless().log)
      if (e.kind == "msgbox") lines.push_back(e.caption + ": " + e.text);
    // The result is ignored on purpose: taking the log empties it, so a later call reports new
    // boxes and not these again.
    platform::headless::TakeLog();
    return lines;
  }
};

using Lines = std::vector<std::string>;

// The type and the value are separate rows here, where the one-line form joins them. A character
// shows its quoted form, then its code in decimal and hex; a bare constant has the type UNDEFINED.
TEST_F(DisplayTest, InspectListsOfBasicValues) {
  EXPECT_EQ(Inspect("i"), (Lines{"int ", "5 (0x5)"}));
  EXPECT_EQ(Inspect("c"), (Lines{"char ", "'A' 65 (0x41)"}));
  EXPECT_EQ(Inspect("nl"), (Lines{"char ", "'\\n' 10 (0xa)"}));
  EXPECT_EQ(Inspect("i + 1"), (Lines{"int ", "6 (0x6)"}));
  EXPECT_EQ(Inspect("3"), (Lines{"UNDEFINED ", "3 (0x3)"}));
}

TEST_F(DisplayTest, InspectListsOfStructuresPointersAndArrays) {
  EXPECT_EQ(Inspect("pt"), (Lines{"struct point 2000(size 4) ", " 0: x\tint 1 (0x1)", " 2: y\tint 2 (0x2)"}));
  EXPECT_EQ(Inspect("pp"), (Lines{"struct point * 2000 (size 4) ", " 0: x\tint 1 (0x1)", " 2: y\tint 2 (0x2)"}));
  EXPECT_EQ(Inspect("s"), (Lines{"char * 2100 ", "'H'", "'i'", "'\\0'"}));
  EXPECT_EQ(Inspect("arr"),
            (Lines{"int [3] 0x2020 (size 6) ", "  0:\tint 1 (0x1)", "  1:\tint 2 (0x2)", "  2:\tint 3 (0x3)"}));
  // The header row is left unchecked; the two bit-field rows are what matters. "bits" is unsigned,
  // so binary 101 reads as 5. "low" is signed and four bits wide: 0xE is 1110, its top bit is set,
  // and 14 - 16 gives -2.
  Lines flags = Inspect("fl");
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags[1], " 0: bits\tunsigned bit: 2, width:3 =  5 (0x5)");
  EXPECT_EQ(flags[2], " 0: low\tint bit: 31, width:4 =  -2 (0xE)");
}

TEST_F(DisplayTest, OneLineTexts) {
  EXPECT_EQ(Watch("s"), "char * 2100 \"Hi\"");
  EXPECT_EQ(Watch("arr"), "int [3] 0x2020 (size 6) {1,2,3}");
  EXPECT_EQ(Watch("pt"), "struct point 2000(size 4) {1,2}");
  EXPECT_EQ(Watch("col"), "enum color green (1 (0x1))");
  EXPECT_EQ(Watch("&i"), "int * 2010 ");
  EXPECT_EQ(Watch("t"), "myint2 7 (0x7)");  // the typedef's own name
  EXPECT_EQ(Watch("c"), "char 'A' 65 (0x41)");
  EXPECT_EQ(Watch("7/2"), "UNDEFINED 3 (0x3)");
  EXPECT_EQ(Watch("1.5"), "double          1.5");
  // Eight letters fill the array and leave no terminator in it, so the text must stop because of
  // the array's size; seven letters are expected.
  PutRam(0x2040, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
  EXPECT_EQ(Watch("buf"), "char [8] 0x2040 (size 8) \"abcdefg\"");  // bounded by the array
}

TEST_F(DisplayTest, FormattingHelpers) {
  char buffer[256];
  const struct {
    int code;
    const char* text;
  } chars[] = {{0, "\\0"}, {7, "\\a"}, {13, "\\r"}, {1, "\\x01"}, {127, "\\x7f"}, {'\'', "\\'"}, {'\\', "\\\\"}, {'A', "A"}};
  for (const auto& c : chars) {
    // The return value is the length of the text written, so "\\x01" must give 4.
    EXPECT_EQ(expr::FormatCharacter(c.code, buffer, 1), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
  // With 0 as the last argument the text also gets the closing quote and the code, but no opening
  // quote; that is left to the caller.
  expr::FormatCharacter('A', buffer, 0);
  EXPECT_STREQ(buffer, "A' 65 (0x41)");
  expr::TypeText(tArr, buffer, 0);
  EXPECT_STREQ(buffer, "int [3]");
  expr::TypeText(tPointPtr, buffer, 1);
  EXPECT_STREQ(buffer, "struct point * ");
  // The buffer still holds the pointer type's text, and emptying it keeps that out of the
  // comparison below.
  buffer[0] = 0;
  // 0xFFFF must come out as 65535, not as -1: this type code is displayed unsigned.
  expr::FormatBasicValue(buffer, 4, 0xFFFF, 0, expr::kFormLine);
  EXPECT_STREQ(buffer, "65535 (0xffff)");
}

TEST_F(DisplayTest, LongStringsStopAt127Characters) {
  std::vector<uint8_t> text(200, 'x');
  for (size_t i = 0; i < text.size(); ++i) board->ram[0x2200 + i] = text[i];
  board->ram[0x2200 + 200] = 0;
  // Redirects the pointer s, stored at 0x2018 as four bytes with the high byte first, to the long
  // string at 0x2200. Of its 200 characters 127 are shown, and the closing quote is still added.
  PutRam(0x2018, {0x00, 0x00, 0x22, 0x00});
  std::string w = Watch("s");
  EXPECT_EQ(w, "char * 2200 \"" + std::string(127, 'x') + "\"");
}

TEST_F(DisplayTest, EvaluateShowsOneLineAndAssigns) {
  EXPECT_EQ(Evaluate("i"), "int 5 (0x5)");
  EXPECT_EQ(Evaluate("i = 9"), "int 9 (0x9)");
  EXPECT_EQ(Word(0x2010), 9);
  EXPECT_EQ(Evaluate("nosuch"), "not available");
  // Three evaluations leave one box, so neither the plain value nor the assignment reported an
  // error.
  EXPECT_EQ(Log(), (Lines{"Error: invalid symbol name or invalid constant"}));
}

TEST_F(DisplayTest, InspectOpensMemberAndElementDialogs) {
  std::vector<std::string> opened;
  auto nested = [&] {
    // The newest dialog is at the highest index; index 0 would be the outer Inspect, which is
    // still open underneath.
    HWND d = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
    opened.push_back(ItemText(d, expr::kExprCombo));
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  };
  // The order of the queue matters: this action runs in the outer dialog, and its OK opens a
  // nested one, whose own loop takes the next queued action. That action cancels it, and control
  // comes back here.
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    // Row 0 is the header, so row 3 stands for element 2, and the nested dialog opens on
    // "(arr)[2]".
    platform::SendDlgItemMessage(d, expr::kExprValue, platform::LB_SETCURSEL, 3, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // element 2
    platform::SendDlgItemMessage(d, expr::kExprValue, platform::LB_SETCURSEL, 0, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // the header: nothing
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  platform::headless::QueueIdleAction(nested);
  expr::OpenInspect(shell::Frame().frame, "arr");
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    // Row 2 is the second member, y; since pp is a pointer, the nested expression is built with
    // "->".
    platform::SendDlgItemMessage(d, expr::kExprValue, platform::LB_SETCURSEL, 2, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  platform::headless::QueueIdleAction(nested);
  expr::OpenInspect(shell::Frame().frame, "pp");
  EXPECT_EQ(opened, (Lines{"(arr)[2]", "pp->y"}));
}

TEST_F(DisplayTest, InspectRefusesLongExpressions) {
  // One letter, 125 spaces and the operator add up to 127, a length that is already refused. The
  // dangling "+" would also be a syntax error, so the single length message shows that the length
  // is tested first.
  std::string text = "i" + std::string(125, ' ') + "+";  // 127 characters
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    platform::SetDlgItemText(d, expr::kExprCombo, text.c_str());
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  shell::FrameCommand(shell::Frame().frame, 587, 0);
  EXPECT_EQ(Log(), (Lines{"Error: Expression exceeds 127 characters"}));
}

TEST_F(DisplayTest, HistoryListsKeepTwelveTextsMostRecentFirst) {
  Lines first, second;
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    platform::SendDlgItemMessage(d, expr::kExprCombo, platform::CB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>("abc"));
    platform::SendDlgItemMessage(d, expr::kExprCombo, platform::CB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>("x"));
    // Adding "AB" removes "abc": an old entry that begins with the new text, ignoring case, is
    // replaced rather than kept beside it. "x" does not match and stays.
    expr::AddToHistory(d, expr::kExprCombo, "AB");
    first = ComboTexts(d, expr::kExprCombo);
    // Adds t10 to t21. With "AB" and "x" that would make fourteen texts, so the two oldest drop
    // out and t10 becomes the last.
    for (int i = 0; i < 12; ++i) expr::AddToHistory(d, expr::kExprCombo, ("t" + std::to_string(i + 10)).c_str());
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  shell::FrameCommand(shell::Frame().frame, 543, 0);
  EXPECT_EQ(first, (Lines{"AB", "x"}));
  // A second dialog is opened to see what was stored, and the first one was cancelled, so the
  // history does not depend on OK.
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    second = ComboTexts(d, expr::kExprCombo);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  shell::FrameCommand(shell::Frame().frame, 543, 0);
  ASSERT_EQ(second.size(), 12u);  // kept between dialogs; the 13th and 14th pushed out
  EXPECT_EQ(second.front(), "t21");
  EXPECT_EQ(second.back(), "t10");
}

TEST_F(DisplayTest, AddressDialogEvaluatesAndKeepsText) {
  expr::AddressRequest request;
  // Asks for the typed text to be handed back along with the address, as a global memory handle in
  // request.text.
  request.keepText = 1;
  platform::headless::QueueIdleAction([&] {
    HWND d = platform::ModalDialogAt(0);
    platform::SetDlgItemText(d, expr::kAddressCombo, "nosuch+");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);  // refused, stays open
    platform::SetDlgItemText(d, expr::kAddressCombo, "#main#26");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  // The result 1 comes from the second OK; the refused text before it left the dialog open and one
  // error box in the log.
  EXPECT_EQ(expr::OpenAddress(shell::Frame().frame, &request), 1);
  EXPECT_EQ(request.address, 0x420u);
  ASSERT_NE(request.text, 0u);
  EXPECT_STREQ(static_cast<const char*>(platform::GlobalLock(request.text)), "#main#26");
  platform::GlobalUnlock(request.text);
  // The caller owns the returned text and must free it, after undoing the lock taken for the
  // comparison.
  platform::GlobalFree(request.text);
  EXPECT_EQ(Log(), (Lines{"Error: Invalid address expression, please retry"}));
}

}  // namespace
}  // namespace exprtest
