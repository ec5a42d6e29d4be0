// What the Qt back end shows of a frame laid out as the program lays out its own: the menu
// bar above a client area of exactly the layer's size, an MDI client ending one border above
// a help-line band, and the band's text drawn from the bottom up, so it seldom falls on the
// 16-pixel cell rows. The saved image is checked where the help text must be. A dialog
// shows a simple combo box (its list always open) and a static text that is too wide for
// Qt's font on one line. Runs offscreen.
// Deliberately left out: the shell itself (its own tests cover its layout).
#include "platform/clock.h"
#include "platform/win.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_simplecombo.h"
#include "platform/qt/qt_state.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kBorder = 1;          // the line above the help text
constexpr int kHelpBand = 16 + kBorder;
constexpr int kComboId = 301;
constexpr int kLongTextId = 302;
constexpr int kShortTextId = 303;

struct LayoutProgram {
  HWND frame = 0;
  HWND client = 0;
  bool helpLineBorder = true;
  std::vector<UINT> notifications;  // id << 16 | code from the dialog's controls
};

LayoutProgram* g = nullptr;

const char kHelpText[] = "Select a register to edit, then hit <Enter> or type a new value";

LRESULT FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      CLIENTCREATESTRUCT ccs;
      ccs.hWindowMenu = 0;
      ccs.idFirstChild = 610;
      g->client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, h,
                               static_cast<HMENU>(1), 0, &ccs);
      return 0;
    }
    case WM_SIZE: {
      RECT rc;
      GetClientRect(h, &rc);
      if (g->client) MoveWindow(g->client, 0, 0, rc.right, std::max(0L, static_cast<long>(rc.bottom - kHelpBand)), TRUE);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_PAINT: {
      // As the program's frame paints it: the text in the band below a border line. The
      // line comes last: text written over a cell drops the lines that cross it.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      const int top = rc.bottom - kHelpBand;
      std::string text = kHelpText;
      text.resize(static_cast<size_t>(std::max(1L, static_cast<long>(rc.right / 7))), ' ');
      RECT band{0, top + kBorder, rc.right, rc.bottom};
      SetBkColor(dc, RGB(0xC8, 0xC8, 0xC8));
      SetTextColor(dc, RGB(0, 0, 0));
      ExtTextOut(dc, 0, band.top, ETO_OPAQUE, &band, text.c_str(), static_cast<UINT>(text.size()), nullptr);
      if (g->helpLineBorder) {
        HPEN pen = CreatePen(PS_SOLID, kBorder, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 0, top, nullptr);
        LineTo(dc, rc.right, top);
        SelectObject(dc, old);
        DeleteObject(pen);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefFrameProc(h, g->client, msg, wp, lp);
}

const char kDialogResource[] = R"(
dialog QtLayoutProject 20 20 180 120
caption "Set project name."
combobox "" 301 8 8 112 64 simple autohscroll vscroll
ctext "Source-level debugger for 68HC16 (CPU16) targets" 302 10 80 160 10
ctext "Short" 303 10 94 160 20
defpushbutton "OK" 1 128 8 44 14
end
dialog QtLayoutList 20 20 120 80
caption "Inspect"
listbox "" 304 4 4 112 60 vscroll hscroll notify usetabstops
end
)";
constexpr int kListId = 304;

BOOL ProjectDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      for (const char* s : {"alpha", "beta", "gamma"}) {
        SendDlgItemMessage(d, kComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      }
      return TRUE;
    case WM_COMMAND:
      g->notifications.push_back(CommandId(wp) << 16 | CommandCode(wp));
      return TRUE;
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

std::string TmpDir() {
  const char* env = std::getenv("KORB16_TEST_TMP");
  std::string dir = env && *env ? env : std::string(KORB16_BINARY_DIR) + "/test-tmp/qt";
  std::filesystem::create_directories(dir);
  return dir;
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

QSize LayerClientSize(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return QSize(rc.right, rc.bottom);
}

// Gives the frame a client area of the given size, as the program's MoveWindow would.
void SetFrameClient(int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLong(g->frame, GWL_STYLE)), GetMenu(g->frame) != 0);
  MoveWindow(g->frame, 10, 10, r.right - r.left, r.bottom - r.top, TRUE);
  qt::ProcessQtEvents(60);
}

// Dark pixels (text and lines) in image rows [top, bottom).
int InkInRows(const QImage& image, int top, int bottom) {
  int ink = 0;
  for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
  }
  return ink;
}

class QtLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLayer();
    ResetClock(false);
    program_ = LayoutProgram{};
    g = &program_;
    qt::InstallQtBackend();
    WNDCLASS wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "LayoutFrame";
    ASSERT_TRUE(RegisterClass(&wc));
    std::string error;
    ASSERT_TRUE(AddResourceText("qt_layout_dialogs.res", kDialogResource, &error)) << error;
  }
  void TearDown() override {
    qt::UninstallQtBackend();
    ResetWindowLayer();
    g = nullptr;
  }

  void CreateFrame(HMENU menu) {
    g->frame = CreateWindow("LayoutFrame", "KORB16", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 520, 380, 0,
                            menu, 0, nullptr);
    ASSERT_NE(g->frame, 0u);
    ShowWindow(g->frame, SW_SHOWNORMAL);
    qt::ProcessQtEvents(100);
  }

  static HMENU FrameMenu() {
    HMENU bar = CreateMenu();
    for (const char* title : {"&File", "&Run", "&Breakpoints", "&View", "&Options", "&Window", "&Help"}) {
      HMENU popup = CreatePopupMenu();
      AppendMenu(popup, MF_STRING, 700, "&Item");
      AppendMenu(bar, MF_POPUP, popup, title);
    }
    return bar;
  }

  LayoutProgram program_;
};

TEST_F(QtLayoutTest, FrameClientKeepsTheLayerSizeWhateverTheMenuBarTakes) {
  // The frame is shown before its menu bar is: the bar's height must come on top of the
  // client area, not out of it (the help line along the bottom would be cut off).
  CreateFrame(0);
  auto* frame = qobject_cast<qt::FrameWindow*>(qt::WidgetOfWindow(g->frame));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Client()->size(), LayerClientSize(g->frame));

  struct Step {
    const char* what;
    bool menu;
    int width;
  };
  // Narrow enough for the bar to wrap onto a second row, and back.
  for (const Step& step : {Step{"menu set", true, 0}, Step{"narrow", true, 150}, Step{"wide again", true, 600},
                           Step{"menu removed", false, 0}}) {
    if (step.menu != (GetMenu(g->frame) != 0)) {
      SetMenu(g->frame, step.menu ? FrameMenu() : 0);
      qt::ProcessQtEvents(60);
    }
    if (step.width > 0) SetFrameClient(step.width, 300);
    SCOPED_TRACE(step.what);
    EXPECT_EQ(frame->menuBar()->isVisible(), step.menu);
    EXPECT_EQ(frame->Client()->size(), LayerClientSize(g->frame));
    EXPECT_EQ(frame->height() - frame->Client()->height(), step.menu ? frame->menuBar()->height() : 0);
  }
}

TEST_F(QtLayoutTest, HelpLineShowsWholeInTheSavedImage) {
  CreateFrame(FrameMenu());
  auto* frame = qobject_cast<qt::FrameWindow*>(qt::WidgetOfWindow(g->frame));
  ASSERT_NE(frame, nullptr);
  auto* mdi = qobject_cast<QMdiArea*>(qt::WidgetOfWindow(g->client));
  ASSERT_NE(mdi, nullptr);
  // Created with its menu and shown at once, as the program starts.
  EXPECT_EQ(frame->Client()->size(), LayerClientSize(g->frame));
  const std::string shot = TmpDir() + "/qt_help_line.png";
  // Client heights that put the help text on a cell row, one pixel below it, and a few
  // pixels above and below the middle of a row (where the rounding to rows flips); the
  // last ones without the border line, whose row must then show nothing of the text.
  struct Case {
    int height;
    bool border;
  };
  int reference = -1;
  for (const Case c : {Case{320, true}, Case{321, true}, Case{325, true}, Case{328, true}, Case{332, true},
                       Case{335, true}, Case{326, false}, Case{327, false}, Case{334, false}}) {
    const int height = c.height;
    SCOPED_TRACE(height);
    g->helpLineBorder = c.border;
    SetFrameClient(500, height);
    InvalidateRect(g->frame, nullptr, TRUE);
    qt::ProcessQtEvents(30);
    ASSERT_EQ(LayerClientSize(g->frame), QSize(500, height));
    ASSERT_EQ(frame->Client()->size(), QSize(500, height));
    EXPECT_EQ(mdi->geometry().bottom() + 1, height - kHelpBand);

    std::filesystem::remove(shot);
    ASSERT_TRUE(qt::SaveScreenshot(shot));
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    // The saved image is the whole frame: menu bar and the client down to its last row.
    EXPECT_EQ(image.size(), frame->size());
    const int y0 = frame->Client()->mapTo(frame, QPoint(0, 0)).y();
    EXPECT_EQ(y0, frame->menuBar()->height());
    const int bandTop = y0 + height - kHelpBand;
    if (g->helpLineBorder) {
      EXPECT_LT(qGray(image.pixel(5, bandTop)), 100) << "the line above the help text";
    } else {
      EXPECT_EQ(InkInRows(image, bandTop, bandTop + kBorder), 0) << "nothing of the text row above its place";
    }
    // Everything of the text lies below the line and inside the image, the same at every
    // height: none of it is hidden under the MDI client or cut off by the bottom edge.
    const int ink = InkInRows(image, bandTop + kBorder, y0 + height);
    EXPECT_GT(ink, 200);
    if (reference < 0) reference = ink;
    EXPECT_EQ(ink, reference);
  }
}

TEST_F(QtLayoutTest, SimpleComboShowsItsListAndStaticsStayOnOneLine) {
  CreateFrame(FrameMenu());
  const HWND dlg = CreateDialogParam(0, "QtLayoutProject", g->frame, ProjectDlgProc, 0);
  ASSERT_NE(dlg, 0u);
  ShowWindow(dlg, SW_SHOW);
  qt::ProcessQtEvents(100);
  const HWND comboWindow = GetDlgItem(dlg, kComboId);
  auto* combo = qobject_cast<qt::SimpleComboBox*>(qt::WidgetOfWindow(comboWindow));
  ASSERT_NE(combo, nullptr);

  // The control fills its whole window: the field on top, the list open below it.
  RECT wr;
  GetWindowRect(comboWindow, &wr);
  EXPECT_EQ(combo->size(), QSize(wr.right - wr.left, wr.bottom - wr.top));
  QListWidget* list = combo->list();
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->geometry().top(), combo->lineEdit()->geometry().bottom() + 1);
  EXPECT_EQ(list->geometry().bottom(), combo->height() - 1);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("gamma"));
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(2))));

  // A click on an item chooses it: the layer's selection and field, and the notification.
  Click(list->viewport(), list->visualItemRect(list->item(1)).center());
  qt::ProcessQtEvents(60);
  EXPECT_EQ(SendMessage(comboWindow, CB_GETCURSEL, 0, 0), 1);
  char text[32] = {};
  GetWindowText(comboWindow, text, sizeof text);
  EXPECT_STREQ(text, "beta");
  EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("beta"));
  EXPECT_TRUE(Notified(kComboId, CBN_SELCHANGE));
  g->notifications.clear();
  Click(list->viewport(), list->visualItemRect(list->item(2)).center(), true);
  qt::ProcessQtEvents(60);
  EXPECT_EQ(SendMessage(comboWindow, CB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Notified(kComboId, CBN_SELCHANGE));
  EXPECT_TRUE(Notified(kComboId, CBN_DBLCLK));

  // What the program sets shows in both parts.
  SendMessage(comboWindow, CB_SETCURSEL, 0, 0);
  SetWindowText(comboWindow, "delta");
  qt::ProcessQtEvents(60);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("delta"));

  // A one-line static whose text is wider than Qt's font allows keeps all of it on its one
  // line in a smaller size; a two-line one keeps the dialog's font.
  auto* wide = qobject_cast<QLabel*>(qt::WidgetOfWindow(GetDlgItem(dlg, kLongTextId)));
  ASSERT_NE(wide, nullptr);
  EXPECT_FALSE(wide->wordWrap());
  EXPECT_LE(QFontMetrics(wide->font()).horizontalAdvance(wide->text()), wide->width());
  EXPECT_GE(QFontInfo(wide->font()).pixelSize(), 9);
  EXPECT_LE(QFontMetrics(wide->font()).height(), wide->height());
  auto* tall = qobject_cast<QLabel*>(qt::WidgetOfWindow(GetDlgItem(dlg, kShortTextId)));
  ASSERT_NE(tall, nullptr);
  EXPECT_TRUE(tall->wordWrap());
  EXPECT_EQ(tall->font(), tall->parentWidget()->font());
  DestroyWindow(dlg);
  qt::ProcessQtEvents(50);
}

// A list box given a horizontal extent wider than itself shows its lines whole and scrolls
// sideways to their ends (no "..." at the edge).
TEST_F(QtLayoutTest, ListWithAHorizontalExtentScrollsSideways) {
  CreateFrame(FrameMenu());
  const HWND dlg = CreateDialogParam(0, "QtLayoutList", g->frame, ProjectDlgProc, 0);
  ASSERT_NE(dlg, 0u);
  ShowWindow(dlg, SW_SHOW);
  const HWND box = GetDlgItem(dlg, kListId);
  const std::string wide = "struct a_structure_type_with_a_rather_long_name_indeed 2000(size 4) ";
  SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
  SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessage(box, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(wide.size() * 7 + 7), 0);
  qt::ProcessQtEvents(100);
  auto* list = qobject_cast<QListWidget*>(qt::WidgetOfWindow(box));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
  EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(list->visualItemRect(list->item(1)).width(), list->viewport()->width());
  const std::string shot = TmpDir() + "/list-sideways.png";
  ASSERT_TRUE(qt::SaveScreenshot(shot));
  list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
  qt::ProcessQtEvents(60);
  ASSERT_TRUE(qt::SaveScreenshot(TmpDir() + "/list-sideways-end.png"));
  DestroyWindow(dlg);
  qt::ProcessQtEvents(50);
}

}  // namespace
