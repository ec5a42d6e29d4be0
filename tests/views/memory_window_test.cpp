// The memory and shadow-RAM windows on the simulated board: unit texts and typed values of
// the formats, the unit layout, show-address, the paint and its placeholders, the edit
// dialog's write with read-back, the run-time poke of the shadow window, the format popup,
// the Spaces dialog, the clipboard and the layout keys, and a running counter seen through
// the shadow window on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "cpu16/asm.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/layer.h"
#include "platform/profile.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/polling.h"
#include "shell/startup.h"
#include "shell/view_helpers.h"
#include "shell/window_layout.h"
#include "shell/subsystem_hooks.h"
#include "run/run_control.h"
#include "tests/views/views_fixture.h"
#include "views/memory_format.h"
#include "views/memory_window.h"

namespace viewstest {
namespace {

using namespace platform;

struct Poke {
  uint32_t address, value;
  int size;
};
std::vector<Poke> g_pokes;
int RecordPoke(uint32_t address, uint32_t value, int size) {
  g_pokes.push_back({address, value, size});
  return 1;
}

class MemoryWindowTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    views::ResetMemoryWindows();
    g_pokes.clear();
  }
  void TearDown() override {
    views::ResetMemoryWindows();
    ViewsTest::TearDown();
  }

  HWND OpenData(const char* cls = "Data") { return Open(cls, 415, 200); }
  views::MemoryWindowState& St(HWND w) { return StateOf<views::MemoryWindowState>(w); }
  void Show(HWND w, uint32_t address) {
    SendMessage(w, WM_COMMAND, 656, static_cast<LPARAM>(address));
    Settle();
  }
  // Lays the window out for a client of `columns` characters and `rows` rows.
  void Resize(HWND w, int columns, int rows) {
    const auto& head = St(w).head;
    SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(columns * head.charWidth, rows * head.lineHeight));
  }
  // Runs the edit dialog the window opens for ch: `work` gets the dialog.
  void Edit(HWND w, UINT message, WPARAM ch, const std::function<void(HWND)>& work) {
    headless::QueueIdleAction([work] {
      HWND d = ModalDialogAt(0);
      ASSERT_NE(d, 0u);
      work(d);
    });
    SendMessage(w, message, ch, 0);
    Settle();
  }
  static std::string Field(HWND d, int id) {
    char text[128] = "";
    GetDlgItemText(d, id, text, sizeof text);
    return text;
  }
  static void Ok(HWND d, const char* text) {
    SetDlgItemText(d, 1189, text);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> lines;
    for (const auto& e : headless::TakeLog())
      if (e.rfind("[", 0) == 0) lines.push_back(e);
    return lines;
  }
};

TEST(MemoryFormats, UnitTexts) {
  struct Case {
    int format;
    std::vector<uint8_t> bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, {0x41}, "A"},           {0, {0x7F}, "."},           {0, {0x0A}, "."},
      {1, {0xA5}, "10100101 "},   {2, {0x0F}, " 0F"},         {3, {0xFF}, "  -1"},
      {3, {0x80}, "-128"},        {4, {0xFF}, " 255"},        {5, {0x12, 0x34}, " 1234"},
      {6, {0xFF, 0xFE}, "    -2"}, {7, {0xFF, 0xFF}, " 65535"}, {8, {0xDE, 0xAD, 0xBE, 0xEF}, " DEADBEEF"},
      {9, {0xFF, 0xFF, 0xFF, 0xFF}, "          -1"}, {10, {0xFF, 0xFF, 0xFF, 0xFF}, "  4294967295"},
      {11, {0x3F, 0x80, 0x00, 0x00}, "           1"},
      {12, {0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "        -2.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(views::FormatUnit(c.format, c.bytes.data()), c.text) << "format " << c.format;
    EXPECT_EQ(views::FormatUnit(c.format, c.bytes.data()).size(),
              static_cast<size_t>(views::GetMemoryFormat(c.format).characters));
  }
}

TEST(MemoryFormats, TypedValuesInTheDisplayedNotation) {
  struct Case {
    int format;
    const char* text;
    bool ok;
    uint64_t value;
  };
  const Case cases[] = {
      {5, "1234", true, 0x1234},   {5, "12 34", false, 0},   {5, "12345", true, 0x2345},
      {3, "-1", true, 0xFF},       {3, "1a", false, 0},      {4, "200", true, 200},
      {1, "101", true, 5},         {1, "102", false, 0},     {1, "111100001", false, 0},
      {0, "A", true, 0x41},        {0, "AB", false, 0},      {11, "1.5", true, 0x3FC00000},
      {9, "-2", true, 0xFFFFFFFE}, {7, "x", false, 0},
  };
  for (const Case& c : cases) {
    uint64_t v = 0;
    EXPECT_EQ(views::ParseUnitText(c.format, c.text, &v), c.ok) << c.format << " " << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.format << " " << c.text;
    }
  }
}

TEST_F(MemoryWindowTest, UnitLayoutFollowsTheWidth) {
  HWND w = OpenData();
  // (45 - 8) / 5 = 7 words, made even: 8 a row.
  Resize(w, 45, 6);
  EXPECT_EQ(views::MemoryUnitsPerRow(St(w)), 8);
  EXPECT_EQ(St(w).head.rowStep, 16);
  // 13 words fit: 16 are shown, the last three beyond the right edge.
  Resize(w, 8 + 13 * 5, 6);
  EXPECT_EQ(views::MemoryUnitsPerRow(St(w)), 16);
  EXPECT_EQ(St(w).head.rowStep, 32);
  // 3 words become 4; a window narrower than one unit still shows one.
  Resize(w, 8 + 3 * 5, 6);
  EXPECT_EQ(views::MemoryUnitsPerRow(St(w)), 4);
  Resize(w, 9, 6);
  EXPECT_EQ(views::MemoryUnitsPerRow(St(w)), 1);
  // 32-bit floats: 12 characters a unit; 7 fit, made 8.
  SendMessage(w, WM_COMMAND, 711, 0);
  Resize(w, 8 + 7 * 12, 6);
  EXPECT_EQ(views::MemoryUnitsPerRow(St(w)), 8);
  EXPECT_EQ(St(w).head.rowStep, 32);
}

TEST_F(MemoryWindowTest, ShowAddressMovesTheCaretOrTheWindow) {
  HWND w = OpenData();
  Resize(w, 45, 6);
  Show(w, 0x1001);  // odd and outside: the window starts at the even address below
  EXPECT_EQ(St(w).head.top, 0x1000);
  EXPECT_EQ(St(w).originalAddress, 0x1001u);
  EXPECT_EQ(views::MemoryCaretAddress(St(w)), 0x1000u);
  Show(w, 0x1024);  // inside, on a unit: only the caret moves
  EXPECT_EQ(St(w).head.top, 0x1000);
  EXPECT_EQ(St(w).head.caretRow, 2);
  EXPECT_EQ(views::MemoryCaretAddress(St(w)), 0x1024u);
  EXPECT_EQ(St(w).originalAddress, 0x1001u);
  Show(w, 0x1025);  // inside but between units: the window moves
  EXPECT_EQ(St(w).head.top, 0x1024);
  // Beyond the scroll limit: it grows to the next 2^k - 1; the address is cut to 24 bits.
  EXPECT_LT(St(w).head.end, 0x234568);
  Show(w, 0x1234568);
  EXPECT_EQ(St(w).head.top, 0x234568);
  EXPECT_EQ(St(w).head.end, 0x3FFFFF);
  // Command 660 sets the limit, made odd.
  SendMessage(w, WM_COMMAND, 660, 0x80000);
  EXPECT_EQ(St(w).head.end, 0x7FFFF);
}

TEST_F(MemoryWindowTest, RowsPaintAndPlaceholders) {
  PutRam(0x1000, {0x01, 0x02, 0x03, 0xFF, 0x7F, 0x0A, 0x41, 0x42});
  HWND w = OpenData();
  Show(w, 0x1000);
  std::string row = Row(w, 0);
  EXPECT_EQ(row.substr(0, 28), "  1000:  0102 03FF 7F0A 4142");
  SendMessage(w, WM_COMMAND, 703, 0);
  EXPECT_EQ(Row(w, 0).substr(0, 24), "  1000:    1   2   3  -1");
  SendMessage(w, WM_COMMAND, 700, 0);
  EXPECT_EQ(Row(w, 0).substr(0, 16), "  1000: ......AB");
  // The end of the 20-bit address space: the bytes beyond it cannot be read.
  SendMessage(w, WM_COMMAND, 705, 0);
  Show(w, 0xFFFF0);
  int bytesPerRow = St(w).head.rowStep;
  std::string last = Row(w, 16 / bytesPerRow);
  EXPECT_EQ(last.substr(0, 18), "100000:  **** ****") << last;

  // A running target: every row of a memory window is its address and a placeholder.
  PutRam(0x400, {0xB0, 0xFE});  // BRA *
  target::SetPcInImage(0x400, 0);
  ASSERT_EQ(run::Go(), 0);
  ASSERT_FALSE(target::TargetInBdm());
  SendMessage(w, WM_COMMAND, 657, 0);
  EXPECT_EQ(Row(w, 0), "FFFF0: ****");
  // Editing is ignored while it runs.
  SendMessage(w, WM_CHAR, '5', 0);
  EXPECT_EQ(ModalDialogDepth(), 0);
}

TEST_F(MemoryWindowTest, EditWritesTheUnitInTheDisplayedNotationOrAsAnExpression) {
  PutRam(0x2000, {0xAB, 0xCD});
  HWND w = OpenData();
  Show(w, 0x2000);
  std::string shown;
  Edit(w, WM_CHAR, 13, [&](HWND d) {
    shown = Field(d, 1189);
    Ok(d, "1234");
  });
  EXPECT_EQ(shown, "ABCD");
  EXPECT_EQ(board->ram[0x2000], 0x12);
  EXPECT_EQ(board->ram[0x2001], 0x34);

  // Not the display notation: read as an expression (assembler first: 0x-prefixed is C).
  Edit(w, WM_CHAR, 13, [&](HWND d) { Ok(d, "0x5678"); });
  EXPECT_EQ(board->ram[0x2000], 0x56);
  Edit(w, WM_CHAR, 13, [&](HWND d) { Ok(d, "10+2"); });
  EXPECT_EQ(board->ram[0x2001], 0x12);

  // A typed digit opens the dialog with it as the first character; garbage is refused and
  // the dialog stays open until Cancel.
  std::string first;
  bool stayed = false;
  Edit(w, WM_CHAR, 'B', [&](HWND d) {
    first = Field(d, 1189);
    Ok(d, "no such thing");
    stayed = IsWindow(d) && ModalDialogDepth() == 1;
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(first, "b");
  EXPECT_TRUE(stayed);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Attention!] Use the same format for input as as for output");

  // A 32-bit unit goes out as two words, the high one first.
  SendMessage(w, WM_COMMAND, 708, 0);
  Edit(w, WM_CHAR, 13, [&](HWND d) { Ok(d, "11223344"); });
  EXPECT_EQ(board->ram[0x2000], 0x11);
  EXPECT_EQ(board->ram[0x2003], 0x44);
}

TEST_F(MemoryWindowTest, ReadBackMismatchAfterFourAttempts) {
  HWND w = OpenData();
  Show(w, 0x30000);
  // The memory sits on the upper data byte only: the boot chip select, a 16-bit port after
  // reset, loses every odd byte.
  board->config.chipSelectDecode = true;
  board->config.memory8Bit = true;
  bool open = false;
  Edit(w, WM_CHAR, 13, [&](HWND d) {
    Ok(d, "1234");
    open = ModalDialogDepth() == 1;
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(open);
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "[Memory read back error] 1234 => 12ff  at address 30000");
  EXPECT_EQ(boxes.size(), 1u);  // the chip selects were checked between attempts and were fine
}

TEST_F(MemoryWindowTest, ShadowWindowQueuesAPokeWhileTheTargetRuns) {
  views::SetQueuePokeHook(RecordPoke);
  PutRam(0x400, {0xB0, 0xFE});  // BRA *
  HWND w = OpenData("ShadowRam");
  Show(w, 0x3000);
  target::SetPcInImage(0x400, 0);
  ASSERT_EQ(run::Go(), 0);
  ASSERT_FALSE(target::TargetInBdm());
  std::string first;
  Edit(w, WM_KEYDOWN, '7', [&](HWND d) {
    first = Field(d, 1189);
    Ok(d, "7FFF");
  });
  EXPECT_EQ(first, "7");
  ASSERT_EQ(g_pokes.size(), 1u);
  EXPECT_EQ(g_pokes[0].address, 0x3000u);
  EXPECT_EQ(g_pokes[0].value, 0x7FFFu);
  EXPECT_EQ(g_pokes[0].size, 1);
  // Without the hook nothing is queued, and the edit still counts as done.
  views::SetQueuePokeHook(nullptr);
  Edit(w, WM_KEYDOWN, VK_RETURN, [&](HWND d) { Ok(d, "1"); });
  EXPECT_EQ(ModalDialogDepth(), 0);
  EXPECT_EQ(g_pokes.size(), 1u);
}

TEST_F(MemoryWindowTest, FormatPopupKeepsTheCaretAddress) {
  HWND w = OpenData();
  Show(w, 0x1000);
  Show(w, 0x1006);
  headless::QueuePopupAnswer(703);
  SendMessage(w, WM_COMMAND, 512, 0);
  Settle();
  EXPECT_EQ(St(w).format, 3);
  EXPECT_EQ(views::MemoryCaretAddress(St(w)), 0x1006u);
  char fmt[8] = "";
  EXPECT_EQ(shell::GetWindowExpression(w, shell::kExprFmt, fmt, sizeof fmt), 1);
  EXPECT_STREQ(fmt, "3");
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("8-bit hex"), std::string::npos);
}

TEST_F(MemoryWindowTest, SpacesDialogAndLayoutKeys) {
  HWND w = OpenData();
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 721, 0), 1);
  std::vector<std::string> names;
  headless::QueueIdleAction([&] {
    HWND d = ModalDialogAt(0);
    HWND combo = GetDlgItem(d, 1244);
    for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
      char name[64] = "";
      SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      names.push_back(name);
    }
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  SendMessage(w, WM_COMMAND, 720, 0);
  Settle();
  EXPECT_EQ(names, (std::vector<std::string>{"Data memory", "Program memory"}));
  EXPECT_EQ(St(w).space, 0);
  char title[64] = "";
  GetWindowText(w, title, sizeof title);
  EXPECT_STREQ(title, "Program memory");
  // Layout keys: space by name (any case), an unknown name changes nothing, fmt, addr.
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 665, reinterpret_cast<LPARAM>("data MEMORY")), 1);
  EXPECT_EQ(St(w).space, 1);
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 665, reinterpret_cast<LPARAM>("Pod bus")), 0);
  EXPECT_EQ(St(w).space, 1);
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 667, reinterpret_cast<LPARAM>("8")), 1);
  EXPECT_EQ(St(w).format, 8);
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 667, reinterpret_cast<LPARAM>("13")), 0);
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 664, reinterpret_cast<LPARAM>("2000+10")), 1);
  EXPECT_EQ(St(w).head.top, 0x2010);
  EXPECT_EQ(SendMessage(w, WM_COMMAND, 664, reinterpret_cast<LPARAM>("#99")), 0);
  // Original address: the saved expression again.
  Show(w, 0x5000);
  SendMessage(w, WM_COMMAND, 764, 0);
  Settle();
  EXPECT_EQ(St(w).head.top, 0x2010);
}

TEST_F(MemoryWindowTest, SavedLayoutKeysRestoreTheWindow) {
  PutRam(0x2000, {0x80});
  WritePrivateProfileString("WindowLayout", "Data", "0,0,415,200,Normal,addr=2000,space=Data memory,fmt=3",
                            shell::Startup().settingsFile.c_str());
  shell::RestoreWindowLayout(0);
  Settle();
  HWND w = shell::FindSiblingWindow(0, "Data");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(St(w).head.top, 0x2000);
  EXPECT_EQ(St(w).format, 3);
  EXPECT_EQ(Row(w, 0).substr(0, 12), "  2000: -128");
}

TEST_F(MemoryWindowTest, ClickMovesTheCaretToAUnitAndCopyRendersTheRows) {
  PutRam(0x1000, {0x12, 0x34, 0x56, 0x78});
  HWND w = OpenData();
  Show(w, 0x1000);
  const auto& head = St(w).head;
  // Column 16 is inside the second word (columns 13-17); row 1.
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM(16 * head.charWidth + 2, head.lineHeight + 3));
  EXPECT_EQ(views::MemoryCaretAddress(St(w)), 0x1000u + head.rowStep + 2);
  // Left of the units: the first unit; far right: the last unit of the row.
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(views::MemoryCaretAddress(St(w)), 0x1000u);
  SendMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM(400, 2));
  EXPECT_EQ(views::MemoryCaretAddress(St(w)), 0x1000u + head.rowStep - 2);

  SendMessage(w, WM_COMMAND, 100, 0);
  ASSERT_TRUE(OpenClipboard(w));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, 0u);
  std::string text = static_cast<const char*>(GlobalLock(h));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(text.substr(0, 20), "  1000:  1234 5678 0");
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), head.rows);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(MemoryWindowTest, ShadowWindowShowsARunningCounter) {
  std::string a, b;
  ASSERT_TRUE(cpu16::Assemble(0x400, "INCW $2000", a));
  ASSERT_TRUE(cpu16::Assemble(0x404, "BRA $400", b));
  std::vector<uint8_t> code = cpu16::AsmHexToBytes(a + b);
  for (size_t i = 0; i < code.size(); ++i) board->ram[0x400 + i] = code[i];
  HWND data = OpenData();
  Show(data, 0x2000);
  HWND shadow = OpenData("ShadowRam");
  Show(shadow, 0x2000);
  EXPECT_EQ(Row(shadow, 0).substr(0, 13), "  2000:  0000");
  target::SetPcInImage(0x400, 0);
  shell::StartPolling();
  SendMessage(shell::Frame().frame, WM_COMMAND, 552, 0);  // Go
  Settle();
  ASSERT_FALSE(target::TargetInBdm());
  std::vector<std::string> seen;
  for (int tick = 0; tick < 3; ++tick) {
    RunFor(shell::kPollingPeriodMs + 1);
    seen.push_back(Row(shadow, 0).substr(0, 13));
  }
  EXPECT_NE(seen[0], "  2000:  0000");
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  // The data window, not the active one, cannot read while the target runs: told that the
  // target started, it shows placeholders.
  ASSERT_NE(shell::GetActiveChild(), data);
  EXPECT_EQ(Row(data, 0), "02000: ****");
  // After the break it shows the counter again, as does the shadow window.
  SendMessage(shell::Frame().frame, WM_COMMAND, 556, 0);
  Settle();
  ASSERT_TRUE(target::TargetInBdm());
  uint16_t count = static_cast<uint16_t>(board->ram[0x2000] << 8 | board->ram[0x2001]);
  char expected[16];
  std::snprintf(expected, sizeof expected, "  2000:  %04X", count);
  EXPECT_EQ(Row(data, 0).substr(0, 13), expected);
  shell::StopPolling();
}

}  // namespace
}  // namespace viewstest
