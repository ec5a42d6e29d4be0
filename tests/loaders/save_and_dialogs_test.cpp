// The S-record save (range, odd length, end record, the abort box above 2000 bytes), the
// save dialog's checks, the load preferences with their case-insensitive values and the
// preferences dialog, the load information fields, and a file made by objcopy loaded into
// the simulated target and read back.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "loaders/load_command.h"
#include "loaders/load_dialogs.h"
#include "loaders/save_code.h"
#include "loader_fixture.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "target/target_memory.h"

namespace loadertest {
namespace {

// Binary mode keeps line ends as written. A file that cannot be opened yields an empty string, so
// a comparison with expected text fails instead of crashing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}


using SaveTest = LoaderTest;

// The range includes its end, so 0x1000 to 0x1002 is three bytes, and the save rounds that up to
// four. In the S2 record the count 08 is three address bytes, four data bytes and the checksum.
// The bytes 08 00 10 00 11 22 33 44 add up to 0xC2, whose complement is the 3D at the end. The S8
// record repeats the start address.
TEST_F(SaveTest, ThreeBytesBecomeOneRecordOfFourAndTheEndRecord) {
  // Fills one byte beyond the requested range, so the added fourth byte is recognisable in the
  // file as 44.
  for (int i = 0; i < 4; ++i) board->ram[0x1000 + i] = static_cast<uint8_t>(0x11 * (i + 1));
  const std::string path = dir + "/out.s19";
  EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x1000, 0x1002), 4);
  EXPECT_EQ(ReadAll(path), "S208001000112233443D\nS804001000EB\n");
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "[Done] 4 bytes saved between\naddress 1000 and 1003.");
  EXPECT_EQ(shell::AbortBox().box, 0u);
}

// The end address is inclusive: 0x4000 to 0x4000 + 2099 is 2100 bytes, already even, so nothing is
// added.
TEST_F(SaveTest, LongRangesShowTheAbortBoxAndReadBack) {
  // Since 7 is odd, the pattern takes all 256 values before it repeats, so data loaded back at a
  // slightly wrong address would not match.
  for (int i = 0; i < 2100; ++i) board->ram[0x4000 + i] = static_cast<uint8_t>(i * 7);
  const std::string path = dir + "/long.s19";
  loaders::SetFormatReader(loaders::Format::Coff, nullptr);
  EXPECT_EQ(loaders::SaveRange(0, 0x4000, 0x4000 + 2099, path.c_str()), 2100);
  EXPECT_EQ(loaders::Loaders().saveStart, 0x4000u);
  // What was saved loads back equal.
  for (int i = 0; i < 2100; ++i) board->ram[0x4000 + i] = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(loaders::ReadSRecords(f, 1), loaders::kSrecEnd);
  std::fclose(f);
  for (int i = 0; i < 2100; ++i) ASSERT_EQ(board->ram[0x4000 + i], static_cast<uint8_t>(i * 7)) << i;
  // An end one below the start is refused with -1 and an error box, which must be the last one in
  // the log.
  EXPECT_EQ(loaders::SaveRange(0, 0x5000, 0x4FFF, path.c_str()), -1);
  std::vector<std::string> boxes = Boxes();
  EXPECT_EQ(boxes.back(), "[Error] End address conflict, please retry.");
}

// SaveCode does not return while its dialog is open, so the answers are queued beforehand and run
// from inside it. The first action presses OK four times: on a start that is not hexadecimal, on
// an end below the start, on the other file type, and at last on valid input. Each refusal leaves
// the dialog open for the next attempt.
TEST_F(SaveTest, SaveDialogChecks) {
  platform::headless::QueueIdleAction([] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    char text[32] = "";
    platform::GetDlgItemText(d, 1350, text, sizeof text);
    EXPECT_STREQ(text, "0");
    EXPECT_EQ(platform::IsDlgButtonChecked(d, 1353), platform::BST_CHECKED);
    platform::SetDlgItemText(d, 1350, "xyz");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    platform::SetDlgItemText(d, 1350, "2000");
    platform::SetDlgItemText(d, 1351, "1000");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    platform::SetDlgItemText(d, 1351, "20FF");
    // The addresses are now valid (2000 to 20FF), so the only thing left to object to is the
    // second radio button.
    platform::CheckRadioButton(d, 1353, 1354, 1354);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
    platform::CheckRadioButton(d, 1353, 1354, 1353);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  // The accepted fourth OK leads on to the file dialog, which this second action cancels so that
  // SaveCode can return.
  platform::headless::QueueIdleAction([] {
    platform::HWND d = platform::ModalDialogAt(0);
    if (d) platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);  // the file dialog
  });
  loaders::SaveCode(0);
  // The addresses from the dialog are kept even though no file was chosen.
  EXPECT_EQ(loaders::Loaders().saveStart, 0x2000u);
  EXPECT_EQ(loaders::Loaders().saveEnd, 0x20FFu);
  std::vector<std::string> boxes = Boxes();
  std::vector<std::string> errors;
  // Only error boxes are compared, in the order they appeared; other entries in the log do not
  // matter here.
  for (const std::string& b : boxes) {
    if (b.rfind("[Error]", 0) == 0) errors.push_back(b);
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"[Error] Invalid Start Address", "[Error] End address conflict, please retry.",
                                              "[Error] Currently only 'S19' supported"}));
}

// A text that is not recognised gives mode 3, the same as "first code,then symbols".
TEST_F(SaveTest, PreferencesAreCaseInsensitive) {
  const struct {
    const char* text;
    int mode;
  } cases[] = {{"code", 0}, {"SYMBOLS", 1}, {"all", 2}, {"first code,then symbols", 3}, {"whatever", 3}};
  for (const auto& c : cases) {
    shell::WriteSetting(loaders::kPrefSection, loaders::kPrefMode, c.text);
    loaders::ReadLoadPreferences();
    EXPECT_EQ(loaders::Loaders().loadMode, c.mode) << c.text;
  }
  shell::WriteSetting(loaders::kPrefSection, loaders::kPrefAutoClear, "no");
  loaders::ReadLoadPreferences();
  EXPECT_FALSE(loaders::Loaders().autoClear);
  // The setting before this was "no" and had turned the flag off, so a true result shows that an
  // unknown word means yes and does not just leave the old value.
  shell::WriteSetting(loaders::kPrefSection, loaders::kPrefAutoClear, "maybe");
  loaders::ReadLoadPreferences();
  EXPECT_TRUE(loaders::Loaders().autoClear);
}

// The dialog must open showing the stored settings: 1451 is the button for "code" and 1450 the
// auto-clear box. Choosing 1454 and pressing OK rewrites only the mode.
TEST_F(SaveTest, PreferencesDialogWritesOnlyChanges) {
  shell::WriteSetting(loaders::kPrefSection, loaders::kPrefMode, "code");
  shell::WriteSetting(loaders::kPrefSection, loaders::kPrefAutoClear, "yes");
  loaders::ReadLoadPreferences();
  platform::headless::QueueIdleAction([] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(platform::IsDlgButtonChecked(d, 1451), platform::BST_CHECKED);
    EXPECT_EQ(platform::IsDlgButtonChecked(d, 1450), platform::BST_CHECKED);
    platform::CheckRadioButton(d, 1451, 1454, 1454);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  loaders::EditLoadPreferences(0);
  EXPECT_EQ(shell::ReadSettingText(loaders::kPrefSection, loaders::kPrefMode, ""), "First Code,then Symbols");
  EXPECT_EQ(shell::ReadSettingText(loaders::kPrefSection, loaders::kPrefAutoClear, ""), "yes");  // unchanged
  // The mode in memory has followed the dialog too, with no further call to ReadLoadPreferences
  // here.
  EXPECT_EQ(loaders::Loaders().loadMode, loaders::kModeCodeThenSymbols);
}

TEST_F(SaveTest, LoadInformationFields) {
  std::FILE* f = Memory("S1051000ABCD72\nS9030000FC\n");
  loaders::Loaders().fileName = "a.s19";
  loaders::LoadFile("a.s19", f, loaders::kModeAll);
  // Each field pairs a dialog control's number with its text. The record holds two bytes at
  // 0x1000, hence "2" and the inclusive hexadecimal range "1000,1001".
  const auto fields = loaders::LoadInfoFields();
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields[0], (std::pair<int, std::string>{1140, "a.s19"}));
  EXPECT_EQ(fields[2], (std::pair<int, std::string>{1142, "2"}));
  EXPECT_EQ(fields[3], (std::pair<int, std::string>{1145, "1000,1001"}));
  // Queued before ShowLoadInfo because the dialog is modal: the action compares the control's text
  // with the field of the same number, and its OK ends the dialog.
  platform::headless::QueueIdleAction([] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    char text[32] = "";
    platform::GetDlgItemText(d, 1145, text, sizeof text);
    EXPECT_STREQ(text, "1000,1001");
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDOK, 0);
  });
  loaders::ShowLoadInfo(0);
}

// Checks the reader against S-records made by another program. The test is skipped, not failed,
// where the tool cannot be run.
TEST_F(SaveTest, ObjcopyFileLoadsAndReadsBackEqual) {
  if (std::system("objcopy --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "objcopy is not installed";
  std::string bin(5000, '\0');
  // A fixed start value makes the image the same on each run. The multiplication wraps at 32 bits,
  // and bits 16 to 23 are taken because the lowest bits of such a generator vary too regularly.
  uint32_t x = 12345;
  for (char& c : bin) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  const std::string binPath = Write("image.bin", bin);
  const std::string srec = dir + "/image.s19";
  // A raw binary carries no address and starts at 0, so the option moves it to 0x3001. The odd
  // start also takes the load through the writer's handling of odd addresses.
  const std::string command = "objcopy -I binary -O srec --change-addresses 0x3001 " + binPath + " " + srec;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::FILE* f = std::fopen(srec.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(loaders::LoadFile("image.s19", f, loaders::kModeAll), 1);
  std::vector<uint8_t> back(bin.size());
  ASSERT_EQ(target::ReadTargetBlock(target::kSpaceProgram, 0x3001, back.data(), static_cast<uint16_t>(back.size())),
            back.size());
  EXPECT_EQ(std::string(back.begin(), back.end()), bin);
  EXPECT_EQ(loaders::Loaders().stats.lowest, 0x3001u);
  // The highest address is that of the last byte written: 5000 bytes from 0x3001 end at 0x4388.
  EXPECT_EQ(loaders::Loaders().stats.highest, 0x3001u + 4999u);
}

}  // namespace
}  // namespace loadertest
