// A started shell on the headless back end with its settings (INI file, project files and
// "control.ini") in a fresh temporary directory, and helpers to drive modal dialogs.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/appdirs.h"
#include "platform/clock.h"
#include "platform/globalmem.h"
#include "platform/headless.h"
#include "platform/profile.h"
#include "platform/win.h"
#include "run/breakpoints.h"
#include "shell/colours.h"
#include "shell/file_open.h"
#include "shell/frame.h"
#include "shell/paths.h"
#include "shell/projects.h"
#include "shell/settings.h"
#include "shell/settings_commands.h"
#include "shell/startup.h"
#include "shell/window_layout.h"
#include "target/hardware_config.h"

namespace settingstest {

inline std::string TempDirectory(const char* tag) {
  const char* base = std::getenv("KORB16_TEST_TMP");
  std::string root = base && *base ? base : "/tmp";
  platform::MakeDirectories(root, 0700);
  std::string pattern = root + "/" + tag + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline void ResetAll() {
  platform::ResetWindowLayer();
  platform::headless::ResetHeadless();
  platform::ResetClock(true);
  platform::ResetProfile();
  shell::ResetShell();
  shell::ResetProjects();
  shell::ResetPaths();
  shell::ResetColours();
  shell::ResetFileOpen();
  shell::ResetSettingsReports();
  target::ResetHardwareConfig();
  // The breakpoint table and the views' blocks are movable memory that outlives the
  // windows the layer reset dropped.
  run::ResetBreakpoints();
  platform::ResetGlobalMem();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    dir_ = TempDirectory("settings");
    ASSERT_FALSE(dir_.empty());
    platform::SetConfigDirOverride(dir_);
  }

  void TearDown() override {
    ResetAll();
    platform::SetConfigDirOverride("");
  }

  // Paths configured, so that the start does not open the paths dialog.
  void ConfigurePaths() {
    std::string ini = shell::IniFileNameFor(platform::ProgramFilePath());
    for (const char* key : {"LoadFilePath", "SourceFilePath", "EmulatorPath"}) {
      platform::WritePrivateProfileString("Paths", key, (dir_ + ",.S19").c_str(), ini.c_str());
    }
  }

  // Starts the shell as a batch run does and lets the deferred start run.
  void Start() {
    shell::StartupOptions options;
    options.batch = true;
    ASSERT_EQ(shell::StartShell(1, "", options), 1);
    shell::InstallSettingsCommands();
    platform::DispatchPendingMessages();
    // Without a target the start-up reset fails and the layout is not restored; the step
    // after a successful reset is done here then, so the layout tests see what a start sees.
    if (shell::Frame().firstStart) {
      shell::Frame().firstStart = false;
      shell::RestoreWindowLayout(target::BgndEnabled() ? 0 : 1);
      platform::DispatchPendingMessages();
    }
    platform::headless::TakeLog();
  }

  // A program start after the last one closed: a fresh layer and shell over the same files.
  void Restart() {
    ResetAll();
    Start();
  }

  platform::HWND Frame() const { return shell::Frame().frame; }
  platform::HWND Client() const { return shell::Frame().mdiClient; }

  std::vector<platform::HWND> Children() const {
    std::vector<platform::HWND> out;
    for (platform::HWND w = platform::GetWindow(Client(), platform::GW_CHILD); w;
         w = platform::GetWindow(w, platform::GW_HWNDNEXT))
      out.push_back(w);
    return out;
  }

  std::string Title(platform::HWND w) const {
    char buffer[128] = "";
    platform::GetWindowText(w, buffer, sizeof buffer);
    return buffer;
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (platform::HWND w : Children()) out.push_back(Title(w));
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::string Read(const std::string& file, const char* section, const char* key) {
    char buffer[512] = "";
    platform::GetPrivateProfileString(section, key, "", buffer, sizeof buffer, file.c_str());
    return buffer;
  }

  // The innermost modal dialog now running.
  static platform::HWND TopDialog() {
    int depth = platform::ModalDialogDepth();
    return depth > 0 ? platform::ModalDialogAt(depth - 1) : 0;
  }

  // Queues steps that run, one per wait, inside the dialog's modal loop.
  static void Script(const std::vector<std::function<void(platform::HWND)>>& steps) {
    for (const auto& step : steps) {
      platform::headless::QueueIdleAction([step] { step(TopDialog()); });
    }
  }

  // The posted WM_NULL lets a modal loop that is waiting see that the dialog has ended.
  static void Click(platform::HWND dialog, int id, platform::UINT code = 0) {
    platform::SendMessage(dialog, platform::WM_COMMAND, platform::MAKEWPARAM(static_cast<platform::WORD>(id),
                                                                            static_cast<platform::WORD>(code)),
                          static_cast<platform::LPARAM>(platform::GetDlgItem(dialog, id)));
    platform::PostMessage(dialog, platform::WM_NULL, 0, 0);
  }

  static std::vector<std::string> ListItems(platform::HWND dialog, int id) {
    platform::ControlState state;
    std::vector<std::string> out;
    if (!platform::ReadControlState(platform::GetDlgItem(dialog, id), &state)) return out;
    for (const auto& item : state.items) out.push_back(item.text);
    return out;
  }

  static std::string ItemText(platform::HWND dialog, int id) {
    char buffer[256] = "";
    platform::GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
  }

  std::string dir_;
};

}  // namespace settingstest
