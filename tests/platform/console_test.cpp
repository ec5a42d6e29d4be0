// The console runner: splitting scripts, commands that drive menus, keys and dialogs through
// the real paths, message boxes printed and answered, failing commands giving a non-zero
// status, and the built program answering "-x windows" without any display.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "console/runner.h"
#include "layer_fixture.h"

namespace layertest {
namespace {

// Runs console scripts against a small frame window and checks the printed text, the status and
// the effect on the program. The resources give the frame a menu, the F3 accelerator and a dialog;
// their handlers leave results in globals that the tests read after Run. Further tests check the
// splitting of scripts on its own and start the built program as a separate process with no
// display.
const char* kConsoleResources = R"(
menu ConsoleFrame
  popup "&File"
    item "&Ask" 500
    item "&Dialog" 501
    item "&Never" 502 grayed
  end
end
accelerators ConsoleFrame
  F3 500
end
dialog ConsoleDialog 10 10 120 40
  caption "Console"
  edittext "" 101 4 4 80 12 autohscroll
  defpushbutton "OK" 1 4 20 40 14
  pushbutton "Cancel" 2 50 20 40 14
end
)";

std::string gTyped;
int gAnswer = 0;
HACCEL gAccel = 0;
HWND gFrame = 0;

// OK and Cancel both store the typed text before closing. A dialog that ends without either button
// leaves gTyped alone, which the test of an unfinished script relies on.
BOOL ConsoleDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == BN_CLICKED) {
    char buf[64];
    GetDlgItemText(dlg, 101, buf, sizeof buf);
    gTyped = buf;
    EndDialog(dlg, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

LRESULT ConsoleFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      // The box is modal, so gAnswer is set only once a queued answer or the default button has
      // closed it.
      case 500: gAnswer = MessageBox(hwnd, "Reset the chip?", "Question", MB_YESNO | MB_ICONQUESTION); return 0;
      case 501: DialogBoxParam(0, "ConsoleDialog", hwnd, ConsoleDialogProc, 0); return 0;
      default: break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives the accelerators a look at each message first; without it F3 would not become command 500.
BOOL ConsoleFilter(MSG* msg) { return TranslateAccelerator(gFrame, gAccel, msg) ? TRUE : FALSE; }

class ConsoleTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    AddResources(kConsoleResources);
    gTyped.clear();
    gAnswer = 0;
  }
  int Run(const std::string& script) {
    // Emptied for each run, so a test that runs several scripts sees only the output of the last
    // one.
    out.str("");
    err.str("");
    auto startUp = [] {
      if (IsWindow(gFrame)) return true;  // a later run in the same test
      WNDCLASS wc;
      wc.lpfnWndProc = ConsoleFrameProc;
      wc.lpszClassName = "MdiFrame";
      if (!RegisterClass(&wc)) return false;
      gFrame = CreateWindow("MdiFrame", "KORB16", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0,
                            LoadMenu(0, "ConsoleFrame"), 0, nullptr);
      gAccel = LoadAccelerators(0, "ConsoleFrame");
      SetMessageFilter(ConsoleFilter);
      return gFrame != 0;
    };
    return console::RunBatch(script, out, err, startUp);
  }
  std::ostringstream out, err;
};

TEST(ConsoleSplit, CommandsWordsCommentsAndQuotes) {
  // Semicolons and line ends separate commands and empty ones are dropped, but inside quotes both
  // ";" and "#" are plain text.
  EXPECT_EQ(console::SplitCommands("a 1; b \"x;y # z\" # note\n\n  c  ;;"),
            (std::vector<std::string>{"a 1", "b \"x;y # z\"", "c"}));
  // A "#" with a blank after it starts a comment, while operands such as #$1234 and #25 are kept.
  EXPECT_EQ(console::SplitCommands("asm 400 LDD #$1234 # load\naddr #25;# all\nx"),
            (std::vector<std::string>{"asm 400 LDD #$1234", "addr #25", "x"}));
  EXPECT_EQ(console::SplitWords("key \"a b\" Ctrl+F2 \"q\\\"x\""),
            (std::vector<std::string>{"key", "a b", "Ctrl+F2", "q\"x"}));
}

TEST_F(ConsoleTest, WindowsMenusAndAnsweredMessageBoxes) {
  // The answer has to be queued before the menu command, because the message box opens and closes
  // within that command.
  EXPECT_EQ(Run("windows; answer no; menu 500"), 0) << err.str();
  EXPECT_EQ(out.str(), "MdiFrame \"KORB16\" normal active focus\n[Question] Reset the chip?\n");
  EXPECT_EQ(gAnswer, IDNO);
  // The accelerator path: F3 is command 500; with no answer queued the default button answers.
  EXPECT_EQ(Run("key F3"), 0) << err.str();
  EXPECT_EQ(gAnswer, IDYES);
}

TEST_F(ConsoleTest, LaterCommandsDriveTheDialogAnEarlierOneOpened) {
  // The menu command opens a modal dialog, so the commands after it must be run from inside the
  // dialog's own message loop. The two Tabs leave the edit field, and Enter then closes the
  // dialog.
  EXPECT_EQ(Run("menu 501\nkey \"hello\" Tab Tab\nscreen\nkey Enter\nwindows"), 0) << err.str();
  EXPECT_EQ(gTyped, "hello");
  std::string text = out.str();
  EXPECT_NE(text.find("hello"), std::string::npos) << text;
  EXPECT_NE(text.find("[ Cancel ]"), std::string::npos) << text;
  // Starts at the last window listing, so it also proves that the dialog is gone by then.
  EXPECT_EQ(text.substr(text.rfind("MdiFrame")), "MdiFrame \"KORB16\" normal active focus\n");
}

TEST_F(ConsoleTest, FailuresGiveANonZeroStatus) {
  EXPECT_EQ(Run("menu 502"), 1);
  EXPECT_EQ(err.str(), "menu: command 502 is grayed or disabled\n");
  EXPECT_EQ(Run("nosuch 1"), 1);
  EXPECT_EQ(err.str(), "unknown command: nosuch\n");
  EXPECT_EQ(Run("key Hyper+Q"), 1);
  EXPECT_EQ(Run("screenshot frame.png"), 1);
  EXPECT_NE(err.str().find("Qt back end"), std::string::npos);
  EXPECT_EQ(Run("answer maybe"), 1);
  // Nothing after quit is run, otherwise the unknown command would give 1.
  EXPECT_EQ(Run("quit; nosuch"), 0);
  // A script that ends inside a dialog leaves it cancelled rather than hanging.
  EXPECT_EQ(Run("menu 501; key \"abc\""), 0) << err.str();
  EXPECT_EQ(gTyped, "");
}

// Runs the built program with no display at all; false when it is not built.
bool RunProgram(const std::string& args, std::string* output, int* status) {
  std::string program = std::string(KORB16_BINARY_DIR) + "/korb16";
  if (FILE* f = std::fopen(program.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return false;
  }
  // Taking the display variables out of the environment makes the run the same on a desktop and on
  // a server. Error output is merged in, so failures show in the checked text.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  output->clear();
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output->append(buf, n);
  *status = pclose(p);
  return true;
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ConsoleProgram, RunsBatchCommandsWithoutAnyDisplay) {
  std::string output;
  int status = 0;
  if (!RunProgram("-x windows", &output, &status)) GTEST_SKIP() << "the program is not built";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(output.rfind("MdiFrame \"KORB16\"", 0), 0u) << output;
}

// Every command of a script runs, from -x and from a batch file alike.
TEST(ConsoleProgram, RunsEveryCommandOfAScript) {
  // Named for this process: other builds' tests may run at the same time.
  std::string file = testing::TempDir() + "korb16_two_commands_" + std::to_string(getpid()) + ".txt";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fputs("windows\nwindows\n", f);
    std::fclose(f);
  }
  struct Case {
    std::string args;
    const char* counted;
    size_t times;
  } cases[] = {
      {"-x \"windows; windows\"", "MdiFrame \"KORB16\"", 2},
      {"--batch '" + file + "'", "MdiFrame \"KORB16\"", 2},
      {"-x \"menu 532; menu 532; windows\"", "    Data \"", 2},
  };
  // The window listing must appear once for each windows command, and two runs of menu 532 must
  // leave two Data windows.
  for (const Case& c : cases) {
    std::string output;
    int status = 0;
    if (!RunProgram(c.args, &output, &status)) GTEST_SKIP() << "the program is not built";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.args << "\n" << output;
    EXPECT_EQ(Count(output, c.counted), c.times) << c.args << "\n" << output;
    EXPECT_EQ(output.find("quit before"), std::string::npos) << c.args << "\n" << output;
  }
  std::remove(file.c_str());
}

}  // namespace
}  // namespace layertest
