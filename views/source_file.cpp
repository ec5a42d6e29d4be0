// See source_file.h. The file is never read whole: the table of line offsets grows as the
// window or a search needs lines, and every line is read with one seek.
#include "views/source_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <strings.h>

#include "platform/globalmem.h"
#include "shell/settings.h"
#include "symbols/modules.h"

namespace views {

namespace {

// Finds and opens source files, reads single lines from them and prepares text for display and
// search. FindModuleSource builds candidate names from the recorded file and the configured
// directories, and OpenSourceName tries each in looser and looser spellings. ReadSourceLine needs
// a LineIndex set up by OpenLineIndex: it extends the offset table as far as the wanted line, then
// seeks there. Opened files are left for the caller to close, and CloseLineIndex frees the table.
// The text helpers keep no state between calls.
constexpr size_t kMaxJoinedName = 128;
constexpr size_t kMaxLineRead = 256;

// The entry of dir whose name equals part without regard to case, or "".
std::string CaseInsensitiveEntry(const std::string& dir, const std::string& part) {
  // A directory that cannot be opened counts as having no match. If several entries differ only in
  // case, the first in directory order wins.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// Rebuilds the path component by component with the spelling found on disk: "/Src/MAIN.C" becomes
// "/src/main.c" if those are the entries. One component without a match ends the attempt.
std::FILE* OpenCaseInsensitive(const std::string& name, std::string* opened) {
  std::string path = name[0] == '/' ? "/" : "";
  size_t at = name[0] == '/' ? 1 : 0;
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      path += "../";
      continue;
    }
    std::string dir = path.empty() ? "." : path;
    std::string entry = CaseInsensitiveEntry(dir, part);
    if (entry.empty()) return nullptr;
    path += entry;
    if (end < name.size()) path += '/';
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f && opened) *opened = path;
  return f;
}

// A line from the current position: up to 256 characters, ended by LF, CR or CR LF. False at
// the end of the file with nothing read.
bool ReadLineAt(std::FILE* file, std::string* text) {
  text->clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      // Looks one byte ahead so that CR LF counts as one ending. Any other byte is put back, so
      // the ftell in ReadSourceLine gives the true start of the next line.
      int next = std::fgetc(file);
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      return true;
    }
    // Characters past the limit are read but dropped, so the next line still begins after the line
    // ending.
    if (text->size() < kMaxLineRead) text->push_back(static_cast<char>(c));
  }
  return any;
}

uint32_t* LockTable(const LineIndex& index) { return static_cast<uint32_t*>(platform::GlobalLock(index.table)); }
void UnlockTable(const LineIndex& index) { platform::GlobalUnlock(index.table); }

// Room for one more entry: the table grows by 1000 lines when it is two entries short.
bool MakeRoom(LineIndex& index) {
  // With a capacity of 1000, growth starts at indexed 998. At the maximum size, or when
  // reallocation fails, the old table stays in use and takes another entry as long as indexed + 1
  // is below the capacity.
  if (index.indexed + 2 < index.capacity) return true;
  if (index.capacity >= kLineTableMax) return index.indexed + 1 < index.capacity;
  uint32_t grown = index.capacity + kLineTableStep;
  if (grown > kLineTableMax) grown = kLineTableMax;
  platform::HGLOBAL h = platform::GlobalReAlloc(index.table, grown * 4, platform::GMEM_MOVEABLE);
  if (h == 0) return index.indexed + 1 < index.capacity;
  // The handle may differ and the memory may have moved, so a pointer from an earlier lock must
  // not be kept across this function.
  index.table = h;
  index.capacity = grown;
  return true;
}

}  // namespace

// Tries the name unchanged, then with slashes for backslashes, then without regard to case. opened
// receives the spelling that worked and is left alone on failure.
std::FILE* OpenSourceName(const std::string& given, std::string* opened) {
  if (given.empty()) return nullptr;
  if (std::FILE* f = std::fopen(given.c_str(), "rb")) {
    if (opened) *opened = given;
    return f;
  }
  std::string name = given;
  for (char& c : name) if (c == '\\') c = '/';
  if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
    if (opened) *opened = name;
    return f;
  }
  return OpenCaseInsensitive(name, opened);
}

std::vector<std::string> SourcePaths() {
  std::string setting = shell::ReadSettingText("Paths", "SourceFilePath", "");
  // The last comma and what follows it are cut off, so "src;lib,1" gives src and lib.
  size_t comma = setting.rfind(',');
  if (comma != std::string::npos) setting.resize(comma);
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < setting.size()) {
    size_t end = setting.find_first_of("; \t", at);
    if (end == std::string::npos) end = setting.size();
    if (end > at) paths.push_back(setting.substr(at, end - at));
    at = end + 1;
  }
  return paths;
}

// Tries the recorded name alone, then joined to each search directory, and only then the bare file
// name in each, so a match that keeps the recorded subdirectories wins. On failure name still
// holds the recorded name.
std::FILE* FindModuleSource(uint32_t module, std::string* name) {
  char recorded[160] = "";
  char file[96] = "";
  symbols::GetModuleFullFile(module, recorded, sizeof recorded);
  symbols::GetModuleFile(module, file, sizeof file);
  if (name) *name = recorded;
  if (std::FILE* f = OpenSourceName(recorded)) return f;
  std::string bare = recorded;
  size_t cut = bare.find_last_of("\\/");
  if (cut != std::string::npos) bare = bare.substr(cut + 1);
  std::vector<std::string> paths = SourcePaths();
  const int last = symbols::GetModulePathNumber(module);
  for (int pass = 0; pass < 2; ++pass) {
    const std::string& tail = pass == 0 ? std::string(recorded) : bare;
    std::vector<int> order;
    // The directory stored for this module goes first, and a number outside the list is ignored. A
    // hit in another directory is stored below for the next search.
    if (last >= 0 && last < static_cast<int>(paths.size())) order.push_back(last);
    for (int i = 0; i < static_cast<int>(paths.size()); ++i)
      if (i != last) order.push_back(i);
    for (int i : order) {
      std::string joined = paths[static_cast<size_t>(i)];
      if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') joined += '\\';
      joined += tail;
      if (joined.size() > kMaxJoinedName) continue;
      if (std::FILE* f = OpenSourceName(joined)) {
        if (i != last) symbols::SetModulePathNumber(module, i);
        if (name) *name = joined;
        return f;
      }
    }
  }
  (void)file;
  return nullptr;
}

// Frees any table the index still holds before making a new one. GHND zeroes the memory, which
// gives entry 1 its offset 0; entry 0 is not used.
bool OpenLineIndex(LineIndex& index) {
  CloseLineIndex(index);
  index.table = platform::GlobalAlloc(platform::GHND, kLineTableStep * 4);
  if (index.table == 0) return false;
  index.capacity = kLineTableStep;
  index.indexed = 2;  // entry 1: line 1 at offset 0
  index.eof = 0;
  index.lines = 0;
  return true;
}

void CloseLineIndex(LineIndex& index) {
  if (index.table) platform::GlobalFree(index.table);
  index = LineIndex{};
}

bool ReadSourceLine(std::FILE* file, LineIndex& index, uint32_t n, std::string* text) {
  if (file == nullptr || index.table == 0 || n == 0) return false;
  std::string line;
  // index.indexed - 1 is the highest line whose offset is known.
  while (index.indexed - 1 < n && !index.eof) {
    if (!MakeRoom(index)) return false;
    uint32_t* t = LockTable(index);
    uint32_t start = t[index.indexed - 1];
    UnlockTable(index);
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0 || !ReadLineAt(file, &line)) {
      index.eof = 1;
      // Line indexed - 1 could not be read, so the last real line is the one before it.
      index.lines = index.indexed - 2;
      break;
    }
    long after = std::ftell(file);
    // The position must have advanced at least by the text read. If it has not, or ftell returned
    // -1, indexing stops here for good.
    if (after < static_cast<long>(start + line.size())) {
      std::fprintf(stderr, "Error at line %d: (file pos %ld - %ld)\n", static_cast<int>(index.indexed - 1),
                   static_cast<long>(start), after);
      index.eof = 1;
      index.lines = index.indexed - 2;
      break;
    }
    t = LockTable(index);
    t[index.indexed] = static_cast<uint32_t>(after);
    UnlockTable(index);
    ++index.indexed;
  }
  if (n > index.indexed - 1 || (index.eof && n > index.lines)) return false;
  uint32_t* t = LockTable(index);
  uint32_t start = t[n];
  UnlockTable(index);
  if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0) return false;
  if (!ReadLineAt(file, &line)) {
    // Line n starts at the end of the file: there is no such line.
    if (n == index.indexed - 1) {
      index.eof = 1;
      index.lines = n - 1;
    }
    return false;
  }
  *text = line;
  return true;
}

// Tab stops are the multiples of 8, counted with startColumn included: from column 6 a leading tab
// becomes 2 blanks, from column 8 it becomes 8. The limit can cut a tab short.
std::string ExpandTabs(const std::string& text, int startColumn, size_t limit) {
  std::string out;
  int column = startColumn;
  for (char c : text) {
    if (out.size() >= limit) break;
    if (c == '\t') {
      do {
        out.push_back(' ');
        ++column;
      } while (column % 8 != 0 && out.size() < limit);
    } else {
      out.push_back(c);
      ++column;
    }
  }
  return out;
}

std::string SourceRowText(uint32_t line, const std::string& text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%4d: ", static_cast<int>(line));
  std::string row = prefix;
  // The prefix uses up part of the row limit, so only the remainder is left for the text.
  row += ExpandTabs(text, kLineNumberColumns, static_cast<size_t>(kMaxRowText) - row.size());
  return row;
}

// In "p->len + 1", columns 0 to 5 give "p->len" and column 7 gives "". Dots, brackets and arrows
// continue a word, so "a[i].x" comes back whole. Comment text is skipped, but a comment opened on
// an earlier line is not known here.
std::string CExpressionAt(const std::string& s, int column) {
  bool comment = false;
  size_t i = 0;
  while (i < s.size()) {
    if (comment) {
      if (s.compare(i, 2, "*/") == 0) {
        comment = false;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      comment = true;
      i += 2;
      continue;
    }
    if (s.compare(i, 2, "//") == 0) break;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isalpha(c) || c == '_') {
      size_t start = i;
      while (i < s.size()) {
        unsigned char d = static_cast<unsigned char>(s[i]);
        if (std::isalnum(d) || d == '.' || d == '[' || d == ']' || d == '_') {
          ++i;
        } else if (s.compare(i, 2, "->") == 0) {
          i += 2;
        } else {
          break;
        }
      }
      if (column >= static_cast<int>(start) && column < static_cast<int>(i)) return s.substr(start, i - start);
      continue;
    }
    ++i;
  }
  return "";
}

// Returns the length of the shortest match at the start of t, or -1. For "a*c" on "abcbc", "a"
// leaves position 1, "*" opens 1 to 5, and "c" leaves 3 and 5, so the result is 3. An empty
// pattern gives 0.
int WildcardMatchAt(const char* p, const char* t) {
  // The text positions the pattern read so far can end at, one pattern character at a time:
  // linear in the pattern for each text position, however many "*" the user typed.
  const size_t n = std::strlen(t);
  std::vector<char> at(n + 1, 0), next(n + 1, 0);
  at[0] = 1;
  for (; *p; ++p) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t i = 0; i <= n; ++i) {
      if (!at[i]) continue;
      if (*p == '*') {
        // Opening everything from the first live position on already covers the later ones, so the
        // loop can stop.
        for (size_t j = i; j <= n; ++j) next[j] = 1;
        any = true;
        break;
      }
      if (i < n && (*p == '?' || *p == t[i])) {
        next[i + 1] = 1;
        any = true;
      }
    }
    if (!any) return -1;
    at.swap(next);
  }
  for (size_t i = 0; i <= n; ++i)
    if (at[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace views
