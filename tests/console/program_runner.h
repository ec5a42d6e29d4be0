// Runs the built program as a user runs it from a shell: "korb16 ARGS" with its settings in
// a fresh directory of the test's own, no display, and (unless a test asks for wall time)
// the virtual clock, so that a script gives the same output every time. The program's exit
// status and its output (stdout and stderr apart) come back.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/srecord_writer.h"

namespace consoletest {

struct Result {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("KORB16_TEST_TMP");
    std::string root = base && *base ? base : "/tmp";
    for (size_t slash = root.find('/', 1); slash != std::string::npos; slash = root.find('/', slash + 1)) {
      mkdir(root.substr(0, slash).c_str(), 0700);
    }
    mkdir(root.c_str(), 0700);
    std::string pattern = root + "/console-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    program = std::string(KORB16_BINARY_DIR) + "/korb16";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
  }

  void TearDown() override {
    // Kept when the test failed, so what the program wrote can be looked at.
    if (!HasFailure() && !dir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  }

  // args are shell words, already quoted where needed; prefix goes before the program
  // (a wrapper such as setpriv).
  Result Run(const std::string& args, const std::string& prefix = "") {
    Result r;
    const std::string outFile = dir + "/stdout.txt";
    const std::string errFile = dir + "/stderr.txt";
    // No display: batch runs need none, and the GUI runs offscreen; a run that waits for a
    // user who never comes ends after a minute, with the status of the time-out.
    std::string cmd = "cd " + ShellQuote(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                      (gui ? "QT_QPA_PLATFORM=offscreen " : "") + "KORB16_CONFIG_DIR=" + ShellQuote(dir + "/config") +
                      (wallTime ? "" : " KORB16_VIRTUAL_CLOCK=1") + " timeout 60 " + prefix + " " + ShellQuote(program) +
                      " " + args + " >" + ShellQuote(outFile) + " 2>" + ShellQuote(errFile);
    const int raw = std::system(cmd.c_str());
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    return r;
  }

  Result Script(const std::string& commands) { return Run("-x " + ShellQuote(commands)); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(testsupport::WriteTextFile(path, text)) << path;
    return path;
  }

  std::string dir;
  std::string program;
  bool wallTime = false;
  bool gui = false;  // QT_QPA_PLATFORM=offscreen, for --gui runs
};

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace consoletest
