// The default paths (section "Paths": "LoadFilePath", "SourceFilePath", "EmulatorPath",
// each a path, a comma and an extension; "#SUNE" when never configured), the rule that adds
// the directory of every loaded file to the source path list, and the "Paths" dialog.
//
// Paths are stored as they were given. Reading accepts both "\\" and "/" and hands the path
// back with "/" (a trailing one added), so every file the program opens is found with "/".
// Deliberately left out: "LoadFile" (the load command keeps it) and searching the source
// list for a file (the source window does that).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

enum PathIndex { kLoadFilePath = 0, kSourceFilePath = 1, kEmulatorPath = 2 };

struct PathsState {
  unsigned generation = 0;  // counts the changes made by the dialog (the source window re-reads)
};
PathsState& Paths();
void ResetPaths();

const char* PathKey(int index);            // "LoadFilePath", "SourceFilePath", "EmulatorPath"
const char* DefaultExtension(int index);   // ".S19", ".asm", ""

// The path (with "/" separators and a trailing "/", "" for an empty path) and extension of
// a path setting. Never configured: the current directory and the default extension, and
// the result is 0. A missing extension gives ".*"; one of 5 characters or more gives "".
int ReadPath(int index, std::string* path, std::string* extension);
// After a file was loaded from a directory: writes "%.110s,%.4s" (a longer path is cut
// with a warning). For the load path a new directory is also added to the source list.
// Returns 1 when the setting was written.
int SavePath(int index, const char* path, const char* extension);
// 1 when any of the three paths was never configured.
int PathsNeverConfigured();

// The source list rule: dir appended after ";", or the list replaced by dir alone when
// list and dir together have 254 characters or more. A directory already in the list
// (entries separated by ";" or blanks, "\\" and "/" alike, trailing separators ignored)
// leaves the list as it is.
std::string AddSourceDirectory(const std::string& list, const std::string& dir);

// The "Paths" dialog (template "PATHS").
platform::BOOL PATHSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                            platform::LPARAM lParam);
int PathsDialog(platform::HWND frame);

}  // namespace shell
