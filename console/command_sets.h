// One registration function per command file. Stand-ins come first so that the real
// commands registered later replace them.
#pragma once

namespace console {

void RegisterCommandSets();  // calls every function below, in order
void RegisterCoreCommands();
void RegisterBdmCommands();
void RegisterTargetCommands();
void RegisterShellCommands();
void RegisterAsmCommands();
void RegisterSettingsCommands();
void RegisterRunCommands();
void RegisterViewCommands();
void RegisterMemoryCommands();
void RegisterSourceCommands();
void RegisterLoadCommands();
void RegisterSymbolCommands();
void RegisterExprCommands();
void RegisterBoardFaultCommands();
void RegisterHardwareCommands();
void RegisterRegisterCommands();
void RegisterPortCommands();
void RegisterCheckCommands();
void RegisterTraceCommands();
void RegisterDdeCommands();

}  // namespace console
