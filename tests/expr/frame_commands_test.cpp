// Frame commands a user reaches first, with the evaluator's database loaded: the breakpoint
// marks follow "Disable all" and "Delete all" at once, Ctrl+T opens the type list, and the
// Save dialog takes address expressions in its fields.
#include <string>
#include <vector>

#include "loaders/load_state.h"
#include "loaders/save_code.h"
#include "platform/dialog.h"
#include "run/breakpoints.h"
#include "shell/frame.h"
#include "tests/expr/expr_fixture.h"

namespace exprtest {
namespace {

using platform::HWND;

// Adds a way to read breakpoint marks from the window's drawn cells, so the tests see what is on
// the screen and not just the breakpoint table.
class FrameCommandsTest : public ExprTest {
 protected:
  // True when the program window shows row's address in the breakpoint colours.
  bool Marked(HWND w, int row) {
    // A marked row has the inverted background, so white 0xFFFFFF would become 0. The cell in row
    // 4 supplies the normal colour, which means that row must not carry a breakpoint itself.
    const platform::Surface* s = platform::GetWindowSurface(w);
    return s->At(0, row)->bg == (s->At(10, 4)->bg ^ 0xFFFFFFu);
  }
};

TEST_F(FrameCommandsTest, DisableAllAndDeleteAllTakeTheMarksAwayAtOnce) {
  HWND w = Open("Program", 415, 200);
  // Puts the window at 0x600, so that rows 1 and 2 show 0x602 and 0x604, the addresses given
  // breakpoints below.
  platform::SendMessage(w, platform::WM_COMMAND, 656, 0x600);
  Settle();
  for (uint32_t a : {0x602u, 0x604u}) ASSERT_GE(run::ToggleBreakpoint(a, 1, 0), 0);
  // The breakpoints are set directly and not by a command, so the test asks for the repaint
  // itself.
  platform::InvalidateRect(w, nullptr, platform::FALSE);
  Settle();
  // Without marks to begin with, the later checks that they are gone would pass without proving
  // anything.
  ASSERT_TRUE(Marked(w, 1));
  ASSERT_TRUE(Marked(w, 2));
  // Only the messages the commands cause: nothing else repaints the window.
  platform::SendMessage(shell::Frame().frame, platform::WM_COMMAND, 683, 0);
  platform::DispatchPendingMessages();
  EXPECT_FALSE(Marked(w, 1));
  EXPECT_FALSE(Marked(w, 2));
  // The same command switches the breakpoints back on, which gives "Delete all" marks to remove.
  platform::SendMessage(shell::Frame().frame, platform::WM_COMMAND, 683, 0);
  platform::DispatchPendingMessages();
  EXPECT_TRUE(Marked(w, 1));
  platform::SendMessage(shell::Frame().frame, platform::WM_COMMAND, 684, 0);
  platform::DispatchPendingMessages();
  EXPECT_FALSE(Marked(w, 1));
  EXPECT_FALSE(Marked(w, 2));
}

TEST_F(FrameCommandsTest, CtrlTOpensTheTypeList) {
  std::string caption;
  // Starts at -1 so that a dialog without a list box can be told from one with an empty list; both
  // fail the check below.
  int items = -1;
  // Must be queued before the key is sent: the dialog is modal, so Keys does not return until this
  // action has closed it.
  platform::headless::QueueIdleAction([&] {
    // Depth minus one is the innermost open dialog.
    HWND d = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
    ASSERT_NE(d, 0u);
    char text[64] = "";
    platform::GetWindowText(d, text, sizeof text);
    caption = text;
    for (HWND k = platform::GetWindow(d, platform::GW_CHILD); k; k = platform::GetWindow(k, platform::GW_HWNDNEXT)) {
      if (platform::GetControlKind(k) == platform::ControlKind::ListBox) {
        items = static_cast<int>(platform::SendMessage(k, platform::LB_GETCOUNT, 0, 0));
      }
    }
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  platform::SetFocus(shell::Frame().frame);
  Keys("Ctrl+T");
  // Still empty if the action never ran, that is, if the key opened no dialog.
  EXPECT_FALSE(caption.empty());
  EXPECT_GT(items, 0) << caption;
  for (const std::string& line : platform::headless::TakeLog()) {
    EXPECT_EQ(line.find("Not implemented"), std::string::npos) << line;
  }
}

TEST_F(FrameCommandsTest, SaveDialogTakesAddressExpressions) {
  // Numbers are read as hexadecimal, so 1000+10 is 0x1010. A struct name stands for its address,
  // and pt+3 adds three bytes, not three structs.
  const struct {
    const char* start;
    const char* end;
    uint32_t savedStart, savedEnd;
    const char* box;  // nullptr: accepted
  } cases[] = {
      {"1000+10", "pt", 0x1010, 0x2000, nullptr},
      {"pt", "pt+3", 0x2000, 0x2003, nullptr},
      {"nosuchname", "2000", 0, 0, "[Error] Invalid Start Address"},
      {"2000", "1000", 0, 0, "[Error] End address conflict, please retry."},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that addresses saved by the previous one cannot satisfy the
    // checks.
    loaders::Loaders().saveStart = loaders::Loaders().saveEnd = 0;
    platform::headless::TakeLog();
    platform::headless::QueueIdleAction([&] {
      HWND d = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
      ASSERT_NE(d, 0u);
      platform::SetDlgItemText(d, 1350, c.start);
      platform::SetDlgItemText(d, 1351, c.end);
      platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    });
    platform::headless::QueueIdleAction([] {  // runs only when the dialog stayed open
      HWND d = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
      platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
    });
    const int result = platform::DialogBoxParam(shell::Frame().instance, "SaveFile", shell::Frame().frame,
                                                loaders::SAVEFILEDLGPROC, 0);
    // An accepted dialog leaves the cancelling action unused; left in the queue, it would close
    // the next case's dialog.
    platform::headless::Headless().idleActions.clear();
    std::vector<std::string> boxes;
    // Keeps only the lines that begin with a bracket, which is how message boxes appear in the
    // log.
    for (const std::string& line : platform::headless::TakeLog())
      if (line.rfind("[", 0) == 0) boxes.push_back(line);
    if (!c.box) {
      EXPECT_EQ(result, platform::IDOK) << c.start;
      // The streamed message is evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(boxes.empty()) << c.start << " " << boxes.front();
      EXPECT_EQ(loaders::Loaders().saveStart, c.savedStart) << c.start;
      EXPECT_EQ(loaders::Loaders().saveEnd, c.savedEnd) << c.end;
    } else {
      // IDCANCEL can only come from the second action, which shows that OK was refused and the
      // dialog stayed open.
      EXPECT_EQ(result, platform::IDCANCEL) << c.start;
      ASSERT_FALSE(boxes.empty()) << c.start;
      EXPECT_EQ(boxes[0], c.box);
    }
  }
}

}  // namespace
}  // namespace exprtest
