#include "console/command_sets.h"

namespace console {

void RegisterCommandSets() {
  RegisterBdmCommands();
  RegisterTargetCommands();
  RegisterShellCommands();
  RegisterAsmCommands();
}

}  // namespace console
