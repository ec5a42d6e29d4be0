// Sending and posting: order, re-entrancy, nested loops, WM_PAINT when idle, timers on the
// virtual clock, the destroy order, focus messages.
#include "layer_fixture.h"

namespace layertest {
namespace {

constexpr UINT kPing = WM_USER + 10;
constexpr UINT kNested = WM_USER + 11;

TEST_F(LayerTest, SendIsImmediateAndPostWaitsForTheLoop) {
  HWND w = MakeWindow();
  DispatchPendingMessages();
  Rec().seen.clear();
  PostMessage(w, kPing, 1, 0);
  SendMessage(w, kPing, 2, 0);
  ASSERT_EQ(Rec().Messages(kPing).size(), 1u);
  EXPECT_EQ(Rec().seen.back().wParam, 2u);
  DispatchPendingMessages();
  ASSERT_EQ(Rec().Messages(kPing).size(), 2u);
  EXPECT_EQ(Rec().seen.back().wParam, 1u);
}

TEST_F(LayerTest, SendIsReentrantAndPostsKeepTheirOrder) {
  HWND w = MakeWindow();
  std::vector<int> order;
  Rec().hook = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m == kNested) {
      order.push_back(static_cast<int>(wp));
      if (wp < 3) *r = SendMessage(h, kNested, wp + 1, 0) + 1;
      else *r = 100;
      order.push_back(-static_cast<int>(wp));
      return true;
    }
    if (m == kPing) {
      order.push_back(1000 + static_cast<int>(wp));
      return true;
    }
    return false;
  };
  EXPECT_EQ(SendMessage(w, kNested, 1, 0), 102);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -3, -2, -1}));
  order.clear();
  for (int i = 0; i < 3; ++i) PostMessage(w, kPing, static_cast<WPARAM>(i), 0);
  DispatchPendingMessages();
  EXPECT_EQ(order, (std::vector<int>{1000, 1001, 1002}));
}

TEST_F(LayerTest, PeekNoRemoveLeavesTheMessageAndQuitEndsGetMessage) {
  HWND w = MakeWindow();
  DispatchPendingMessages();
  PostMessage(w, kPing, 7, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, kPing, kPing, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&m, 0, kPing, kPing, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&m, 0, kPing, kPing, PM_REMOVE));
  PostMessage(w, kPing, 8, 0);
  PostQuitMessage(5);
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, kPing);  // posted messages come before the quit
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.wParam, 5u);
}

// A command that pumps messages itself (as a long load polls its abort box) sees the messages
// posted meanwhile, and a loop inside a command ends with its own condition.
TEST_F(LayerTest, NestedLoopInsideACommand) {
  HWND w = MakeWindow();
  std::vector<std::string> log;
  bool done = false;
  Rec().hook = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_COMMAND && LOWORD(wp) == 500) {
      log.push_back("start");
      PostMessage(h, kPing, 1, 0);
      MSG msg;
      while (!done && GetMessage(&msg, 0, 0, 0)) ProcessMessage(&msg);
      log.push_back("end");
      return true;
    }
    if (m == kPing) {
      log.push_back("ping");
      headless::QueueIdleAction([h] { PostMessage(h, kPing + 1, 0, 0); });
      return true;
    }
    if (m == kPing + 1) {
      log.push_back("finish");
      done = true;
      return true;
    }
    return false;
  };
  PostMessage(w, WM_COMMAND, 500, 0);
  DispatchPendingMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "ping", "finish", "end"}));
  EXPECT_FALSE(QuitPending());
}

TEST_F(LayerTest, PaintComesWhenTheQueueIsEmpty) {
  HWND w = MakeWindow();
  DispatchPendingMessages();
  Rec().seen.clear();
  RECT r{0, 0, 14, 16};
  InvalidateRect(w, &r, FALSE);
  InvalidateRect(w, nullptr, FALSE);
  PostMessage(w, kPing, 0, 0);
  DispatchPendingMessages();
  EXPECT_EQ(Rec().Messages(), (std::vector<UINT>{kPing, WM_PAINT}));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
}

void CALLBACK_Tick(HWND, UINT, UINT, DWORD time);
std::vector<DWORD> gTicks;
void CALLBACK_Tick(HWND, UINT, UINT, DWORD time) { gTicks.push_back(time); }

TEST_F(LayerTest, TimersRunOnTheVirtualClock) {
  HWND w = MakeWindow();
  gTicks.clear();
  ASSERT_EQ(SetTimer(w, 7, 250, nullptr), 7u);
  UINT cb = SetTimer(0, 0, 100, CALLBACK_Tick);
  ASSERT_NE(cb, 0u);
  DispatchPendingMessages();
  Rec().seen.clear();
  EXPECT_EQ(MillisUntilNextTimer(), 100);
  RunFor(1000);
  EXPECT_EQ(Rec().Messages(WM_TIMER).size(), 4u);
  EXPECT_EQ(gTicks, (std::vector<DWORD>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  // A late loop gets one tick, not a backlog.
  AdvanceVirtualClock(5000000000ull);
  Rec().seen.clear();
  DispatchPendingMessages();
  EXPECT_EQ(Rec().Messages(WM_TIMER).size(), 1u);
  EXPECT_TRUE(KillTimer(w, 7));
  EXPECT_FALSE(KillTimer(w, 7));
  EXPECT_TRUE(KillTimer(0, cb));
  EXPECT_EQ(MillisUntilNextTimer(), -1);
}

TEST_F(LayerTest, GetMessageWaitsForTheNextTimerHeadless) {
  HWND w = MakeWindow();
  DispatchPendingMessages();
  SetTimer(w, 1, 250, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(GetTickCount(), 250u);
  // With nothing that could ever come, a waiting loop ends instead of hanging.
  KillTimer(w, 1);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
}

// A loop waiting for one window's messages is not woken, again and again, by another
// window's due timer; with nothing it could ever get, it ends.
TEST_F(LayerTest, AFilteredLoopIgnoresOtherTimersAndEnds) {
  HWND a = MakeWindow();
  HWND b = MakeWindow();
  DispatchPendingMessages();
  SetTimer(b, 1, 10, nullptr);
  AdvanceVirtualClock(20000000u);  // b's timer is due; a's loop cannot take it
  MSG m;
  EXPECT_FALSE(GetMessage(&m, a, 0, 0));
  EXPECT_TRUE(NoMoreEvents());
  EXPECT_FALSE(QuitPending());
  SetTimer(a, 2, 100, nullptr);
  ASSERT_TRUE(GetMessage(&m, a, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_EQ(GetTickCount(), 120u);
  EXPECT_FALSE(GetMessage(&m, 0, WM_KEYDOWN, WM_CHAR));  // timers cannot end a key loop
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
}

// Unscripted message boxes get their default button, but never Retry: a retry loop in a run
// without a display ends once the scripted answers are used up.
TEST_F(LayerTest, UnscriptedMessageBoxesNeverRetry) {
  const std::pair<UINT, int> cases[] = {
      {MB_OK, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_OKCANCEL, IDOK},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
  };
  for (const auto& [type, answer] : cases) EXPECT_EQ(MessageBox(0, "text", "Box", type), answer) << type;
  for (int i = 0; i < 3; ++i) headless::QueueMessageBoxAnswer(IDRETRY);
  int tries = 0;
  while (MessageBox(0, "Target not responding", "Error", MB_RETRYCANCEL) == IDRETRY && tries < 100) ++tries;
  EXPECT_EQ(tries, 3);
}

// A question asked in a loop whose default answer never changes anything (a reset of a dead
// board) is given its way out once it has been answered by default often enough in a row.
TEST_F(LayerTest, AnUnscriptedQuestionInALoopGetsItsWayOut) {
  int asked = 0;
  while (MessageBox(0, "Emulator is NOT READY!", "Question", MB_YESNOCANCEL) == IDYES && asked < 1000) ++asked;
  EXPECT_EQ(asked, headless::kMaxRepeatedDefaults);
  headless::NoteInput();  // each part as if the script's next command asked
  asked = 0;
  while (MessageBox(0, "Go on?", "Question", MB_YESNO) == IDYES && asked < 1000) ++asked;
  EXPECT_EQ(asked, headless::kMaxRepeatedDefaults);
  headless::NoteInput();
  // A different box in between starts the same-box count again (boxes taking turns are
  // bounded as a whole: unscripted_boxes_test.cpp).
  for (int i = 0; i < headless::kMaxUnscriptedRun; ++i) {
    EXPECT_EQ(MessageBox(0, i % 2 ? "a" : "b", "Question", MB_YESNO), IDYES);
  }
}

TEST_F(LayerTest, DestroyOrderAndFocusMessages) {
  HWND parent = MakeWindow();
  HWND a = CreateWindow("Recorder", "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, HMENU{1}, 0, nullptr);
  HWND b = CreateWindow("Recorder", "b", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, parent, HMENU{2}, 0, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(GetDlgItem(parent, 2), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  SetFocus(a);
  Rec().seen.clear();
  SetFocus(b);
  ASSERT_EQ(Rec().seen.size(), 2u);
  EXPECT_EQ(Rec().seen[0].msg, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(Rec().seen[0].hwnd, a);
  EXPECT_EQ(Rec().seen[1].msg, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(Rec().seen[1].hwnd, b);
  Rec().seen.clear();
  DestroyWindow(parent);
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : Rec().seen) {
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.push_back({s.hwnd, s.msg});
  }
  std::vector<std::pair<HWND, UINT>> want = {{parent, WM_DESTROY}, {a, WM_DESTROY}, {a, WM_NCDESTROY},
                                             {b, WM_DESTROY},      {b, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(LayerTest, GeometryAndWindowWords) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "WithExtra";
  wc.cbWndExtra = 8;
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("withextra", "Caption", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, 0, 0, 0, nullptr);
  ASSERT_TRUE(w);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 300 - 8);
  EXPECT_EQ(c.bottom, 200 - 8 - GetSystemMetrics(SM_CYCAPTION));
  SetWindowWord(w, 0, 0x1234);
  SetWindowLong(w, 4, 0x55667788);
  EXPECT_EQ(GetWindowWord(w, 0), 0x1234);
  EXPECT_EQ(GetWindowLong(w, 4), 0x55667788);
  char text[32];
  GetWindowText(w, text, sizeof text);
  EXPECT_STREQ(text, "Caption");
  Rec().seen.clear();
  MoveWindow(w, 0, 0, 400, 300, TRUE);
  EXPECT_EQ(Rec().Messages(WM_SIZE).size(), 1u);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 400);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
}

LRESULT Subclassed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WNDPROC gOld = nullptr;
int gSubclassed = 0;
LRESULT Subclassed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kPing) ++gSubclassed;
  return CallWindowProc(gOld, hwnd, msg, wParam, lParam);
}

TEST_F(LayerTest, SubclassingThroughTheWindowProcedureWord) {
  HWND w = MakeWindow();
  gSubclassed = 0;
  gOld = SubclassWindow(w, Subclassed);
  EXPECT_EQ(gOld, RecordingProc);
  Rec().seen.clear();
  SendMessage(w, kPing, 0, 0);
  EXPECT_EQ(gSubclassed, 1);
  EXPECT_EQ(Rec().Messages(kPing).size(), 1u);
}

}  // namespace
}  // namespace layertest
