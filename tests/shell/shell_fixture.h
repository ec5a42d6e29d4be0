// A started shell on the headless back end, with its settings in a fresh directory, for the
// frame and child-window tests.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/appdirs.h"
#include "platform/clock.h"
#include "platform/globalmem.h"
#include "platform/headless.h"
#include "platform/profile.h"
#include "platform/win.h"
#include "shell/frame.h"
#include "sim/board/board.h"
#include "shell/startup.h"
#include "target/hardware_config.h"

namespace shelltest {

// Gives each shell test a newly reset program whose settings live in a directory made for that
// test. SetUp resets the shared platform, shell, target and board state and writes the paths,
// after which the test calls Start or StartInteractive once. Command and Keys then feed input and
// drain the message queue before returning, so that Children, Title and Ini read the settled
// result.
inline std::string TestDirectory(const char* tag) {
  const char* base = std::getenv("KORB16_TEST_TMP");
  std::string root = base && *base ? base : "/tmp";
  platform::MakeDirectories(root, 0700);
  std::string pattern = root + "/" + tag + "-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards. If it fails,
  // the common root is returned and the directory is not private to the test.
  if (!mkdtemp(pattern.data())) return root;
  chmod(pattern.c_str(), 0700);
  return pattern;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetWindowLayer();
    platform::headless::ResetHeadless();
    platform::ResetClock(true);
    platform::ResetProfile();
    shell::ResetShell();
    target::ResetHardwareConfig();
    sim::ResetSimulatedBoard();
    dir_ = TestDirectory("shell");
    platform::SetConfigDirOverride(dir_);
    // Configured paths, so that the start does not open the Paths dialog.
    std::string ini = shell::IniFileNameFor(platform::ProgramFilePath());
    // Each key gets the directory, a comma and the extension, for example
    // "/tmp/shell-a1B2c3,.S19". This has to be written before the shell starts, as the start reads
    // it.
    for (const char* key : {"LoadFilePath", "SourceFilePath", "EmulatorPath"})
      platform::WritePrivateProfileString("Paths", key, (dir_ + ",.S19").c_str(), ini.c_str());
  }

  // Undoes the global state so that nothing reaches a later test through it. The directory itself
  // stays on disk.
  void TearDown() override {
    platform::ResetWindowLayer();
    shell::ResetShell();
    platform::SetConfigDirOverride("");
    target::ResetHardwareConfig();
    sim::ResetSimulatedBoard();
  }

  // Starts the shell as a batch run does and lets the deferred start run.
  void Start() {
    shell::StartupOptions options;
    options.batch = true;
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
    // unless it checks for the failure itself.
    ASSERT_EQ(shell::StartShell(1, "", options), 1);
    platform::DispatchPendingMessages();
    ASSERT_FALSE(platform::QuitPending());
    platform::headless::TakeLog();
  }

  // Starts as an interactive run does, with the single-instance lock in dir.
  void StartInteractive(const std::string& dir) {
    shell::StartupOptions options;
    options.instanceDir = dir;
    ASSERT_EQ(shell::StartShell(1, "", options), 1);
    platform::DispatchPendingMessages();
    platform::headless::TakeLog();
  }

  platform::HWND Frame() const { return shell::Frame().frame; }
  platform::HWND Client() const { return shell::Frame().mdiClient; }

  void Command(unsigned id) {
    // SendMessage returns after the frame has handled the command; the dispatch that follows runs
    // whatever the handler posted.
    platform::SendMessage(Frame(), platform::WM_COMMAND, id, 0);
    platform::DispatchPendingMessages();
  }

  void Keys(const std::string& keys) {
    std::string error;
    ASSERT_TRUE(platform::InputKeyScript(keys, &error)) << error;
    platform::DispatchPendingMessages();
  }

  std::vector<platform::HWND> Children() const {
    std::vector<platform::HWND> out;
    // GW_CHILD starts at the top of the Z order and GW_HWNDNEXT moves down, so the first element
    // is the topmost child.
    for (platform::HWND w = platform::GetWindow(Client(), platform::GW_CHILD); w; w = platform::GetWindow(w, platform::GW_HWNDNEXT))
      out.push_back(w);
    return out;
  }

  std::string Title(platform::HWND w) const {
    // Titles longer than 127 characters are cut to fit the buffer.
    char buffer[128] = "";
    platform::GetWindowText(w, buffer, sizeof buffer);
    return buffer;
  }

  std::string Ini(const char* section, const char* key) const {
    // A missing key and an empty value both come back as an empty string.
    char buffer[256] = "";
    platform::GetPrivateProfileString(section, key, "", buffer, sizeof buffer, shell::Startup().settingsFile.c_str());
    return buffer;
  }

  std::string dir_;
};

}  // namespace shelltest
