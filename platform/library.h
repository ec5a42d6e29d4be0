// Dynamic libraries: LoadLibrary, GetProcAddress and FreeLibrary over dlopen, and the
// program's own file name. The only library the program loads is its loader plug-in, which
// lives next to the executable; so a name without a directory (or any relative name) is looked
// up in the program's directory only and never through the system's library search path, and
// a name ending in ".DLL" (any case), or with no extension at all, loads the ".so" of the
// same base name there. Libraries
// are opened with RTLD_NOW | RTLD_LOCAL: a missing symbol fails the load at once, and a
// plug-in's symbols never leak into the program's name space.
//
// Results follow the Win32 form, which this program's callers test: 0 for a failed load.
// The reason of the last failure is kept as text (LibraryLastError). Deliberately left out:
// load-time reference counting of our own (dlopen counts), and resources inside libraries.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace platform {

struct LibraryState {
  std::string lastError;  // empty when the last call succeeded
};

LibraryState& Library();
void ResetLibrary();

HMODULE LoadLibrary(const char* name);
void* GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);
// The full path of the executable (module 0) or of a loaded library; characters copied,
// cut to size - 1; 0 on failure.
int GetModuleFileName(HMODULE module, char* buffer, int size);

const char* LibraryLastError();

// The path LoadLibrary would open for a name (see above).
std::string LibraryPath(const char* name);

}  // namespace platform
