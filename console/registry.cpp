/*
 * Keeps the console's commands in one shared list, unique by name and in order of first
 * registration, which lookups scan linearly.
 */
#include "console/registry.h"

#include "console/command_sets.h"

namespace console {
namespace {
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

void RegisterCommand(const Command& command) {
  for (Command& c : Commands()) {
    if (std::string_view(c.name) == command.name) {
      c = command;  // a later subsystem may replace an earlier stand-in
      return;
    }
  }
  // Growth may move the elements, so pointers from an earlier FindCommand can dangle.
  Commands().push_back(command);
}

const Command* FindCommand(std::string_view name) {
  for (const Command& c : Commands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

const std::vector<Command>& AllCommands() { return Commands(); }

void RegisterAllCommands() {
  static bool done = false;
  if (done) return;
  // Set before registering, so a nested call returns at once.
  done = true;
  RegisterCommandSets();
}

}  // namespace console
