// Path settings: defaults when never configured, both separators on reading, the saved form
// with its 110-character cut, the source path list rules, and the "Paths" dialog.
#include <unistd.h>

#include "settings_fixture.h"

namespace {

using namespace platform;
using settingstest::SettingsTest;

// The result has no trailing separator (except at the root), so callers add the "/" that ReadPath
// puts at the end. getcwd returns null when the name does not fit the buffer, and the result is
// then empty.
std::string Cwd() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The fixture has just reset everything and pointed the settings at a new, empty directory, so no
// "Paths" key exists. ReadPath still fills both outputs, and its 0 says that they are defaults; a
// stored value gives 1.
TEST_F(SettingsTest, NeverConfiguredPathsGiveTheCurrentDirectoryAndDefaults) {
  std::string path, ext;
  EXPECT_EQ(shell::PathsNeverConfigured(), 1);
  EXPECT_EQ(shell::ReadPath(shell::kLoadFilePath, &path, &ext), 0);
  EXPECT_EQ(path, Cwd() + "/");
  EXPECT_EQ(ext, ".S19");
  EXPECT_EQ(shell::ReadPath(shell::kSourceFilePath, &path, &ext), 0);
  EXPECT_EQ(ext, ".asm");
  // ext still holds ".asm" from the call before, so the empty result shows that ReadPath clears
  // the output when there is no default.
  EXPECT_EQ(shell::ReadPath(shell::kEmulatorPath, &path, &ext), 0);
  EXPECT_EQ(ext, "");
}

// The value is split at the comma. "C:\\work\\hc16,.s19" gets forward slashes and a closing "/",
// but an empty directory stays empty rather than turning into the root. No extension, with or
// without the comma, reads as ".*", while the six characters of ".abcde" are refused and give "".
TEST_F(SettingsTest, StoredPathsReadWithSlashesAndTheirExtensionRules) {
  struct Case {
    const char* value;
    const char* path;
    const char* ext;
  } cases[] = {
      {"C:\\work\\hc16,.s19", "C:/work/hc16/", ".s19"},
      {"/home/u/src/,.c", "/home/u/src/", ".c"},
      {"/opt/emu", "/opt/emu/", ".*"},
      {"/opt/emu,", "/opt/emu/", ".*"},
      {"/x,.abcde", "/x/", ""},
      {",.S19", "", ".S19"},
  };
  for (const Case& c : cases) {
    shell::WriteSetting("Paths", "EmulatorPath", c.value);
    std::string path, ext;
    EXPECT_EQ(shell::ReadPath(shell::kEmulatorPath, &path, &ext), 1) << c.value;
    EXPECT_EQ(path, c.path) << c.value;
    EXPECT_EQ(ext, c.ext) << c.value;
  }
}

TEST(SourceList, DirectoryIsAppendedOrReplacesAFullListAndIsNotRepeated) {
  std::string full(200, 'a');
  // One slash and 53 letters make 54 characters, which puts the last two rows on either side of
  // the limit: 200 + 54 = 254 replaces the list, 200 + 53 = 253 still appends.
  std::string dir54 = "/" + std::string(53, 'd');
  struct Case {
    std::string list, dir, expected;
  } cases[] = {
      {"", "/src", "/src"},
      {"/a;/b", "/src", "/a;/b;/src"},
      {"/a;/src/;/b", "/src", "/a;/src/;/b"},     // already there (trailing separator ignored)
      {"/a /b\\src", "/b/src", "/a /b\\src"},     // blank separated, the other separator
      {full, dir54, dir54},                        // together 254 characters: replaced
      {full, dir54.substr(0, 53), full + ";" + dir54.substr(0, 53)},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::AddSourceDirectory(c.list, c.dir), c.expected) << c.list;
}

// The steps build on each other: each expected source list holds the directories added by the
// saves before it, so their order matters.
TEST_F(SettingsTest, SavingTheLoadPathAddsANewDirectoryToTheSourceList) {
  shell::WriteSetting("Paths", "SourceFilePath", "/proj/src,.c");
  EXPECT_EQ(shell::SavePath(shell::kLoadFilePath, "/proj/obj", ".S19"), 1);
  EXPECT_EQ(shell::ReadSettingText("Paths", "LoadFilePath", ""), "/proj/obj,.S19");
  // The directory goes in before the comma, and the list keeps its own ".c" although the load path
  // was saved with ".S19".
  EXPECT_EQ(shell::ReadSettingText("Paths", "SourceFilePath", ""), "/proj/src;/proj/obj,.c");
  // The same directory again (spelt with "\\" and a trailing separator) adds nothing.
  shell::SavePath(shell::kLoadFilePath, "\\proj\\obj\\", ".S19");
  EXPECT_EQ(shell::ReadSettingText("Paths", "SourceFilePath", ""), "/proj/src;/proj/obj,.c");
  // Another directory, with the extension cut to four characters.
  shell::SavePath(shell::kLoadFilePath, "/other", ".abscoff");
  EXPECT_EQ(shell::ReadSettingText("Paths", "LoadFilePath", ""), "/other,.abs");
  EXPECT_EQ(shell::ReadSettingText("Paths", "SourceFilePath", ""), "/proj/src;/proj/obj;/other,.c");
  // Never configured source list: the directory alone with the default extension.
  shell::WriteSetting("Paths", "SourceFilePath", nullptr);
  shell::SavePath(shell::kLoadFilePath, "/third", ".S19");
  EXPECT_EQ(shell::ReadSettingText("Paths", "SourceFilePath", ""), "/third,.asm");
  // Saving another path never touches the source list.
  shell::SavePath(shell::kEmulatorPath, "/emu", "");
  EXPECT_EQ(shell::ReadSettingText("Paths", "SourceFilePath", ""), "/third,.asm");
}

TEST_F(SettingsTest, LongPathIsCutAfter110CharactersWithAWarning) {
  std::string longPath = "/" + std::string(120, 'p');
  shell::SavePath(shell::kEmulatorPath, longPath.c_str(), "");
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "[Warning!] Saved 'path' truncated after 110 characters:\n" + longPath.substr(0, 110));
  // The cut applies to the directory alone: 110 of the 121 characters stay, and the comma before
  // the empty extension is added after them.
  EXPECT_EQ(shell::ReadSettingText("Paths", "EmulatorPath", ""), longPath.substr(0, 110) + ",");
}

TEST_F(SettingsTest, PathsDialogShowsAndWritesTheThreePaths) {
  shell::WriteSetting("Paths", "LoadFilePath", "/load,.S19");
  std::string shown;
  // The steps must be queued before PathsDialog is called, because that call returns only when the
  // dialog has ended.
  Script({[&](HWND d) {
            shown = ItemText(d, 1130) + "|" + ItemText(d, 1131) + "|" + ItemText(d, 1133);
            SetDlgItemText(d, 1132, "/src");
            SetDlgItemText(d, 1133, ".c");
            SetDlgItemText(d, 1134, "/emu");
          },
          [](HWND d) {
            Click(d, 998);
            Click(d, IDOK);
          }});
  EXPECT_EQ(shell::PathsDialog(0), IDOK);
  std::vector<std::string> log = headless::TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("1044"), std::string::npos) << log[0];  // the paths help topic
  EXPECT_EQ(shown, "/load|.S19|.asm");
  EXPECT_EQ(shell::ReadSettingText("Paths", "LoadFilePath", ""), "/load,.S19");
  EXPECT_EQ(shell::ReadSettingText("Paths", "SourceFilePath", ""), "/src,.c");
  // The dialog stores this path without a comma, while SavePath with an empty extension leaves one
  // at the end. ReadPath treats both forms alike.
  EXPECT_EQ(shell::ReadSettingText("Paths", "EmulatorPath", ""), "/emu");
  EXPECT_EQ(shell::PathsNeverConfigured(), 0);
  // One OK counts as one change, although it writes three paths; the direct WriteSetting above
  // does not count.
  EXPECT_EQ(shell::Paths().generation, 1u);
}

}  // namespace
