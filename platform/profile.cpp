// Private-profile files (see profile.h for the rules). A file is held as its raw lines; every
// query classifies the lines again, which keeps unknown lines untouched for free and is cheap
// for settings files of a few hundred lines. Reads go through a small cache keyed by the
// file's path, modification time, size and inode, so a file changed behind our back (by an
// editor, or a rename of a new copy) is parsed again; a file changed in the last seconds is
// always read again, because its time alone cannot show a second change in the same tick.
#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>

#include "platform/appdirs.h"

namespace platform {

namespace {

ProfileState g_state;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

enum class LineKind { Other, Section, Key };

struct Line {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section name or key
  std::string_view value;  // key lines: the trimmed value, quotes still on
};

Line Classify(const std::string& raw, bool first) {
  std::string_view s(raw);
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  if (first && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  s = Trim(s);
  Line line;
  if (s.empty() || s.front() == ';') return line;
  if (s.front() == '[') {
    std::string_view rest = s.substr(1);
    size_t close = rest.find(']');
    line.kind = LineKind::Section;
    line.name = Trim(close == std::string_view::npos ? rest : rest.substr(0, close));
    return line;
  }
  size_t eq = s.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = LineKind::Key;
  line.name = Trim(s.substr(0, eq));
  line.value = Trim(s.substr(eq + 1));
  return line;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

ProfileFile Parse(const std::string& bytes) {
  ProfileFile f;
  f.finalNewline = bytes.empty() || bytes.back() == '\n';
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    if (nl == std::string::npos) {
      f.lines.push_back(bytes.substr(start));
      break;
    }
    f.lines.push_back(bytes.substr(start, nl - start));
    start = nl + 1;
  }
  f.crlf = !f.lines.empty() && !f.lines[0].empty() && f.lines[0].back() == '\r';
  return f;
}

std::string Serialize(const ProfileFile& f) {
  std::string out;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    out += f.lines[i];
    if (i + 1 < f.lines.size() || f.finalNewline) out += '\n';
  }
  return out;
}

enum class LoadResult { Ok, Missing, Error };

LoadResult ReadWholeFile(const std::string& path, std::string& bytes, struct stat& st) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Error;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = why;
    return LoadResult::Error;
  }
  bytes.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int why = errno;
      close(fd);
      errno = why;
      return LoadResult::Error;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return LoadResult::Ok;
}

void Remember(const std::string& path, const struct stat& st, const ProfileFile& f) {
  ProfileCacheEntry& e = g_state.cache[path];
  e.mtime = st.st_mtim;
  e.size = static_cast<int64_t>(st.st_size);
  e.inode = static_cast<uint64_t>(st.st_ino);
  // File times advance in coarse steps, so a file rewritten in place with the same size
  // within one step looks unchanged. Only a file whose time is safely in the past is trusted
  // from the cache; a recently changed one is read again until then.
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  e.stable = st.st_mtim.tv_sec + 2 < now.tv_sec;
  e.file = f;
}

// The parsed file, from the cache when it is still current. A missing file is empty.
const ProfileFile* Load(const std::string& path, LoadResult* result) {
  static const ProfileFile kEmpty;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    auto it = g_state.cache.find(path);
    if (it != g_state.cache.end() && it->second.stable &&
        it->second.size == static_cast<int64_t>(st.st_size) &&
        it->second.inode == static_cast<uint64_t>(st.st_ino) &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
      *result = LoadResult::Ok;
      return &it->second.file;
    }
  }
  std::string bytes;
  *result = ReadWholeFile(path, bytes, st);
  if (*result != LoadResult::Ok) {
    g_state.cache.erase(path);
    return &kEmpty;
  }
  Remember(path, st, Parse(bytes));
  return &g_state.cache[path].file;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void Fail(const std::string& why) { g_state.lastError = why; }
void FailErrno(const char* what) { g_state.lastError = std::string(what) + ": " + std::strerror(errno); }

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Our temporary files for path are "." + its name + "." + six letters or digits (mkstemp). A
// run killed while writing leaves one behind; one older than a minute belongs to no write in
// progress and is removed.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = "." + base + ".";
  const time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool letters = true;
    for (size_t i = prefix.size(); i < name.size(); ++i) letters = letters && std::isalnum(static_cast<unsigned char>(name[i]));
    if (!letters) continue;
    const std::string full = dir + "/" + name;
    struct stat st {};
    if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && now - st.st_mtime > 60) {
      unlink(full.c_str());
    }
  }
  closedir(d);
}

}  // namespace

bool ReplaceProfileFile(const std::string& requested, const std::string& bytes) {
  std::string path = requested;
  // A symbolic link is written through to its file when that lies in the same directory; a
  // link to anywhere else (planted, or left over) is not followed, nor replaced.
  struct stat lst {};
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char real[PATH_MAX];
    char realDir[PATH_MAX];
    if (!realpath(path.c_str(), real)) {
      FailErrno("it is a symbolic link that leads nowhere");
      return false;
    }
    const std::string linkDir = DirectoryOf(path);
    if (!realpath(linkDir.c_str(), realDir) || DirectoryOf(real) != realDir) {
      Fail("it is a symbolic link to another directory");
      return false;
    }
    path = real;
  } else if (lstat(path.c_str(), &lst) == 0 && S_ISDIR(lst.st_mode)) {
    Fail("it is a directory");
    return false;
  }
  std::string dir = DirectoryOf(path);
  std::string base = BaseOf(path);
  RemoveStaleTemporaries(dir, base);
  std::string tmpl = (dir == "/" ? std::string() : dir) + "/." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());  // O_CREAT | O_EXCL: never an existing file or link
  if (fd < 0) {
    FailErrno("no temporary file in its directory");
    return false;
  }
  mode_t mode;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  if (!ok) FailErrno("writing failed");
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(name.data());
    return false;
  }
  if (g_state.writeHook && !g_state.writeHook(name.data())) return false;
  if (rename(name.data(), path.c_str()) != 0) {
    FailErrno("it could not be replaced");
    unlink(name.data());
    return false;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

namespace {

// Copies a zero-separated list ("a\0b\0" plus the final zero) with the Windows cut rule.
int CopyList(const std::string& list, char* buffer, int size) {
  size_t n = static_cast<size_t>(size);
  if (list.size() + 1 <= n) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    if (list.empty() && n >= 2) buffer[1] = '\0';
    return static_cast<int>(list.size());
  }
  if (n < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), n - 2);
  buffer[n - 2] = '\0';
  buffer[n - 1] = '\0';
  return size - 2;
}

int CopyValue(std::string_view value, char* buffer, int size) {
  size_t n = std::min(value.size(), static_cast<size_t>(size) - 1);
  if (n > 0) std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string Terminated(const ProfileFile& f, std::string text) {
  if (f.crlf) text += '\r';
  return text;
}

// Calls fn(index, classified line) for every line inside a section of that name (not for the
// headers); fn returns false to stop.
template <typename Fn>
void ForEachInSection(const ProfileFile& f, std::string_view section, Fn fn) {
  bool inside = false;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    Line line = Classify(f.lines[i], i == 0);
    if (line.kind == LineKind::Section) {
      inside = SameName(line.name, section);
      continue;
    }
    if (inside && !fn(i, line)) return;
  }
}

}  // namespace

ProfileState& Profile() { return g_state; }

void ResetProfile() { g_state = ProfileState{}; }

void SetProfileWriteHook(ProfileWriteHook hook) { g_state.writeHook = hook; }

std::string ResolveProfilePath(const char* fileName) {
  if (!fileName || !*fileName) return std::string();
  std::string name(fileName);
  if (name.find('/') != std::string::npos) return name;
  std::string dir = UserConfigDir();
  if (dir.empty()) return std::string();
  return dir + "/" + name;
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
  if (!buffer || size <= 0) return 0;
  static const ProfileFile kNoFile;
  std::string path = ResolveProfilePath(fileName);
  LoadResult loaded = LoadResult::Missing;
  const ProfileFile& f = path.empty() ? kNoFile : *Load(path, &loaded);

  if (!section) {
    std::string list;
    std::vector<std::string_view> seen;
    for (size_t i = 0; i < f.lines.size(); ++i) {
      Line line = Classify(f.lines[i], i == 0);
      if (line.kind != LineKind::Section) continue;
      bool dup = false;
      for (auto s : seen) dup = dup || SameName(s, line.name);
      if (dup) continue;
      seen.push_back(line.name);
      list.append(line.name);
      list.push_back('\0');
    }
    return CopyList(list, buffer, size);
  }
  std::string_view sect = Trim(section);
  if (!key) {
    std::string list;
    std::vector<std::string_view> seen;
    ForEachInSection(f, sect, [&](size_t, const Line& line) {
      if (line.kind != LineKind::Key) return true;
      if (line.name.empty()) return true;  // an empty name would end the list early
      for (auto s : seen) {
        if (SameName(s, line.name)) return true;
      }
      seen.push_back(line.name);
      list.append(line.name);
      list.push_back('\0');
      return true;
    });
    return CopyList(list, buffer, size);
  }
  std::string_view wanted = Trim(key);
  bool found = false;
  std::string_view value;
  ForEachInSection(f, sect, [&](size_t, const Line& line) {
    if (line.kind == LineKind::Key && SameName(line.name, wanted)) {
      found = true;
      value = Unquote(line.value);
      return false;
    }
    return true;
  });
  if (found) return CopyValue(value, buffer, size);
  std::string_view def = defaultValue ? std::string_view(defaultValue) : std::string_view();
  while (!def.empty() && IsBlank(def.back())) def.remove_suffix(1);
  return CopyValue(def, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  char buf[64];
  // A unique marker tells "not found" apart from a value; it cannot occur in a value because
  // values never contain a line break.
  int n = GetPrivateProfileString(section, key, "\n", buf, sizeof buf, fileName);
  if ((n == 1 && buf[0] == '\n') || n == 0) return static_cast<UINT>(defaultValue);
  const char* p = buf;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > static_cast<long long>(UINT_MAX)) break;
  }
  if (negative) v = -v;
  return static_cast<UINT>(v);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
  if (!section) {
    // All three null asks Windows to flush its cache; ours is always written through.
    if (!key && !value) {
      g_state.cache.clear();
      return TRUE;
    }
    return FALSE;
  }
  g_state.lastError.clear();
  std::string path = ResolveProfilePath(fileName);
  if (path.empty()) {
    Fail("it has no name");
    return FALSE;
  }
  std::string_view sect = Trim(section);
  if (HasLineBreak(sect) || sect.find(']') != std::string_view::npos) {
    Fail("a section name holds \"]\" or a line break");
    return FALSE;
  }
  std::string_view k = key ? Trim(key) : std::string_view();
  if (key && (HasLineBreak(k) || k.find('=') != std::string_view::npos ||
              (!k.empty() && (k.front() == '[' || k.front() == ';')))) {
    Fail("a name holds \"=\" or a line break, or starts with \"[\" or \";\"");
    return FALSE;
  }
  if (value && HasLineBreak(value)) {
    Fail("a value holds a line break");
    return FALSE;
  }

  // Write to the file a symbolic link in the same directory points at, not over the link
  // (ReplaceProfileFile refuses links to anywhere else).
  char real[PATH_MAX];
  char realDir[PATH_MAX];
  struct stat lst {};
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && realpath(path.c_str(), real) &&
      realpath(DirectoryOf(path).c_str(), realDir) && DirectoryOf(real) == realDir) {
    path = real;
  }

  LoadResult loaded = LoadResult::Missing;
  ProfileFile f = *Load(path, &loaded);
  if (loaded == LoadResult::Error) {
    FailErrno("it cannot be read");
    return FALSE;
  }
  const std::string before = Serialize(f);

  if (!key) {
    std::vector<std::string> kept;
    bool inside = false;
    for (size_t i = 0; i < f.lines.size(); ++i) {
      Line line = Classify(f.lines[i], i == 0);
      if (line.kind == LineKind::Section) inside = SameName(line.name, sect);
      if (!inside) kept.push_back(f.lines[i]);
    }
    f.lines.swap(kept);
  } else if (!value) {
    std::vector<size_t> doomed;
    ForEachInSection(f, sect, [&](size_t i, const Line& line) {
      if (line.kind == LineKind::Key && SameName(line.name, k)) doomed.push_back(i);
      return true;
    });
    for (size_t j = doomed.size(); j-- > 0;) f.lines.erase(f.lines.begin() + static_cast<long>(doomed[j]));
  } else {
    std::string text = std::string(k) + "=" + value;
    bool replaced = false;
    size_t insertAt = SIZE_MAX;
    bool sectionSeen = false;
    bool inside = false;
    for (size_t i = 0; i < f.lines.size() && !replaced; ++i) {
      Line line = Classify(f.lines[i], i == 0);
      if (line.kind == LineKind::Section) {
        if (inside) break;  // past the end of the first matching section
        inside = SameName(line.name, sect);
        if (inside) {
          sectionSeen = true;
          insertAt = i + 1;
        }
        continue;
      }
      if (!inside) continue;
      if (line.kind == LineKind::Key && SameName(line.name, k)) {
        // Keep the key's spelling as the file has it.
        f.lines[i] = Terminated(f, std::string(line.name) + "=" + value);
        replaced = true;
      } else if (!Trim(f.lines[i]).empty() && Trim(f.lines[i]) != "\r") {
        insertAt = i + 1;
      }
    }
    if (!replaced) {
      // Whatever follows gets a line end of its own.
      f.finalNewline = true;
      if (sectionSeen) {
        f.lines.insert(f.lines.begin() + static_cast<long>(insertAt), Terminated(f, text));
      } else {
        if (!f.lines.empty() && !Trim(f.lines.back()).empty() && Trim(f.lines.back()) != "\r") {
          f.lines.push_back(Terminated(f, ""));
        }
        f.lines.push_back(Terminated(f, "[" + std::string(sect) + "]"));
        f.lines.push_back(Terminated(f, text));
      }
    }
  }

  const std::string after = Serialize(f);
  if (after == before) return TRUE;
  if (!ReplaceProfileFile(path, after)) {
    g_state.cache.erase(path);
    return FALSE;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    Remember(path, st, f);
  } else {
    g_state.cache.erase(path);
  }
  return TRUE;
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, "win.ini");
}

UINT GetProfileInt(const char* section, const char* key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, "win.ini");
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, "win.ini");
}

}  // namespace platform
