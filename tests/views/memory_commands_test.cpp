// The memory commands on the simulated board: the range, pattern and hexadecimal fields with
// their errors, fill, search both ways with search next and previous, move block in both
// directions, the function and module dialogs, and the console's memory commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/registry.h"
#include "console/runner.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "shell/frame.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "tests/loaders/abort_user.h"
#include "tests/views/views_fixture.h"
#include "views/memory_commands.h"
#include "views/memory_window.h"

namespace viewstest {
namespace {

using namespace platform;

BOOL HostProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

class MemoryCommandsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    views::ResetMemoryWindows();
    views::ResetMemoryCommands();
  }
  void TearDown() override {
    if (host && IsWindow(host)) DestroyWindow(host);
    views::ResetMemoryCommands();
    views::ResetMemoryWindows();
    ViewsTest::TearDown();
  }

  // A modeless copy of the search dialog's template, to hold fields for the readers.
  HWND Host() {
    if (!host) host = CreateDialogParam(shell::Frame().instance, "SearchMem", shell::Frame().frame, HostProc, 0);
    return host;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> lines;
    for (const auto& e : headless::TakeLog())
      if (e.rfind("[", 0) == 0) lines.push_back(e);
    return lines;
  }
  HWND OpenData() {
    HWND w = Open("Data", 415, 200);
    return w;
  }
  // Opens the dialog of `command` in window w; `fields` go in, OK is clicked, and Cancel
  // when the dialog is still open. Returns whether OK closed it.
  bool Run(HWND w, unsigned command, std::vector<std::pair<int, std::string>> fields, bool byLength = false,
           const std::function<void()>& beforeOk = nullptr) {
    bool closed = false;
    headless::QueueIdleAction([&] {
      if (beforeOk) beforeOk();
      HWND d = ModalDialogAt(0);
      ASSERT_NE(d, 0u);
      for (const auto& [id, text] : fields) SetDlgItemText(d, id, text.c_str());
      CheckRadioButton(d, views::kRangeEndRadio, views::kRangeLengthRadio,
                       byLength ? views::kRangeLengthRadio : views::kRangeEndRadio);
      SendMessage(d, WM_COMMAND, IDOK, 0);
      closed = views::MemoryCommands().dialogEnded;
      if (!closed) SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(w, WM_COMMAND, command, 0);
    Settle();
    return closed;
  }
  HWND host = 0;
};

TEST_F(MemoryCommandsTest, PatternTexts) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
    int max;
  };
  const Case cases[] = {
      {"1A,9F", {0x1A, 0x9F}, 120},
      {"1A9F", {0x1A, 0x9F}, 120},
      {"1a 9f,  7", {0x1A, 0x9F, 0x07}, 120},
      {"12345", {0x23, 0x45}, 120},                // more than four digits: the low word
      {"LDAA $10,X", {0x45, 0x10}, 120},           // an instruction: its code
      {"ABA", {0x37, 0x0B}, 120},                  // an instruction, not the number 0xABA
      {"NOP", {0x27, 0x4C}, 120},
      {"1A 2B3C 4D", {0x1A, 0x2B, 0x3C}, 3},       // what no longer fits is dropped
      {"1A 2B3C 4D", {0x1A}, 2},                   // a word is stored whole or not at all
  };
  HWND d = Host();
  for (const Case& c : cases) {
    SetDlgItemText(d, views::kPatternField, c.text);
    uint8_t buffer[120] = {};
    int n = views::ReadPattern(d, views::kPatternField, buffer, c.max);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + (n > 0 ? n : 0)), c.bytes) << c.text;
  }
  EXPECT_TRUE(Boxes().empty());
  for (const char* bad : {"1G", "1A,,zz", ""}) {
    SetDlgItemText(d, views::kPatternField, bad);
    uint8_t buffer[8];
    EXPECT_EQ(views::ReadPattern(d, views::kPatternField, buffer, 8), 0) << bad;
  }
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "[Error] Invalid hex pattern\n(Should be bytes or words, separated by 'comma')\nExample: 1A,9F");
  EXPECT_EQ(boxes[2], "[Error] No pattern .");
}

TEST_F(MemoryCommandsTest, RangeFields) {
  struct Case {
    const char* start;
    const char* second;
    bool byLength;
    bool ok;
    uint32_t first, last;
    const char* box;  // "" for none
  };
  const Case cases[] = {
      {"1000", "100", true, true, 0x1000, 0x10FF, ""},
      {"1000", "1000", false, true, 0x1000, 0x1000, ""},
      {"1000", "0FFF", false, false, 0, 0, "[Error] Too large range."},
      {"1000", "0", true, false, 0, 0, "[Error] Too large range."},
      {"1000", "zz", true, false, 0, 0, "[Error] Invalid 'Length'"},
      {"1000", "+-", false, false, 0, 0, "[Error] Invalid end address."},
      {"#120", "10", true, false, 0, 0, ""},  // no current module: the start fails, no box
      {"FFFFFFFF", "2", true, false, 0, 0, "[Error] Too large range."},
  };
  HWND d = Host();
  for (const Case& c : cases) {
    SetDlgItemText(d, views::kRangeStart, c.start);
    SetDlgItemText(d, views::kRangeEnd, c.second);
    CheckRadioButton(d, views::kRangeEndRadio, views::kRangeLengthRadio,
                     c.byLength ? views::kRangeLengthRadio : views::kRangeEndRadio);
    uint32_t first = 0, last = 0;
    EXPECT_EQ(views::ReadRange(d, views::kRangeStart, &first, &last), c.ok ? 1 : 0) << c.start << " " << c.second;
    if (c.ok) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
    }
    std::vector<std::string> boxes = Boxes();
    EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.box) << c.start << " " << c.second;
  }
}

TEST_F(MemoryCommandsTest, HexFields) {
  struct Case {
    const char* text;
    int bytes;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {"1F", 1, true, 0x1F},     {"0x1F", 1, true, 0x1F}, {"1FF", 1, false, 0},
      {"FFFF", 2, true, 0xFFFF}, {"10000", 2, false, 0},  {"DEADBEEF", 4, true, 0xDEADBEEF},
      {"x", 4, false, 0},
  };
  HWND d = Host();
  for (const Case& c : cases) {
    SetDlgItemText(d, views::kRangeStart, c.text);
    uint32_t v = 0;
    EXPECT_EQ(views::ReadHexField(d, views::kRangeStart, c.bytes, &v), c.ok ? 1 : 0) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "[Error] Invalid format.\n(1 hex byte expected)");
  EXPECT_EQ(boxes[1], "[Error] Invalid format.\n(2 hex bytes expected)");
  EXPECT_EQ(boxes[2], "[Error] Invalid format.\n(4 hex bytes expected)");
}

TEST_F(MemoryCommandsTest, FillRepeatsThePatternAndStopsAtTheEnd) {
  Fill(0x1000, 0x1010, {0xEE});
  HWND w = OpenData();
  SendMessage(w, WM_COMMAND, 656, 0x1000);
  // The dialog starts at the caret with a length of 1.
  std::string start, length;
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    char text[32];
    GetDlgItemText(d, views::kRangeStart, text, sizeof text);
    start = text;
    GetDlgItemText(d, views::kRangeEnd, text, sizeof text);
    length = text;
    EXPECT_TRUE(IsDlgButtonChecked(d, views::kRangeLengthRadio));
    GetWindowText(d, text, sizeof text);
    EXPECT_STREQ(text, "Fill memory");
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessage(w, WM_COMMAND, 510, 0);
  Settle();
  EXPECT_EQ(start, "1000");
  EXPECT_EQ(length, "1");

  EXPECT_TRUE(Run(w, 761, {{views::kRangeStart, "1000"}, {views::kRangeEnd, "A"}, {views::kPatternField, "11,22,3344"}}, true));
  const uint8_t expected[] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0xEE};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(board->ram[0x1000 + i], expected[i]) << i;
  // A long fill runs with the abort box and completes.
  EXPECT_TRUE(Run(w, 510, {{views::kRangeStart, "4000"}, {views::kRangeEnd, "BFFF"}, {views::kPatternField, "A5"}}));
  EXPECT_EQ(board->ram[0x4000], 0xA5);
  EXPECT_EQ(board->ram[0xBFFF], 0xA5);
  EXPECT_EQ(board->ram[0xC000], 0x00);
  // A bad pattern keeps the dialog open.
  EXPECT_FALSE(Run(w, 510, {{views::kRangeStart, "1000"}, {views::kRangeEnd, "1"}, {views::kPatternField, "zz"}}));
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MemoryCommandsTest, SearchBothWaysAndRepeatFromTheCaret) {
  PutRam(0x1000, {0x5A, 0x00, 0x5A, 0x00, 0x00, 0x5A});
  HWND w = OpenData();
  SendMessage(w, WM_COMMAND, 703, 0);  // bytes: every hit can be a caret position
  // The search dialog's OK searches forward and shows the hit at the caret.
  EXPECT_TRUE(Run(w, 517, {{views::kRangeStart, "1000"}, {views::kRangeEnd, "1005"}, {views::kPatternField, "5A"}}));
  EXPECT_EQ(views::WindowCaretAddress(w), 0x1000u);
  // Search next from the hit at the caret finds the next one, not the same.
  SendMessage(w, WM_COMMAND, 769, 0);
  EXPECT_EQ(views::WindowCaretAddress(w), 0x1002u);
  SendMessage(w, WM_COMMAND, 518, 0);
  EXPECT_EQ(views::WindowCaretAddress(w), 0x1005u);  // the last byte of the range
  EXPECT_TRUE(Boxes().empty());
  SendMessage(w, WM_COMMAND, 518, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[Memory search] Pattern not found"}));
  // Search previous from the caret: wholly below it.
  SendMessage(w, WM_COMMAND, 765, 0);
  EXPECT_EQ(views::WindowCaretAddress(w), 0x1002u);
  SendMessage(w, WM_COMMAND, 519, 0);
  EXPECT_EQ(views::WindowCaretAddress(w), 0x1000u);
  SendMessage(w, WM_COMMAND, 519, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[Memory search] Pattern not found"}));
}

TEST_F(MemoryCommandsTest, SearchAcrossWindowsAndOddHitsInAWordWindow) {
  // A two-byte pattern straddling the boundary of the first read window (18 bytes).
  PutRam(0x2011, {0xCA, 0xFE});
  PutRam(0x2031, {0xCA, 0xFE});
  HWND w = OpenData();  // 16-bit words
  EXPECT_TRUE(Run(w, 517, {{views::kRangeStart, "2000"}, {views::kRangeEnd, "2100"}, {views::kPatternField, "CAFE"}}));
  EXPECT_EQ(views::MemoryCommands().record.lastHit, 0x2011u);
  // The odd hit puts the caret on the word below it; search next still moves on.
  EXPECT_EQ(views::WindowCaretAddress(w), 0x2010u);
  SendMessage(w, WM_COMMAND, 518, 0);
  EXPECT_EQ(views::MemoryCommands().record.lastHit, 0x2031u);
  // Without a search record, search next only beeps.
  views::ResetMemoryCommands();
  headless::Headless().log.clear();
  SendMessage(w, WM_COMMAND, 518, 0);
  ASSERT_EQ(headless::Headless().log.size(), 1u);
  EXPECT_EQ(headless::Headless().log[0].kind, "beep");
}

TEST_F(MemoryCommandsTest, MoveKeepsAnOverlappingCopyIntact) {
  for (int i = 0; i < 0x100; ++i) board->ram[0x1000 + i] = static_cast<uint8_t>(i);
  HWND w = OpenData();
  EXPECT_TRUE(Run(w, 760, {{views::kRangeStart, "1000"}, {views::kRangeEnd, "100"}, {views::kPatternField, "1080"}}, true));
  for (int i = 0; i < 0x100; ++i) ASSERT_EQ(board->ram[0x1080 + i], i) << i;
  // Down again, overlapping the other way.
  EXPECT_TRUE(Run(w, 520, {{views::kRangeStart, "1080"}, {views::kRangeEnd, "117F"}, {views::kPatternField, "1000"}}));
  for (int i = 0; i < 0x100; ++i) ASSERT_EQ(board->ram[0x1000 + i], i) << i;
  // The same place does nothing and keeps the dialog open; a bad destination says so.
  EXPECT_FALSE(Run(w, 520, {{views::kRangeStart, "1000"}, {views::kRangeEnd, "10"}, {views::kPatternField, "1000"}}, true));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(Run(w, 520, {{views::kRangeStart, "1000"}, {views::kRangeEnd, "10"}, {views::kPatternField, "+-"}}, true));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[Error] Invalid destination address"}));
}

TEST_F(MemoryCommandsTest, FillAndMoveStopWhereTheUserBreaksIn) {
  HWND w = OpenData();
  // The user comes in once the dialog is up, so the first paint it waits for is the fill's.
  std::unique_ptr<loadertest::AbortUser> user;
  // The fill polls the box after each write that ends on a multiple of 0x4000.
  EXPECT_FALSE(Run(w, 510, {{views::kRangeStart, "4000"}, {views::kRangeEnd, "FFFF"}, {views::kPatternField, "5A"}},
                   false, [&] { user = std::make_unique<loadertest::AbortUser>("Address:     8000"); }));
  EXPECT_TRUE(loadertest::AbortUser::Pressed());
  user.reset();
  EXPECT_EQ(board->ram[0x7FFF], 0x5A);
  EXPECT_EQ(board->ram[0x8000], 0x00);
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "[Attention] Fill incomplete.\nBroken by user at 8000");
  // The move polls every 4096 bytes, showing source and destination; moving up, it copies
  // from the top down.
  EXPECT_FALSE(Run(w, 520, {{views::kRangeStart, "4000"}, {views::kRangeEnd, "2000"}, {views::kPatternField, "8000"}},
                   true, [&] { user = std::make_unique<loadertest::AbortUser>("5000 => 9000"); }));
  EXPECT_TRUE(loadertest::AbortUser::Pressed());
  user.reset();
  EXPECT_EQ(board->ram[0x9000], 0x5A);
  EXPECT_EQ(board->ram[0x8FFF], 0x00);  // not reached
  boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "[Move Block] Aborted by user at source address 5000");
}

TEST_F(MemoryCommandsTest, FunctionAndModuleDialogsPositionTheProgramWindow) {
  symbols::PrepareLoad();
  symbols::ElementHandle m1 = symbols::CreateModule("main");
  symbols::ElementHandle f1 = symbols::CreateFunction(m1, "main");
  symbols::SetFunctionStart(f1, 0x600);
  symbols::ElementHandle m2 = symbols::CreateModule("util");
  symbols::ElementHandle f2 = symbols::CreateFunction(m2, "helper");
  symbols::SetFunctionStart(f2, 0x700);
  symbols::FinishLoad();
  HWND program = Open("Program", 415, 200);
  std::vector<std::string> lines;
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    HWND list = GetDlgItem(d, views::kFunctionList);
    for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
      char line[128] = "";
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      lines.push_back(line);
    }
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(program, WM_COMMAND, 539, 0);
  Settle();
  EXPECT_EQ(lines, (std::vector<std::string>{"main                 (module: main)", "helper               (module: util)"}));
  EXPECT_EQ(Row(program, 0).substr(0, 6), "00700:");
  // The module dialog: a program window is moved to the module's first function.
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    EXPECT_EQ(SendDlgItemMessage(d, views::kModuleCombo, CB_GETCOUNT, 0, 0), 2);
    SendDlgItemMessage(d, views::kModuleCombo, CB_SETCURSEL, 0, 0);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(program, WM_COMMAND, 538, 0);
  Settle();
  EXPECT_EQ(Row(program, 0).substr(0, 6), "00600:");
  // "Functions >>" lists only the chosen module's functions; its choice closes both.
  lines.clear();
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    SendDlgItemMessage(d, views::kModuleCombo, CB_SETCURSEL, 1, 0);
    headless::QueueIdleAction([&] {
      HWND f = ModalDialogAt(1);
      ASSERT_NE(f, 0u);
      EXPECT_EQ(SendDlgItemMessage(f, views::kFunctionList, LB_GETCOUNT, 0, 0), 1);
      SendMessage(f, WM_COMMAND, IDOK, 0);
    });
    SendMessage(d, WM_COMMAND, views::kModuleFunctions, 0);
  });
  SendMessage(program, WM_COMMAND, 538, 0);
  Settle();
  EXPECT_EQ(ModalDialogDepth(), 0);
  EXPECT_EQ(Row(program, 0).substr(0, 6), "00700:");
  symbols::ClearSymbolTable(0);
}

TEST_F(MemoryCommandsTest, ConsoleCommands) {
  std::ostringstream out, err;
  console::RegisterAllCommands();
  auto run = [&](const std::string& script) {
    out.str("");
    err.str("");
    return console::RunScript(script, out, err);
  };
  // The rows are the window's: a new Data window of the default size shows four bytes a row.
  EXPECT_EQ(run("write 1000 01 02 FF 7F 41; dump 1000 2 int8"), 0) << err.str();
  EXPECT_EQ(out.str(), "  1000:    1   2  -1 127\n  1004:   65   0   0   0\n");
  EXPECT_EQ(run("fill 1000 1009 1A,9F,22,33; dump 1008 1 hex8"), 0) << err.str();
  EXPECT_EQ(out.str().substr(0, 20), "  1008:  1A 9F 00 00");
  EXPECT_EQ(run("search 1000 1FFF 22 33"), 0) << err.str();
  EXPECT_EQ(out.str(), "found at 1002\n");
  EXPECT_EQ(run("search 1000 1FFF 22 33 back"), 0) << err.str();
  EXPECT_EQ(out.str(), "found at 1006\n");
  EXPECT_EQ(run("search 1000 1FFF 77 88"), 1);
  EXPECT_EQ(run("move 1000 1100 A; dump 1100 1 hex8"), 0) << err.str();
  EXPECT_EQ(out.str().substr(0, 20), "  1100:  1A 9F 22 33");
  EXPECT_EQ(run("fill 1000 0FFF 1"), 1);
  EXPECT_EQ(run("dump 1000 1 nosuch"), 1);
  EXPECT_NE(err.str().find("not a display format"), std::string::npos);
}

}  // namespace
}  // namespace viewstest
