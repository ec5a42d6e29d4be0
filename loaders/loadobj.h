// Format detection and the loader plug-in runner: DispatchLoad looks at the first byte
// (and second byte) of a file after any leading blanks and hands the file to the reader of
// its format, setting the compiler name the load information shows.
// Deliberately left out: statistics and reporting (LoadFile, load_command.h).
#pragma once
#include <cstdint>
#include <cstdio>

#include "loaders/load_state.h"
#include "platform/wintypes.h"

namespace loaders {

// Returns the file when it stays open (the IEEE-695 and SDSI readers read it again later,
// or keepOpen was set); otherwise the file has been closed and the result is nullptr.
std::FILE* DispatchLoad(platform::HINSTANCE instance, std::FILE* file, int mode, int keepOpen);

// The plug-in's entry as it is called: (callback, open file, plug-in mode, family 3).
using DoXFunction = int32_t (*)(int32_t operation, intptr_t argument1, intptr_t argument2, intptr_t argument3);
// The file goes as its descriptor; the plug-in duplicates it and reads without moving it.
using PluginEntry = int32_t (*)(DoXFunction callback, int fd, int32_t mode, int32_t family);

// The callback handed to the plug-in: forwards to the handler of the plug-in interface
// (SetDoXHandler); 0 for every operation while none is installed.
int32_t DO_X(int32_t operation, intptr_t argument1, intptr_t argument2, intptr_t argument3);

// Loads the plug-in library, calls its entry (named like the library without its
// extension) and unloads it. 1 when the entry was called.
int RunLoaderPlugin(std::FILE* file, int mode);

}  // namespace loaders
