// What the Qt back end shows of dialog controls and stacks of modal dialogs: disabled check
// boxes and radio buttons keep a readable grey text on the dialog's grey; list lines with tabs
// show the columns the layer expands them to (the headless surface's), not Qt's tab width;
// and three nested modal dialogs take the console's keys innermost first while the saved
// image shows them stacked as they run. Runs offscreen.
// Deliberately left out: the program's own dialogs (the shell's tests cover their contents).
#include "platform/clock.h"
#include "platform/win.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

namespace {

const char kResources[] = R"(
dialog QtButtons 10 10 160 64
caption "Flags"
autocheckbox "Defer update" 401 8 8 80 12 disabled
autoradiobutton "Single Chip" 402 8 24 80 12 disabled
autocheckbox "Request Ack" 403 8 40 80 12
end
dialog QtTabList 10 10 200 80
caption "Module"
listbox "" 410 4 4 190 70 vscroll notify usetabstops
end
dialog QtLevel1 0 0 160 100
caption "Level 1"
edittext "" 420 116 84 36 12
end
dialog QtLevel2 0 0 130 80
caption "Level 2"
edittext "" 420 86 64 36 12
end
dialog QtLevel3 0 0 100 60
caption "Level 3"
edittext "" 420 56 44 36 12
end
)";
constexpr int kDisabledCheck = 401;
constexpr int kDisabledRadio = 402;
constexpr int kEnabledCheck = 403;
constexpr int kList = 410;
constexpr int kLevelEdit = 420;
constexpr int kLevels = 3;
constexpr POINT kStackAt{100, 100};  // every level's top-left corner on the screen

std::string TmpDir() {
  const char* env = std::getenv("KORB16_TEST_TMP");
  std::string dir = env && *env ? env : std::string(KORB16_BINARY_DIR) + "/test-tmp/qt";
  std::filesystem::create_directories(dir);
  return dir;
}

BOOL PlainDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// Pixels of a widget's label that stand out from the dialog's background, measured in the
// dialog's own picture (Qt paints the labels over the layer's grey) right of the indicator.
int LabelInk(QWidget* dialog, QWidget* control) {
  const QImage picture = dialog->grab().toImage();
  const QPoint origin = control->mapTo(dialog, QPoint(0, 0));
  const int background = qGray(picture.pixel(origin.x() + control->width() - 2, origin.y() + 1));
  int ink = 0;
  for (int y = origin.y(); y < origin.y() + control->height(); ++y) {
    for (int x = origin.x() + 24; x < origin.x() + control->width(); ++x) {
      ink += std::abs(qGray(picture.pixel(x, y)) - background) > 40 ? 1 : 0;
    }
  }
  return ink;
}

// The nested stack: each level moves to the same corner, opens the next one from its first
// message, and closes on Esc; the innermost checks what the console's keys and the saved
// image do while all three run.
struct Stack {
  HWND levels[kLevels + 1] = {};
  int results[kLevels + 1] = {};
  std::string typed;
  bool innermostOnTop = false;
  bool middleAboveOuter = false;
  bool outerShown = false;
};
Stack* g_stack = nullptr;

bool IsWhite(QRgb p) { return qGray(p) > 235; }

// The colour the saved image shows at the middle of a level's edit field (at its right
// end, clear of any text).
QRgb ImageAtEdit(const QImage& image, QWidget* frame, HWND level) {
  QWidget* edit = qt::WidgetOfWindow(GetDlgItem(level, kLevelEdit));
  const QPoint at = edit->mapToGlobal(QPoint(edit->width() - 6, edit->height() / 2)) - frame->mapToGlobal(QPoint(0, 0));
  return image.pixel(at);
}

void CheckInnermost(HWND frame) {
  Stack& s = *g_stack;
  qt::ProcessQtEvents(80);
  std::string error;
  EXPECT_TRUE(InputKeyScript("\"42\"", &error)) << error;
  qt::ProcessQtEvents(80);
  char text[16] = {};
  GetDlgItemText(s.levels[3], kLevelEdit, text, sizeof text);
  s.typed = text;
  if (auto* edit = qobject_cast<QLineEdit*>(qt::WidgetOfWindow(GetDlgItem(s.levels[3], kLevelEdit)))) {
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
  }
  const std::string shot = TmpDir() + "/qt_modal_stack.png";
  std::filesystem::remove(shot);
  ASSERT_TRUE(qt::SaveScreenshot(shot));
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  QWidget* frameWidget = qt::WidgetOfWindow(frame);
  // Each level is smaller than the one below it and sits at the same corner, so the edit at
  // its far corner is white only when nothing below was painted over it.
  s.innermostOnTop = IsWhite(ImageAtEdit(image, frameWidget, s.levels[3]));
  s.middleAboveOuter = IsWhite(ImageAtEdit(image, frameWidget, s.levels[2]));
  s.outerShown = IsWhite(ImageAtEdit(image, frameWidget, s.levels[1]));
}

BOOL LevelProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  Stack& s = *g_stack;
  switch (msg) {
    case WM_INITDIALOG:
      s.levels[lp] = d;
      SetWindowLong(d, GWL_USERDATA, static_cast<LONG>(lp));
      SetWindowPos(d, 0, kStackAt.x, kStackAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      PostMessage(d, WM_USER, 0, 0);
      return TRUE;
    case WM_USER: {
      const int level = static_cast<int>(GetWindowLong(d, GWL_USERDATA));
      if (level < kLevels) {
        const std::string name = "QtLevel" + std::to_string(level + 1);
        s.results[level + 1] = DialogBoxParam(0, name.c_str(), d, LevelProc, level + 1);
      } else {
        CheckInnermost(GetParent(s.levels[1]));
      }
      // The console's Esc for this level, now that the ones above it are closed.
      std::string error;
      EXPECT_TRUE(InputKeyScript("Esc", &error)) << error;
      return TRUE;
    }
    case WM_COMMAND:
      if (CommandId(wp) == IDCANCEL) EndDialog(d, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

class QtDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLayer();
    ResetClock(false);
    qt::InstallQtBackend();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QtDialogsFrame";
    ASSERT_TRUE(RegisterClass(&wc));
    std::string error;
    ASSERT_TRUE(AddResourceText("qt_dialogs.res", kResources, &error)) << error;
    frame_ = CreateWindow("QtDialogsFrame", "KORB16", WS_OVERLAPPEDWINDOW, 10, 10, 560, 420, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0u);
    ShowWindow(frame_, SW_SHOWNORMAL);
    qt::ProcessQtEvents(100);
  }
  void TearDown() override {
    qt::UninstallQtBackend();
    ResetWindowLayer();
  }

  HWND Open(const char* name) {
    const HWND d = CreateDialogParam(0, name, frame_, PlainDlgProc, 0);
    if (d) ShowWindow(d, SW_SHOW);
    qt::ProcessQtEvents(100);
    return d;
  }

  HWND frame_ = 0;
};

TEST_F(QtDialogsTest, DisabledButtonsShowTheirTextGreyed) {
  const HWND d = Open("QtButtons");
  ASSERT_NE(d, 0u);
  CheckDlgButton(d, kDisabledCheck, BST_CHECKED);
  qt::ProcessQtEvents(60);
  QWidget* dialog = qt::WidgetOfWindow(d);
  ASSERT_NE(dialog, nullptr);
  const int enabledInk = LabelInk(dialog, qt::WidgetOfWindow(GetDlgItem(d, kEnabledCheck)));
  EXPECT_GT(enabledInk, 40);
  for (int id : {kDisabledCheck, kDisabledRadio}) {
    SCOPED_TRACE(id);
    QWidget* w = qt::WidgetOfWindow(GetDlgItem(d, id));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isEnabled());
    // Most of an enabled label's ink shows, in the lighter grey.
    EXPECT_GT(LabelInk(dialog, w), enabledInk / 2);
  }
  ASSERT_TRUE(qt::SaveScreenshot(TmpDir() + "/qt_disabled_buttons.png"));
  DestroyWindow(d);
  qt::ProcessQtEvents(50);
}

TEST_F(QtDialogsTest, ListLinesWithTabsShowTheLayersColumns) {
  const HWND d = Open("QtTabList");
  ASSERT_NE(d, 0u);
  const HWND box = GetDlgItem(d, kList);
  auto* list = qobject_cast<QListWidget*>(qt::WidgetOfWindow(box));
  ASSERT_NE(list, nullptr);
  const struct {
    const char* what;
    std::vector<int> stops;  // dialog units
  } cases[] = {{"no stops: every 8 columns", {}}, {"one stop: every 6 columns", {24}},
               {"register columns", {44, 76, 104}}};
  const char* lines[] = {"Offset A00:\tSIMCR\t0000\tSIM Config", "A07:\tRSR\t80\tReset Status",
                         "no tab at all"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessage(box, LB_RESETCONTENT, 0, 0);
    SendMessage(box, LB_SETTABSTOPS, c.stops.size(), reinterpret_cast<LPARAM>(c.stops.data()));
    for (const char* line : lines) SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    qt::ProcessQtEvents(60);
    ASSERT_EQ(list->count(), 3);
    const Surface* surface = GetWindowSurface(box);
    ASSERT_NE(surface, nullptr);
    for (int i = 0; i < list->count(); ++i) {
      const QString shown = list->item(i)->text();
      EXPECT_FALSE(shown.contains(QLatin1Char('\t')));
      EXPECT_NE(SurfaceRowText(*surface, i).find(shown.toStdString()), std::string::npos)
          << "Qt: \"" << shown.toStdString() << "\" surface: \"" << SurfaceRowText(*surface, i) << "\"";
      // The box is wide enough for every expanded line: none is cut with "...".
      EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(shown), list->viewport()->width() - 8);
    }
  }
  ASSERT_TRUE(qt::SaveScreenshot(TmpDir() + "/qt_tab_list.png"));
  DestroyWindow(d);
  qt::ProcessQtEvents(50);
}

TEST_F(QtDialogsTest, NestedModalDialogsTakeKeysAndShowStacked) {
  Stack stack;
  g_stack = &stack;
  stack.results[1] = DialogBoxParam(0, "QtLevel1", frame_, LevelProc, 1);
  g_stack = nullptr;
  EXPECT_EQ(stack.typed, "42");
  EXPECT_TRUE(stack.innermostOnTop);
  EXPECT_TRUE(stack.middleAboveOuter);
  EXPECT_TRUE(stack.outerShown);
  // Each Esc closed the innermost level still open.
  for (int level = 1; level <= kLevels; ++level) EXPECT_EQ(stack.results[level], IDCANCEL) << level;
  EXPECT_EQ(ModalDialogDepth(), 0);
}

}  // namespace
