// The frame and its child windows on the headless back end: start-up, commands with
// background mode disabled, numbered titles and their layout keys, tiling, the help line,
// the local menu, the frame-private messages.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "shell/about.h"
#include "shell/child_windows.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "shell_fixture.h"

namespace {

using namespace platform;
using shelltest::ShellTest;

// Drives the running frame the way a user would, by command ids, key strokes, mouse input and
// window messages, and reads the outcome back from window state, the shell's own structures, the
// saved layout records and the headless log. Apart from the last test, which calls StartShell
// itself, the tests first start the shell through the fixture, and the commands they send then act
// on the frame that start made. Commands such as 530, 532 and 646 open child windows, and the
// newest becomes the active one, so the order of commands decides which window later steps act on.
// The helper here searches log lines for a fragment.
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
  // GetWindowRect gives screen coordinates for both ribbon and MDI client, so their edges compare
  // directly; the frame's rectangle below is in client coordinates, with its top at 0.
  GetWindowRect(shell::Frame().ribbon, &ribbon);
  GetWindowRect(Client(), &client);
  GetClientRect(Frame(), &frame);
  EXPECT_LE(ribbon.bottom, client.top);
  RECT stat{};
  // The frame fills the caller's rectangle through lParam and answers 1; its bottom edge lies one
  // help line height above the bottom of the frame's client area.
  EXPECT_EQ(SendMessage(Frame(), shell::kMsgGetStatBar, 0, reinterpret_cast<LPARAM>(&stat)), 1);
  EXPECT_EQ(stat.bottom, frame.bottom - shell::HelpLineHeight());
}

// With no saved placement the frame shows the whole ribbon (every control inside the
// frame's client area), and a program window beside a register window at their default
// placements fits into the MDI client.
TEST_F(ShellTest, DefaultFrameHoldsTheWholeRibbonAndTwoWindowsSideBySide) {
  Start();
  RECT frame{};
  GetWindowRect(Frame(), &frame);
  RECT inside{};
  GetClientRect(Frame(), &inside);
  POINT origin{0, 0};
  // Control rectangles arrive in screen coordinates, so the client area's right edge has to be
  // shifted by its screen origin before the two can be compared.
  ClientToScreen(Frame(), &origin);
  int controls = 0;
  for (HWND k = GetWindow(shell::Frame().ribbon, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(k, &r);
    EXPECT_LE(r.right, origin.x + inside.right) << GetDlgCtrlID(k);
    ++controls;
  }
  // A ribbon without controls would pass the loop above unchecked; this lower bound shows that the
  // edges really were tested.
  EXPECT_GE(controls, 11);
  RECT client{};
  GetClientRect(Client(), &client);
  // Classes 6 and 2 are the program and register windows. The checks compare x plus width with the
  // next window's x, in MDI client coordinates.
  const shell::WindowClassInfo& program = shell::ClassInfo(6);
  const shell::WindowClassInfo& regs = shell::ClassInfo(2);
  EXPECT_LE(regs.x + regs.width, client.right);
  EXPECT_LE(program.x + program.width, regs.x);
  EXPECT_LE(program.y + program.height, client.bottom);
  EXPECT_LE(regs.y + regs.height, client.bottom);
}

// Ctrl+F4 closes the active window with Ctrl still held; the key's release, which goes to
// the window that is gone, still counts, so the next F5 is a plain F5 (zoom).
TEST_F(ShellTest, KeysAfterCtrlF4ClosedAWindowAreTheirOwn) {
  Start();
  Command(530);
  Command(540);
  ASSERT_EQ(Children().size(), 2u);
  Keys("Ctrl+F4");
  ASSERT_EQ(Children().size(), 1u);
  // GetKeyState is negative while a key is down, so a value of 0 or more means that the shell's
  // key state has Ctrl released.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  Keys("F5");
  EXPECT_TRUE(IsZoomed(Children().front()));
}

TEST_F(ShellTest, GetStatBarWithoutRectangleIsReported) {
  Start();
  SendMessage(Frame(), shell::kMsgGetStatBar, 0, 0);
  EXPECT_TRUE(LogHas(headless::TakeLog(), "[INTERNAL ERROR] GETSTATBAR with NULL lParam"));
}

// Kept outside the tests because Spy is a plain function and has no other place to leave its
// result; it is cleared before each phase so that ids from the last one don't count.
std::vector<unsigned> g_carriedOut;
// Takes the place of a frame command's handler and notes the id, so that a key's effect can be
// read without carrying out the real command.
bool Spy(HWND, WPARAM id, LPARAM) {
  g_carriedOut.push_back(static_cast<unsigned>(id));
  return true;
}

TEST_F(ShellTest, WithBackgroundModeDisabledF7DoesNothingButCtrlCActs) {
  Start();
  shell::SetFrameCommand(550, Spy);
  shell::SetFrameCommand(556, Spy);
  g_carriedOut.clear();
  // F7 is tried with background mode still enabled first; otherwise the empty list later could
  // just as well mean that the key leads nowhere.
  Keys("F7");
  EXPECT_EQ(g_carriedOut, std::vector<unsigned>{550});  // carried out while enabled
  target::HardwareConfig().bgndEnabled = false;
  g_carriedOut.clear();
  Keys("F7");
  EXPECT_TRUE(g_carriedOut.empty());
  Keys("Ctrl+C");
  EXPECT_EQ(g_carriedOut, std::vector<unsigned>{556});
  // Window commands that are not on the list are dropped too; the listed ones still work.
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
  // Children() promises no order here, so the titles are sorted; "Data" comes before "Data : 2"
  // because it is a prefix of it.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles[0], "Data");
  EXPECT_EQ(titles[1], "Data : 2");
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].openCount, 2);
  // Sorting the titles broke their match with kids, so the numbered window is found by reading its
  // title again.
  HWND second = kids[0] == kids[1] ? 0 : (Title(kids[0]) == "Data : 2" ? kids[0] : kids[1]);
  // Command 664 carries the address as a pointer to text in lParam; the window's expression then
  // reads back as the same text, "1000".
  SendMessage(second, WM_COMMAND, 664, reinterpret_cast<LPARAM>("1000"));
  char expr[32];
  EXPECT_EQ(shell::GetWindowExpression(second, shell::kExprAddr, expr, sizeof expr), 1);
  EXPECT_STREQ(expr, "1000");
  // Closing the program saves both records, the second under "Data:2" with its address.
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Frame()));
  // The record key drops the blanks of the title: "Data : 2" is saved as "Data:2".
  std::string rec = Ini("WindowLayout", "Data:2");
  EXPECT_NE(rec.find(",Normal,addr=1000"), std::string::npos) << rec;
  EXPECT_NE(Ini("WindowLayout", "Data").find(",Normal"), std::string::npos);
  EXPECT_NE(Ini("WindowLayout", "MdiFrame").find(",Normal"), std::string::npos);
}

TEST_F(ShellTest, WindowClosedByHandLeavesNoRecordButItsPlacement) {
  Start();
  // A record is planted before the window opens, so the empty string found at the end shows that
  // closing by hand removed it, not that it was never there.
  WritePrivateProfileString("WindowLayout", "Program", "1,1,100,100,Normal", shell::Startup().settingsFile.c_str());
  Command(530);
  ASSERT_EQ(Children().size(), 1u);
  MoveWindow(Children()[0], 10, 20, 300, 100, TRUE);
  Command(603);
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(Ini("WindowLayout", "Program"), "");
  // The placement lives on in the class's runtime entry: the window moved to 10,20 with width 300
  // leaves exactly these values there after it is gone.
  const shell::ClassRuntime& cls = shell::WindowClasses().classes[shell::kClassProgram];
  EXPECT_EQ(cls.x, 10);
  EXPECT_EQ(cls.y, 20);
  EXPECT_EQ(cls.width, 300);
  EXPECT_EQ(cls.openCount, 0);
}

TEST_F(ShellTest, CreateChildWindowModes) {
  Start();
  RECT r{5, 6, 200, 100};  // x, y, width, height
  // Storing a default makes no window, hence the 0; the class is found although "data" is written
  // in lower case.
  EXPECT_EQ(shell::CreateChildWindow("data", shell::kChildStoreDefault, &r, 0), 0u);
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].x, 5);
  RECT other{50, 60, 70, 80};
  shell::CreateChildWindow("Data:2", shell::kChildStoreDefault, &other, 0);  // numbered: ignored
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].x, 5);
  // The frame's own name has a layout record but can't be opened as a child, and an unknown name
  // gives 0 in the same way.
  EXPECT_EQ(shell::CreateChildWindow("MdiFrame", shell::kChildNormalDefault, nullptr, 0), 0u);
  EXPECT_EQ(shell::CreateChildWindow("Nonsense", shell::kChildNormalDefault, nullptr, 0), 0u);
  HWND icon = shell::CreateChildWindow("Stack", shell::kChildIconic, nullptr, 0);
  ASSERT_NE(icon, 0u);
  EXPECT_TRUE(IsIconic(icon));
  HWND normal = shell::CreateChildWindow("Watch", shell::kChildNormalAt, &r, 0);
  RECT wr{};
  GetWindowRect(normal, &wr);
  // The third number of r is taken as a width: read as a right edge it would give 200 - 5 = 195.
  EXPECT_EQ(wr.right - wr.left, 200);
  HWND zoomed = shell::CreateChildWindow("Source", shell::kChildZoomedAt, &r, 0);
  ASSERT_NE(zoomed, 0u);
  EXPECT_TRUE(IsZoomed(zoomed));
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
  // Growing the frame by this amount leaves the client nine captions high. With a caption of 20
  // that is 180, and 180 / 80 gives two rows, with room to spare before the quotient changes. A
  // negative value shrinks the frame.
  int grow = 9 * caption - (cr.bottom - cr.top);
  MoveWindow(Frame(), fr.left, fr.top, fr.right - fr.left, fr.bottom - fr.top + grow, TRUE);
  GetClientRect(Client(), &cr);
  ASSERT_EQ((cr.bottom - cr.top) / (4 * caption), 2) << "caption " << caption << " client " << cr.bottom << " grow " << grow;
  Command(604);
  // Windows of one row share the same top, and the map sorts by it, so begin() is the upper row
  // and rbegin() the lower one.
  std::map<LONG, std::vector<HWND>> rows;
  for (HWND w : Children()) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT p{r.left, r.top};
    ScreenToClient(Client(), &p);
    rows[p.y].push_back(w);
  }
  ASSERT_EQ(rows.size(), 2u);
  // Five windows don't divide evenly by two rows; the odd one goes to the lower row, giving 2 and
  // 3.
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
  // The same search as leftmost, with the comparison turned round, finds the right end of the
  // lower row.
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
  // The spy has to convert to a plain WNDPROC and so can't capture; statics are what it can reach.
  // They outlive the test body, hence the clearing below.
  static std::map<HWND, std::vector<WPARAM>> seen;
  static std::map<HWND, WNDPROC> old;
  seen.clear();
  old.clear();
  WNDPROC spy = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) seen[w].push_back(CommandId(wp));
    // Passing the message on to the window's former procedure keeps the window working while it is
    // watched.
    return CallWindowProc(old[w], w, m, wp, lp);
  };
  for (HWND w : Children()) old[w] = SubclassWindow(w, spy);
  HWND active = shell::GetActiveChild();
  shell::BroadcastCommand(651, 0);
  shell::BroadcastCommand(652, 0);
  for (HWND w : Children()) {
    bool got651 = std::count(seen[w].begin(), seen[w].end(), 651) > 0;
    bool got652 = std::count(seen[w].begin(), seen[w].end(), 652) > 0;
    // 651 skips the active window, here the program window opened last, and reaches its siblings;
    // 652 is meant for the shadow RAM and trace windows alone.
    EXPECT_EQ(got651, w != active) << Title(w);
    char cls[32] = {};
    GetClassName(w, cls, sizeof cls);  // the trace window's title is its recording state
    EXPECT_EQ(got652, Title(w) == "ShadowRam" || std::string(cls) == "Trace") << Title(w);
  }
  HWND data = 0;
  for (HWND w : Children())
    if (Title(w) == "Data") data = w;
  // The lookup starts from one child and finds another by name; no watch window was opened, so
  // that one gives 0.
  EXPECT_NE(shell::FindSiblingWindow(data, "Trace"), 0u);
  EXPECT_EQ(shell::FindSiblingWindow(data, "Watch"), 0u);
}

TEST_F(ShellTest, ActivationSwapsTheLocalMenu) {
  Start();
  Command(532);
  std::vector<MenuItemInfo> bar = ReadMenu(shell::Frame().menu);
  ASSERT_GT(bar.size(), 6u);
  // The label is padded to nine characters: four letters and five blanks here, six and three for
  // "Source   " below.
  EXPECT_EQ(bar[5].text, "Data     ");
  HMENU dataMenu = bar[5].popup;
  Command(646);
  bar = ReadMenu(shell::Frame().menu);
  EXPECT_EQ(bar[5].text, "Source   ");
  // Back to the data window: its own menu returns, still whole.
  HWND data = 0;
  for (HWND w : Children())
    if (Title(w) == "Data") data = w;
  SendMessage(Client(), WM_MDIACTIVATE, data, 0);
  bar = ReadMenu(shell::Frame().menu);
  EXPECT_EQ(bar[5].text, "Data     ");
  // The same handle, still valid, shows that swapping a local menu out takes it off the bar
  // without destroying it. The bar's size of 8 shows that entries are replaced and don't pile up.
  EXPECT_EQ(bar[5].popup, dataMenu);
  EXPECT_TRUE(IsMenu(dataMenu));
  EXPECT_EQ(bar.size(), 8u);
  // A class with a menu resource brings its items.
  if (FindMenuTemplate("Program")) {
    Command(530);
    HMENU local = GetSubMenu(shell::Frame().menu, 5);
    EXPECT_GT(GetMenuItemCount(local), 0);
  }
}

TEST_F(ShellTest, RightClickActivatesThenPopsUpTheLocalMenu) {
  Start();
  Command(532);
  Command(530);
  HWND data = 0;
  for (HWND w : Children())
    if (Title(w) == "Data") data = w;
  // The first click can only show activation if another window is active beforehand; the program
  // window, opened last, is.
  ASSERT_NE(shell::GetActiveChild(), data);
  // Emptying the log here limits the later search for "popup" to what the first click causes.
  headless::TakeLog();
  InputMouse(data, WM_RBUTTONDOWN, 10, 5, MK_RBUTTON);
  DispatchPendingMessages();
  EXPECT_EQ(shell::GetActiveChild(), data);
  EXPECT_FALSE(LogHas(headless::TakeLog(), "popup"));
  // The same click on the window, now active, brings up the menu; the position is reported in
  // screen coordinates, so 10,5 must be converted before comparing.
  InputMouse(data, WM_RBUTTONDOWN, 10, 5, MK_RBUTTON);
  DispatchPendingMessages();
  POINT p{};
  EXPECT_EQ(shell::LastPopupPosition(&p), 1);
  POINT expected{10, 5};
  ClientToScreen(data, &expected);
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_FALSE(headless::Headless().log.empty());
  EXPECT_EQ(headless::Headless().log.back().kind, "popup");
  // Alt+F10 pops it up without a click position.
  Keys("Alt+F10");
  EXPECT_EQ(shell::LastPopupPosition(&p), 0);
}

TEST_F(ShellTest, ZoomedChildHidesTheOthersAndMeasuring) {
  Start();
  Command(532);
  Command(530);
  HWND program = shell::GetActiveChild();
  HWND data = 0;
  for (HWND w : Children())
    if (w != program) data = w;
  EXPECT_EQ(shell::HiddenByZoomedChild(data), 0);
  Command(600);  // zoom
  bool maximized = false;
  EXPECT_EQ(shell::GetActiveChild(&maximized), program);
  EXPECT_TRUE(maximized);
  // A maximized sibling covers the other children, so the data window counts as hidden, while the
  // zoomed window itself does not.
  EXPECT_EQ(shell::HiddenByZoomedChild(data), 1);
  EXPECT_EQ(shell::HiddenByZoomedChild(program), 0);
  Command(600);  // and back
  EXPECT_FALSE(IsZoomed(program));
  RECT r{};
  GetClientRect(data, &r);
  HDC dc = GetDC(data);
  shell::ClientMetrics m;
  shell::MeasureClient(data, dc, &m);
  ReleaseDC(data, dc);
  EXPECT_EQ(m.fontHeight, 16);
  EXPECT_EQ(m.charWidth, 7);
  // One pixel is added before dividing by the line height: a client 159 high counts as (159 + 1) /
  // 16 = 10 rows. Columns get no such allowance.
  EXPECT_EQ(m.rows, (r.bottom + 1) / 16);
  EXPECT_EQ(m.columns, r.right / 7);
  char text[16] = "ab";
  // Three blanks bring "ab" up to width 5, and the result is the length before padding. The buffer
  // must hold the full width and the terminator.
  EXPECT_EQ(shell::PadWithBlanks(text, 5), 2);
  EXPECT_STREQ(text, "ab   ");
}

TEST_F(ShellTest, SaveLayoutMessageWritesEveryRecord) {
  Start();
  Command(545);
  SendMessage(Frame(), shell::kMsgSaveLayout, 5, 0);
  EXPECT_NE(Ini("WindowLayout", "Trace").find(",Normal"), std::string::npos);
  EXPECT_NE(Ini("WindowLayout", "MdiFrame"), "");
  EXPECT_EQ(Children().size(), 1u);  // nothing was closed
}

TEST_F(ShellTest, PumpMessagesDispatchesWhatIsWaiting) {
  Start();
  // Posting only queues the command; the data window comes into being when PumpMessages dispatches
  // it.
  PostMessage(Frame(), WM_COMMAND, 532, 0);
  shell::PumpMessages();
  EXPECT_EQ(Children().size(), 1u);
}

TEST_F(ShellTest, MenuSelectionDrivesTheHelpLine) {
  Start();
  HMENU holder = 0;
  int pos = -1;
  // The selection message names the popup that holds the item, so the popup with 550 in it has to
  // be found first.
  ASSERT_TRUE(FindMenuItem(shell::Frame().menu, 550, &holder, &pos));
  MenuItemSelected(Frame(), holder, 550, 0);
  DispatchPendingMessages();
  // An item's help line is its command id plus 3000, so 550 gives 3550. Popups count from 2001 by
  // position, so position 1 gives 2002 below.
  EXPECT_EQ(shell::Frame().helpText, 3550);
  std::string screen = WindowScreenText(Frame());
  EXPECT_NE(screen.find("Single step (into functions)"), std::string::npos) << screen;
  MenuItemSelected(Frame(), shell::Frame().menu, 1, MF_POPUP);  // the Run menu
  EXPECT_EQ(shell::Frame().helpText, 2002);
  MenuClosed(Frame());
  DispatchPendingMessages();
  EXPECT_EQ(shell::Frame().helpText, 0);
  // A child's help line follows its focus; with a child active the window list items and
  // popups are counted the child's way.
  Command(532);
  EXPECT_EQ(shell::Frame().helpText, 7002);
  MenuItemSelected(Frame(), shell::Frame().menu, 0, MF_POPUP);
  EXPECT_EQ(shell::Frame().helpText, 2001);
  // Window list entries share one text: 611 leads to 3610, not to 3000 + 611 = 3611.
  MenuItemSelected(Frame(), shell::Frame().windowMenu, 611, 0);
  EXPECT_EQ(shell::Frame().helpText, 3610);
  // 631 hides the help line and the MDI client takes its room.
  RECT before{}, after{};
  GetClientRect(Client(), &before);
  ASSERT_TRUE(shell::Frame().helpLineVisible);
  Command(631);
  EXPECT_FALSE(shell::Frame().helpLineVisible);
  GetClientRect(Client(), &after);
  // A client rectangle starts at 0, so a larger bottom means that the client has grown taller.
  EXPECT_GT(after.bottom, before.bottom) << before.top << " " << after.top;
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
  // In help mode the id is used as it is, without the 3000 that a menu selection adds.
  EXPECT_EQ(shell::Help().lastContext, 604);
  EXPECT_EQ(shell::Frame().helpText, 604);
  Command(903);
  EXPECT_EQ(shell::Help().lastContext, 903);
}

TEST_F(ShellTest, SecondStartBringsTheFirstFrameForwardAndEnds) {
  std::string lockDir = shelltest::TestDirectory("lock");
  StartInteractive(lockDir);
  ASSERT_EQ(shell::Startup().role, shell::InstanceRole::First);
  // The frame is minimized first so that its return to normal size can only come from the second
  // start.
  ShowWindow(Frame(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(Frame()));
  pid_t pid = fork();
  if (pid == 0) {
    // The second start, as a new process of the same user would run it.
    shell::SingleInstance() = shell::SingleInstanceState{};
    shell::StartupOptions options;
    options.instanceDir = lockDir;
    int started = shell::StartShell(1, "", options);
    // The child's own checks would be lost with its memory, so the verdict travels in the exit
    // status: 0 if StartShell gave 0 and the role was Second. _exit skips the exit handlers copied
    // from the parent.
    _exit(started == 0 && shell::Startup().role == shell::InstanceRole::Second ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The first instance shares the test's thread, so its loop must run for a while before it can
  // act on the second start's request.
  RunFor(500);
  EXPECT_FALSE(IsIconic(Frame()));
  EXPECT_TRUE(IsWindowVisible(Frame()));
}

TEST_F(ShellTest, AboutBoxShowsTheMachinesFiguresAndTheFocusedFieldsHelpLine) {
  Start();
  static std::string caption, memory, date;
  static int helpText = -1;
  // Command(420) returns only after the modal dialog has ended, so the code that reads and closes
  // it is queued beforehand. The results go into statics because the lambda captures nothing.
  headless::QueueIdleAction([] {
    HWND dialog = ModalDialogAt(ModalDialogDepth() - 1);
    char buffer[64] = "";
    GetWindowText(dialog, buffer, sizeof buffer);
    caption = buffer;
    GetDlgItemText(dialog, shell::kAboutMemoryField, buffer, sizeof buffer);
    memory = buffer;
    GetDlgItemText(dialog, shell::kAboutDateField, buffer, sizeof buffer);
    date = buffer;
    helpText = shell::Frame().helpText;  // WM_ENTERIDLE came before the loop waited
    // 998 has to come before IDOK, which ends the dialog; the help context of 1000 checked below
    // is what it leaves behind.
    SendMessage(dialog, WM_COMMAND, 998, 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  Command(420);
  EXPECT_EQ(caption, "About KORB16");
  EXPECT_TRUE(memory.find(" kb") != std::string::npos || memory.find(" Mb") != std::string::npos) << memory;
  EXPECT_EQ(date, "Nov 02 1993");
  EXPECT_EQ(helpText, IDOK);  // the OK button has the focus
  EXPECT_EQ(shell::Help().lastContext, 1000);
  EXPECT_EQ(ModalDialogDepth(), 0);
}

TEST_F(ShellTest, DebugCommandLineSetsTheFlag) {
  shell::StartupOptions options;
  options.batch = true;
  // A start that goes through gives 1, in contrast to the 0 of a second instance.
  ASSERT_EQ(shell::StartShell(1, "debug", options), 1);
  EXPECT_TRUE(shell::Startup().debug);
  EXPECT_NE(shell::Startup().iniFile.find(".INI"), std::string::npos);
}

}  // namespace
