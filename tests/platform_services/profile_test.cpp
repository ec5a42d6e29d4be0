// Private-profile files: the Windows lookup, listing and cut rules, and writes that keep
// unknown lines and survive a crash between writing the new copy and replacing the old one.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/appdirs.h"
#include "temp_dir.h"

using namespace platform;
using svc_test::ReadFile;
using svc_test::WriteFile;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProfile();
    ResetAppDirs();
    SetConfigDirOverride(tmp.path);
    file = tmp.path + "/TEST.INI";
  }
  void TearDown() override {
    ResetProfile();
    ResetAppDirs();
  }
  std::string Get(const char* section, const char* key, const char* def = "dflt", int size = 256) {
    char buf[256];
    int n = GetPrivateProfileString(section, key, def, buf, size, file.c_str());
    EXPECT_EQ(n, static_cast<int>(std::string(buf).size()));
    return std::string(buf, static_cast<size_t>(n));
  }
  // The raw list as copied, with its zero bytes, up to the returned count.
  std::string List(const char* section, int size, int* result) {
    char buf[256];
    std::memset(buf, 'X', sizeof buf);
    *result = GetPrivateProfileString(section, nullptr, "dflt", buf, size, file.c_str());
    return std::string(buf, static_cast<size_t>(size));
  }
  svc_test::TempDir tmp;
  std::string file;
};

const char kSample[] =
    "; leading comment\n"
    "[Hardware]\n"
    "Processor = 68HC16Z1  \n"
    "emulator port=200\n"
    "this line has no equals sign\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "Empty=\n"
    "\n"
    "[ system ]\n"
    "PC=FF00\n"
    "[HARDWARE]\n"
    "Late=second section of the same name\n";

TEST_F(ProfileTest, LookupRules) {
  WriteFile(file, kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Hardware", "Processor", "68HC16Z1"},     // surrounding blanks trimmed
      {"hardware", "PROCESSOR", "68HC16Z1"},     // case-insensitive section and key
      {"Hardware", "Emulator Port", "200"},
      {"Hardware", "Quoted", "  spaced  "},     // matching quotes removed, inside kept
      {"Hardware", "Single", "x"},
      {"Hardware", "Half", "\"open"},           // unmatched quote stays
      {"Hardware", "Empty", ""},                // present but empty: not the default
      {"System", "pc", "FF00"},                 // section name trimmed
      {"Hardware", "Late", "second section of the same name"},
      {"Hardware", "this line has no equals sign", "dflt"},
      {"Hardware", "Missing", "dflt"},
      {"Nowhere", "PC", "dflt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  // The default loses its trailing blanks; a null default is empty.
  EXPECT_EQ(Get("Hardware", "Missing", "  dd  "), "  dd");
  EXPECT_EQ(Get("Hardware", "Missing", nullptr), "");
  // A missing file gives the default too.
  file = tmp.path + "/none.ini";
  EXPECT_EQ(Get("Hardware", "Processor"), "dflt");
}

TEST_F(ProfileTest, ValueCutToBuffer) {
  WriteFile(file, "[S]\nK=abcdef\n");
  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 4, file.c_str()), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 1, file.c_str()), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", buf, 0, file.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileString("S", "Missing", "longdefault", buf, 5, file.c_str()), 4);
  EXPECT_STREQ(buf, "long");
}

TEST_F(ProfileTest, ListsKeysAndSections) {
  WriteFile(file, kSample);
  int n = 0;
  std::string keys = List("hardware", 256, &n);
  const std::string expectedKeys("Processor\0emulator port\0Quoted\0Single\0Half\0Empty\0Late\0\0", 55);
  EXPECT_EQ(n, 54);
  EXPECT_EQ(keys.substr(0, 55), expectedKeys);

  std::string sections = List(nullptr, 256, &n);
  const std::string expectedSections("Hardware\0system\0\0", 17);
  EXPECT_EQ(n, 16);
  EXPECT_EQ(sections.substr(0, 17), expectedSections);

  // A list that does not fit is cut and ends in two zero bytes; the result is size - 2.
  struct Cut {
    int size;
    int result;
    std::string bytes;
  } cuts[] = {
      {17, 16, std::string("Hardware\0system\0\0", 17)},  // fits exactly
      {16, 14, std::string("Hardware\0syste\0\0", 16)},
      {10, 8, std::string("Hardware\0\0", 10)},
      {3, 1, std::string("H\0\0", 3)},
      {2, 0, std::string("\0\0", 2)},
      {1, 0, std::string("\0", 1)},
  };
  for (const Cut& c : cuts) {
    std::string got = List(nullptr, c.size, &n);
    EXPECT_EQ(n, c.result) << c.size;
    EXPECT_EQ(got, c.bytes) << c.size;
  }
  // A missing section is an empty list.
  std::string none = List("Nowhere", 8, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(none.substr(0, 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, IntegerValues) {
  WriteFile(file, "[S]\nA=250\nB=  -12 \nC=12abc\nD=abc\nE=\n");
  EXPECT_EQ(GetPrivateProfileInt("S", "A", 7, file.c_str()), 250u);
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("S", "B", 7, file.c_str())), -12);
  EXPECT_EQ(GetPrivateProfileInt("S", "C", 7, file.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileInt("S", "D", 7, file.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileInt("S", "E", 7, file.c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileInt("S", "Missing", 7, file.c_str()), 7u);
}

TEST_F(ProfileTest, WritesKeepEverythingElse) {
  WriteFile(file, kSample);
  ASSERT_TRUE(WritePrivateProfileString("HARDWARE", "processor", "68HC16Y1", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Hardware", "New", "1", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Paths", "LoadFile", "a.s19", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("System", "PC", nullptr, file.c_str()));
  EXPECT_EQ(ReadFile(file),
            "; leading comment\n"
            "[Hardware]\n"
            "Processor=68HC16Y1\n"  // the file's spelling of the key is kept
            "emulator port=200\n"
            "this line has no equals sign\n"
            "Quoted=\"  spaced  \"\n"
            "Single='x'\n"
            "Half=\"open\n"
            "Empty=\n"
            "New=1\n"
            "\n"
            "[ system ]\n"
            "[HARDWARE]\n"
            "Late=second section of the same name\n"
            "\n"
            "[Paths]\n"
            "LoadFile=a.s19\n");
  // A null key deletes every section of that name with all its lines.
  ASSERT_TRUE(WritePrivateProfileString("hardware", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(ReadFile(file), "; leading comment\n[ system ]\n[Paths]\nLoadFile=a.s19\n");
  // Deleting what is not there changes nothing and creates no file.
  std::string other = tmp.path + "/other.ini";
  EXPECT_TRUE(WritePrivateProfileString("S", "K", nullptr, other.c_str()));
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(ProfileTest, WritesKeepLineEndsAndBytes) {
  const std::string crlf = "[S]\r\nK=\xE4\xF6\r\nodd line\r\n";
  WriteFile(file, crlf);
  EXPECT_EQ(Get("S", "K"), "\xE4\xF6");
  ASSERT_TRUE(WritePrivateProfileString("S", "J", "2", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("T", "K", "3", file.c_str()));
  EXPECT_EQ(ReadFile(file), "[S]\r\nK=\xE4\xF6\r\nodd line\r\nJ=2\r\n\r\n[T]\r\nK=3\r\n");
  // A last line without a line end gets one before anything is appended behind it.
  WriteFile(file, "[S]\nK=1");
  ASSERT_TRUE(WritePrivateProfileString("S", "J", "2", file.c_str()));
  EXPECT_EQ(ReadFile(file), "[S]\nK=1\nJ=2\n");
}

TEST_F(ProfileTest, RefusesTextThatWouldBreakTheFile) {
  WriteFile(file, "[S]\nK=1\n");
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "1\n[Evil]\nX=1", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S", "K=J", "1", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S", "[K", "1", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S]", "K", "1", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "K", "1", file.c_str()));
  EXPECT_EQ(ReadFile(file), "[S]\nK=1\n");
}

bool g_hookCalled = false;
bool CrashBeforeRename(const char* tempPath) {
  g_hookCalled = true;
  // The new copy is complete on disk at this point.
  EXPECT_NE(ReadFile(tempPath).find("K=new"), std::string::npos);
  return false;
}

TEST_F(ProfileTest, CrashBeforeRenameLeavesOldFile) {
  WriteFile(file, "[S]\nK=old\nkeep me\n");
  chmod(file.c_str(), 0640);
  EXPECT_EQ(Get("S", "K"), "old");
  SetProfileWriteHook(CrashBeforeRename);
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", file.c_str()));
  EXPECT_TRUE(g_hookCalled);
  EXPECT_EQ(ReadFile(file), "[S]\nK=old\nkeep me\n");
  ResetProfile();  // as after a restart: nothing cached
  SetConfigDirOverride(tmp.path);
  EXPECT_EQ(Get("S", "K"), "old");
  // The next write works and keeps the file's permissions.
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "new", file.c_str()));
  EXPECT_EQ(ReadFile(file), "[S]\nK=new\nkeep me\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileTest, SeesChangesMadeBehindItsBack) {
  WriteFile(file, "[S]\nK=one\n");
  EXPECT_EQ(Get("S", "K"), "one");
  std::string copy = tmp.path + "/copy.ini";
  WriteFile(copy, "[S]\nK=two\n");  // same size, new inode
  std::filesystem::rename(copy, file);
  EXPECT_EQ(Get("S", "K"), "two");
  WriteFile(file, "[S]\nK=six\n");  // rewritten in place at once: same size, same inode
  EXPECT_EQ(Get("S", "K"), "six");
}

TEST_F(ProfileTest, BareNameMeansPerUserDirectory) {
  ASSERT_TRUE(WritePrivateProfileString("mSchemes", "blue", "1,2,3", "control.ini"));
  EXPECT_EQ(ResolveProfilePath("control.ini"), ControlIniPath());
  EXPECT_EQ(ReadFile(tmp.path + "/control.ini"), "[mSchemes]\nblue=1,2,3\n");
  ASSERT_TRUE(WriteProfileString("windows", "Beep", "yes"));
  char buf[8];
  EXPECT_EQ(GetProfileString("Windows", "beep", "", buf, sizeof buf), 3);
  EXPECT_EQ(ReadFile(tmp.path + "/win.ini"), "[windows]\nBeep=yes\n");
}

TEST_F(ProfileTest, WritesThroughSymbolicLink) {
  std::string target = tmp.path + "/real.ini";
  WriteFile(target, "[S]\nK=1\n");
  std::filesystem::create_symlink(target, file);
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", file.c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(ReadFile(target), "[S]\nK=2\n");
}

}  // namespace
