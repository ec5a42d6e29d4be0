// The watch and stack windows: duplicate and failing watches, the empty last line, typing a
// letter into the list, sideways scrolling, removing the only watch, the Watch dialog's
// targets, and the single stack window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "tests/views/views_fixture.h"
#include "views/list_windows.h"

namespace viewstest {
namespace {

using namespace platform;

class ListWindowsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    views::ResetWatchWindows();
  }
  void TearDown() override {
    ViewsTest::TearDown();
    views::ResetWatchWindows();
  }
  HWND OpenWatch(int width = 415) { return Open("Watch", width, 120); }
  HWND List(HWND w) { return views::ListOfWindow(w); }
  std::vector<std::string> Lines(HWND w) { return views::ListLines(List(w)); }
  void Add(HWND w, const char* text) { SendMessage(w, WM_COMMAND, 693, reinterpret_cast<LPARAM>(text)); }
  LRESULT Selected(HWND w) { return SendMessage(List(w), LB_GETCURSEL, 0, 0); }
  void Key(HWND w, WPARAM key) { SendMessage(List(w), WM_KEYDOWN, key, 0); }
};

TEST_F(ListWindowsTest, WatchesAddOnceAndFailingOnesShowQuestionMarks) {
  HWND w = OpenWatch();
  EXPECT_EQ(Lines(w), (std::vector<std::string>{""}));
  Add(w, "nosuch");
  Add(w, "nosuch");  // the same text again: nothing happens
  Add(w, "");
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"nosuch   ???", ""}));
  EXPECT_EQ(Selected(w), 0);
  // A new watch goes before the selected line and becomes the selection.
  SendMessage(List(w), LB_SETCURSEL, 1, 0);
  Add(w, "2+3");
  std::vector<std::string> lines = Lines(w);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("2+3 ", 0), 0u);
  EXPECT_NE(lines[1], "2+3   ???");
  EXPECT_EQ(Selected(w), 1);
  EXPECT_EQ(views::WatchExpressions(w), (std::vector<std::string>{"nosuch", "2+3"}));
  // Replace the selected watch; 663 gives the selected expression.
  SendMessage(w, WM_COMMAND, 694, reinterpret_cast<LPARAM>("other"));
  EXPECT_EQ(views::WatchExpressions(w), (std::vector<std::string>{"nosuch", "other"}));
  char text[128] = "";
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 663, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, "other");
  // Removing every watch leaves the empty last line, selected; it is never removed.
  SendMessage(w, WM_COMMAND, 692, 0);
  SendMessage(List(w), LB_SETCURSEL, 0, 0);
  SendMessage(w, WM_COMMAND, 692, 0);
  SendMessage(w, WM_COMMAND, 692, 0);
  EXPECT_EQ(Lines(w), (std::vector<std::string>{""}));
  EXPECT_EQ(Selected(w), 0);
}

TEST_F(ListWindowsTest, TypingALetterOpensTheDialogWithItAndOkAddsTheWatch) {
  HWND w = OpenWatch();
  std::string shown;
  DWORD selection = 0;
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    char text[64] = "";
    GetDlgItemText(d, views::kWatchCombo, text, sizeof text);
    shown = text;
    selection = static_cast<DWORD>(SendDlgItemMessage(d, views::kWatchCombo, CB_GETEDITSEL, 0, 0));
    SetDlgItemText(d, views::kWatchCombo, "q+1");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(List(w), WM_CHAR, 'Q', 0);
  Settle();
  EXPECT_EQ(shown, "q");
  EXPECT_EQ(LOWORD(selection), 1);  // typing goes on after the letter
  EXPECT_EQ(views::WatchExpressions(w), (std::vector<std::string>{"q+1"}));
  // Edit without a selection says so.
  SendMessage(List(w), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessage(w, WM_COMMAND, 691, 0);
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "[Attention] No watchpoint selected (highlighted)");
}

TEST_F(ListWindowsTest, LongLinesScrollSideways) {
  HWND w = OpenWatch(160);
  std::string expression = "a_rather_long_expression_name_that_does_not_fit";
  Add(w, expression.c_str());
  std::string full = views::WatchLineText(expression);
  ASSERT_EQ(Selected(w), 0);
  Key(w, VK_RIGHT);
  EXPECT_EQ(Lines(w)[0], full.substr(1));
  Key(w, VK_RIGHT);
  EXPECT_EQ(Lines(w)[0], full.substr(2));
  Key(w, VK_LEFT);
  EXPECT_EQ(Lines(w)[0], full.substr(1));
  Key(w, VK_END);
  std::string end = Lines(w)[0];
  EXPECT_LT(end.size(), full.size());
  EXPECT_EQ(full.substr(full.size() - end.size()), end);
  Key(w, VK_RIGHT);  // the rest already fits
  EXPECT_EQ(Lines(w)[0], end);
  Key(w, VK_HOME);
  EXPECT_EQ(Lines(w)[0], full);
  // A refresh keeps the offset.
  Key(w, VK_RIGHT);
  SendMessage(w, WM_COMMAND, 657, 0);
  EXPECT_EQ(Lines(w)[0], full.substr(1));
  EXPECT_EQ(views::WatchExpressions(w)[0], expression);
}

TEST_F(ListWindowsTest, WatchDialogFromTheFrameCreatesAWatchWindow) {
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    SetDlgItemText(d, views::kWatchCombo, "1+1");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(shell::Frame().frame, WM_COMMAND, 535, 0);
  Settle();
  HWND w = shell::FindSiblingWindow(0, "Watch");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(views::WatchExpressions(w), (std::vector<std::string>{"1+1"}));
  // A second one goes to the window that is there.
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    SetDlgItemText(d, views::kWatchCombo, "2+2");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(shell::Frame().frame, WM_COMMAND, 535, 0);
  Settle();
  EXPECT_EQ(views::WatchExpressions(w), (std::vector<std::string>{"2+2", "1+1"}));
}

TEST_F(ListWindowsTest, ASecondStackWindowClosesItself) {
  HWND first = Open("Stack", 200, 100);
  ASSERT_NE(first, 0u);
  shell::CreateChildWindow("Stack", shell::kChildNormalDefault, nullptr, 0);
  Settle();
  int stacks = 0;
  for (HWND w : Children()) stacks += IsWindow(w) && Title(w).rfind("Stack", 0) == 0;
  EXPECT_EQ(stacks, 1);
  EXPECT_TRUE(IsWindow(first));
  // Without symbols the call stack is empty.
  SendMessage(first, WM_COMMAND, 650, 0);
  EXPECT_TRUE(views::ListLines(views::ListOfWindow(first)).empty());
}

}  // namespace
}  // namespace viewstest
