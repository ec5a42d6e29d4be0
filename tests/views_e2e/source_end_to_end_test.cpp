// End to end on the simulated board: an IEEE-695 program with its C file is loaded, the
// source window shows the PC's line, a breakpoint set by a click on a line stops a Go there,
// F8 steps over a call and F7 steps a line from the source window, the stack window lists
// the functions, and a watch on a local shows its value after each step. A program of its
// own: the run starts from a fresh symbol database and loader.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/registry.h"
#include "console/runner.h"
#include "cpu16/asm.h"
#include "platform/layer.h"
#include "platform/profile.h"
#include "run/run_control.h"
#include "shell/frame.h"
#include "shell/polling.h"
#include "shell/startup.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "symbols/modules.h"
#include "tests/loaders_eee/writer.h"
#include "tests/views/views_fixture.h"
#include "views/list_windows.h"
#include "views/source_window.h"

namespace viewstest {
namespace {

using namespace platform;

const char* const kSource =
    "/* demo.c: a counter bumped by a call */\n"
    "\n"
    "void bump(short *p)\n"
    "{\n"
    "  (*p)++;\n"
    "}\n"
    "\n"
    "int main(void)\n"
    "{\n"
    "  short x = 0;\n"
    "  bump(&x);\n"
    "  x++;\n"
    "  for (;;) ;\n"
    "}\n";

std::vector<uint8_t> Assembled(uint32_t address, const char* line) {
  std::string hex;
  EXPECT_TRUE(cpu16::Assemble(address, line, hex)) << line;
  return cpu16::AsmHexToBytes(hex);
}

// The object file: main at 0x200 (lines 10-13), bump at 0x300 (lines 5-6), the local x of
// main at frame offset 0x0E00.
std::string ObjectFile() {
  using namespace eeewriter;
  std::vector<uint8_t> main, bump;
  for (auto [address, line] : {std::pair<uint32_t, const char*>{0x200, "CLRW $0E00"}, {0x204, "JSR $0300"},
                               {0x208, "INCW $0E00"}, {0x20C, "BRA $020C"}}) {
    std::vector<uint8_t> c = Assembled(address, line);
    main.insert(main.end(), c.begin(), c.end());
  }
  for (auto [address, line] : {std::pair<uint32_t, const char*>{0x300, "INCW $0E00"}, {0x304, "RTS"}}) {
    std::vector<uint8_t> c = Assembled(address, line);
    bump.insert(bump.end(), c.begin(), c.end());
  }
  // Reset vector: PK 0, PC 0x0200, SP 0x0F00, IZ 0.
  const std::vector<uint8_t> vector = {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00};
  Module m;
  m.name = "demo";
  m.data = Code(0, vector) + Code(0x200, main) + Code(0x300, bump) + Asg();
  m.external = Public(0x20, "_main", kCode, 0x200) + Public(0x21, "_bump", kCode, 0x300);
  m.debug = Bb1("demo") + Be() +
            Bb3("demo") + Bb4("main", kShort, 0x200) + Auto(0x22, "x", kShort, 0x0E00) + Be(0x20F) +
            Bb4("bump", kVoid, 0x300) + Be(0x305) + Be() +
            Bb5("demo.c") + Nn(0x23, "") + Line(0x23, 10, 0x200) + Line(0x23, 11, 0x204) + Line(0x23, 12, 0x208) +
            Line(0x23, 13, 0x20C) + Line(0x23, 5, 0x300) + Line(0x23, 6, 0x304) + Be();
  return File({m});
}

// A program whose called function builds its frame: JSR stacks PC and CCR, the function
// saves the caller's Z and points Z one word below it (PSHM Z; TSZ; AIZ #-2), so the long at
// Z holds the caller's Z in its low word and the long at Z+4 the stacked PK:PC. main at
// 0x200 sets its own frame and calls bump at 0x300; an instruction follows the call.
std::string FramedObjectFile() {
  using namespace eeewriter;
  std::vector<uint8_t> main, bump;
  for (auto [address, line] : {std::pair<uint32_t, const char*>{0x200, "TSZ"}, {0x202, "JSR $0300"},
                               {0x206, "INCW $0E00"}, {0x20A, "BRA $020A"}}) {
    std::vector<uint8_t> c = Assembled(address, line);
    main.insert(main.end(), c.begin(), c.end());
  }
  for (auto [address, line] : {std::pair<uint32_t, const char*>{0x300, "PSHM Z"}, {0x302, "TSZ"},
                               {0x304, "AIZ #-2"}, {0x306, "INCW $0E00"}, {0x30A, "PULM Z"}, {0x30C, "RTS"}}) {
    std::vector<uint8_t> c = Assembled(address, line);
    bump.insert(bump.end(), c.begin(), c.end());
  }
  const std::vector<uint8_t> vector = {0x00, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x00, 0x00};
  Module m;
  m.name = "framed";
  m.data = Code(0, vector) + Code(0x200, main) + Code(0x300, bump) + Asg();
  m.external = Public(0x20, "_main", kCode, 0x200) + Public(0x21, "_bump", kCode, 0x300);
  m.debug = Bb1("framed") + Be() + Bb3("framed") + Bb4("main", kShort, 0x200) + Be(0x20B) +
            Bb4("bump", kVoid, 0x300) + Be(0x30D) + Be() +
            Bb5("framed.c") + Nn(0x23, "") + Line(0x23, 10, 0x200) + Line(0x23, 11, 0x202) +
            Line(0x23, 12, 0x206) + Line(0x23, 4, 0x300) + Line(0x23, 5, 0x306) + Line(0x23, 6, 0x30A) + Be();
  return File({m});
}

class SourceEndToEndTest : public ViewsTest {
 protected:
  void TearDown() override {
    shell::StopPolling();
    ViewsTest::TearDown();
    views::ResetSourceWindows();
    views::ResetWatchWindows();
  }
  bool Console(const std::string& script, std::string* out = nullptr) {
    console::RegisterAllCommands();
    std::ostringstream o, e;
    bool ok = console::RunScript(script, o, e) == 0;
    if (out) *out = o.str();
    if (!ok) ADD_FAILURE() << script << ": " << e.str() << o.str();
    return ok;
  }
  // The console's rows of the source window around the PC.
  std::string SourceRow(uint32_t line) {
    std::string out;
    Console("source demo " + std::to_string(line) + " 1", &out);
    return out;
  }
  std::string WatchLine() {
    std::string out;
    Console("watches", &out);
    return out;
  }
  void Run(unsigned command) {
    SendMessage(shell::Frame().frame, WM_COMMAND, command, 0);
    RunFor(shell::kPollingPeriodMs * 3);
    Settle();
  }
};

TEST_F(SourceEndToEndTest, BreakStepOverStepIntoWatchAndStack) {
  {
    std::ofstream(dir_ + "/demo.c", std::ios::binary) << kSource;
    std::ofstream(dir_ + "/demo.abs", std::ios::binary) << ObjectFile();
  }
  WritePrivateProfileString("Paths", "SourceFilePath", (dir_ + ",.c").c_str(), shell::Startup().settingsFile.c_str());
  std::string loaded;
  ASSERT_TRUE(Console("load " + dir_ + "/demo.abs", &loaded));
  ASSERT_NE(symbols::FindModule("demo"), 0u) << loaded;
  ASSERT_TRUE(Console("reset"));
  target::EnsureRegistersRead();
  ASSERT_EQ(target::GetPC(), 0x200u);
  shell::StartPolling();

  // The source window opens on the PC's line, with the arrow.
  SendMessage(shell::Frame().frame, WM_COMMAND, 646, 0);
  Settle();
  HWND source = shell::FindSiblingWindow(0, "Source");
  ASSERT_NE(source, 0u);
  EXPECT_EQ(SourceRow(10), ">    10:   short x = 0;\n");
  // A click in the line-number column of line 11 sets its breakpoint.
  views::SourceWindowState& st = StateOf<views::SourceWindowState>(source);
  int row = 11 - st.head.top;
  ASSERT_GE(row, 0);
  SendMessage(source, WM_LBUTTONDOWN, 0, MAKELPARAM(2, row * st.head.lineHeight + 2));
  SendMessage(source, WM_LBUTTONUP, 0, 0);
  Settle();
  EXPECT_EQ(SourceRow(11), " B   11:   bump(&x);\n");

  // A watch on main's local.
  ASSERT_TRUE(Console("watch x"));
  SendMessage(shell::Frame().mdiClient, WM_MDIACTIVATE, source, 0);
  Settle();

  // Go: the target stops on the breakpoint, the arrow stands on line 11.
  Run(552);
  ASSERT_TRUE(target::TargetInBdm());
  EXPECT_EQ(target::GetPC(), 0x204u);
  EXPECT_EQ(SourceRow(11), ">B   11:   bump(&x);\n");
  std::string value0 = WatchLine();
  EXPECT_EQ(value0.rfind("x ", 0), 0u) << value0;
  EXPECT_EQ(value0.find("???"), std::string::npos) << value0;
  std::string stack;
  ASSERT_TRUE(Console("stack", &stack));
  EXPECT_EQ(stack.rfind("main(", 0), 0u) << stack;

  // F8 from the source window steps over the call: line 12, and x was bumped.
  SendMessage(shell::Frame().mdiClient, WM_MDIACTIVATE, source, 0);
  Run(551);
  EXPECT_EQ(target::GetPC(), 0x208u);
  EXPECT_EQ(SourceRow(12), ">    12:   x++;\n");
  std::string value1 = WatchLine();
  EXPECT_NE(value1, value0);
  EXPECT_NE(value1.find("1"), std::string::npos) << value1;

  // F7 steps one line: line 13, and x counts on.
  Run(550);
  EXPECT_EQ(target::GetPC(), 0x20Cu);
  EXPECT_EQ(SourceRow(13), ">    13:   for (;;) ;\n");
  std::string value2 = WatchLine();
  EXPECT_NE(value2, value1);
  EXPECT_NE(value2.find("2"), std::string::npos) << value2;

  // From the start again, F7 twice steps into the called function, which the stack lists
  // first.
  ASSERT_TRUE(Console("reset"));
  SendMessage(shell::Frame().mdiClient, WM_MDIACTIVATE, source, 0);
  Run(550);
  Run(550);
  target::EnsureRegistersRead();
  EXPECT_EQ(target::GetPC(), 0x300u);
  EXPECT_EQ(SourceRow(5), ">     5:   (*p)++;\n");
  ASSERT_TRUE(Console("stack", &stack));
  EXPECT_EQ(stack.rfind("bump(", 0), 0u) << stack;
}

// Inside a called function, once its frame is built, the stack lists the caller below it.
TEST_F(SourceEndToEndTest, StackListsTheCallerOfAFunctionWithAFrame) {
  std::ofstream(dir_ + "/framed.abs", std::ios::binary) << FramedObjectFile();
  ASSERT_TRUE(Console("load " + dir_ + "/framed.abs"));
  ASSERT_TRUE(Console("reset"));
  ASSERT_TRUE(Console("bp 306; go; wait-stop 2000; bp 306"));  // past the frame's set-up
  target::EnsureRegistersRead();
  ASSERT_EQ(target::GetPC(), 0x306u);
  std::string stack;
  ASSERT_TRUE(Console("stack", &stack));
  EXPECT_EQ(stack, "bump()\nmain()\n");
}

}  // namespace
}  // namespace viewstest
