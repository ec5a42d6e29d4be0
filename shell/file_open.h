// The program's own file-open dialog ("FileOpen"): a name field, the current directory, the
// files of that directory that match the wildcard, and the directories to move to. On
// Linux the old drive entries become two directories of the file system: "[/]" (the root)
// and "[~]" (the home directory); "[..]" is the parent and "[name]" a subdirectory. Names
// are matched without regard to case, as they were on the old file system, and typed
// names may use "\\" or "/".
//
// The dialog never changes the process's current directory: it keeps its own, so there is
// nothing to restore when it closes.
// Deliberately left out: the empty-floppy check (no such drives here).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace shell {

constexpr int kFileOpenRead = 0;
constexpr int kFileOpenCreate = 1;
constexpr unsigned kFileHidden = 0x02;  // attribute mask: list hidden (dot) files too

struct FileSpec {
  int mode = kFileOpenRead;
  unsigned attributes = 0;
  std::string name;       // default name (8 characters)
  std::string extension;  // default extension (3 characters; a leading "." is ignored)
  std::string directory;  // where to start (100 characters); "" = the current directory
  // Filled in by OpenFileDialog on success: the file's directory and name, its full path
  // and the open stream (the caller closes it).
  std::string path;
  std::FILE* file = nullptr;
};

// Runs the dialog; 1 with request->file opened for reading (kFileOpenRead) or created for
// writing (kFileOpenCreate), 0 when the user cancelled.
int OpenFileDialog(platform::HWND parent, FileSpec* request, int mode);

bool HasWildcard(const std::string& name);
// "*" and "?" wildcards, letters compared without regard to case.
bool MatchWildcard(const std::string& pattern, const std::string& name);
// The name with "." and the extension appended when its last component has no ".".
std::string WithDefaultExtension(const std::string& name, const std::string& extension);
// The dialog's two lists for a directory: matching files, sorted; then "[..]" (not at the
// root), the subdirectories as "[name]", and "[/]" and "[~]".
void ListDirectory(const std::string& dir, const std::string& wildcard, unsigned attributes,
                   std::vector<std::string>* files, std::vector<std::string>* dirs);

struct FileOpenState {
  FileSpec* request = nullptr;
  int mode = kFileOpenRead;
  std::string dir;       // the dialog's current directory
  std::string wildcard;  // what the file list shows
};
FileOpenState& FileOpen();
void ResetFileOpen();

platform::BOOL FILEOPENDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

}  // namespace shell
