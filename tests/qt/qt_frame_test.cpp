// The Qt back end driven as a user would drive it: a frame with a menu, an MDI client and
// a help line, two MDI children that paint coloured text rows, and a modal dialog with an
// edit field, a list box and a combo box. Keys and clicks go in as Qt events; the checks
// read the layer's state, the program's messages and the widgets. Runs offscreen.
// Deliberately left out: pixel comparisons; widgets are checked through their state and
// the screenshot is checked by looking at it.
#include "platform/clock.h"
#include "platform/win.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_child.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct Received {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct TestProgram {
  HWND frame = 0;
  HWND client = 0;
  HWND ribbon = 0;
  HMENU menu = 0;
  HMENU windowMenu = 0;
  std::vector<HWND> children;
  std::vector<Received> log;
  std::string helpText = "Ready";
  // Dialog results.
  std::string editText;
  int listSel = -1;
  int comboSel = -1;
  std::vector<UINT> notifications;  // HIWORD of WM_COMMAND from the dialog's controls
};

TestProgram* g = nullptr;

// The help line takes the last whole cell row, so its text is not clipped by the MDI client.
int HelpLineTop(int clientHeight) { return std::max(0, (clientHeight / 16 - 1) * 16); }
constexpr UINT kCmdCheck = 700;

void Record(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g) g->log.push_back({h, msg, wp, lp});
}

// Ribbon on top, help line in the last cell row, the MDI client in between.
void Relayout(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  int top = 0;
  if (g->ribbon) {
    RECT rr;
    GetWindowRect(g->ribbon, &rr);
    top = rr.bottom - rr.top;
    MoveWindow(g->ribbon, 0, 0, rc.right, top, TRUE);
  }
  if (g->client) MoveWindow(g->client, 0, top, rc.right, std::max(0, HelpLineTop(rc.bottom) - top), TRUE);
  InvalidateRect(h, nullptr, TRUE);
}

BOOL RibbonProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

LRESULT FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      CLIENTCREATESTRUCT ccs;
      ccs.hWindowMenu = g->windowMenu;
      ccs.idFirstChild = 610;
      g->client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, h,
                               static_cast<HMENU>(1), 0, &ccs);
      return 0;
    }
    case WM_SIZE:
      Relayout(h);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      SetBkColor(dc, RGB(0xC8, 0xC8, 0xC8));
      SetTextColor(dc, RGB(0, 0, 0));
      std::string text = g->helpText;
      text.resize(static_cast<size_t>(std::max(1L, static_cast<long>(rc.right / 7))), ' ');
      TextOut(dc, 0, HelpLineTop(rc.bottom), text.c_str(), static_cast<int>(text.size()));
      EndPaint(h, &ps);
      return 0;
    }
    case WM_COMMAND:
      Record(h, msg, wp, lp);
      if (CommandId(wp) == kCmdCheck) {
        CheckMenuItem(g->menu, kCmdCheck, MF_BYCOMMAND | MF_CHECKED);
        g->helpText = "Checked";
        InvalidateRect(h, nullptr, FALSE);
      }
      break;
    default:
      break;
  }
  return DefFrameProc(h, g->client, msg, wp, lp);
}

LRESULT ChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      const bool second = !g->children.empty() && h == g->children.back() && g->children.size() == 2;
      const COLORREF fgs[] = {RGB(0xC0, 0, 0), RGB(0, 0x80, 0), RGB(0, 0, 0xC0), RGB(0, 0, 0)};
      for (int row = 0; row < 4; ++row) {
        SetTextColor(dc, fgs[row]);
        SetBkColor(dc, row == 3 ? RGB(0xFF, 0xFF, 0x80) : RGB(0xFF, 0xFF, 0xFF));
        char line[64];
        std::snprintf(line, sizeof line, "%s row %d: 00FF%02X  LDD  #$%04X", second ? "Data" : "Program", row,
                      row * 2, row * 0x111);
        TextOut(dc, 0, row * 16, line, static_cast<int>(std::strlen(line)));
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_VSCROLL:
      Record(h, msg, wp, lp);
      if (msg == WM_VSCROLL && LOWORD(wp) == SB_LINEDOWN) SetScrollPos(h, SB_VERT, GetScrollPos(h, SB_VERT) + 1, TRUE);
      return 0;
    default:
      break;
  }
  return DefMDIChildProc(h, msg, wp, lp);
}

bool RegisterTestClasses() {
  WNDCLASS wc;
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "TestFrame";
  if (!RegisterClass(&wc)) return false;
  WNDCLASS cc;
  cc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  cc.lpfnWndProc = ChildProc;
  cc.lpszClassName = "TestChild";
  return RegisterClass(&cc) != 0;
}

HWND CreateChild(const char* title, int x, int y, int w, int h) {
  MDICREATESTRUCT mcs;
  mcs.szClass = "TestChild";
  mcs.szTitle = title;
  mcs.x = x;
  mcs.y = y;
  mcs.cx = w;
  mcs.cy = h;
  mcs.style = WS_VSCROLL;
  const HWND child = static_cast<HWND>(SendMessage(g->client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  g->children.push_back(child);
  return child;
}

std::string TmpDir() {
  const char* env = std::getenv("KORB16_TEST_TMP");
  std::string dir = env && *env ? env : std::string(KORB16_BINARY_DIR) + "/test-tmp/qt";
  std::filesystem::create_directories(dir);
  return dir;
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

void TypeText(QWidget* w, const std::string& text) {
  for (char c : text) {
    const int key = std::isalpha(static_cast<unsigned char>(c)) ? Qt::Key_A + (std::toupper(c) - 'A')
                                                                 : Qt::Key_0 + (c - '0');
    const bool upper = std::isupper(static_cast<unsigned char>(c));
    SendKey(w, key, upper ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(c)));
  }
}

void Click(QWidget* w, QPoint at, bool dbl = false) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
  if (dbl) {
    QMouseEvent d(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &d);
  }
}

template <typename T>
T* WidgetFor(HWND h) {
  return qobject_cast<T*>(qt::WidgetOfWindow(h));
}


constexpr int kEditId = 101;
constexpr int kListId = 102;
constexpr int kComboId = 103;
constexpr int kCheckId = 104;

const char kDialogResource[] = R"(
dialog QtTestRibbon 0 0 150 12
style child visible
ltext "Running" 200 2 2 40 8
ltext "PC 00FF06" 201 50 2 60 8
end

dialog QtTestAddress 20 20 200 104
caption "Go to address"
ltext "&Address:" 100 8 8 40 8
edittext "" 101 50 6 140 12
listbox "" 102 8 24 90 56 vscroll
combobox "" 103 106 24 84 60 dropdownlist
autocheckbox "&Follow PC" 104 8 86 70 12
defpushbutton "OK" 1 96 84 44 14
pushbutton "Cancel" 2 146 84 44 14
end
)";

BOOL AddressDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      for (const char* s : {"main", "init_ports", "timer_isr", "copy_block"}) {
        SendDlgItemMessage(d, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      }
      for (const char* s : {"Hex", "Decimal", "Char"}) {
        SendDlgItemMessage(d, kComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      }
      SendDlgItemMessage(d, kComboId, CB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND: {
      const int id = static_cast<int>(CommandId(wp));
      if (id == kEditId || id == kListId || id == kComboId || id == kCheckId) g->notifications.push_back(id << 16 | CommandCode(wp));
      if (id == IDOK) {
        char text[64] = {};
        GetDlgItemText(d, kEditId, text, sizeof text);
        g->editText = text;
        g->listSel = static_cast<int>(SendDlgItemMessage(d, kListId, LB_GETCURSEL, 0, 0));
        g->comboSel = static_cast<int>(SendDlgItemMessage(d, kComboId, CB_GETCURSEL, 0, 0));
        EndDialog(d, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(d, IDCANCEL);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

bool Notified(int id, UINT code) {
  for (UINT n : g->notifications) {
    if (n == (static_cast<UINT>(id) << 16 | code)) return true;
  }
  return false;
}

// Runs steps one after another from Qt's event loop while a modal dialog's own loop runs,
// each once the layer has had a moment to process what the previous one did.
class StepRunner {
 public:
  explicit StepRunner(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(40);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ < steps_.size()) steps_[next_++]();
    });
    timer_.start();
  }
  size_t Done() const { return next_; }

 private:
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

class QtBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLayer();
    ResetClock(false);
    program_ = TestProgram{};
    g = &program_;
    qt::InstallQtBackend();
    ASSERT_TRUE(RegisterTestClasses());
    g->menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kCmdCheck, "&Check me\tF6");
    AppendMenu(file, MF_STRING | MF_GRAYED, 701, "&Grey");
    AppendMenu(g->menu, MF_POPUP, file, "&File");
    g->windowMenu = CreatePopupMenu();
    AppendMenu(g->windowMenu, MF_STRING, 702, "&Cascade");
    AppendMenu(g->menu, MF_POPUP, g->windowMenu, "&Window");
    g->frame = CreateWindow("TestFrame", "KORB16 test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 560, 360, 0,
                            g->menu, 0, nullptr);
    ASSERT_NE(g->frame, 0u);
    std::string error;
    ASSERT_TRUE(AddResourceText("qt_test_dialogs.res", kDialogResource, &error)) << error;
    g->ribbon = CreateDialogParam(0, "QtTestRibbon", g->frame, RibbonProc, 0);
    ASSERT_NE(g->ribbon, 0u);
    Relayout(g->frame);
    ShowWindow(g->frame, SW_SHOWNORMAL);
    CreateChild("Program", 0, 0, 330, 120);
    CreateChild("Data", 336, 0, 210, 100);
    qt::ProcessQtEvents(100);
  }
  void TearDown() override {
    qt::UninstallQtBackend();
    ResetWindowLayer();
    g = nullptr;
  }

  TestProgram program_;
};

TEST_F(QtBackendTest, FrameShowsMenuMdiChildrenAndHelpLine) {
  auto* frame = WidgetFor<qt::FrameWindow>(g->frame);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("KORB16 test"));

  // Menu bar from the layer's menu, with grey items and accelerator texts.
  const QList<QAction*> top = frame->menuBar()->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
  ASSERT_NE(top[0]->menu(), nullptr);
  const QList<QAction*> fileItems = top[0]->menu()->actions();
  ASSERT_EQ(fileItems.size(), 2);
  EXPECT_EQ(fileItems[0]->text(), QStringLiteral("&Check me\tF6"));
  EXPECT_FALSE(fileItems[1]->isEnabled());

  // The ribbon is a strip at the top of the frame's client area, with its controls.
  QWidget* ribbon = qt::WidgetOfWindow(g->ribbon);
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(ribbon->parentWidget(), frame->Client());
  EXPECT_TRUE(ribbon->isVisible());
  EXPECT_EQ(ribbon->y(), 0);
  auto* running = WidgetFor<QLabel>(GetDlgItem(g->ribbon, 200));
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(running->text(), QStringLiteral("Running"));
  SetDlgItemText(g->ribbon, 200, "Stopped");
  qt::ProcessQtEvents(50);
  EXPECT_EQ(running->text(), QStringLiteral("Stopped"));

  // Both children are sub-windows of the MDI area, showing the layer's client size.
  auto* mdi = WidgetFor<QMdiArea>(g->client);
  ASSERT_NE(mdi, nullptr);
  EXPECT_EQ(mdi->subWindowList().size(), 2);
  for (HWND child : g->children) {
    auto* sub = WidgetFor<qt::ChildSubWindow>(child);
    ASSERT_NE(sub, nullptr);
    RECT rc;
    GetClientRect(child, &rc);
    EXPECT_EQ(sub->Cells()->size(), QSize(rc.right, rc.bottom));
  }
  EXPECT_EQ(WidgetFor<qt::ChildSubWindow>(g->children[1])->windowTitle(), QStringLiteral("Data"));

  // Choosing a menu item reaches the frame as WM_COMMAND; the check mark and the help line
  // the program changes in answer show up in the widgets.
  fileItems[0]->trigger();
  qt::ProcessQtEvents(100);
  bool gotCommand = false;
  for (const Received& r : g->log) gotCommand |= r.hwnd == g->frame && r.msg == WM_COMMAND && CommandId(r.wParam) == kCmdCheck;
  EXPECT_TRUE(gotCommand);
  EXPECT_TRUE(frame->menuBar()->actions()[0]->menu()->actions()[0]->isChecked());
  EXPECT_NE(WindowScreenText(g->frame).find("Checked"), std::string::npos) << WindowScreenText(g->frame);

  // The window list the MDI client keeps in the Window menu follows into Qt's menu.
  const QList<QAction*> windowItems = frame->menuBar()->actions()[1]->menu()->actions();
  QStringList texts;
  for (QAction* a : windowItems) texts << a->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("&1 Program"))) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("&2 Data"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(QtBackendTest, ChildInputBecomesLayerMessages) {
  const HWND child = g->children[0];
  auto* sub = WidgetFor<qt::ChildSubWindow>(child);
  ASSERT_NE(sub, nullptr);

  // A click activates the child and reaches it with client coordinates.
  Click(sub->Cells(), QPoint(15, 20));
  qt::ProcessQtEvents(100);
  EXPECT_EQ(static_cast<HWND>(SendMessage(g->client, WM_MDIGETACTIVE, 0, 0)), child);
  EXPECT_EQ(GetFocus(), child);
  bool clicked = false;
  for (const Received& r : g->log) {
    if (r.hwnd == child && r.msg == WM_LBUTTONDOWN) {
      clicked = true;
      EXPECT_EQ(LOWORD(static_cast<uintptr_t>(r.lParam)), 15);
      EXPECT_EQ(HIWORD(static_cast<uintptr_t>(r.lParam)), 20);
    }
  }
  EXPECT_TRUE(clicked);

  // Keys go to the focus window: F7 as a key, a letter as key and character.
  g->log.clear();
  SendKey(sub->Cells(), Qt::Key_F7);
  SendKey(sub->Cells(), Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
  SendKey(sub->Cells(), Qt::Key_Adiaeresis, Qt::NoModifier, QString(QChar(0xE4)));  // no US key
  qt::ProcessQtEvents(100);
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const Received& r : g->log) {
    if (r.hwnd == child && (r.msg == WM_KEYDOWN || r.msg == WM_CHAR)) keys.push_back({r.msg, r.wParam});
  }
  const std::vector<std::pair<UINT, WPARAM>> want{
      {WM_KEYDOWN, VK_F7}, {WM_KEYDOWN, 'Q'}, {WM_CHAR, 'q'}, {WM_CHAR, 0xE4}};
  EXPECT_EQ(keys, want);

  // A command that pumps with PeekMessage (and never waits) still gets the input that Qt
  // has queued: PeekMessage lets the back end poll (at most every few milliseconds).
  DispatchPendingMessages();
  ASSERT_FALSE(GetInputState());
  QCoreApplication::postEvent(sub->Cells(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  for (int i = 0; i < 200 && !GetInputState(); ++i) {
    MSG peeked;
    PeekMessage(&peeked, 0, 0, 0, PM_NOREMOVE);
    if (!GetInputState()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(GetInputState());
  qt::ProcessQtEvents(50);

  // The window's scroll bar is the layer's: a line-down click becomes WM_VSCROLL, and the
  // position the program sets is what the bar shows.
  SetScrollRange(child, SB_VERT, 0, 50, TRUE);
  SetScrollPos(child, SB_VERT, 10, TRUE);
  qt::ProcessQtEvents(50);
  ASSERT_TRUE(sub->VerticalBar()->isVisibleTo(sub));
  EXPECT_EQ(sub->VerticalBar()->value(), 10);
  g->log.clear();
  sub->VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  qt::ProcessQtEvents(50);
  ASSERT_FALSE(g->log.empty());
  EXPECT_EQ(g->log[0].msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(LOWORD(g->log[0].wParam), SB_LINEDOWN);
  EXPECT_EQ(GetScrollPos(child, SB_VERT), 11);
  EXPECT_EQ(sub->VerticalBar()->value(), 11);

  // Resizing the sub-window resizes the layer's window: its client is the cell widget.
  sub->resize(sub->size() + QSize(70, 32));
  qt::ProcessQtEvents(100);
  RECT rc;
  GetClientRect(child, &rc);
  EXPECT_EQ(QSize(rc.right, rc.bottom), sub->Cells()->size());

  // Maximize from the title bar is a request the layer carries out.
  sub->showMaximized();
  qt::ProcessQtEvents(100);
  EXPECT_TRUE(IsZoomed(child));
  EXPECT_TRUE(sub->isMaximized());

  // Closing asks the layer, which destroys the window; the sub-window goes with it.
  const HWND other = g->children[1];
  WidgetFor<qt::ChildSubWindow>(other)->close();
  qt::ProcessQtEvents(100);
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(qt::WidgetOfWindow(other), nullptr);
  EXPECT_EQ(WidgetFor<QMdiArea>(g->client)->subWindowList().size(), 1);
}


TEST_F(QtBackendTest, ModalDialogControlsFollowKeysAndClicks) {
  const std::string shot = TmpDir() + "/qt_dialog_screenshot.png";
  std::filesystem::remove(shot);
  HWND dlg = 0;
  QLineEdit* edit = nullptr;
  QListWidget* list = nullptr;
  QComboBox* combo = nullptr;
  // Ends the dialog whatever happens, so a failing step cannot hang the test.
  QTimer::singleShot(8000, [&dlg] {
    if (dlg && IsWindow(dlg)) EndDialog(dlg, -2);
  });
  StepRunner steps({
      [&] {
        ASSERT_EQ(ModalDialogDepth(), 1);
        dlg = ModalDialogAt(0);
        edit = WidgetFor<QLineEdit>(GetDlgItem(dlg, kEditId));
        list = WidgetFor<QListWidget>(GetDlgItem(dlg, kListId));
        combo = WidgetFor<QComboBox>(GetDlgItem(dlg, kComboId));
        ASSERT_TRUE(edit && list && combo);
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(list->count(), 4);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Hex"));
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEditId));
        TypeText(edit, "Main1");
      },
      [&] {
        char text[32] = {};
        GetDlgItemText(dlg, kEditId, text, sizeof text);
        EXPECT_STREQ(text, "Main1");
        EXPECT_EQ(edit->text(), QStringLiteral("Main1"));
        EXPECT_TRUE(Notified(kEditId, EN_CHANGE));
        SendKey(edit, Qt::Key_Backspace);
        SendKey(edit, Qt::Key_Tab);  // the layer's dialog keys move the focus to the list
      },
      [&] {
        // A key goes to the window that has the focus when it is typed, so the next keys
        // wait until the layer has moved the focus.
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kListId));
        SendKey(list, Qt::Key_Down);
        SendKey(list, Qt::Key_Down);
      },
      [&] {
        EXPECT_EQ(edit->text(), QStringLiteral("Main"));
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kListId));
        const int sel = static_cast<int>(SendDlgItemMessage(dlg, kListId, LB_GETCURSEL, 0, 0));
        EXPECT_GE(sel, 0);
        EXPECT_EQ(list->currentRow(), sel);
        EXPECT_TRUE(Notified(kListId, LBN_SELCHANGE));
        g->notifications.clear();
        Click(list->viewport(), list->visualItemRect(list->item(3)).center());
      },
      [&] {
        EXPECT_EQ(SendDlgItemMessage(dlg, kListId, LB_GETCURSEL, 0, 0), 3);
        EXPECT_TRUE(Notified(kListId, LBN_SELCHANGE));
        SendKey(list, Qt::Key_Tab);
      },
      [&] { SendKey(combo, Qt::Key_Down); },
      [&] {
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kComboId));
        EXPECT_EQ(SendDlgItemMessage(dlg, kComboId, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_TRUE(Notified(kComboId, CBN_SELCHANGE));
        g->notifications.clear();
        emit combo->activated(2);  // chosen from the drop-down list with the mouse
      },
      [&] {
        EXPECT_EQ(SendDlgItemMessage(dlg, kComboId, CB_GETCURSEL, 0, 0), 2);
        EXPECT_TRUE(Notified(kComboId, CBN_SELCHANGE));
        auto* check = WidgetFor<QCheckBox>(GetDlgItem(dlg, kCheckId));
        ASSERT_NE(check, nullptr);
        check->click();
      },
      [&] {
        EXPECT_EQ(IsDlgButtonChecked(dlg, kCheckId), BST_CHECKED);
        EXPECT_TRUE(WidgetFor<QCheckBox>(GetDlgItem(dlg, kCheckId))->isChecked());
        EXPECT_TRUE(Notified(kCheckId, BN_CLICKED));
        EXPECT_TRUE(qt::SaveScreenshot(shot));
        SendKey(combo, Qt::Key_Return);  // the default button
      },
  });
  const int result = DialogBoxParam(0, "QtTestAddress", g->frame, AddressDlgProc, 0);
  EXPECT_EQ(steps.Done(), 9u);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g->editText, "Main");
  EXPECT_EQ(g->listSel, 3);
  EXPECT_EQ(g->comboSel, 2);

  // The screenshot holds the frame with the dialog over it.
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 400);
  EXPECT_GE(image.height(), 250);
  qt::ProcessQtEvents(50);
  EXPECT_EQ(qt::WidgetOfWindow(dlg), nullptr);
}

}  // namespace
