// The command window's commands: a typed line is split as a script is and each command runs
// through ExecuteCommand, exactly as in a batch run, with what it prints (results and
// failures in their order) going to the window's pane. The line stops at its first failed
// command, as a user would want. A command that opens a dialog leaves it open for the user;
// a long one ("wait-stop") shows the abort box while it waits.
// Left out: the window itself (shell/command_window.cpp).
#include <sstream>
#include <string>

#include "console/registry.h"
#include "console/runner.h"
#include "shell/command_window.h"

namespace console {

void InstallCommandWindow() {
  WatchErrorBoxes();
  shell::GetCommandWindowHooks().run = [](const std::string& line, std::string* output) {
    std::ostringstream text;
    CommandContext ctx{text, text};
    InteractiveScope interactive;
    bool ok = true;
    for (const std::string& command : SplitCommands(line)) {
      if (!ExecuteCommand(command, ctx)) {
        ok = false;
        break;
      }
    }
    *output = text.str();
    return ok;
  };
}

}  // namespace console
