// The program's side of the loader plug-in interface: the operation table behind DO_X
// (plugin/vetra_interface.h lists the operations). Every call copies its string
// arguments into the three 256-byte host buffers, runs the symbol-database or load-writer
// operation and returns its result widened to 32 bits; an unknown operation returns 0.
// Deliberately left out: loading and calling the plug-in library (loadobj.cpp does).
#pragma once
#include <cstdint>

namespace loaders {

// The handler DO_X forwards to (installed by InstallPluginInterface).
int32_t HandleDoX(int32_t operation, intptr_t argument1, intptr_t argument2, intptr_t argument3);

// Installs HandleDoX as the DO_X handler of the load command.
void InstallPluginInterface();

}  // namespace loaders
