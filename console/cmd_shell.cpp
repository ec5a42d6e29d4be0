// Console commands of the application shell: "help CONTEXT" prints the help topic for a
// context number, as the help viewer would show it; "datafile NAME" prints where the program
// finds one of the files it ships (help texts, register definitions), or fails.
//
// Left out: menu, key, windows and screen, which belong to the windowing layer's commands
// and already drive the real frame.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "platform/data_files.h"
#include "shell/help_text.h"

namespace console {
namespace {

bool CmdHelp(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: help CONTEXT\n";
    return false;
  }
  char* end = nullptr;
  long context = std::strtol(args[0].c_str(), &end, 10);
  if (args[0].empty() || *end != '\0' || context < 0) {
    ctx.err << "help: not a context number: " << args[0] << '\n';
    return false;
  }
  const shell::HelpTopic* topic = shell::FindHelpTopic(static_cast<int>(context));
  if (topic == nullptr) {
    ctx.err << "help: no topic for context " << context << '\n';
    return false;
  }
  ctx.out << topic->title << '\n';
  if (!topic->text.empty()) ctx.out << topic->text << '\n';
  return true;
}

bool CmdDataFile(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: datafile NAME\n";
    return false;
  }
  const std::string path = platform::FindDataFile(args[0]);
  if (path.empty()) {
    ctx.err << "datafile: " << args[0] << " is not found in:";
    for (const std::string& dir : platform::DataDirectories()) ctx.err << ' ' << dir;
    ctx.err << '\n';
    return false;
  }
  ctx.out << path << '\n';
  return true;
}

}  // namespace

void RegisterShellCommands() {
  RegisterCommand({"help", "help CONTEXT", CmdHelp});
  RegisterCommand({"datafile", "datafile NAME", CmdDataFile});
}

}  // namespace console
