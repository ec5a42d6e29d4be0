// Settings files and projects: where settings go with and without a project, project file
// names, the caption suffix, switching projects, the project opened at start-up, and the
// "Projects" dialog with its delete button.
#include "settings_fixture.h"

namespace {

using namespace platform;
using settingstest::FileText;
using settingstest::SettingsTest;

// The directory part goes first, with either separator, then everything from the first dot on:
// "a.b.c" leaves "A", and "verylongname.c" leaves twelve letters, of which eight stay. A name such
// as "..", which has nothing left, gives an empty string, so no project file can land outside the
// settings directory.
TEST(ProjectNames, FileNameIsUpperCasedWithoutExtensionAndCutToEight) {
  struct Case {
    const char* name;
    const char* file;  // below the settings directory; "" = refused
  } cases[] = {
      {"test.xyz", "TEST.PRO"},       {"abc", "ABC.PRO"},
      {"verylongname.c", "VERYLONG.PRO"}, {"a.b.c", "A.PRO"},
      {"../../evil", "EVIL.PRO"},     {"dir\\sub\\Mine.prj", "MINE.PRO"},
      {"..", ""},                     {"", ""},
  };
  SetConfigDirOverride("/tmp/korb16-names");
  for (const Case& c : cases) {
    std::string expected = *c.file ? std::string("/tmp/korb16-names/") + c.file : std::string();
    EXPECT_EQ(shell::ProjectFileName(c.name), expected) << c.name;
  }
  // This plain TEST has no fixture TearDown, so the override must be lifted by hand or it would
  // stay in force for the rest of the process.
  SetConfigDirOverride("");
}

// An old suffix is taken off before a new one is added, so the caption can be passed in as it
// stands on the window. A null or empty name only takes the suffix off.
TEST(ProjectNames, CaptionSuffixIsReplacedNotRepeated) {
  EXPECT_EQ(shell::ProjectCaption("KORB16", "test.xyz"), "KORB16 (Proj: test.xyz)");
  EXPECT_EQ(shell::ProjectCaption("KORB16 (Proj: old)", "new"), "KORB16 (Proj: new)");
  EXPECT_EQ(shell::ProjectCaption("KORB16 (Proj: old)", nullptr), "KORB16");
  EXPECT_EQ(shell::ProjectCaption("KORB16", ""), "KORB16");
  // The name is the first word: leading blanks are skipped, and a blank or a comma ends it.
  EXPECT_EQ(shell::ProjectNameOf("   first, second"), "first");
  EXPECT_EQ(shell::ProjectNameOf("one two"), "one");
  EXPECT_EQ(shell::ProjectNameOf("   "), "");
}

TEST_F(SettingsTest, WithoutProjectEverySettingGoesToTheIniFile) {
  ConfigurePaths();
  Start();
  EXPECT_EQ(shell::ActiveSettingsFile(), shell::IniFileName());
  shell::WriteSetting("System", "PC", "1234");
  // Read goes straight to the named file, past the shell's choice of active file, so it shows
  // where the value really landed.
  EXPECT_EQ(Read(shell::IniFileName(), "System", "PC"), "1234");
  EXPECT_EQ(shell::ReadSettingText("System", "PC", "x"), "1234");
  EXPECT_EQ(shell::ReadSettingText("System", "missing", "dflt"), "dflt");
}

TEST_F(SettingsTest, ProjectTestXyzTakesTheSettingsIntoTestPro) {
  ConfigurePaths();
  Start();
  shell::WriteSetting("Hardware", "Emulator Port", "300");
  ASSERT_EQ(shell::ChooseProject(Frame(), "test.xyz"), 1);
  const std::string pro = dir_ + "/TEST.PRO";
  EXPECT_EQ(shell::ActiveSettingsFile(), pro);
  EXPECT_EQ(Title(Frame()), "KORB16 (Proj: test.xyz)");
  // The new project started as a copy of the settings in use.
  EXPECT_EQ(Read(pro, "Hardware", "Emulator Port"), "300");
  shell::WriteSetting("System", "PC", "ABCD");
  EXPECT_EQ(Read(pro, "System", "PC"), "ABCD");
  // PC was first written after the switch, so the INI file never received it.
  EXPECT_EQ(Read(shell::IniFileName(), "System", "PC"), "");
  // The project list stays in the INI file.
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "test.xyz"), "*");
  // The port was copied, not moved: the INI file still has it, and ReadIniSettingText reads there
  // even while a project is open.
  EXPECT_EQ(shell::ReadIniSettingText("Hardware", "Emulator Port", ""), "300");
}

TEST_F(SettingsTest, MarkedProjectIsOpenedAtTheNextStart) {
  ConfigurePaths();
  Start();
  shell::ChooseProject(Frame(), "alpha");
  shell::WriteSetting("System", "SP", "0400");
  SendMessage(Frame(), WM_CLOSE, 0, 0);
  // Restart resets what the shell holds in memory, so only the "*" beside "alpha" in the INI file
  // can lead the new run to the project.
  Restart();
  EXPECT_EQ(shell::ActiveSettingsFile(), dir_ + "/ALPHA.PRO");
  EXPECT_EQ(shell::ReadSettingText("System", "SP", ""), "0400");
  EXPECT_EQ(Title(Frame()), "KORB16 (Proj: alpha)");
}

TEST_F(SettingsTest, SwitchingToAnExistingProjectSavesTheLayoutFirst) {
  ConfigurePaths();
  Start();
  shell::ChooseProject(Frame(), "one");
  shell::ChooseProject(Frame(), "two");
  // Only one project carries the mark: opening "two" overwrites the "*" of "one" with a blank,
  // which keeps the key and so the project in the list.
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "one"), "");  // " " reads back trimmed
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "two"), "*");
  SendMessage(Frame(), WM_COMMAND, 532, 0);  // a data window in project "two"
  ASSERT_EQ(shell::ChooseProject(Frame(), "ONE"), 1);  // names compare without case
  EXPECT_EQ(shell::ActiveSettingsFile(), dir_ + "/ONE.PRO");
  // The spelling in the project list wins over the "ONE" that was typed.
  EXPECT_EQ(shell::Projects().name, "one");
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "one"), "*");
  // The records are in TWO.PRO, so the layout was saved while "two" was still the active file.
  // Saving after the switch would have put its windows into ONE.PRO.
  EXPECT_NE(Read(dir_ + "/TWO.PRO", "WindowLayout", "Data").find(",Normal"), std::string::npos);
  EXPECT_NE(Read(dir_ + "/TWO.PRO", "WindowLayout", "MdiFrame"), "");
  // Choosing the open project again changes nothing.
  std::string before = FileText(dir_ + "/ONE.PRO");
  // The name is trimmed before it is compared, so " one" is the open project and still returns 1.
  // A name of blanks only is refused with 0.
  EXPECT_EQ(shell::ChooseProject(Frame(), " one"), 1);
  EXPECT_EQ(FileText(dir_ + "/ONE.PRO"), before);
  EXPECT_EQ(shell::ChooseProject(Frame(), "  "), 0);
}

TEST_F(SettingsTest, ProjectsDialogChoosesTypedNameAndDeletesTheOpenProject) {
  ConfigurePaths();
  Start();
  shell::ChooseProject(Frame(), "first");
  shell::ChooseProject(Frame(), "second");
  std::vector<std::string> listed;
  Script({[&](HWND d) {
            listed = ListItems(d, 1051);
            // Only "third" survives from this text: the leading blanks and everything from the
            // comma on are dropped before the project is created.
            SetDlgItemText(d, 1051, "  third, with words");
          },
          [](HWND d) { Click(d, IDOK); }});
  EXPECT_EQ(shell::ProjectsDialog(Frame()), IDOK);
  EXPECT_EQ(listed, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(shell::ActiveSettingsFile(), dir_ + "/THIRD.PRO");
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "third"), "*");

  // Deleting the open project: its file and key go, the INI file is active again and the
  // next item becomes the current one.
  std::string selected;
  Script({[&](HWND d) {
            // The list is now "first", "second", "third", so index 2 is the open project. It is
            // also the last item, which is why the selection ends on "second".
            SendDlgItemMessage(d, 1051, CB_SETCURSEL, 2, 0);
            Click(d, 1053);
            selected = ItemText(d, 1051);
            listed = ListItems(d, 1051);
          },
          [](HWND d) { Click(d, IDCANCEL); }});
  // Cancel does not bring the project back: the delete button acts at once, not when the dialog
  // closes.
  EXPECT_EQ(shell::ProjectsDialog(Frame()), IDCANCEL);
  EXPECT_EQ(listed, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(selected, "second");
  EXPECT_NE(access((dir_ + "/THIRD.PRO").c_str(), F_OK), 0);
  EXPECT_EQ(shell::ActiveSettingsFile(), shell::IniFileName());
  EXPECT_EQ(Title(Frame()), "KORB16");
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "third"), "");
  // "second" takes over the mark although the INI file is active for now, so the next start would
  // open it.
  EXPECT_EQ(Read(shell::IniFileName(), "Projects", "second"), "*");
}

TEST_F(SettingsTest, UnreadableSettingsLeaveTheNewProjectEmpty) {
  ConfigurePaths();
  Start();
  // The directory does not exist, so there is nothing to copy into the new project. OpenProject
  // must succeed all the same, and reads then fall back to their defaults.
  shell::SetActiveSettingsFile(dir_ + "/missing/none.ini");
  ASSERT_EQ(shell::OpenProject(Frame(), "fresh", 1), 1);
  EXPECT_EQ(FileText(dir_ + "/FRESH.PRO"), "");
  EXPECT_EQ(shell::ReadSettingText("System", "PC", "default"), "default");
}

}  // namespace

#include "console/registry.h"

namespace {

TEST_F(SettingsTest, ConsoleProjectCommandOpensTheProject) {
  ConfigurePaths();
  Start();
  console::RegisterAllCommands();
  const console::Command* cmd = console::FindCommand("project");
  ASSERT_NE(cmd, nullptr);
  std::ostringstream out, err;
  console::CommandContext ctx{out, err};
  EXPECT_TRUE(cmd->fn(ctx, {"test.xyz"}));
  EXPECT_EQ(out.str(), "project test.xyz: " + dir_ + "/TEST.PRO\n");
  EXPECT_FALSE(cmd->fn(ctx, {".."}));
  EXPECT_FALSE(cmd->fn(ctx, {}));
  // Both failed commands, the name with nothing left and the missing argument, leave the project
  // opened before them active.
  EXPECT_EQ(shell::ActiveSettingsFile(), dir_ + "/TEST.PRO");
}

}  // namespace
