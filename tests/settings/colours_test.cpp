// Colour schemes: the palette, schemes read from and saved into the per-user "control.ini",
// the refused name "default", the "Color" dialog's colour buttons and selectors, and the
// colours a class gives a DC.
#include "settings_fixture.h"
#include "shell/window_classes.h"

namespace {

using namespace platform;
using settingstest::SettingsTest;

// The palette holds 48 entries, 0 to 47, and an index outside that range gives 0. Entry 40 is
// black too, so a caller can't tell a bad index from a real black by the returned value.
TEST(Palette, EntriesAndOutOfRange) {
  EXPECT_EQ(shell::PaletteColour(0), 0x8080FFu);
  EXPECT_EQ(shell::PaletteColour(29), 0xA00000u);
  EXPECT_EQ(shell::PaletteColour(40), 0x000000u);
  EXPECT_EQ(shell::PaletteColour(47), 0xFFFFFFu);
  EXPECT_EQ(shell::PaletteColour(48), 0u);
  EXPECT_EQ(shell::PaletteColour(-1), 0u);
  EXPECT_EQ(shell::SchemeClasses().size(), 9u);  // every class but "ServerDDE"
}

// A scheme is one comma-separated line of class words, in the order of the class table, with the
// background's palette index in the high byte and the text's in the low byte. 1281 is 5 * 256 + 1;
// 300 is 1 * 256 + 44. Both the line and the SCHEME setting must be written before
// LoadColourScheme, which finds the line through the name in the setting.
TEST_F(SettingsTest, SchemeNamedInTheSettingsGivesTheClassWords) {
  WritePrivateProfileString("mSchemes", "blue", "65535,1281,300,x", ControlIniPath().c_str());
  shell::WriteSetting("COLOR", "SCHEME", "blue");
  shell::LoadColourScheme();
  const auto& c = shell::WindowClasses().classes;
  EXPECT_EQ(c[shell::kClassFrame].colour, 0xFFFF);
  EXPECT_EQ(c[shell::kClassData].colour, 1281);   // background 5, text 1
  EXPECT_EQ(c[shell::kClassRegisters].colour, 300);
  EXPECT_EQ(c[shell::kClassShadowRam].colour, 0xFFFF);  // not a number
  EXPECT_EQ(c[shell::kClassStack].colour, 0xFFFF);      // missing
  // This class has no word in a scheme line, so loading leaves it at 0xFFFF, the value for "no
  // colours of its own".
  EXPECT_EQ(c[shell::kClassServerDde].colour, 0xFFFF);
  EXPECT_EQ(dir_ + "/control.ini", ControlIniPath());
}

// The refusal ignores case and returns 0 without writing a key. An accepted scheme is stored as
// decimal words: 0x0102 becomes 258, nine times over.
TEST_F(SettingsTest, DefaultSchemeIsNeverSaved) {
  std::vector<uint16_t> words(9, 0x0102);
  EXPECT_EQ(shell::SaveColourScheme("default", words), 0);
  EXPECT_EQ(shell::SaveColourScheme("DEFAULT", words), 0);
  EXPECT_EQ(Read(ControlIniPath(), "mSchemes", "default"), "");
  EXPECT_EQ(shell::SaveColourScheme("mine", words), 1);
  EXPECT_EQ(Read(ControlIniPath(), "mSchemes", "mine"), "258,258,258,258,258,258,258,258,258");
  // "default" heads the list although the file has no key for it.
  EXPECT_EQ(shell::ColourSchemeNames(), (std::vector<std::string>{"default", "mine"}));
}

// The two steps act on the same dialog, since the refused OK leaves it open. The accepted name
// comes back through the string pointer passed as the dialog's parameter.
TEST_F(SettingsTest, ColourNameDialogRefusesDefault) {
  std::string name;
  Script({[](HWND d) {
            SetDlgItemText(d, 1434, "default");
            Click(d, IDOK);  // refused: the dialog stays open
          },
          [](HWND d) {
            // The blanks around the name are trimmed before it is handed back.
            SetDlgItemText(d, 1434, " night ");
            Click(d, IDOK);
          }});
  EXPECT_EQ(DialogBoxParam(1, "COLORNAME", 0, shell::COLORSCHEMEDLGPROC, reinterpret_cast<LPARAM>(&name)), IDOK);
  EXPECT_EQ(name, "night");
  std::vector<std::string> log = headless::TakeLog();
  // One box in total: the first OK raised it and the second name passed without a message.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "[Attention!] Can't use default as color name");
}

// No class is picked in the list, so both colours land on the class the dialog starts with, Data.
TEST_F(SettingsTest, ColourDialogSetsBackgroundAndTextAndSavesTheScheme) {
  ConfigurePaths();
  Start();
  std::vector<std::string> schemes, classes;
  Script({[&](HWND d) {
            schemes = ListItems(d, 1429);
            classes = ListItems(d, 1433);
            // A colour button's id is 101 plus its palette index, so the 48 buttons take 101 to
            // 148 and the two selectors follow at 149 and 150.
            Click(d, 101 + 28);  // background (the selector starts there): palette 28
            // CheckRadioButton only moves the mark; the click after it is what tells the dialog to
            // switch to the text colour.
            CheckRadioButton(d, 149, 150, 150);
            Click(d, 150);
            Click(d, 101 + 47);  // text: palette 47
          },
          [](HWND d) { Click(d, 1431); },  // "Save": the name prompt runs the next step
          [](HWND n) {
            SetDlgItemText(n, 1434, "sea");
            Click(n, IDOK);
          },
          [](HWND d) { Click(d, IDOK); }});
  EXPECT_EQ(shell::ColourDialog(Frame()), IDOK);
  EXPECT_EQ(schemes, (std::vector<std::string>{"default"}));
  ASSERT_EQ(classes.size(), 9u);
  EXPECT_EQ(classes[1], "Data");
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].colour, (28 << 8) | 47);
  EXPECT_EQ(shell::ReadSettingText("COLOR", "SCHEME", ""), "sea");
  std::string saved = Read(ControlIniPath(), "mSchemes", "sea");
  // The line has a word for each of the nine classes, with 65535 for those left alone. Data's word
  // is 28 * 256 + 47 = 7215.
  EXPECT_EQ(saved, "65535," + std::to_string((28 << 8) | 47) + ",65535,65535,65535,65535,65535,65535,65535");
}

TEST_F(SettingsTest, ClassColoursGoIntoTheDc) {
  ConfigurePaths();
  Start();
  shell::WindowClasses().classes[shell::kClassData].colour = (12 << 8) | 40;
  HDC dc = GetDC(Frame());
  shell::SetClassColours(dc, shell::kClassData);
  EXPECT_EQ(GetBkColor(dc), shell::PaletteColour(12));
  EXPECT_EQ(GetTextColor(dc), shell::PaletteColour(40));
  // The same DC still carries Data's colours here, so the fallback has to set both system colours
  // itself and can't just leave the DC as it is.
  shell::SetClassColours(dc, shell::kClassStack);  // 0xFFFF: the system window colours
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  ReleaseDC(Frame(), dc);
}

}  // namespace

namespace {

// The stored line gives Data the word 2 (background 0, text 2), so finding 0xFFFF at the end
// proves that the fallback also reset the class colours, not just the name.
TEST_F(SettingsTest, RemovingTheLastSchemeFallsBackToDefaultAndItsColours) {
  ConfigurePaths();
  WritePrivateProfileString("mSchemes", "sea", "1,2,3,4,5,6,7,8,9", ControlIniPath().c_str());
  shell::WriteSetting("COLOR", "SCHEME", "sea");
  Start();
  shell::LoadColourScheme();
  std::vector<std::string> before, after;
  Script({[&](HWND d) {
            before = ListItems(d, 1429);
            Click(d, 1430);  // the selected "sea" goes, "default" is selected
            Click(d, 1430);  // the list is empty and falls back to "default"
            after = ListItems(d, 1429);
          },
          [](HWND d) { Click(d, IDOK); }});
  EXPECT_EQ(shell::ColourDialog(Frame()), IDOK);
  EXPECT_EQ(before, (std::vector<std::string>{"default", "sea"}));
  EXPECT_EQ(after, (std::vector<std::string>{"default"}));
  EXPECT_EQ(shell::ReadSettingText("COLOR", "SCHEME", ""), "default");
  EXPECT_EQ(shell::WindowClasses().classes[shell::kClassData].colour, 0xFFFF);
  EXPECT_EQ(Read(ControlIniPath(), "mSchemes", "sea"), "1,2,3,4,5,6,7,8,9");  // only the list lost it
}

}  // namespace
