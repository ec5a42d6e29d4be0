// Dynamic libraries (looked up in the program's directory only) and the program and
// per-user directories.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/appdirs.h"
#include "platform/library.h"
#include "temp_dir.h"

using namespace platform;

namespace {

// The file of a shared library this test program already has loaded (the maths library).
std::string LoadedLibraryFile() {
  // The typed pointer selects the double overload of cos. dladdr maps that address back to the
  // file that holds it, and realpath resolves links to give an absolute name. An empty string
  // means either step failed.
  double (*fn)(double) = &::cos;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(fn), &info) || !info.dli_fname) return std::string();
  char real[PATH_MAX];
  return realpath(info.dli_fname, real) ? std::string(real) : std::string();
}

class LibraryTest : public ::testing::Test {
 protected:
  // The directory is set last, so the resets before it cannot undo it.
  void SetUp() override {
    ResetAppDirs();
    ResetLibrary();
    SetProgramDirectory(tmp.path);
  }
  void TearDown() override {
    ResetAppDirs();
    ResetLibrary();
  }
  svc_test::TempDir tmp;
};

TEST_F(LibraryTest, RelativeNamesComeFromTheProgramDirectoryOnly) {
  std::string lib = LoadedLibraryFile();
  ASSERT_FALSE(lib.empty());
  // Only the bare file name is passed on, since a full path would name the file outright and no
  // search would be tested.
  std::string base = std::filesystem::path(lib).filename().string();
  // The library is on the system's search path but not in the program's directory.
  EXPECT_EQ(LoadLibrary(base.c_str()), 0u);
  EXPECT_STRNE(LibraryLastError(), "");

  // The link gives the scratch directory a real, loadable library under a name of the test's
  // choosing.
  std::filesystem::create_symlink(lib, tmp.path + "/VETRA.so");
  HMODULE h = LoadLibrary("VETRA.DLL");  // the Windows name finds the .so
  ASSERT_NE(h, 0u) << LibraryLastError();
  EXPECT_STREQ(LibraryLastError(), "");
  auto fn = reinterpret_cast<double (*)(double)>(GetProcAddress(h, "cos"));
  ASSERT_NE(fn, nullptr);
  // Calling through the pointer shows that the address really is cos: the cosine of 0 is 1.
  EXPECT_DOUBLE_EQ(fn(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(h, "NoSuchEntry"), nullptr);
  EXPECT_STRNE(LibraryLastError(), "");
  char name[PATH_MAX];
  EXPECT_GT(GetModuleFileName(h, name, sizeof name), 0);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_FALSE(FreeLibrary(0));

  // Only the path text is checked here, as sub.d is never created. A name without an extension
  // gains .so, the dot in "sub.d" does not count as one, and an absolute path stays as it is.
  EXPECT_EQ(LibraryPath("VETRA.so"), tmp.path + "/VETRA.so");
  EXPECT_EQ(LibraryPath("VETRA"), tmp.path + "/VETRA.so");
  EXPECT_EQ(LibraryPath("sub.d/VETRA"), tmp.path + "/sub.d/VETRA.so");
  EXPECT_EQ(LibraryPath("/abs/x.so"), "/abs/x.so");
  EXPECT_EQ(LoadLibrary("missing.so"), 0u);
}

TEST_F(LibraryTest, ModuleFileNameOfTheProgram) {
  char real[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
  char buf[PATH_MAX];
  int n = GetModuleFileName(0, buf, sizeof buf);
  // Building the string from the returned count checks the count and the text together.
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), real);
  char small[5];
  // Five bytes hold four characters and the terminating zero, and the result counts the characters
  // copied, not the full length.
  EXPECT_EQ(GetModuleFileName(0, small, sizeof small), 4);
  EXPECT_EQ(std::string(small), std::string(real).substr(0, 4));
}

class AppDirsTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so both variables are saved before they are
  // changed. The override is removed because it would win over the directories under test, and
  // XDG_CONFIG_HOME points into the scratch directory.
  void SetUp() override {
    ResetAppDirs();
    SaveEnv("XDG_CONFIG_HOME", savedXdg, hadXdg);
    SaveEnv("KORB16_CONFIG_DIR", savedOverride, hadOverride);
    unsetenv("KORB16_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", (tmp.path + "/xdg").c_str(), 1);
  }
  void TearDown() override {
    RestoreEnv("XDG_CONFIG_HOME", savedXdg, hadXdg);
    RestoreEnv("KORB16_CONFIG_DIR", savedOverride, hadOverride);
    ResetAppDirs();
  }
  // The flag tells an unset variable from one set to an empty string, so RestoreEnv can bring back
  // either state.
  static void SaveEnv(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    had = v != nullptr;
    value = v ? v : "";
  }
  static void RestoreEnv(const char* name, const std::string& value, bool had) {
    if (had) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  svc_test::TempDir tmp;
  std::string savedXdg, savedOverride;
  bool hadXdg = false, hadOverride = false;
};

TEST_F(AppDirsTest, ProgramDirectoryIsTheExecutables) {
  char real[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
  EXPECT_EQ(ProgramFilePath(), real);
  EXPECT_EQ(ProgramDirectory(), std::filesystem::path(real).parent_path().string());
}

TEST_F(AppDirsTest, SettingsGoNextToTheProgramWhenWritable) {
  // The trailing slash is deliberate: the paths expected below have it removed.
  SetProgramDirectory(tmp.path + "/prog/");
  std::filesystem::create_directories(tmp.path + "/prog");
  EXPECT_EQ(SettingsDirectory(), tmp.path + "/prog");
  EXPECT_EQ(SettingsFilePath("KORB16.INI"), tmp.path + "/prog/KORB16.INI");
  // control.ini is per user in any case; the directory is created private.
  EXPECT_EQ(ControlIniPath(), tmp.path + "/xdg/korb16/control.ini");
  struct stat st {};
  ASSERT_EQ(stat((tmp.path + "/xdg/korb16").c_str(), &st), 0);
  // The mask 0077 covers all group and other permission bits, so a single one of them fails the
  // test.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(AppDirsTest, UnwritableProgramDirectoryFallsBackToTheUserDirectory) {
  // A directory that does not exist is not writable, for root too.
  SetProgramDirectory(tmp.path + "/absent");
  EXPECT_EQ(SettingsDirectory(), tmp.path + "/xdg/korb16");
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path + "/xdg/korb16"));
  // Without XDG_CONFIG_HOME (or with a relative one) the default is ~/.config/korb16.
  setenv("XDG_CONFIG_HOME", "relative/path", 1);
  const char* home = std::getenv("HOME");
  // The text is copied before setenv, which may invalidate what getenv returned. Afterwards the
  // old pointer is only tested for null.
  std::string savedHome = home ? home : "";
  setenv("HOME", (tmp.path + "/home").c_str(), 1);
  EXPECT_EQ(UserConfigDir(), tmp.path + "/home/.config/korb16");
  // The fixture does not save HOME, so the test restores it itself.
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(AppDirsTest, OverrideRedirectsEverything) {
  // This directory exists and is writable, so settings would go here if the override did not come
  // first.
  SetProgramDirectory(tmp.path);
  setenv("KORB16_CONFIG_DIR", (tmp.path + "/env").c_str(), 1);
  EXPECT_EQ(SettingsDirectory(), tmp.path + "/env");
  EXPECT_EQ(ControlIniPath(), tmp.path + "/env/control.ini");
  SetConfigDirOverride(tmp.path + "/set");  // the setter wins over the variable
  EXPECT_EQ(SettingsDirectory(), tmp.path + "/set");
  EXPECT_EQ(UserConfigDir(), tmp.path + "/set");
}

}  // namespace
