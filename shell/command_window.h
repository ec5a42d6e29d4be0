// The command window: an MDI child of its own class ("Command", View menu "Command window",
// Ctrl+K) where the user types the batch console's commands. A scrolling output pane shows
// each command ("> text") and what it printed; the line editor below it keeps a history
// (Up and Down recall earlier lines) that is kept in the settings, section
// "CommandHistory". Its placement is saved and restored with the other windows'.
//
// The window runs a line through a hook the console installs (console/command_window_runner),
// so every command goes through the console's own code; this file knows nothing of them.
// Deliberately left out: completion and editing of more than one line.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/wintypes.h"

namespace shell {

inline constexpr unsigned kCmdCommandWindow = 548;
inline constexpr int kCommandOutputId = 101;
inline constexpr int kCommandInputId = 102;
inline constexpr size_t kCommandHistoryLimit = 50;
inline constexpr size_t kCommandOutputLimit = 24000;  // characters kept in the pane

struct CommandWindowHooks {
  // Runs one input line; *output receives what the commands printed. False when one failed.
  std::function<bool(const std::string& line, std::string* output)> run;
};

struct CommandWindowState {
  std::vector<std::string> history;  // newest first
  bool historyRead = false;
  int recalled = -1;                 // index of the history line shown, -1 none
  bool running = false;              // a line is being run (a second Enter waits)
  platform::WNDPROC inputProc = nullptr;  // the line editor's own procedure
};
CommandWindowHooks& GetCommandWindowHooks();
CommandWindowState& CommandWindow();
void ResetCommandWindow();  // the history is read again from the settings; hooks stay

platform::LRESULT COMMANDWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);

// Opens the command window, or activates the one that is open (command 548); returns it.
platform::HWND OpenCommandWindow();
// Runs a line as Enter in the window does: shows "> line" and the output, adds the line to
// the history. False when the line failed (or nothing runs commands).
bool RunCommandLine(platform::HWND window, const std::string& line);
// The pane's text and the history, for the console and the tests.
std::string CommandOutputText(platform::HWND window);
const std::vector<std::string>& CommandHistory();

// Keys that belong to the line editor rather than to the frame's accelerators (Delete and
// Insert edit the line there): true when the message is such a key for the editor.
bool CommandInputKeepsKey(const platform::MSG* msg);

}  // namespace shell
