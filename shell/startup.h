// The program's start and end: the entry point's order of initialisation (board hook, INI
// file name, delay calibration, the single-instance rule, window classes, the frame with
// its menu, accelerators, MDI client and status ribbon, the help cursor), the message loop
// with the shell's message filter, and the shutdown after it.
// Deliberately left out: the console and the back-end choice (main.cpp and console/ pick
// them and then call StartShell).
#pragma once
#include <string>

#include "platform/wintypes.h"
#include "platform/messages.h"
#include "shell/single_instance.h"

namespace shell {

struct StartupState {
  platform::HINSTANCE instance = 0;
  bool debug = false;          // the command line was exactly "debug"
  std::string programFile;     // the program's own file
  std::string iniFile;         // the program's file name with ".INI"
  std::string settingsFile;    // the active settings file (the INI file until a project opens)
  int windowsVersion = 0;      // 310 for the 3.10 interface the layer provides
  InstanceRole role = InstanceRole::Unguarded;
  bool started = false;
  bool batch = false;          // a batch run: no dialog opens on its own at start
};
StartupState& Startup();
// Resets every module of the shell (tests call it after ResetWindowLayer).
void ResetShell();

struct StartupOptions {
  bool batch = false;           // batch runs take no part in the single-instance rule
  std::string instanceDir;      // "" = InstanceDirectory()
  int show = 1;                 // SW_SHOWNORMAL
};

// Steps 1 to 9 of the start. Returns 1 with the frame shown; 0 when the program ends now
// (a second instance, a hardware hook failure, or a class or window that could not be made).
int StartShell(platform::HINSTANCE instance, const char* commandLine, const StartupOptions& options);
// Step 10: the message loop; returns the quit code.
int RunShellMessageLoop();
// After the loop: the board's exit hook and the single-instance lock.
void FinishShell();

// The whole entry point: start, loop, finish. previous is ignored (the lock decides).
int WinMain(platform::HINSTANCE instance, platform::HINSTANCE previous, const char* commandLine, int show);

// The shell's message filter for the layer's loops: MDI system accelerators, the
// accelerator table, then the ribbon's dialog keys.
platform::BOOL ShellMessageFilter(platform::MSG* msg);

// The INI file name for a program file: its name with the extension replaced by "INI",
// in the settings directory.
std::string IniFileNameFor(const std::string& programFile);

}  // namespace shell
