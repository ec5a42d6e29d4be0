// The command window on the headless back end: Ctrl+K opens it with the focus in its line
// editor; a typed command runs through the console and its output lands in the pane; a
// failing command says why; Up and Down recall the history, which the settings keep; a
// command that opens a dialog opens it; the abort box ends a long wait; Delete edits the
// line; and the window comes back with the saved layout.
#include <string>

#include "console/runner.h"
#include "platform/controls.h"
#include "shell/abort_box.h"
#include "shell/command_window.h"
#include "shell/window_layout.h"
#include "shell_fixture.h"

namespace {

using namespace platform;
using shelltest::ShellTest;

class CommandWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    console::InstallCommandWindow();
    Start();
    SetFocus(Frame());
    Keys("Ctrl+K");
    window = FindWindow("Command", nullptr);
    for (HWND w : Children()) {
      char cls[32] = "";
      GetClassName(w, cls, sizeof cls);
      if (std::string(cls) == "Command") window = w;
    }
  }
  void TearDown() override {
    shell::GetCommandWindowHooks().run = nullptr;
    ShellTest::TearDown();
  }
  HWND Input() const { return GetDlgItem(window, shell::kCommandInputId); }
  std::string InputText() const {
    char text[256] = "";
    GetWindowText(Input(), text, sizeof text);
    return text;
  }
  // Types a line into the editor and presses Enter.
  void Type(const std::string& line) { Keys("\"" + line + "\" Enter"); }
  std::string Output() const { return shell::CommandOutputText(window); }

  HWND window = 0;
};

TEST_F(CommandWindowTest, CtrlKOpensItAndATypedCommandRunsThroughTheConsole) {
  ASSERT_NE(window, 0u);
  EXPECT_EQ(GetFocus(), Input());
  Type("write 600 12 34; read 600 2");
  EXPECT_EQ(Output(), "> write 600 12 34; read 600 2\n00600: 12 34\n");
  EXPECT_EQ(InputText(), "");
  // Ctrl+K again activates the open window rather than opening another.
  Command(530);
  Keys("Ctrl+K");
  EXPECT_EQ(Children().size(), 2u);
  EXPECT_EQ(GetFocus(), Input());
}

TEST_F(CommandWindowTest, AFailingCommandSaysWhyAndStopsTheLine) {
  EXPECT_FALSE(shell::RunCommandLine(window, "nosuch 1; read 600 2"));
  EXPECT_EQ(Output(), "> nosuch 1; read 600 2\nunknown command: nosuch\n");
  EXPECT_FALSE(shell::RunCommandLine(window, "bp 1234567"));
  EXPECT_NE(Output().find("bp: 1234567 is beyond the 20-bit address space"), std::string::npos) << Output();
  // An error box fails the command here too.
  EXPECT_FALSE(shell::RunCommandLine(window, "load /no/such/file.s19"));
  EXPECT_TRUE(shell::RunCommandLine(window, "   "));  // nothing to run, nothing shown
  EXPECT_EQ(Output().find("   "), std::string::npos);
}

TEST_F(CommandWindowTest, UpAndDownRecallTheHistoryWhichTheSettingsKeep) {
  Type("read 600 2");
  Type("read 600 2");  // the same line twice is kept once
  Type("bpl");
  Keys("Up");
  EXPECT_EQ(InputText(), "bpl");
  Keys("Up Up");
  EXPECT_EQ(InputText(), "read 600 2");
  Keys("Down");
  EXPECT_EQ(InputText(), "bpl");
  Keys("Down");
  EXPECT_EQ(InputText(), "");
  // Delete edits the line instead of reaching the frame's accelerator.
  Keys("Up Home Delete");
  EXPECT_EQ(InputText(), "pl");
  // A new start reads the history back.
  shell::ResetCommandWindow();
  EXPECT_EQ(shell::CommandHistory(), (std::vector<std::string>{"bpl", "read 600 2"}));
  EXPECT_EQ(Ini("CommandHistory", "Line1"), "bpl");
}

TEST_F(CommandWindowTest, ACommandThatOpensADialogOpensIt) {
  static std::string caption;
  caption.clear();
  headless::QueueIdleAction([] {
    HWND dialog = ModalDialogAt(ModalDialogDepth() - 1);
    char text[64] = "";
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  Type("menu 420");
  EXPECT_EQ(caption, "About KORB16");
  EXPECT_EQ(ModalDialogDepth(), 0);
  EXPECT_EQ(Output(), "> menu 420\n");
}

TEST_F(CommandWindowTest, TheAbortBoxEndsALongWait) {
  static bool sawBox = false;
  sawBox = false;
  // The user presses the box's button a while after the wait began.
  const UINT timer = SetTimer(0, 0, 400, [](UINT, UINT, UINT, UINT) {
    if (HWND box = shell::AbortBox().box) {
      sawBox = true;
      SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    }
  });
  ASSERT_TRUE(shell::RunCommandLine(window, "asm 400 BRA $400; setreg pc 400"));  // a loop
  EXPECT_FALSE(shell::RunCommandLine(window, "go; wait-stop 600000"));
  KillTimer(0, timer);
  EXPECT_TRUE(sawBox);
  EXPECT_EQ(shell::AbortBox().box, 0u);
  EXPECT_NE(Output().find("wait-stop: stopped by the user\n"), std::string::npos) << Output();
}

TEST_F(CommandWindowTest, ItsPlacementIsSavedWithTheLayout) {
  const RECT before = shell::ChildRectInClient(window);
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  const std::string record = Ini("WindowLayout", "Command");
  EXPECT_EQ(record.rfind(std::to_string(before.left) + "," + std::to_string(before.top) + ",", 0), 0u) << record;
  EXPECT_NE(record.find(",Normal"), std::string::npos) << record;
}

}  // namespace
