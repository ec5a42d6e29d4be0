#include "console/command_sets.h"

namespace console {

void RegisterCommandSets() {
  RegisterCoreCommands();
  RegisterBdmCommands();
  RegisterTargetCommands();
  RegisterShellCommands();
  RegisterAsmCommands();
  RegisterSettingsCommands();
  RegisterRunCommands();
  RegisterViewCommands();
  RegisterLoadCommands();
  RegisterSymbolCommands();
  RegisterExprCommands();
  RegisterPortCommands();
  RegisterCheckCommands();
}

}  // namespace console
