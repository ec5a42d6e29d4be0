// The compiler's environment as the loader sees it: the "Default.Env" files (looked up
// most recent first), variables such as HIPATH and OBJPATH, the search for a file
// through a directory list with recursive "*" entries, and the exclusion list. Names may
// use "\\" or "/"; files are opened with "/". A recursive search visits each directory
// once (by device and inode), so symbolic-link loops end, and keeps every path within 95
// characters, as the list entries are.
// Deliberately left out: writing environment files.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>

#include "plugin/vetra_internal.h"

namespace vetra {
namespace {

constexpr size_t kMaxPathEntry = 95;

std::string Slashes(std::string s) {
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

std::string Join(const std::string& dir, const std::string& name) {
  // Without this an empty directory would turn a relative name into one at the root.
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool HasDirectory(const std::string& name) {
  return name.find('/') != std::string::npos || (name.size() > 1 && name[1] == ':');
}

bool IsDirectory(const std::string& path, std::pair<dev_t, ino_t>* id) {
  struct stat info;
  // stat follows links, so a linked directory reports its target's device and inode; the visited
  // set relies on that to break loops.
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (id) *id = {info.st_dev, info.st_ino};
  return true;
}

using Visited = std::set<std::pair<dev_t, ino_t>>;

bool SearchTree(const std::string& dir, const std::string& name, Visited& visited, std::string& found,
                std::vector<uint8_t>& contents) {
  std::pair<dev_t, ino_t> id;
  if (!IsDirectory(dir, &id) || !visited.insert(id).second) return false;
  const std::string here = Join(dir, name);
  if (here.size() <= kMaxPathEntry && ReadWholeFile(here, contents)) {
    found = here;
    return true;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  // Names are collected and the directory closed before descending, so the recursion does not hold
  // an open handle per level.
  std::vector<std::string> subdirs;
  while (const dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    const std::string path = Join(dir, entry);
    if (path.size() <= kMaxPathEntry && IsDirectory(path, nullptr)) subdirs.push_back(path);
  }
  closedir(d);
  for (const std::string& sub : subdirs) {
    if (SearchTree(sub, name, visited, found, contents)) return true;
  }
  return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents) {
  struct stat info;
  // Opening a directory as a stream can succeed on some systems, hence the check for a regular
  // file. An empty file still counts as read.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string ExtractFirstPath(const std::string& path) {
  const size_t end = path.find_first_of(" ;");
  std::string first = Slashes(path.substr(0, end));
  if (!first.empty() && first.back() != '/') first += '/';
  return first;
}

std::string BaseFileName(const std::string& name) {
  const std::string s = Slashes(name);
  size_t start = s.find_last_of('/');
  start = start == std::string::npos ? 0 : start + 1;
  // A drive prefix with no slash after it is cut as well: "A:FOO.C" gives "FOO.C".
  if (start == 0 && s.size() > 1 && s[1] == ':') start = 2;
  return s.substr(start);
}

bool HasExtension(const std::string& name) { return BaseFileName(name).find('.') != std::string::npos; }

void HE_Init(const std::string& loadPath, const std::string& srcPath) {
  VetraState& st = St();
  st.env.clear();
  const std::pair<std::string, const char*> files[] = {
      {Join(loadPath, "Default.Env"), "Default1"}, {Join(srcPath, "Default.Env"), "Default2"},
      {"Default.Env", "Default"}};
  for (const auto& [path, key] : files) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) continue;
    // Each file goes to the front, so the current directory's is searched first, then the source
    // path's, then the load path's.
    st.env.insert(st.env.begin(), EnvText{key, std::string(bytes.begin(), bytes.end())});
  }
}

std::string HE_GetString(const std::string& name) {
  for (const EnvText& e : St().env) {
    const std::string& t = e.text;
    size_t line = 0;
    while (line < t.size()) {
      size_t end = line;
      while (end < t.size() && static_cast<unsigned char>(t[end]) >= 0x20) ++end;
      // The name must start the line and be followed directly by "=". For HIPATH in "HIPATH=a;b"
      // the value begins at 7 and has 10 - 6 - 1 = 3 characters. An empty value is returned too,
      // without trying the process environment.
      if (end - line > name.size() && t.compare(line, name.size(), name) == 0 && t[line + name.size()] == '=') {
        return t.substr(line + name.size() + 1, end - line - name.size() - 1);
      }
      line = end + 1;
    }
  }
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

bool FE_fopen(const std::string& name, const char* extension, const char* variable, const char* directory,
              std::string& foundPath, std::vector<uint8_t>& contents) {
  std::string n = Slashes(name);
  if (n.empty()) return false;
  if (extension && !HasExtension(n)) n += std::string(".") + extension;
  if (directory) {
    const std::string path = HasDirectory(n) ? n : Join(Slashes(directory), n);
    if (!ReadWholeFile(path, contents)) return false;
    foundPath = path;
    return true;
  }
  if (ReadWholeFile(n, contents)) {
    foundPath = n;
    return true;
  }
  if (!variable) return false;
  const std::string list = HE_GetString(variable);
  size_t at = 0;
  // The position ends one past the list: for "a;b" it goes 0, 2, 4. An empty entry, as from ";;",
  // is skipped and does not mean the current directory.
  while (at <= list.size()) {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    std::string entry = Slashes(list.substr(at, end - at));
    if (entry.size() > kMaxPathEntry) entry.resize(kMaxPathEntry);
    at = end + 1;
    if (entry.empty()) continue;
    if (entry[0] == '*') {
      Visited visited;
      if (SearchTree(entry.substr(1).empty() ? "." : entry.substr(1), BaseFileName(n), visited, foundPath,
                     contents)) {
        return true;
      }
      continue;
    }
    // The list search drops any directory in the name: "sub/x.h" is looked up as "x.h" in each
    // entry.
    const std::string path = Join(entry, BaseFileName(n));
    if (ReadWholeFile(path, contents)) {
      foundPath = path;
      return true;
    }
  }
  return false;
}

void LoadExcludeList() {
  std::string found;
  std::vector<uint8_t> bytes;
  // Cleared first, so a failed load leaves nothing excluded rather than the previous list.
  St().exclude.clear();
  if (!FE_fopen("EXCLUDE.TXT", nullptr, "HIPATH", nullptr, found, bytes)) return;
  std::string text = " ";
  for (uint8_t b : bytes) text += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
  St().exclude = text;
}

bool IsExcluded(const std::string& upperName) {
  const std::string& t = St().exclude;
  if (upperName.empty() || t.empty()) return false;
  // Only whole words count. In " FOOBAR FOO" the search for "FOO" hits at 1, is refused because B
  // follows, and goes on to 8, where the match runs to the end of the text.
  for (size_t at = t.find(upperName); at != std::string::npos; at = t.find(upperName, at + 1)) {
    const bool before = at == 0 || static_cast<unsigned char>(t[at - 1]) <= 32;
    const size_t after = at + upperName.size();
    const bool behind = after >= t.size() || static_cast<unsigned char>(t[after]) <= 32;
    if (before && behind) return true;
  }
  return false;
}

}  // namespace vetra
