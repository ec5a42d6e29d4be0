// The search for shipped files; see data_files.h.
#include "platform/data_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/appdirs.h"

#ifndef KORB16_INSTALL_DATADIR
// Builds an ordered list of directories and returns the first regular file found under one of
// them. Search makes the list for both data files and plug-ins, and First walks it, so the order
// of the Add calls is the priority. The list is rebuilt on each lookup, so nothing is cached.
// These paths are defaults that a build may define differently.
#define KORB16_INSTALL_DATADIR "/usr/share/korb16"
#endif
#ifndef KORB16_INSTALL_PLUGINDIR
#define KORB16_INSTALL_PLUGINDIR "/usr/lib/korb16"
#endif
// The install directories relative to the directory of the installed program.
#ifndef KORB16_RELATIVE_DATADIR
#define KORB16_RELATIVE_DATADIR "../share/korb16"
#endif
#ifndef KORB16_RELATIVE_PLUGINDIR
#define KORB16_RELATIVE_PLUGINDIR "../lib/korb16"
#endif

namespace platform {

namespace {

// "bin/../share/korb16" becomes "share/korb16" when the directory exists, so that
// messages name the place plainly.
std::string Plain(const std::string& dir) {
  if (dir.find("/..") == std::string::npos) return dir;
  char resolved[PATH_MAX];
  // When the path cannot be resolved, usually because it does not exist, it stays as written; the
  // later file test then finds nothing there.
  return ::realpath(dir.c_str(), resolved) ? std::string(resolved) : dir;
}

void Add(std::vector<std::string>* dirs, const std::string& raw) {
  const std::string dir = Plain(raw);
  // Comparing after Plain merges different spellings: for a program in /usr/bin, the relative and
  // the absolute data directory both become /usr/share/korb16. The earlier entry keeps its place.
  if (dir.empty() || std::find(dirs->begin(), dirs->end(), dir) != dirs->end()) return;
  dirs->push_back(dir);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool IsFile(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> Search(const char* relativeInstall, const char* absoluteInstall, bool withEnvironment) {
  std::vector<std::string> dirs;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KORB16_DATA_DIR"); withEnvironment && env && *env) Add(&dirs, env);
  const std::string program = ProgramDirectory();
  if (!program.empty()) {
    Add(&dirs, program);
    Add(&dirs, Join(program, relativeInstall));
  }
  Add(&dirs, absoluteInstall);
  return dirs;
}

std::string First(const std::vector<std::string>& dirs, const std::string& relative) {
  // Refuses absolute names and any name containing "..", even inside a file name such as "a..b",
  // so that lookups stay below the listed directories.
  if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos) return std::string();
  for (const std::string& dir : dirs) {
    const std::string path = Join(dir, relative);
    if (IsFile(path)) return path;
  }
  return std::string();
}

}  // namespace

std::vector<std::string> DataDirectories() {
  return Search(KORB16_RELATIVE_DATADIR, KORB16_INSTALL_DATADIR, true);
}

std::string FindDataFile(const std::string& relative) { return First(DataDirectories(), relative); }

std::vector<std::string> PluginDirectories() {
  // Passing false keeps KORB16_DATA_DIR out of the plug-in search; it redirects data files only.
  return Search(KORB16_RELATIVE_PLUGINDIR, KORB16_INSTALL_PLUGINDIR, false);
}

std::string FindPluginFile(const std::string& name) { return First(PluginDirectories(), name); }

}  // namespace platform
