// Entry points of the Qt 6 back end for the program's main() and for the console. This
// header includes no Qt header, so callers outside platform/qt/ stay free of Qt.
// Deliberately left out: anything of Qt (callers stay Qt-free) and the console itself.
#pragma once
#include <functional>
#include <string>

namespace platform::qt {

struct QtRunOptions {
  std::string screenshotFile;   // --screenshot FILE: saved once start-up has settled, then quit
  std::string batchCommands;    // run (through batchRunner) once the program waits for input
  // Executes batchCommands; returns the exit status, which becomes the program's. Set by
  // main(), which owns the console.
  std::function<int(const std::string&)> batchRunner;
  // The program: its start-up and its message loop, run inside the application; returns
  // the exit code. Without it the layer's RunMessageLoop runs (tests).
  std::function<int()> program;
  // Milliseconds (wall time) after start-up before the screenshot is taken, at the first
  // moment after that when the program waits for input.
  int screenshotDelayMs = 300;
};

// Exit status RunQtApplication returns when there is no display to connect to.
constexpr int kNoDisplayExit = 3;

// True when Qt can be started: a display is reachable, or QT_QPA_PLATFORM names a platform.
// Otherwise why explains it and how to run offscreen or in batch mode.
bool QtDisplayAvailable(std::string* why);

// Starts QApplication, installs the Qt back end into the windowing layer, runs startUp and
// then the event loop until the layer quits. Returns the quit code (or kNoDisplayExit).
int RunQtApplication(int argc, char** argv, const QtRunOptions& options);

// Saves the frame with its MDI children and any open dialog or message box as a PNG.
// Returns false when the back end is not running or the file cannot be written.
bool SaveScreenshot(const std::string& path);

// What the program finds in the loadable back end (korb16-qt.so beside the program) under
// the name kQtEntryName: the two calls main() makes.
struct QtEntryPoints {
  bool (*displayAvailable)(std::string* why);
  int (*run)(int argc, char** argv, const QtRunOptions& options);
};
inline constexpr const char* kQtModuleName = "korb16-qt.so";
inline constexpr const char* kQtEntryName = "korb16_qt_entry_points";

// True while the Qt back end is the layer's active back end.
bool QtBackendActive();

// For tests and for programs that create their own QApplication: makes the Qt back end the
// layer's back end (a QApplication must exist), and back to headless. Uninstalling deletes
// every widget the back end made.
void InstallQtBackend();
void UninstallQtBackend();
// Runs Qt's event loop and the layer's pending messages until the program is idle (nothing
// posted, nothing invalid), at most maxMs of wall time. For tests.
void ProcessQtEvents(int maxMs = 50);

}  // namespace platform::qt
