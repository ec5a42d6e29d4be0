// Dialogs from templates: WM_INITDIALOG with the parameter, sizes in dialog units, the
// modal loop fed by the headless idle actions, Tab order, Enter on the default button,
// Escape as IDCANCEL, the dialog item helpers, and a modeless dialog's keys.
#include "layer_fixture.h"

namespace layertest {
namespace {

const char* kTemplates = R"(
dialog TestDialog 10 10 160 80
  caption "Test dialog"
  class BorDlg
  ltext "Name:" -1 4 4 40 8
  edittext "" 101 48 4 100 12
  control BorCheck "Check" 102 4 20 60 10 tabstop
  control BorRadio "One" 103 4 34 40 10 group tabstop
  control BorRadio "Two" 104 48 34 40 10
  control BorShade "" -1 4 48 152 2
  control BorBtn "OK" 1 20 60 40 14 defpushbutton tabstop
  control BorBtn "Cancel" 2 70 60 40 14 tabstop
  control BorBtn "Help" 998 120 60 36 14 tabstop
end
)";

struct DialogLog {
  std::vector<int> commands;
  LPARAM initParam = 0;
  HWND focusAtInit = 0;
};
DialogLog gLog;

BOOL TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      gLog.initParam = lParam;
      gLog.focusAtInit = static_cast<HWND>(wParam);
      SetDlgItemText(dlg, 101, "abc");
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;  // the edit field's notifications
      gLog.commands.push_back(LOWORD(wParam));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, LOWORD(wParam) == IDOK ? 42 : 7);
      return TRUE;
    default:
      return FALSE;
  }
}

class DialogTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    gLog = DialogLog{};
    AddResources(kTemplates);
  }
  // Runs the modal dialog; each action runs when the dialog's loop waits.
  int RunModal(HWND owner, std::vector<std::function<void()>> actions) {
    for (auto& a : actions) headless::QueueIdleAction(a);
    return DialogBoxParam(0, "TestDialog", owner, TestDialogProc, 1234);
  }
  static HWND Dlg() { return ModalDialogAt(ModalDialogDepth() - 1); }
};

TEST_F(DialogTest, EnterPressesTheDefaultButton) {
  HWND owner = MakeWindow();
  HWND seenDlg = 0;
  bool ownerDisabled = false;
  int r = RunModal(owner, {[&] {
                             seenDlg = Dlg();
                             ownerDisabled = !IsWindowEnabled(owner);
                             InputKeyPress(VK_RETURN, false, false, false);
                           }});
  EXPECT_EQ(r, 42);
  // The owner hears that the dialog waits for input (the frame's help line follows the focus).
  bool idle = false;
  for (const Seen& s : Rec().seen) {
    idle = idle || (s.hwnd == owner && s.msg == WM_ENTERIDLE && s.wParam == MSGF_DIALOGBOX &&
                    static_cast<HWND>(s.lParam) == seenDlg);
  }
  EXPECT_TRUE(idle);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(seenDlg));
  EXPECT_EQ(gLog.initParam, 1234);
  EXPECT_EQ(gLog.commands, (std::vector<int>{IDOK}));
}

TEST_F(DialogTest, EscapeCancelsAndTabWalksTheTabStops) {
  HWND owner = MakeWindow();
  std::vector<int> focusIds;
  auto note = [&] { focusIds.push_back(GetDlgCtrlID(GetFocus())); };
  int r = RunModal(owner, {[&] {
                             note();
                             InputKeyPress(VK_TAB, false, false, false);
                           },
                           [&] {
                             note();
                             InputKeyPress(VK_TAB, false, false, false);
                           },
                           [&] {
                             note();
                             InputKeyPress(VK_TAB, false, false, true);
                           },
                           [&] {
                             note();
                             InputKeyPress(VK_ESCAPE, false, false, false);
                           }});
  EXPECT_EQ(r, 7);
  EXPECT_EQ(focusIds, (std::vector<int>{101, 102, 103, 102}));
  EXPECT_EQ(gLog.commands, (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogTest, TypingFocusedButtonsAndItemHelpers) {
  HWND owner = MakeWindow();
  std::string typed;
  UINT checked = 0;
  int r = RunModal(owner, {[&] {
                             HWND dlg = Dlg();
                             // The edit field had the focus with its text selected: typing replaces it.
                             InputText("x7");
                             (void)dlg;
                           },
                           [&] {
                             HWND dlg = Dlg();
                             char buf[32];
                             GetDlgItemText(dlg, 101, buf, sizeof buf);
                             typed = buf;
                             SetDlgItemInt(dlg, 101, static_cast<UINT>(-12), TRUE);
                             BOOL ok = FALSE;
                             EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, 101, &ok, TRUE)), -12);
                             EXPECT_TRUE(ok);
                             SetDlgItemText(dlg, 101, "12x");
                             GetDlgItemInt(dlg, 101, &ok, TRUE);
                             EXPECT_FALSE(ok);
                             CheckRadioButton(dlg, 103, 104, 104);
                             EXPECT_EQ(IsDlgButtonChecked(dlg, 103), 0u);
                             InputKeyPress(VK_SPACE, false, false, false);  // focus is on the edit: a blank
                             SetFocus(GetDlgItem(dlg, 102));
                             InputKeyPress(VK_SPACE, false, false, false);  // toggles the check box
                           },
                           [&] {
                             checked = IsDlgButtonChecked(Dlg(), 102);
                             SetFocus(GetDlgItem(Dlg(), 998));
                             InputKeyPress(VK_RETURN, false, false, false);  // Enter on a focused push button
                           },
                           [&] { InputKeyPress(VK_ESCAPE, false, false, false); }});
  EXPECT_EQ(r, 7);
  EXPECT_EQ(typed, "x7");
  EXPECT_EQ(checked, BST_CHECKED);
  EXPECT_EQ(gLog.commands, (std::vector<int>{102, 998, IDCANCEL}));
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroup) {
  HWND owner = MakeWindow();
  std::vector<UINT> checks;
  RunModal(owner, {[&] {
                     SetFocus(GetDlgItem(Dlg(), 103));
                     InputKeyPress(VK_DOWN, false, false, false);
                   },
                   [&] {
                     checks.push_back(IsDlgButtonChecked(Dlg(), 103));
                     checks.push_back(IsDlgButtonChecked(Dlg(), 104));
                     checks.push_back(static_cast<UINT>(GetDlgCtrlID(GetFocus())));
                     InputKeyPress(VK_ESCAPE, false, false, false);
                   }});
  EXPECT_EQ(checks, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, 104}));
}

TEST_F(DialogTest, LayoutInDialogUnitsAndTheScreen) {
  HWND owner = MakeWindow(640, 400);
  std::string screen;
  RECT edit{};
  RunModal(owner, {[&] {
                     GetWindowRect(GetDlgItem(Dlg(), 101), &edit);
                     POINT p{edit.left, edit.top};
                     ScreenToClient(Dlg(), &p);
                     edit = RECT{p.x, p.y, p.x + (edit.right - edit.left), p.y + (edit.bottom - edit.top)};
                     DispatchPendingMessages();
                     screen = WindowScreenText(Dlg());
                     InputKeyPress(VK_ESCAPE, false, false, false);
                   }});
  EXPECT_EQ(edit.left, 48 * 7 / 4);
  EXPECT_EQ(edit.top, 4 * 16 / 8);
  EXPECT_EQ(edit.right - edit.left, 100 * 7 / 4);
  EXPECT_NE(screen.find("Name:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("abc"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[ ] Check"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[>OK<]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[ Cancel ]"), std::string::npos) << screen;
}

// EndDialog can run while the modal loop waits (a click or a script step handled inside the
// wait): the loop returns the value given, and nothing is left over to end the next loop.
TEST_F(DialogTest, EndDialogDuringTheWaitReturnsItsValue) {
  struct Case {
    const char* what;
    std::function<void()> step;
  };
  const Case cases[] = {
      {"EndDialog itself", [] { EndDialog(Dlg(), 42); }},
      {"a clicked button", [] { SendMessage(GetDlgItem(Dlg(), IDOK), BM_CLICK, 0, 0); }},
      {"a command sent", [] { SendMessage(Dlg(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }},
      {"a timer callback", [] {
         SetTimer(0, 0, 50, [](HWND, UINT, UINT id, DWORD) {
           KillTimer(0, id);
           EndDialog(Dlg(), 42);
         });
       }},
  };
  for (const Case& c : cases) {
    HWND owner = MakeWindow();
    EXPECT_EQ(RunModal(owner, {c.step}), 42) << c.what;
    EXPECT_FALSE(QuitPending()) << c.what;
    EXPECT_EQ(ModalDialogDepth(), 0) << c.what;
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
    // The program's own loop goes on waiting for its input.
    bool ran = false;
    headless::QueueIdleAction([&] {
      ran = true;
      PostQuitMessage(3);
    });
    EXPECT_EQ(RunMessageLoop(), 3) << c.what;
    EXPECT_TRUE(ran) << c.what;
    DestroyWindow(owner);
  }
}

// With nothing left that could end it, a modal dialog is cancelled; only a real quit is passed
// on to the loop outside.
TEST_F(DialogTest, ADialogWithNoMoreInputIsCancelledWithoutAQuit) {
  HWND owner = MakeWindow();
  EXPECT_EQ(RunModal(owner, {}), IDCANCEL);
  EXPECT_FALSE(QuitPending());
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(RunModal(owner, {[] { PostQuitMessage(9); }}), IDCANCEL);
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(QuitCode(), 9);
  ClearQuit();
  // Ended and quit in one step: the ended value still counts, and the quit stays.
  EXPECT_EQ(RunModal(owner, {[] {
                       EndDialog(Dlg(), 42);
                       PostQuitMessage(4);
                     }}),
            42);
  EXPECT_TRUE(QuitPending());
}

TEST_F(DialogTest, ModelessDialogKeysGoThroughIsDialogMessage) {
  HWND owner = MakeWindow();
  HWND dlg = CreateDialogParam(0, "TestDialog", owner, TestDialogProc, 5);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(IsWindowVisible(dlg));  // the template has no WS_VISIBLE
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, 101));
  InputKeyPress(VK_RETURN, false, false, false);
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  EXPECT_EQ(gLog.commands, (std::vector<int>{IDOK}));
  EXPECT_FALSE(IsWindowVisible(dlg));  // EndDialog hides a modeless dialog
  DestroyWindow(dlg);
  EXPECT_EQ(DialogBoxParam(0, "NoSuchDialog", owner, TestDialogProc, 0), -1);
}

}  // namespace
}  // namespace layertest
