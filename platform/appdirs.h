// Where the program finds itself and where it keeps its files. The Windows program kept its
// INI file, project files and plug-in next to its executable, and the colour schemes in the
// system's "control.ini". Here the program's directory is still the first choice for the
// settings when it is writable; otherwise (an installed, read-only copy) they go to the
// per-user directory $XDG_CONFIG_HOME/korb16/ (default ~/.config/korb16/, created with mode
// 0700). "control.ini" is per user and always lives in that per-user directory.
//
// Tests redirect everything with SetConfigDirOverride or the environment variable
// KORB16_CONFIG_DIR (the setter wins), and may pretend the program lives elsewhere with
// SetProgramDirectory. Deliberately left out: any search of other locations (system-wide
// configuration, the current directory); the program only ever uses these.
#pragma once
#include <string>

namespace platform {

struct AppDirsState {
  std::string programDirOverride;  // empty: the executable's own directory
  std::string configDirOverride;   // empty: KORB16_CONFIG_DIR, else the XDG location
};

AppDirsState& AppDirs();
void ResetAppDirs();

// The executable's full path (from /proc/self/exe) and its directory (no trailing '/').
// Empty when the path cannot be read.
std::string ProgramFilePath();
std::string ProgramDirectory();

// The per-user directory, created (mode 0700) when missing. With an override that
// directory is used (and created) instead. Empty when it cannot be created.
std::string UserConfigDir();

// Where the INI file, project files and other files that lived next to the program go:
// the override if one is set, else the program's directory when writable, else
// UserConfigDir(). No trailing '/'.
std::string SettingsDirectory();
std::string SettingsFilePath(const std::string& fileName);  // SettingsDirectory() + "/" + name

// The per-user "control.ini" (colour schemes).
std::string ControlIniPath();

// Test hooks. An empty string removes the override.
void SetProgramDirectory(const std::string& dir);
void SetConfigDirOverride(const std::string& dir);

// Helpers shared by the services: the directory part of a path ("." when it has none) and
// a mkdir -p whose newly created directories get the given mode. Returns true when the
// directory exists afterwards.
std::string DirectoryOf(const std::string& path);
bool MakeDirectories(const std::string& dir, unsigned mode);

}  // namespace platform
