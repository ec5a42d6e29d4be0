// LoadFile and the dispatcher: the report text, the 10-second rule, the two passes of
// "First Code,then Symbols", the refusals of the format table, blanks before the first
// byte, the plug-in's missing library, and the load command's recent-file item.
#include <string>
#include <vector>

#include "loaders/load_command.h"
#include "loader_fixture.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/library.h"
#include "platform/menu.h"
#include "shell/frame.h"

namespace loadertest {
namespace {

// A registered reader that records its calls and the abort box's text, writes two bytes,
// and lets the virtual clock run by g_delayMs.
std::vector<int> g_modes;
std::vector<std::string> g_boxTexts;
uint64_t g_delayMs = 0;

// Each call adds one entry to g_modes and one to g_boxTexts, an empty text when no abort box is
// open, so the two lists stay in step. The 0 it returns becomes LoadFile's result.
int FakeReader(std::FILE* file, int mode) {
  g_modes.push_back(mode);
  char text[80] = "";
  if (shell::AbortBox().box) platform::GetDlgItemText(shell::AbortBox().box, 1700, text, sizeof text);
  g_boxTexts.push_back(text);
  EXPECT_EQ(std::fgetc(file), '0');  // readers start at the format's first byte
  const uint8_t data[] = {0x55, 0xAA};
  // These two bytes are the source of "Bytes loaded: 2" and the range 01000 - 01001 in the
  // expected reports.
  loaders::WriteLoadData(0x1000, 2, data);
  // Milliseconds to nanoseconds: 10001 becomes 10,001,000,000, so a long load costs the test no
  // real time.
  platform::AdvanceVirtualClock(g_delayMs * 1000000ull);
  return 0;
}

class LoadFileTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    g_modes.clear();
    g_boxTexts.clear();
    g_delayMs = 0;
    // A file starting with '0' is dispatched as this format, so the content "0" is enough to reach
    // FakeReader.
    loaders::SetFormatReader(loaders::Format::Coff, FakeReader);
  }
  // Drops the boxes left from earlier steps, loads the content and joins the new boxes that start
  // with "[" using "|": "[a] x" and "[b] y" give "[a] x|[b] y".
  std::string LoadText(const std::string& content, int mode, int* result = nullptr) {
    Boxes();
    const int r = loaders::LoadFile("test.obj", Memory(content), mode);
    if (result) *result = r;
    std::vector<std::string> boxes = Boxes();
    std::string all;
    for (const std::string& b : boxes) {
      if (b.rfind("[", 0) == 0) all += (all.empty() ? "" : "|") + b;
    }
    return all;
  }
};

TEST_F(LoadFileTest, ReportAndTenSecondRule) {
  // Exactly 10000 ms adds no load time line; 10001 ms does, and shows whole seconds, 10.
  g_delayMs = 10000;
  EXPECT_EQ(LoadText("0", loaders::kModeAll),
            "[test.obj] Bytes loaded: 2\nSymbols loaded: 0\nAddress range: 01000 - 01001.");
  g_delayMs = 10001;
  Boxes();
  // Called directly because LoadText would collect the boxes itself before the log could be
  // searched for the beep.
  loaders::LoadFile("test.obj", Memory("0"), loaders::kModeAll);
  bool beeped = false;
  for (const auto& e : platform::headless::Headless().log) beeped |= e.kind == "beep";
  EXPECT_TRUE(beeped);
  std::vector<std::string> log = Boxes();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(),
            "[test.obj] Bytes loaded: 2\nSymbols loaded: 0\nAddress range: 01000 - 01001.\nLoad time:  10 seconds.");
}

TEST_F(LoadFileTest, NonStandardModesCarryTheNote) {
  EXPECT_EQ(LoadText("0", loaders::kModeCode),
            "[test.obj] Bytes loaded: 2\nSymbols loaded: 0\nNote, non standard \"File/Preferences ..\"!\n"
            "Address range: 01000 - 01001.");
  // "M" goes to another reader, as FakeReader would fail on its first byte. With no bytes loaded
  // the report has no address range.
  EXPECT_EQ(LoadText("M", loaders::kModeSymbols),
            "[test.obj] Bytes loaded: 0\nSymbols loaded: 0\nNote, non standard \"File/Preferences ..\"!");
}

TEST_F(LoadFileTest, FirstCodeThenSymbolsReadsTwice) {
  int result = -1;
  // FakeReader consumes the '0' and checks for it in both passes, so the file has to be back at
  // its first byte before the symbol pass.
  LoadText("0", loaders::kModeCodeThenSymbols, &result);
  EXPECT_EQ(g_modes, (std::vector<int>{loaders::kModeCode, loaders::kModeSymbols}));
  ASSERT_EQ(g_boxTexts.size(), 2u);
  EXPECT_EQ(g_boxTexts[0], "Loading code ..");
  EXPECT_EQ(g_boxTexts[1], "Background loading of symbols ..");
  EXPECT_EQ(result, 0);  // code, but no S-record end record
  EXPECT_EQ(loaders::Loaders().keptOpen, nullptr);
  g_boxTexts.clear();
  LoadText("0", loaders::kModeAll);
  EXPECT_EQ(g_boxTexts, (std::vector<std::string>{"Loading from disk .."}));
}

TEST_F(LoadFileTest, FormatTableRefusals) {
  const struct {
    std::string content;
    std::string box;
  } cases[] = {
      {":10010000214601360121470136007EFE09D2190140\n", "[Error] Intel Hex file not accepted by this emulator"},
      {"$ABC", "[Load error] Wrong kind of object file"},
      {"7abc", "[Load error] Wrong kind of object file"},
      {"\xC2x", "[Load error] Wrong kind of object file"},
      {"\xE0\x01", "[Load error] Not supported record type"},
      {"\xAB\xCD", "[Load error] Not supported record type"},
      {"\xAB\x00", "[Load error] Not supported record type"},
      {"\x03\x00", "[Load error] Not supported record type"},
      {"Z", "[Load error] Not supported record type"},
  };
  for (const auto& c : cases) {
    const std::string boxes = LoadText(c.content, loaders::kModeAll);
    // Only the first box counts; without a "|" find gives npos and substr returns the whole text.
    EXPECT_EQ(boxes.substr(0, boxes.find('|')), c.box) << c.content;
  }
  EXPECT_EQ(LoadText(std::string("\x01\x02", 2), loaders::kModeAll).find("Load error"), std::string::npos);
}

TEST_F(LoadFileTest, BlanksBeforeSRecordsAndEndRecord) {
  int result = -1;
  // The checksum 72 is the ones' complement of the low byte of 05+10+00+AB+CD = 18D, that is of
  // 8D. The S9 record is what makes the result 1.
  LoadText("   S1051000ABCD72\nS9030000FC\n", loaders::kModeAll, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  EXPECT_EQ(loaders::LoadFile("x", nullptr, 2), -2);
}

TEST_F(LoadFileTest, MissingPluginNamesTheFile) {
  const std::string boxes = LoadText("\xFE\x81", loaders::kModeAll);
  const std::string looked = platform::LibraryPath(loaders::Loaders().pluginLibrary);
  EXPECT_NE(looked.find("VETRA.so"), std::string::npos);
  EXPECT_EQ(boxes.substr(0, boxes.find('|')), "[Error] Missing \"VETRA.so\"");
  // Both names must hold even though the library could not be loaded.
  EXPECT_STREQ(symbols::GetStackRegisterName(), "Z");
  EXPECT_STREQ(symbols::GetCompilerName(), "HI-CROSS");
}

TEST_F(LoadFileTest, DoXAnswersZeroUntilItsTableIsInstalled) {
  EXPECT_EQ(loaders::DO_X(0, 0, 0, 0), 0);
  EXPECT_EQ(loaders::DO_X(52, 1, 2, 3), 0);
  // The zero checks have to come before this call. Returning op + 1 shows that the operation
  // number reaches the handler: 5 gives 6.
  loaders::SetDoXHandler([](int32_t op, intptr_t, intptr_t, intptr_t) -> int32_t { return op + 1; });
  EXPECT_EQ(loaders::DO_X(5, 0, 0, 0), 6);
}

TEST_F(LoadFileTest, LoadCommandSetsRecentItemAndReadsTheMap) {
  platform::HMENU bar = platform::CreateMenu();
  platform::HMENU file = platform::CreatePopupMenu();
  platform::AppendMenu(file, platform::MF_STRING, 500, "Load code ..\tF3");
  platform::AppendMenu(bar, platform::MF_POPUP, static_cast<platform::UINT_PTR>(file), "&File");
  shell::Frame().menu = bar;
  // Keeps the load command from resetting the chip after the load.
  shell::WriteSetting("System", "Reset chip at after file load", "No");
  const std::string path = Write("averyveryverylongname.s19", "S1051000ABCD72\nS9030000FC\n");
  // The P&E map beside it: one module, one symbol.
  std::string map = "P&E ";
  map += std::string(23, '\0');
  // The explicit lengths here and below keep the zero bytes, at which a plain literal would end.
  map += std::string("\x00\x01\x01", 3);
  map += "main.c ";
  map += std::string("\x00\x10\x00\x00\x01\x00\x00", 7) + "start" + std::string(1, '\0');
  // The load command is given only the .s19 path, so it has to find this file by the shared base
  // name.
  Write("averyveryverylongname.MAP", map);
  EXPECT_EQ(loaders::LoadCommand(0, 1, 0, 0, path.c_str()), 1);
  EXPECT_STREQ(symbols::GetCompilerName(), "P&E");
  EXPECT_NE(symbols::FindModule("main"), 0u);
  char text[32] = "";
  platform::GetMenuString(file, 422, text, sizeof text, platform::MF_BYCOMMAND);
  // The item shows the first 14 characters of the file name; the 32-byte buffer is not what cuts
  // it.
  EXPECT_STREQ(text, "averyveryveryl");
  EXPECT_EQ(platform::GetMenuItemCount(file), 3);  // the load item, a separator, 422
  EXPECT_EQ(platform::GetMenuState(bar, 500, platform::MF_BYCOMMAND) & platform::MF_GRAYED, 0u);
  EXPECT_FALSE(loaders::Loaders().busy);
  // Again through the recent-file item: the item is replaced, not added.
  EXPECT_EQ(loaders::LoadCommand(0, 1, 0, 1, nullptr), 1);
  EXPECT_EQ(platform::GetMenuItemCount(file), 3);
  // Cleared first, so that the frame never holds the handle of a destroyed menu.
  shell::Frame().menu = 0;
  platform::DestroyMenu(bar);
}

}  // namespace
}  // namespace loadertest
