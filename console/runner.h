// The batch console's runner: a script (the text of --batch FILE or -x) split into commands,
// each run through the command registry. It runs on the headless back end; while a command
// waits in a nested message loop (a modal dialog, a message box's loop, a pump inside a
// command), the next commands of the script are fed to that loop, so "menu 590; key Tab
// Enter" drives the dialog the menu command opened. Message boxes print as "[Caption] text".
//
// Deliberately left out: an interactive prompt (the GUI's command window comes later).
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/registry.h"
#include "platform/wintypes.h"

namespace console {

// ";" and line ends separate commands; "#" starts a comment; both are plain characters inside
// double quotes. Blank commands are dropped.
std::vector<std::string> SplitCommands(const std::string& script);
// The words of one command; double quotes group words and are removed (\" and \\ escape).
std::vector<std::string> SplitWords(const std::string& command);

// Runs one command. Unknown commands and failures report on ctx.err and return false.
bool ExecuteCommand(const std::string& command, CommandContext& ctx);
// While a command runs: the text after its name, as written (with its quotes).
const std::string& CurrentCommandText();

// The frame commands such as "menu" go to: the one set here, else the first "MdiFrame".
void SetFrameWindow(platform::HWND frame);
platform::HWND FrameWindow();

// Runs a script on the current back end; no start-up. Returns 0 when every command succeeded,
// 1 otherwise (a command fails when it says so or when an error box came up while it ran).
// "quit" ends the script early. Boxes of a back end other than headless are printed to out.
int RunScript(const std::string& script, std::ostream& out, std::ostream& err);

// Batch mode: the headless back end echoing to out, startUp (may be empty) and then the
// script, on the virtual clock (tests, and KORB16_VIRTUAL_CLOCK for the program) or on wall
// time (the program's batch runs, where "wait 1000" waits a second while the target runs).
// A start-up that fails ends with status 1.
int RunBatch(const std::string& script, std::ostream& out, std::ostream& err, const std::function<bool()>& startUp,
             bool virtualClock = true);
// The same for a file, followed by moreCommands (the -x commands given with --batch FILE) in
// the same run; a file that cannot be read gives status 2 with a message on err.
int RunBatchFile(const std::string& path, std::ostream& out, std::ostream& err, const std::function<bool()>& startUp,
                 bool virtualClock = true, const std::string& moreCommands = std::string());
// Reads a batch file; false with a message on err when it cannot be read.
bool ReadBatchFile(const std::string& path, std::string* text, std::ostream& err);

// Error boxes (the stop icon, or a caption naming an error) fail the command during which
// they came up, and those of the start fail the batch run, except a start-up error the
// script has made good: a command that does so calls this (one error each).
void ExcuseStartupError();

// The command window's runs: error boxes fail the command there too, and long commands
// open the abort box while one runs (InteractiveRun).
void WatchErrorBoxes();
struct InteractiveScope {
  InteractiveScope();
  ~InteractiveScope();
};
bool InteractiveRun();

// Hands the command window (shell/command_window.h) the console's commands.
void InstallCommandWindow();

}  // namespace console
