// The program's directory and the per-user configuration directory (see appdirs.h).
// Nothing is cached: the environment and the overrides are read on every call, so a test
// that changes them sees the change at once, and the calls are rare.
#include "platform/appdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Holds the two directory overrides; an empty string means no override is set.
AppDirsState g_state;

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Stops at one character so that the root survives: "/a//" becomes "/a", and "///" becomes "/".
std::string StripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Creating a file in a directory takes both write and search permission, hence the two access
// bits.
bool IsWritableDirectory(const std::string& dir) {
  struct stat st {};
  if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string HomeDirectory() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return std::string();
}

// The per-user directory without the override; empty when no home is known.
std::string XdgConfigDir() {
  std::string base = EnvValue("XDG_CONFIG_HOME");
  // Relative values are invalid and ignored, as the XDG rules say.
  if (base.empty() || base[0] != '/') {
    std::string home = HomeDirectory();
    if (home.empty()) return std::string();
    base = StripTrailingSlashes(home) + "/.config";
  }
  return StripTrailingSlashes(base) + "/korb16";
}

// The override set in the program wins over the environment variable. Unlike XDG_CONFIG_HOME,
// neither has to be an absolute path.
std::string ConfigOverride() {
  if (!g_state.configDirOverride.empty()) return StripTrailingSlashes(g_state.configDirOverride);
  std::string env = EnvValue("KORB16_CONFIG_DIR");
  return env.empty() ? std::string() : StripTrailingSlashes(env);
}

}  // namespace

AppDirsState& AppDirs() { return g_state; }

void ResetAppDirs() { g_state = AppDirsState{}; }

std::string ProgramFilePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating NUL, so the length has to come from its result.
  return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramDirectory() {
  if (!g_state.programDirOverride.empty()) return StripTrailingSlashes(g_state.programDirOverride);
  std::string exe = ProgramFilePath();
  if (exe.empty()) return std::string();
  return DirectoryOf(exe);
}

// Creates the directory when it is missing, open to its owner only; an empty result means that
// none is known or it could not be made.
std::string UserConfigDir() {
  std::string dir = ConfigOverride();
  if (dir.empty()) dir = XdgConfigDir();
  if (dir.empty() || !MakeDirectories(dir, 0700)) return std::string();
  return dir;
}

std::string SettingsDirectory() {
  std::string over = ConfigOverride();
  // An override that cannot be created gives an empty result instead of falling through to the
  // program's directory.
  if (!over.empty()) return MakeDirectories(over, 0700) ? over : std::string();
  std::string prog = ProgramDirectory();
  if (IsWritableDirectory(prog)) return prog;
  return UserConfigDir();
}

std::string SettingsFilePath(const std::string& fileName) {
  std::string dir = SettingsDirectory();
  if (dir.empty()) return std::string();
  return dir == "/" ? "/" + fileName : dir + "/" + fileName;
}

// Stays in the per-user directory even when SettingsDirectory picks the program's own.
std::string ControlIniPath() {
  std::string dir = UserConfigDir();
  return dir.empty() ? std::string() : dir + "/control.ini";
}

void SetProgramDirectory(const std::string& dir) { g_state.programDirOverride = dir; }

void SetConfigDirOverride(const std::string& dir) { g_state.configDirOverride = dir; }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Works from the top down by recursion: for "/h/x/y" with only "/h" present, it makes "/h/x" and
// then "/h/x/y". Directories that already exist keep their permissions; mode, reduced by the
// umask, applies to each new one.
bool MakeDirectories(const std::string& dir, unsigned mode) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = DirectoryOf(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (!MakeDirectories(parent, mode)) return false;
  }
  if (mkdir(dir.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  // Another process may create the directory between the stat above and mkdir; that counts as
  // success as long as it really is a directory.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
