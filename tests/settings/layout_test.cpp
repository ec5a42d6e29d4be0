// Window layout records read back: the record parser, restoring child windows at start-up
// (numbered keys, the zoomed window last, skipped shadow-RAM windows, expressions), windows
// closed by hand versus at program end, and the frame placement rules.
#include "settings_fixture.h"
#include "shell/child_windows.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "shell/window_layout.h"

namespace {

using namespace platform;
using settingstest::SettingsTest;

// The third and fourth numbers are a width and a height, stored unconverted in right and bottom. A
// record without a state word counts as normal (2), and whatever follows the state is returned as
// it stands, commas included.
TEST(LayoutRecords, AtLeastFourNumbersMakeARecord) {
  struct Case {
    const char* text;
    int ok;
    RECT rect;
    int state;
    const char* expressions;
  } cases[] = {
      {"10,20,300,200,Normal", 1, {10, 20, 300, 200}, 2, ""},
      {"0,0,40,40,Zoomed,addr=main+4,fmt=3", 1, {0, 0, 40, 40}, 4, "addr=main+4,fmt=3"},
      {"1,2,33,34,Icon", 1, {1, 2, 33, 34}, 3, ""},
      {"1,2,33,34,Hidden", 1, {1, 2, 33, 34}, 0, ""},
      {"5,6,100,50", 1, {5, 6, 100, 50}, 2, ""},
      {"-5,6,100,50,Normal", 1, {-5, 6, 100, 50}, 2, ""},
      {"10,20,300", 0, {}, 0, ""},
      {"10,20,,300,Normal", 0, {}, 0, ""},
      {"a,b,c,d", 0, {}, 0, ""},
      {"", 0, {}, 0, ""},
  };
  for (const Case& c : cases) {
    RECT r{};
    int state = -1;
    // The odd starting values show that a good record sets every output: a record without
    // expressions must clear the string, not leave it. After a rejected record the outputs are not
    // checked.
    std::string expr = "unchanged";
    EXPECT_EQ(shell::ParseLayoutRecord(c.text, &r, &state, &expr), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(r.left, c.rect.left) << c.text;
    EXPECT_EQ(r.top, c.rect.top) << c.text;
    EXPECT_EQ(r.right, c.rect.right) << c.text;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.text;
    EXPECT_EQ(state, c.state) << c.text;
    EXPECT_EQ(expr, c.expressions) << c.text;
  }
}

// Helpers for tests that plant layout records, start the program and look at the child windows
// that result.
class LayoutTest : public SettingsTest {
 protected:
  // Writes one record into the program's ini file. The tests call ConfigurePaths before it, and a
  // record meant for start-up must be in place before Start.
  void Layout(const char* key, const char* record) {
    WritePrivateProfileString("WindowLayout", key, record, shell::IniFileNameFor(ProgramFilePath()).c_str());
  }
  // Gives 0 when no child has the title, so callers that depend on the window check the handle
  // first.
  HWND ChildTitled(const std::string& title) const {
    for (HWND w : Children()) {
      if (Title(w) == title) return w;
    }
    return 0;
  }
  std::string Expression(HWND w, int which) const {
    char buffer[64] = "";
    shell::GetWindowExpression(w, which, buffer, sizeof buffer);
    return buffer;
  }
};

// A numbered key such as "Data:2" stands for a further window of the same kind, titled "Data : 2".
// Each window must get the expressions of its own record, and the short Program record must
// produce no window at all.
TEST_F(LayoutTest, DataAndDataTwoRecreateTwoDataWindowsWithTheirExpressions) {
  ConfigurePaths();
  Layout("Data", "10,10,200,80,Normal,addr=100");
  Layout("Data:2", "20,30,210,90,Normal,addr=2000;fmt=3");
  Layout("Program", "1,2,3");  // fewer than four numbers: ignored
  Layout("Stack", "0,0,300,100,Icon");
  Layout("MdiFrame", "20,20,550,313,Normal");
  Start();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Data", "Data : 2", "Stack"}));
  EXPECT_TRUE(IsIconic(ChildTitled("Stack")));
  HWND second = ChildTitled("Data : 2");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(Expression(second, shell::kExprAddr), "2000");
  EXPECT_EQ(Expression(second, shell::kExprFmt), "3");
  EXPECT_EQ(Expression(ChildTitled("Data"), shell::kExprAddr), "100");
  RECT r{};
  GetWindowRect(second, &r);
  // Only the size is compared, as GetWindowRect reports screen coordinates. The record's 210 and
  // 90 are the width and height, not the right and bottom edges.
  EXPECT_EQ(r.right - r.left, 210);
  EXPECT_EQ(r.bottom - r.top, 90);
}

// An MDI child takes the activation when it is created. Had the zoomed Source been created before
// Program, it would have ended up behind it, so its creation has to wait until the others exist.
TEST_F(LayoutTest, ZoomedWindowIsCreatedLastAndStaysOnTop) {
  ConfigurePaths();
  Layout("Source", "0,0,300,100,Zoomed");
  Layout("Program", "0,0,300,100,Normal");
  Start();
  ASSERT_EQ(Children().size(), 2u);
  bool maximized = false;
  HWND active = shell::GetActiveChild(&maximized);
  EXPECT_EQ(Title(active), "Source");
  EXPECT_TRUE(maximized);
}

TEST_F(LayoutTest, ShadowRamSkippedWithBackgroundModeDisabledAndOffScreenPlacesClamped) {
  ConfigurePaths();
  Layout("ShadowRam", "0,0,100,100,Normal");
  Layout("Watch", "-40,-7,90000,90000,Normal");
  Start();
  // Start has already created the ShadowRam window, so a pass that failed to skip it would add a
  // second one. The count of 1 below rules that out.
  shell::RestoreWindowLayout(1);  // a second pass as with background mode disabled
  std::vector<std::string> titles = Titles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "ShadowRam"), 1);  // only from the start
  HWND watch = ChildTitled("Watch");
  ASSERT_NE(watch, 0u);
  RECT r{};
  GetWindowRect(watch, &r);
  // The window rectangle is in screen coordinates, while the record's place is relative to the MDI
  // client, so the corner is converted before the check: -40,-7 has become 0,0.
  POINT tl{r.left, r.top};
  ScreenToClient(Client(), &tl);
  EXPECT_EQ(tl.x, 0);
  EXPECT_EQ(tl.y, 0);
  EXPECT_LE(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
}

// Closing a window by hand must drop it from the saved layout, while closing the frame must keep
// those still open. Only a restart from the saved records can tell the two apart.
TEST_F(LayoutTest, WindowClosedByHandStaysClosedOneOpenAtExitComesBack) {
  ConfigurePaths();
  Start();
  SendMessage(Frame(), WM_COMMAND, 532, 0);  // data
  SendMessage(Frame(), WM_COMMAND, 530, 0);  // program
  SendMessage(shell::GetActiveChild(), WM_COMMAND, 664, reinterpret_cast<LPARAM>("FF00"));
  // The command goes to the active child, which is Program because it was created last.
  SendMessage(Frame(), WM_COMMAND, 603, 0);  // close the program window by hand
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Data"}));
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  Restart();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Data"}));
}

// Closing the program with a zoomed window saves every window with its own state and
// placement: each destroy maximizes the next window, which must not be saved that way.
TEST_F(LayoutTest, ExitWithAZoomedWindowSavesEachWindowAsItWas) {
  ConfigurePaths();
  Start();
  SendMessage(Frame(), WM_COMMAND, 540, 0);  // registers
  SendMessage(Frame(), WM_COMMAND, 532, 0);  // data
  SendMessage(Frame(), WM_COMMAND, 530, 0);  // program
  // The places are taken before zooming, since a maximized child no longer shows its normal
  // rectangle.
  const RECT data = shell::ChildRectInClient(ChildTitled("Data"));
  const RECT regs = shell::ChildRectInClient(ChildTitled("Registers"));
  SendMessage(Frame(), WM_COMMAND, 600, 0);  // zoom the program window
  ASSERT_TRUE(IsZoomed(ChildTitled("Program")));
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  const std::string ini = shell::IniFileNameFor(ProgramFilePath());
  auto layout = [&](const char* key) { return Read(ini, "WindowLayout", key); };
  // Builds the start of the expected record, turning edges into sizes: the rectangle 10,20,210,100
  // becomes "10,20,200,80,Normal".
  auto record = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + ",Normal";
  };
  // Only the prefix is compared, because expressions may follow the state word.
  EXPECT_EQ(layout("Data").rfind(record(data), 0), 0u) << layout("Data");
  EXPECT_EQ(layout("Registers").rfind(record(regs), 0), 0u) << layout("Registers");
  EXPECT_NE(layout("Program").find(",Zoomed"), std::string::npos) << layout("Program");
  Restart();
  ASSERT_EQ(Titles().size(), 3u);
  EXPECT_TRUE(IsZoomed(ChildTitled("Program")));
  // Un-zooms Program after the restart, so that Data can be checked for having come back at its
  // own size and not maximized.
  SendMessage(Client(), WM_MDIRESTORE, ChildTitled("Program"), 0);
  EXPECT_FALSE(IsZoomed(ChildTitled("Data")));
  const RECT again = shell::ChildRectInClient(ChildTitled("Data"));
  EXPECT_EQ(again.right - again.left, data.right - data.left);
  EXPECT_EQ(again.bottom - again.top, data.bottom - data.top);
}

// The only record is numbered 2, yet its window is the sole one of its kind and is titled plain
// "Data". If exit saved it as "Data" and the old "Data:2" still took effect, the restart would
// show two windows.
TEST_F(LayoutTest, RenumberedWindowDoesNotComeBackTwice) {
  ConfigurePaths();
  Layout("Data:2", "20,30,210,90,Normal");
  Start();
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Data"}));
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  Restart();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Data"}));
}

// Covers which frame records are accepted and how an accepted one becomes a rectangle. Left may be
// 600 but not 601, and top must lie between 0 and 399; anything else is refused as a whole, not
// clamped.
TEST_F(LayoutTest, FramePlacementRules) {
  ConfigurePaths();
  Start();
  RECT current{};
  GetWindowRect(Frame(), &current);
  // The current size is needed for the cases that keep it. It is measured once, which relies on
  // ReadFramePlacement only filling in the rectangle and not moving the frame.
  const LONG w = current.right - current.left, h = current.bottom - current.top;
  struct Case {
    const char* record;
    int applies;
    // Expected edges, not sizes: left 10 and width 600 give a right edge of 610. Width and height
    // are judged separately, so one can come from the record while the other stays as it was.
    RECT expected;
  } cases[] = {
      {"10,20,600,400,Normal", 1, {10, 20, 610, 420}},
      {"600,399,100,100,Normal", 1, {600, 399, 700, 499}},
      {"601,20,600,400,Normal", 0, {}},
      {"10,400,600,400,Normal", 0, {}},
      {"10,-1,600,400,Normal", 0, {}},
      {"-30,0,50,20,Normal", 1, {-30, 0, -30 + w, h}},       // edges at 20: size kept
      {"-30,0,40,40,Normal", 1, {-30, 0, -30 + w, 40}},      // right edge 10: width kept
      {"1,2,3", 0, {}},
  };
  for (const Case& c : cases) {
    Layout("MdiFrame", c.record);
    RECT r{};
    EXPECT_EQ(shell::ReadFramePlacement(&r), c.applies) << c.record;
    if (!c.applies) continue;
    EXPECT_EQ(r.left, c.expected.left) << c.record;
    EXPECT_EQ(r.top, c.expected.top) << c.record;
    EXPECT_EQ(r.right, c.expected.right) << c.record;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.record;
  }
}

// The frame reads its record at start-up and again on the message. The second record differs in
// both place and size, so the later checks can't pass on values left from the first.
TEST_F(LayoutTest, FrameTakesItsPlacementAtStartAndOnMessage1030) {
  ConfigurePaths();
  Layout("MdiFrame", "30,40,500,300,Normal");
  Start();
  RECT r{};
  GetWindowRect(Frame(), &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 500);
  // The new record has to be in the file before the message is sent, because handling the message
  // is what reads it.
  Layout("MdiFrame", "50,60,520,310,Normal");
  SendMessage(Frame(), shell::kMsgReadPlacement, 6, 0);
  GetWindowRect(Frame(), &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 310);
}

}  // namespace
