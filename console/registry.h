// The batch console's command registry. Each subsystem contributes its commands from a
// file of its own in this folder (cmd_<topic>.cpp) through a Register...Commands function,
// which RegisterAllCommands calls. A command drives the real code path (a menu command id,
// a key, the operation behind a dialog), never a copy of that logic.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct CommandContext {
  std::ostream& out;  // results
  std::ostream& err;  // failures
};

// args are the words after the command's name. Returns true on success; false makes the
// batch run's exit status non-zero.
using CommandFn = bool (*)(CommandContext& ctx, const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* usage;  // e.g. "peek ADDR"
  CommandFn fn;
};

void RegisterCommand(const Command& command);
const Command* FindCommand(std::string_view name);
const std::vector<Command>& AllCommands();
void RegisterAllCommands();  // idempotent

}  // namespace console
