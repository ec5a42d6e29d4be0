// The file-open dialog: wildcard matching and default extensions, the lists of a directory,
// the wildcard refresh, changing directory by double click, opening with the default
// extension, the overwrite question in create mode and the error texts.
#include <unistd.h>

#include <climits>

#include "settings_fixture.h"

namespace {

using namespace platform;
using settingstest::SettingsTest;
using settingstest::WriteFile;

// The pattern must cover the whole name, which is why "prog.s19x" fails against "*.S19". A star
// also stands for an empty run, a question mark for one character, and "*.*" needs a real dot,
// unlike under DOS.
TEST(FileNames, WildcardsMatchWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.S19", "prog.s19", true}, {"*.S19", "prog.s19x", false}, {"*", "anything", true},
      {"p?og.*", "PROG.abs", true}, {"*.*", "noext", false},       {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},    {"", "", true},                  {"x", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  // The extension may be given with or without its dot. It is added only if the last path
  // component has no dot, so the one in "my.dir" doesn't count, and an empty extension adds
  // nothing, not even a dot.
  EXPECT_EQ(shell::WithDefaultExtension("prog", "S19"), "prog.S19");
  EXPECT_EQ(shell::WithDefaultExtension("prog", ".S19"), "prog.S19");
  EXPECT_EQ(shell::WithDefaultExtension("prog.abs", "S19"), "prog.abs");
  EXPECT_EQ(shell::WithDefaultExtension("my.dir/prog", "S19"), "my.dir/prog.S19");
  EXPECT_EQ(shell::WithDefaultExtension("prog", ""), "prog");
  EXPECT_TRUE(shell::HasWildcard("*.c"));
  EXPECT_FALSE(shell::HasWildcard("main.c"));
}

// Each test gets its own small directory tree and a file spec that points into it. The dialog
// leaves the opened stream in spec_.file, and from then on the test owns it.
class FileOpenTest : public SettingsTest {
 protected:
  // The two .s19 files differ in the case of their extension to exercise matching without case.
  // The hidden file and the one in "sub" are there to be left out of a plain listing.
  void SetUp() override {
    SettingsTest::SetUp();
    files_ = dir_ + "/files";
    mkdir(files_.c_str(), 0700);
    mkdir((files_ + "/sub").c_str(), 0700);
    WriteFile(files_ + "/a.s19", "S0\n");
    WriteFile(files_ + "/b.S19", "S0\n");
    WriteFile(files_ + "/c.txt", "text");
    WriteFile(files_ + "/.hidden.s19", "");
    WriteFile(files_ + "/sub/deep.s19", "");
    spec_.extension = "S19";
    spec_.directory = files_;
  }
  // Closes the stream a successful dialog left behind. A test that closes it itself must set
  // spec_.file to null, or it would be closed twice.
  void TearDown() override {
    if (spec_.file) std::fclose(spec_.file);
    SettingsTest::TearDown();
  }
  // Filters the message log by box caption, oldest first, without emptying it, so one test can ask
  // for several captions in turn.
  std::vector<std::string> LogOf(const char* caption) {
    std::vector<std::string> out;
    for (const auto& e : headless::Headless().log) {
      if (e.caption == caption) out.push_back(e.text);
    }
    return out;
  }
  std::string files_;
  shell::FileSpec spec_;
};

TEST_F(FileOpenTest, ListsMatchingFilesAndDirectories) {
  std::vector<std::string> files, dirs;
  // The same two vectors serve all three calls: ListDirectory replaces their contents and doesn't
  // append to them.
  shell::ListDirectory(files_, "*.S19", 0, &files, &dirs);
  EXPECT_EQ(files, (std::vector<std::string>{"a.s19", "b.S19"}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"[..]", "[sub]", "[/]", "[~]"}));
  shell::ListDirectory(files_, "*.s19", shell::kFileHidden, &files, &dirs);
  EXPECT_EQ(files, (std::vector<std::string>{".hidden.s19", "a.s19", "b.S19"}));
  // The root has no parent, so its list must not begin with "[..]".
  shell::ListDirectory("/", "*", 0, &files, &dirs);
  EXPECT_EQ(dirs.front() == "[..]", false);
}

TEST_F(FileOpenTest, WildcardRefreshesDoubleClickChangesDirectoryAndDefaultExtensionOpens) {
  std::vector<std::string> first, afterWildcard, afterDir;
  std::string field, path;
  Script({[&](HWND d) {
            first = ListItems(d, 1238);
            // The name field starts as a wildcard built from the spec's extension, "S19" giving
            // "*.S19".
            field = ItemText(d, 1236);
            // OK on a wildcard refreshes the file list and keeps the dialog open, so the list can
            // be read straight after the click.
            SetDlgItemText(d, 1236, "*.txt");
            Click(d, IDOK);
            afterWildcard = ListItems(d, 1238);
          },
          [&](HWND d) {
            std::vector<std::string> dirs = ListItems(d, 1239);
            auto at = std::find(dirs.begin(), dirs.end(), "[sub]");
            // A failed ASSERT in a lambda leaves only this step; the test itself goes on.
            ASSERT_NE(at, dirs.end());
            // Selecting by message sends the dialog no notification, so the double click has to be
            // sent separately.
            SendDlgItemMessage(d, 1239, LB_SETCURSEL, static_cast<WPARAM>(at - dirs.begin()), 0);
            Click(d, 1239, LBN_DBLCLK);
            path = ItemText(d, 1237);
            // One entry changes both directory and filter: ".." leads from "sub" back to the files
            // directory, then "*.s19" filters it.
            SetDlgItemText(d, 1236, "..\\*.s19");  // back up, with the other separator
            Click(d, IDOK);
            afterDir = ListItems(d, 1238);
          },
          [](HWND d) {
            SetDlgItemText(d, 1236, "a");  // no ".": the default extension, found without case
            Click(d, IDOK);
          }});
  ASSERT_EQ(shell::OpenFileDialog(0, &spec_, shell::kFileOpenRead), 1);
  EXPECT_EQ(field, "*.S19");
  EXPECT_EQ(first, (std::vector<std::string>{"a.s19", "b.S19"}));
  EXPECT_EQ(afterWildcard, (std::vector<std::string>{"c.txt"}));
  EXPECT_EQ(path, files_ + "/sub");
  EXPECT_EQ(afterDir, (std::vector<std::string>{"a.s19", "b.S19"}));
  // "a" was completed to "a.S19", but the path carries the name as it is on disk, "a.s19".
  EXPECT_EQ(spec_.path, files_ + "/a.s19");
  EXPECT_EQ(spec_.directory, files_);
  ASSERT_NE(spec_.file, nullptr);
  char line[8] = "";
  EXPECT_NE(std::fgets(line, sizeof line, spec_.file), nullptr);
  EXPECT_STREQ(line, "S0\n");
}

// The queued answers are used up in order, No for the first OK and Yes for the second. The second
// step types nothing, as the name is still in the field.
TEST_F(FileOpenTest, CreateModeAsksBeforeOverwriting) {
  headless::QueueMessageBoxAnswer(IDNO);
  headless::QueueMessageBoxAnswer(IDYES);
  Script({[](HWND d) {
            SetDlgItemText(d, 1236, "c.txt");
            Click(d, IDOK);  // answered No: the dialog stays
          },
          [](HWND d) { Click(d, IDOK); }});
  ASSERT_EQ(shell::OpenFileDialog(0, &spec_, shell::kFileOpenCreate), 1);
  std::vector<std::string> asked = LogOf("Question");
  ASSERT_EQ(asked.size(), 2u);
  // rfind with position 0 tests for a prefix. The text after the size (4 bytes for "text") is left
  // unchecked.
  EXPECT_EQ(asked[0].rfind("Overwrite file c.txt?\nPath: " + files_ + "\n4 bytes, ", 0), 0u) << asked[0];
  std::fputs("new", spec_.file);
  // Closing flushes the text before it is read back; the null keeps TearDown from closing the
  // stream again. Reading "new" and not "newt" shows that the old contents were truncated.
  std::fclose(spec_.file);
  spec_.file = nullptr;
  EXPECT_EQ(settingstest::FileText(files_ + "/c.txt"), "new");
}

// Each error keeps the dialog open, so a single step can try all three names. The missing file is
// reported with its completed path, the bad directory as typed, and the overlong name under a
// caption of its own.
TEST_F(FileOpenTest, ErrorsForMissingLongAndInvalidNames) {
  Script({[](HWND d) {
            SetDlgItemText(d, 1236, "missing");
            Click(d, IDOK);
            SetDlgItemText(d, 1236, std::string(PATH_MAX, 'x').c_str());
            Click(d, IDOK);
            SetDlgItemText(d, 1236, "nodir/file.s19");
            Click(d, IDOK);
          },
          [](HWND d) { Click(d, IDCANCEL); }});
  EXPECT_EQ(shell::OpenFileDialog(0, &spec_, shell::kFileOpenRead), 0);
  EXPECT_EQ(LogOf("Error"), (std::vector<std::string>{"Can't find file:\n" + files_ + "/missing.S19",
                                                      "Invalid file specification:\nnodir/file.s19"}));
  EXPECT_EQ(LogOf("Directory search error"),
            (std::vector<std::string>{"File specification too long (" + std::to_string(PATH_MAX) + ")?"}));
}

// A full path from a deep directory is far longer than the 64 characters a DOS name had.
TEST_F(FileOpenTest, OpensALongFullPath) {
  // Static, so that the lambda can use it without a capture; it is assigned separately because a
  // static is initialised only once.
  static std::string deep;
  deep = files_;
  // mkdir creates one level per call, so the path grows by one 29-character component at a time.
  // From a start of 20 characters, seven rounds reach 223.
  while (deep.size() < 200) {
    deep += "/a-rather-long-directory-name";
    mkdir(deep.c_str(), 0700);
  }
  WriteFile(deep + "/prog.s19", "S0\n");
  Script({[](HWND d) {
    SetDlgItemText(d, 1236, (deep + "/prog.s19").c_str());
    Click(d, IDOK);
  }});
  ASSERT_EQ(shell::OpenFileDialog(0, &spec_, shell::kFileOpenRead), 1);
  EXPECT_EQ(spec_.path, deep + "/prog.s19");
  EXPECT_TRUE(LogOf("Directory search error").empty());
}

TEST_F(FileOpenTest, FileThatCannotBeCreatedOffersRetry) {
  // A link into a directory that does not exist cannot be created, whatever our rights.
  ASSERT_EQ(symlink((dir_ + "/no/such/dir/target").c_str(), (files_ + "/out.S19").c_str()), 0);
  headless::QueueMessageBoxAnswer(IDRETRY);
  headless::QueueMessageBoxAnswer(IDCANCEL);
  Script({[](HWND d) {
            SetDlgItemText(d, 1236, "out");
            Click(d, IDOK);  // Retry: the dialog stays for another path
          },
          [](HWND d) { Click(d, IDOK); }});
  // Cancel in the second question ends the dialog with 0, so no step has to press its Cancel
  // button.
  EXPECT_EQ(shell::OpenFileDialog(0, &spec_, shell::kFileOpenCreate), 0);
  EXPECT_EQ(spec_.file, nullptr);
  std::vector<std::string> asked = LogOf("Question");
  // One question per attempt: the dangling link doesn't count as an existing file, so no overwrite
  // question comes first.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Can't open out.S19.\nDos error: No such file or directory\nRetry with another path?");
}

}  // namespace
