// The Qt back end's services: message boxes answered by clicking a button, a popup menu
// answered by choosing an item, delayed-rendering clipboard text fetched by Qt, foreign
// clipboard text read back, and the help viewer opened at a topic. Runs offscreen.
// Deliberately left out: the beep, which cannot be observed offscreen.
#include "platform/clock.h"
#include "platform/globalmem.h"
#include "platform/win.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

// Counts the WM_RENDERFORMAT messages for CF_TEXT that OwnerProc has answered. It outlives a
// single test, so SetUp zeroes it again.
int renderRequests = 0;

LRESULT OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_RENDERFORMAT && wp == CF_TEXT) {
    ++renderRequests;
    const char text[] = "00FF00 LDD #$1234";
    // sizeof counts the terminating zero as well: 17 characters take 18 bytes, and the reader
    // finds the end of the text.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(mem), text, sizeof text);
    GlobalUnlock(mem);
    // By the Win32 convention the clipboard takes over the block here, so it is not freed, and the
    // clipboard is not opened while WM_RENDERFORMAT is being answered.
    SetClipboardData(CF_TEXT, mem);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

class QtServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer and clock are reset before the back end goes in, and the owner window comes last,
    // so it is created with the Qt back end already in place.
    ResetWindowLayer();
    ResetClock(false);
    qt::InstallQtBackend();
    WNDCLASS wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "ClipOwner";
    ASSERT_TRUE(RegisterClass(&wc));
    owner_ = CreateWindow("ClipOwner", "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(owner_, 0u);
    renderRequests = 0;
  }
  void TearDown() override {
    qt::UninstallQtBackend();
    ResetWindowLayer();
  }
  HWND owner_ = 0;
};

// Clicks the button with this text in the first message box that shows up.
void AnswerMessageBox(const QString& buttonText, QString* seenText) {
  // Must be armed before MessageBox is called: that call blocks, and its event loop runs this
  // lambda 30 ms later. The string behind seenText has to live until then.
  QTimer::singleShot(30, [buttonText, seenText] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      *seenText = box->windowTitle() + QLatin1Char('|') + box->text();
      for (QAbstractButton* b : box->buttons()) {
        // The comparison includes the mnemonic ampersand, so "&No" matches where "No" would not.
        // The click is what ends the waiting MessageBox call.
        if (b->text() == buttonText) b->click();
      }
    }
  });
}

TEST_F(QtServicesTest, MessageBoxShowsTextAndReturnsTheButtonPressed) {
  QString seen;
  AnswerMessageBox(QStringLiteral("&No"), &seen);
  EXPECT_EQ(MessageBox(owner_, "OK to Reset Chip now?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen, QStringLiteral("Question|OK to Reset Chip now?"));
  AnswerMessageBox(QStringLiteral("OK"), &seen);
  EXPECT_EQ(MessageBox(owner_, "Couldn't initialize hardware", "Error", MB_OK | MB_ICONHAND), IDOK);
}

TEST_F(QtServicesTest, PopupMenuReturnsTheChosenCommand) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 601, "&Address ..");
  AppendMenu(popup, MF_STRING | MF_GRAYED, 602, "&Origin");
  AppendMenu(popup, MF_STRING, 603, "&Follow PC");
  QStringList texts;
  QTimer::singleShot(30, [&texts] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) texts << a->text() + (a->isEnabled() ? "" : "(grey)");
    // Index 2 is the third item, command 603. Triggering an action from code does not close a
    // QMenu, so close() follows to let TrackPopupMenu return.
    menu->actions().at(2)->trigger();
    menu->close();
  });
  const UINT chosen = TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, owner_, nullptr);
  EXPECT_EQ(chosen, 603u);
  EXPECT_EQ(texts, (QStringList{"&Address ..", "&Origin(grey)", "&Follow PC"}));
  DestroyMenu(popup);
}

TEST_F(QtServicesTest, ClipboardIsRenderedOnlyWhenAnotherProgramAsks) {
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, 0);  // delayed rendering
  CloseClipboard();
  qt::ProcessQtEvents(50);
  // The order of these checks matters: announcing the format and running events must leave the
  // count at 0, and the text() call on the next line is what raises it to 1.
  EXPECT_EQ(renderRequests, 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("00FF00 LDD #$1234"));
  EXPECT_EQ(renderRequests, 1);

  // Text another program copies becomes readable through the layer.
  QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
  std::string text;
  ASSERT_TRUE(CurrentBackend().ReadForeignClipboardText(&text));
  EXPECT_EQ(text, "from elsewhere");
}

TEST_F(QtServicesTest, HelpOpensTheViewerAtTheTopic) {
  ASSERT_TRUE(WinHelp(owner_, "KORB16.HLP", HELP_CONTEXT, 902));
  qt::ProcessQtEvents(50);
  QTextBrowser* help = qt::HelpBrowser();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("Keyboard")));
  // HELP_QUIT ends the viewer, so the pointer in help is not used after this; HelpBrowser() is
  // asked afresh instead.
  WinHelp(owner_, "KORB16.HLP", HELP_QUIT, 0);
  EXPECT_EQ(qt::HelpBrowser(), nullptr);
}

}  // namespace
