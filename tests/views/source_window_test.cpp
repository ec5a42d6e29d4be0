// The source window on the simulated board with modules made through the symbol database:
// finding the file (second path, "\" as "/", any case), the growing line table, row texts
// with tabs, line breakpoints by click, the PC arrow, addresses without lines, the C
// expression under the caret, the search with wildcards, and the console's source command.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/registry.h"
#include "console/runner.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/appdirs.h"
#include "platform/profile.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "tests/views/views_fixture.h"
#include "views/source_file.h"
#include "views/source_window.h"

namespace viewstest {
namespace {

using namespace platform;

std::vector<uint32_t> g_toggled;
uint32_t g_breakpoint = 0xFFFFFFFF;
int FakeToggle(uint32_t address) {
  g_toggled.push_back(address);
  g_breakpoint = address;
  return 0;
}
bool FakeIsBreakpoint(uint32_t address) { return address == g_breakpoint; }

class SourceWindowTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    views::ResetSourceWindows();
    g_toggled.clear();
    g_breakpoint = 0xFFFFFFFF;
    views::GetProgramHooks().toggleBreakpoint = FakeToggle;
    views::GetProgramHooks().isBreakpointAt = FakeIsBreakpoint;
  }
  void TearDown() override {
    ViewsTest::TearDown();
    views::ResetSourceWindows();
  }

  std::string WriteFile(const std::string& relative, const std::string& text) {
    std::string path = dir_ + "/" + relative;
    size_t slash = path.rfind('/');
    std::string parent = path.substr(0, slash);
    platform::MakeDirectories(parent, 0700);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void SourcePaths(const std::string& list) {
    WritePrivateProfileString("Paths", "SourceFilePath", (list + ",.c").c_str(), shell::Startup().settingsFile.c_str());
  }
  // A module "main" recorded as file, with line n at 0x400 + 2n for the given lines.
  symbols::ElementHandle Module(const char* file, std::initializer_list<int> lines) {
    symbols::PrepareLoad();
    symbols::ElementHandle m = symbols::CreateModule("main");
    symbols::SetFileName(m, file);
    symbols::ElementHandle f = symbols::CreateFunction(m, "main");
    symbols::SetFunctionStart(f, 0x400);
    symbols::SetFunctionEnd(f, 0x4FF);
    for (int n : lines) symbols::LineInstall(m, static_cast<uint16_t>(n), 0x400u + 2u * static_cast<uint32_t>(n));
    symbols::FinishLoad();
    return m;
  }
  HWND OpenSource(uint32_t address) {
    HWND w = Open("Source", 390, 200);
    SendMessage(w, WM_COMMAND, 656, static_cast<LPARAM>(address));
    Settle();
    return w;
  }
  views::SourceWindowState& St(HWND w) { return StateOf<views::SourceWindowState>(w); }
  std::string Caption(HWND w) {
    char text[200] = "";
    GetWindowText(w, text, sizeof text);
    return text;
  }
  static std::string Lines(int n, const char* prefix = "line ") {
    std::string text;
    for (int i = 1; i <= n; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
  }
};

TEST_F(SourceWindowTest, FileFoundInTheSecondPathAndThatPathRemembered) {
  WriteFile("b/main.c", Lines(20));
  symbols::ElementHandle m = Module("src\\main.c", {3, 5});
  SourcePaths(dir_ + "/a;" + dir_ + "/b");
  HWND w = OpenSource(0x406);
  EXPECT_EQ(Caption(w), "main.c");
  EXPECT_EQ(Row(w, 0), "   3: line 3");
  EXPECT_EQ(symbols::GetModulePathNumber(m), 1);
  // The recorded name with its directory, "\" read as "/", in the first pass; the file
  // name in another case is found too.
  SendMessage(w, WM_COMMAND, 658, 0);
  symbols::ClearSymbolTable(0);
  WriteFile("c/src/MAIN.C", Lines(20, "other "));
  Module("src\\main.c", {3});
  SourcePaths(dir_ + "/c");
  HWND second = Open("Source", 390, 200);
  SendMessage(second, WM_COMMAND, 656, 0x406);
  EXPECT_EQ(Row(second, 0), "   3: other 3") << Caption(second);
  // Nowhere to be found: the caption says so and no text is shown.
  SourcePaths(dir_ + "/none");
  symbols::ClearSymbolTable(0);
  Module("lost\\main.c", {3});
  HWND third = Open("Source", 390, 200);
  SendMessage(third, WM_COMMAND, 656, 0x406);
  Settle();
  EXPECT_EQ(Caption(third), "*** Missing: lost\\main.c");
  EXPECT_EQ(Row(third, 0), "");
}

TEST_F(SourceWindowTest, LineTableGrowsAndTabsExpand) {
  std::string text = "\tx = 1;\r\nab\tc\r" + Lines(1498);
  WriteFile("main.c", text);
  Module((dir_ + "/main.c").c_str(), {1, 1400});
  HWND w = OpenSource(0x402);
  EXPECT_EQ(Row(w, 0), "   1:   x = 1;");  // the tab goes on at column 8
  EXPECT_EQ(Row(w, 1), "   2: ab        c");  // CR alone ends a line too
  EXPECT_EQ(St(w).index.capacity, 1000u);
  SendMessage(w, WM_COMMAND, 656, 0x400 + 2 * 1400);
  Settle();
  EXPECT_EQ(Row(w, 0), "1400: line 1398");
  EXPECT_EQ(St(w).index.capacity, 2000u);  // grown once
  // The end of the file bounds the scroll range once it has been seen.
  std::string t;
  EXPECT_FALSE(views::ReadSourceLine(St(w).file, St(w).index, 1501, &t));
  EXPECT_TRUE(views::ReadSourceLine(St(w).file, St(w).index, 1500, &t));
  EXPECT_EQ(t, "line 1498");
  EXPECT_EQ(St(w).index.lines, 1500u);
  EXPECT_EQ(views::SourceRowText(7, "a\tb"), "   7: a b");
}

TEST_F(SourceWindowTest, ClicksToggleLineBreakpointsAndThePcLineIsMarked) {
  WriteFile("main.c", Lines(12));
  Module((dir_ + "/main.c").c_str(), {2, 4, 6});
  target::SetPcInImage(0x404, 0);  // line 2
  HWND w = OpenSource(0x404);
  EXPECT_EQ(St(w).pcLine, 2u);
  EXPECT_EQ(views::SourceRowMarks(w, 2), "> ");
  // Line 3 has no code: a click in its number column toggles line 4's breakpoint, and line
  // 3 is not drawn as a breakpoint row (it has no address of its own).
  const auto& head = St(w).head;
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM(2, head.lineHeight + 2));
  SendMessage(w, WM_LBUTTONUP, 0, 0);
  Settle();
  ASSERT_EQ(g_toggled.size(), 1u);
  EXPECT_EQ(g_toggled[0], 0x408u);
  EXPECT_EQ(views::SourceRowMarks(w, 3), "  ");
  EXPECT_EQ(views::SourceRowMarks(w, 4), " B");
  // A click in the text does not toggle; F2 toggles the caret row.
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM(10 * head.charWidth, 2 * head.lineHeight + 2));
  SendMessage(w, WM_LBUTTONUP, 0, 0);
  Settle();
  EXPECT_EQ(g_toggled.size(), 1u);
  SendMessage(w, WM_COMMAND, 680, 0);
  Settle();
  ASSERT_EQ(g_toggled.size(), 2u);
  EXPECT_EQ(g_toggled[1], 0x408u);  // row 2 is line 4
  // An address without a line leaves the window as it was.
  uint32_t top = static_cast<uint32_t>(St(w).head.top);
  SendMessage(w, WM_COMMAND, 656, 0x9000);
  EXPECT_EQ(static_cast<uint32_t>(St(w).head.top), top);
  EXPECT_EQ(Caption(w), "main.c");
}

TEST(SourceText, CExpressionUnderTheCaretAndWildcards) {
  const std::string line = "  buf[2] = p->next[2].x; /* count + 1 */ y // z";
  struct Case {
    int column;
    const char* expression;
  };
  const Case cases[] = {{2, "buf[2]"}, {6, "buf[2]"}, {12, "p->next[2].x"}, {20, "p->next[2].x"},
                        {30, ""},       {41, "y"},      {45, ""},             {9, ""}};
  for (const Case& c : cases) EXPECT_EQ(views::CExpressionAt(line, c.column), c.expression) << c.column;
  EXPECT_EQ(views::WildcardMatchAt("a*c", "abc"), 3);
  EXPECT_EQ(views::WildcardMatchAt("a*c", "ac"), 2);
  EXPECT_EQ(views::WildcardMatchAt("a?c", "abc"), 3);
  EXPECT_EQ(views::WildcardMatchAt("a?c", "ac"), -1);
  EXPECT_EQ(views::WildcardMatchAt("x", "abc"), -1);
  EXPECT_EQ(views::WildcardMatchAt("b*", "bcd"), 1);  // the shortest match
  // Many stars over a long line without a match still end at once.
  EXPECT_EQ(views::WildcardMatchAt("a*a*a*a*a*a*a*a*b", std::string(120, 'a').c_str()), -1);
}

TEST_F(SourceWindowTest, ExpressionCommandAndSearch) {
  WriteFile("main.c", "int buf[4];\nint main(void)\n{\n  buf[2] = 1; /* abc */\n  return aXc;\n}\n");
  Module((dir_ + "/main.c").c_str(), {2, 4});
  HWND w = OpenSource(0x408);  // line 4 on row 0
  const auto& head = St(w).head;
  // The caret on the "2" of buf[2].
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM((6 + 6) * head.charWidth + 1, 2));
  SendMessage(w, WM_LBUTTONUP, 0, 0);
  char text[128] = "";
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 663, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, "buf[2]");
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM((6 + 18) * head.charWidth + 1, 2));  // inside the comment
  SendMessage(w, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 663, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, "");

  // The search dialog from the beginning; a*c matches "abc" before "aXc".
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    SetDlgItemText(d, 1440, "a*c");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(w, WM_COMMAND, 517, 0);
  Settle();
  EXPECT_EQ(ModalDialogDepth(), 0);
  EXPECT_EQ(St(w).searchLine, 4u);
  EXPECT_EQ(St(w).selectionLine, 4u);
  EXPECT_EQ(St(w).selectionStart, 6 + 17);
  EXPECT_EQ(St(w).selectionEnd, 6 + 20);
  // Search next goes on from the caret; past the last match it says so and stays.
  SendMessage(w, WM_COMMAND, 769, 0);
  EXPECT_EQ(St(w).searchLine, 5u);
  EXPECT_EQ(St(w).selectionStart, 6 + 9);
  SendMessage(w, WM_COMMAND, 769, 0);
  std::vector<std::string> boxes;
  for (const auto& e : headless::TakeLog())
    if (e.rfind("[", 0) == 0) boxes.push_back(e);
  EXPECT_EQ(boxes, (std::vector<std::string>{"[Search] String not found"}));
  // Search previous from the caret finds the match before it.
  SendMessage(w, WM_COMMAND, 765, 0);
  EXPECT_EQ(St(w).searchLine, 4u);
}

TEST_F(SourceWindowTest, ConsoleSourceCommand) {
  WriteFile("main.c", Lines(30));
  Module((dir_ + "/main.c").c_str(), {5, 7});
  target::SetPcInImage(0x40A, 0);  // line 5
  g_breakpoint = 0x40E;            // line 7
  console::RegisterAllCommands();
  std::ostringstream out, err;
  EXPECT_EQ(console::RunScript("source main 4 4", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "      4: line 4\n>     5: line 5\n      6: line 6\n B    7: line 7\n");
  std::ostringstream out2, err2;
  EXPECT_EQ(console::RunScript("source nosuch", out2, err2), 1);
}

}  // namespace
}  // namespace viewstest
