// The frame and its child windows on the headless back end: start-up, commands with
// background mode disabled, numbered titles and their layout keys, tiling, the help line,
// the local menu, the frame-private messages.
#include <algorithm>
#include <map>

#include "shell/child_windows.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "shell_fixture.h"

namespace {

using namespace platform;
using shelltest::ShellTest;

bool LogHas(const std::vector<std::string>& log, const std::string& part) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST_F(ShellTest, StartShowsTheFrameWithItsMenuClientAndRibbon) {
  Start();
  ASSERT_NE(Frame(), 0u);
  EXPECT_TRUE(IsWindowVisible(Frame()));
  EXPECT_NE(Client(), 0u);
  EXPECT_NE(shell::Frame().ribbon, 0u);
  EXPECT_EQ(GetMenu(Frame()), shell::Frame().menu);
  EXPECT_FALSE(shell::Frame().firstStart);  // the start-up reset ran and cleared it
  char cls[32];
  GetClassName(Frame(), cls, sizeof cls);
  EXPECT_STREQ(cls, "MdiFrame");
  // Ribbon on top, then the MDI client, the help line at the bottom.
  RECT ribbon{}, client{}, frame{};
  GetWindowRect(shell::Frame().ribbon, &ribbon);
  GetWindowRect(Client(), &client);
  GetClientRect(Frame(), &frame);
  EXPECT_LE(ribbon.bottom, client.top);
  RECT stat{};
  EXPECT_EQ(SendMessage(Frame(), shell::kMsgGetStatBar, 0, reinterpret_cast<LPARAM>(&stat)), 1);
  EXPECT_EQ(stat.bottom, frame.bottom - shell::HelpLineHeight());
}

TEST_F(ShellTest, GetStatBarWithoutRectangleIsReported) {
  Start();
  SendMessage(Frame(), shell::kMsgGetStatBar, 0, 0);
  EXPECT_TRUE(LogHas(headless::TakeLog(), "[INTERNAL ERROR] GETSTATBAR with NULL lParam"));
}

TEST_F(ShellTest, WithBackgroundModeDisabledF7DoesNothingButCtrlCActs) {
  Start();
  Keys("F7");
  EXPECT_TRUE(LogHas(headless::TakeLog(), "[Not implemented!]"));  // carried out while enabled
  target::HardwareConfig().bgndEnabled = false;
  Keys("F7");
  EXPECT_TRUE(headless::TakeLog().empty());
  Keys("Ctrl+C");
  EXPECT_TRUE(LogHas(headless::TakeLog(), "[Not implemented!] This function is not implemented yet."));
  // Window commands that are not on the list are dropped too, the window list still works.
  Command(532);
  EXPECT_TRUE(Children().empty());
  Command(541);
  ASSERT_EQ(Children().size(), 1u);
}

TEST_F(ShellTest, SecondDataWindowIsNumberedAndSavedUnderItsKey) {
  Start();
  Command(532);
  Command(532);
  std::vector<HWND> kids = Children();
  ASSERT_EQ(kids.size(), 2u);
  std::vector<std::string> titles = {Title(kids[0]), Title(kids[1])};
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles[0], "Data");
  EXPECT_EQ(titles[1], "Data : 2");
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].openCount, 2);
  HWND second = kids[0] == kids[1] ? 0 : (Title(kids[0]) == "Data : 2" ? kids[0] : kids[1]);
  SendMessage(second, WM_COMMAND, 664, reinterpret_cast<LPARAM>("1000"));
  char expr[32];
  EXPECT_EQ(shell::GetWindowExpression(second, shell::kExprAddr, expr, sizeof expr), 1);
  EXPECT_STREQ(expr, "1000");
  // Closing the program saves both records, the second under "Data:2" with its address.
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Frame()));
  std::string rec = Ini("WindowLayout", "Data:2");
  EXPECT_NE(rec.find(",Normal,addr=1000"), std::string::npos) << rec;
  EXPECT_NE(Ini("WindowLayout", "Data").find(",Normal"), std::string::npos);
  EXPECT_NE(Ini("WindowLayout", "MdiFrame").find(",Normal"), std::string::npos);
}

TEST_F(ShellTest, WindowClosedByHandLeavesNoRecordButItsPlacement) {
  Start();
  WritePrivateProfileString("WindowLayout", "Program", "1,1,100,100,Normal", shell::Startup().settingsFile.c_str());
  Command(530);
  ASSERT_EQ(Children().size(), 1u);
  MoveWindow(Children()[0], 10, 20, 300, 100, TRUE);
  Command(603);
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(Ini("WindowLayout", "Program"), "");
  const shell::ClassRuntime& cls = shell::WindowClasses().classes[shell::kClassProgram];
  EXPECT_EQ(cls.x, 10);
  EXPECT_EQ(cls.y, 20);
  EXPECT_EQ(cls.width, 300);
  EXPECT_EQ(cls.openCount, 0);
}

TEST_F(ShellTest, CreateChildWindowModes) {
  Start();
  RECT r{5, 6, 200, 100};  // x, y, width, height
  EXPECT_EQ(shell::CreateChildWindow("data", shell::kChildStoreDefault, &r, 0), 0u);
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].x, 5);
  RECT other{50, 60, 70, 80};
  shell::CreateChildWindow("Data:2", shell::kChildStoreDefault, &other, 0);  // numbered: ignored
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].x, 5);
  EXPECT_EQ(shell::CreateChildWindow("MdiFrame", shell::kChildNormalDefault, nullptr, 0), 0u);
  EXPECT_EQ(shell::CreateChildWindow("Nonsense", shell::kChildNormalDefault, nullptr, 0), 0u);
  HWND icon = shell::CreateChildWindow("Stack", shell::kChildIconic, nullptr, 0);
  ASSERT_NE(icon, 0u);
  EXPECT_TRUE(IsIconic(icon));
  HWND zoomed = shell::CreateChildWindow("Source", shell::kChildZoomedAt, &r, 0);
  ASSERT_NE(zoomed, 0u);
  EXPECT_TRUE(IsZoomed(zoomed));
  HWND normal = shell::CreateChildWindow("Watch", shell::kChildNormalAt, &r, 0);
  RECT wr{};
  GetWindowRect(normal, &wr);
  EXPECT_EQ(wr.right - wr.left, 200);
}

TEST_F(ShellTest, TilingFiveWindowsMakesRowsOfTwoAndThree) {
  Start();
  for (unsigned id : {540u, 532u, 530u, 646u, 545u}) Command(id);
  ASSERT_EQ(Children().size(), 5u);
  // A client that fits two rows of four caption heights.
  int caption = GetSystemMetrics(SM_CYCAPTION);
  RECT fr{};
  GetWindowRect(Frame(), &fr);
  RECT cr{};
  GetClientRect(Client(), &cr);
  int grow = 9 * caption - (cr.bottom - cr.top);
  MoveWindow(Frame(), fr.left, fr.top, fr.right - fr.left, fr.bottom - fr.top + grow, TRUE);
  GetClientRect(Client(), &cr);
  ASSERT_EQ((cr.bottom - cr.top) / (4 * caption), 2);
  Command(604);
  std::map<LONG, std::vector<HWND>> rows;
  for (HWND w : Children()) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT p{r.left, r.top};
    ScreenToClient(Client(), &p);
    rows[p.y].push_back(w);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.begin()->second.size(), 2u);
  EXPECT_EQ(rows.rbegin()->second.size(), 3u);
  // The program window comes first, the register window last.
  auto leftmost = [&](const std::vector<HWND>& row) {
    HWND best = row[0];
    for (HWND w : row) {
      RECT a{}, b{};
      GetWindowRect(w, &a);
      GetWindowRect(best, &b);
      if (a.left < b.left) best = w;
    }
    return best;
  };
  EXPECT_EQ(Title(leftmost(rows.begin()->second)), "Program");
  HWND last = rows.rbegin()->second[0];
  for (HWND w : rows.rbegin()->second) {
    RECT a{}, b{};
    GetWindowRect(w, &a);
    GetWindowRect(last, &b);
    if (a.left > b.left) last = w;
  }
  EXPECT_EQ(Title(last), "Registers");
}

TEST_F(ShellTest, BroadcastReachesTheRightWindows) {
  Start();
  for (unsigned id : {532u, 541u, 545u, 530u}) Command(id);
  static std::map<HWND, std::vector<WPARAM>> seen;
  static std::map<HWND, WNDPROC> old;
  seen.clear();
  old.clear();
  WNDPROC spy = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) seen[w].push_back(CommandId(wp));
    return CallWindowProc(old[w], w, m, wp, lp);
  };
  for (HWND w : Children()) old[w] = SubclassWindow(w, spy);
  HWND active = shell::GetActiveChild();
  shell::BroadcastCommand(651, 0);
  shell::BroadcastCommand(652, 0);
  for (HWND w : Children()) {
    bool got651 = std::count(seen[w].begin(), seen[w].end(), 651) > 0;
    bool got652 = std::count(seen[w].begin(), seen[w].end(), 652) > 0;
    EXPECT_EQ(got651, w != active) << Title(w);
    EXPECT_EQ(got652, Title(w) == "ShadowRam" || Title(w) == "Trace") << Title(w);
  }
  HWND data = 0;
  for (HWND w : Children())
    if (Title(w) == "Data") data = w;
  EXPECT_NE(shell::FindSiblingWindow(data, "Trace"), 0u);
  EXPECT_EQ(shell::FindSiblingWindow(data, "Watch"), 0u);
}

TEST_F(ShellTest, ActivationSwapsTheLocalMenu) {
  Start();
  Command(532);
  std::vector<MenuItemInfo> bar = ReadMenu(shell::Frame().menu);
  ASSERT_GT(bar.size(), 6u);
  EXPECT_EQ(bar[5].text, "Data     ");
  Command(646);
  bar = ReadMenu(shell::Frame().menu);
  EXPECT_EQ(bar[5].text, "Source   ");
}

TEST_F(ShellTest, MenuSelectionDrivesTheHelpLine) {
  Start();
  HMENU holder = 0;
  int pos = -1;
  ASSERT_TRUE(FindMenuItem(shell::Frame().menu, 550, &holder, &pos));
  MenuItemSelected(Frame(), holder, 550, 0);
  DispatchPendingMessages();
  EXPECT_EQ(shell::Frame().helpText, 3550);
  std::string screen = WindowScreenText(Frame());
  EXPECT_NE(screen.find("Single step (into functions)"), std::string::npos) << screen;
  MenuClosed(Frame());
  DispatchPendingMessages();
  EXPECT_EQ(shell::Frame().helpText, 0);
  // A child's help line follows its focus.
  Command(532);
  EXPECT_EQ(shell::Frame().helpText, 7002);
  // 631 hides the help line and the MDI client takes its room.
  RECT before{}, after{};
  GetClientRect(Client(), &before);
  Command(631);
  GetClientRect(Client(), &after);
  EXPECT_GT(after.bottom, before.bottom);
}

TEST_F(ShellTest, HelpKeysAndHelpMode) {
  Start();
  Command(530);  // help line 7001
  Keys("F1");
  EXPECT_TRUE(LogHas(headless::TakeLog(), "7001"));
  Keys("Shift+F1");
  EXPECT_TRUE(shell::Help().helpMode);
  // A command in help mode is not carried out; its id becomes the topic.
  Command(604);
  EXPECT_FALSE(shell::Help().helpMode);
  EXPECT_EQ(shell::Help().lastContext, 604);
  EXPECT_EQ(shell::Frame().helpText, 604);
  Command(903);
  EXPECT_EQ(shell::Help().lastContext, 903);
}

}  // namespace
