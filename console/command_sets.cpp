/*
 * Fills the command registry by running the sets' registration functions in a fixed order;
 * RegisterViewCommands keeps the regs handler it finds before registering its own, so
 * RegisterTargetCommands has to run earlier.
 */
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
  RegisterMemoryCommands();
  RegisterSourceCommands();
  RegisterLoadCommands();
  RegisterSymbolCommands();
  RegisterExprCommands();
  RegisterBoardFaultCommands();
  RegisterHardwareCommands();
  RegisterRegisterCommands();
  RegisterPortCommands();
  RegisterCheckCommands();
  RegisterTraceCommands();
  RegisterDdeCommands();
}

}  // namespace console
