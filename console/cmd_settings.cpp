// Console commands of the settings part of the shell: "project NAME" chooses a project the
// way the "Projects" dialog's OK does (a new name starts as a copy of the current settings,
// an existing one is opened after the layout was saved) and prints the active settings file.
//
// Left out: the paths and colour dialogs, which the "menu" command already opens (589, 598).
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "shell/frame.h"
#include "shell/projects.h"
#include "shell/settings.h"

namespace console {
namespace {

bool CmdProject(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: project NAME\n";
    return false;
  }
  if (!shell::ChooseProject(shell::Frame().frame, args[0])) {
    ctx.err << "project: not a usable project name: " << args[0] << '\n';
    return false;
  }
  ctx.out << "project " << shell::Projects().name << ": " << shell::ActiveSettingsFile() << '\n';
  return true;
}

}  // namespace

void RegisterSettingsCommands() {
  RegisterCommand({"project", "project NAME", CmdProject});
}

}  // namespace console
