// Settings files written safely: a planted link of the old temporary name or a settings file
// that links to another directory is never written through, stale temporary files of a
// killed run go, and a setting that cannot be saved says why, once per cause.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "settings_fixture.h"

namespace settingstest {
namespace {

class SafeWriteTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    other_ = TempDirectory("settings-other");
    victim_ = other_ + "/victim";
    WriteFile(victim_, "precious\n");
  }
  void TearDown() override {
    std::filesystem::remove_all(other_);
    SettingsTest::TearDown();
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const std::string& line : platform::headless::TakeLog()) {
      if (line.rfind("[Error]", 0) == 0) out.push_back(line);
    }
    return out;
  }
  std::string other_, victim_;
};

TEST_F(SafeWriteTest, APlantedTemporaryLinkIsNotWrittenThrough) {
  Start();
  std::filesystem::create_symlink(victim_, dir_ + "/BAR.PRO.tmp");
  ASSERT_EQ(shell::OpenProject(Frame(), "bar", 1), 1);
  ASSERT_EQ(shell::WriteSetting("Test", "Key", "1"), 1);
  EXPECT_EQ(FileText(victim_), "precious\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "/BAR.PRO"));
  EXPECT_NE(FileText(dir_ + "/BAR.PRO").find("Key=1"), std::string::npos);
}

TEST_F(SafeWriteTest, ASettingsFileLinkingElsewhereIsRefusedAndSaidOnce) {
  Start();
  std::filesystem::create_symlink(victim_, dir_ + "/BAR.PRO");
  shell::OpenProject(Frame(), "bar", 0);
  Errors();
  EXPECT_EQ(shell::WriteSetting("Test", "Key", "1"), 0);
  EXPECT_EQ(shell::WriteSetting("Test", "Other", "2"), 0);
  EXPECT_EQ(FileText(victim_), "precious\n");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"[Error] Settings could not be saved in " + dir_ +
                                                "/BAR.PRO:\nit is a symbolic link to another directory."}));
}

TEST_F(SafeWriteTest, EachCauseIsSaidOnce) {
  Start();
  Errors();
  // A name that would change the file's structure.
  EXPECT_EQ(shell::WriteIniSetting("Test", "a=b", "1"), 0);
  EXPECT_EQ(shell::WriteIniSetting("Test", ";c", "1"), 0);
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("a name holds \"=\""), std::string::npos);
  // The INI file is a directory.
  const std::string ini = platform::ResolveProfilePath(shell::IniFileName().c_str());
  std::filesystem::remove(ini);
  std::filesystem::create_directory(ini);
  EXPECT_EQ(shell::WriteIniSetting("Test", "Key", "1"), 0);
  EXPECT_EQ(shell::WriteIniSetting("Test", "Key", "2"), 0);
  errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Is a directory"), std::string::npos);
  // A loop of links.
  std::filesystem::remove(ini);
  std::filesystem::create_symlink(ini + ".loop", ini);
  std::filesystem::create_symlink(ini, ini + ".loop");
  EXPECT_EQ(shell::WriteIniSetting("Test", "Key", "1"), 0);
  errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("symbolic links"), std::string::npos);
}

TEST_F(SafeWriteTest, StaleTemporaryFilesOfAKilledRunAreRemoved) {
  Start();
  const std::string ini = platform::ResolveProfilePath(shell::IniFileName().c_str());
  const std::string base = std::filesystem::path(ini).filename().string();
  const std::string stale = dir_ + "/." + base + ".a1B2c3";
  const std::string fresh = dir_ + "/." + base + ".d4E5f6";
  const std::string foreign = dir_ + "/." + base + ".keep.me";
  for (const std::string& f : {stale, fresh, foreign}) WriteFile(f, std::string(1024, 'x'));
  utimbuf old{time(nullptr) - 3600, time(nullptr) - 3600};
  utime(stale.c_str(), &old);
  utime(foreign.c_str(), &old);
  ASSERT_EQ(shell::WriteIniSetting("Test", "Key", "1"), 1);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(fresh));    // perhaps another run's write in progress
  EXPECT_TRUE(std::filesystem::exists(foreign));  // not our name pattern
}

}  // namespace
}  // namespace settingstest
