// The "FileOpen" dialog: directory listing, wildcard refresh, default extension, and the
// questions and errors of opening or creating the chosen file.
#include "shell/file_open.h"

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "platform/win.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"

namespace shell {

using namespace platform;

namespace {
constexpr int kNameField = 1236;
constexpr int kPathText = 1237;
constexpr int kFileList = 1238;
constexpr int kDirList = 1239;
constexpr int kHelpButton = 998;
constexpr int kHelpTopic = 1020;
// A full Linux path may be as long as the system allows; the 64 characters of old were a
// DOS limit, and a path from a deep directory would be refused.
constexpr size_t kLongestSpec = PATH_MAX - 1;

// stat follows symbolic links, so a link to a directory counts as a directory.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True for anything stat can reach, directories included; a link whose target is gone counts as
// absent.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like a missing one.
  return home && *home ? home : "/";
}

std::string CurrentDirectory() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

std::string Join(const std::string& dir, const std::string& name) {
  // An empty dir returns the name alone, and the check for a final "/" keeps the root from giving
  // "//name".
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The path with "/" separators, "~" for the home directory, relative paths taken from base,
// "." and ".." resolved and no trailing "/".
std::string Resolve(const std::string& base, std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // Only "~" alone or before a "/" is replaced; "~name" stays an ordinary relative name.
  if (path == "~" || path.rfind("~/", 0) == 0) path = HomeDirectory() + path.substr(1);
  // An empty path resolves to base itself.
  std::string full = path.empty() || path[0] != '/' ? Join(base, path) : path;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= full.size()) {
    size_t end = full.find('/', at);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    // ".." drops the part before it, so "../x" from "/a/b" gives "/a/x"; at the root there is
    // nothing to drop and it is ignored. This works on the text alone, without looking at links on
    // the disk.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  // With no parts left the result is the root.
  return out.empty() ? "/" : out;
}

std::string PlainExtension(const std::string& extension) {
  return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

// An extension of "s19" or ".s19" gives "*.s19"; without one every name is listed.
std::string DefaultWildcard(const FileSpec& request) {
  std::string ext = PlainExtension(request.extension);
  return ext.empty() ? "*" : "*." + ext;
}

std::string ListText(HWND dialog, int id, int index) {
  LRESULT n = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // The list box answers with a negative value for an index it does not have.
  if (n < 0) return "";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

// Fills the path text and both lists from the state's directory and wildcard, so callers must set
// those first.
void Refresh(HWND dialog) {
  FileOpenState& s = FileOpen();
  std::vector<std::string> files, dirs;
  ListDirectory(s.dir, s.wildcard, s.request ? s.request->attributes : 0, &files, &dirs);
  SetDlgItemText(dialog, kPathText, s.dir.c_str());
  SendDlgItemMessage(dialog, kFileList, LB_RESETCONTENT, 0, 0);
  for (const std::string& f : files) {
    SendDlgItemMessage(dialog, kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  }
  SendDlgItemMessage(dialog, kDirList, LB_RESETCONTENT, 0, 0);
  for (const std::string& d : dirs) {
    SendDlgItemMessage(dialog, kDirList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
  }
}

// Moves the dialog to a directory; false (with the error shown) when it cannot be listed.
bool ChangeDirectory(HWND dialog, const std::string& dir) {
  // Opening the directory as well as checking its type catches one that exists but may not be
  // read. The state changes only after this succeeds, so on an error the dialog stays where it
  // was.
  DIR* d = IsDirectory(dir) ? ::opendir(dir.c_str()) : nullptr;
  if (d == nullptr) {
    ErrorBox("Invalid file specification:\n%s", dir.c_str());
    return false;
  }
  ::closedir(d);
  FileOpen().dir = dir;
  Refresh(dialog);
  return true;
}

void DirectoryChosen(HWND dialog) {
  LRESULT sel = SendDlgItemMessage(dialog, kDirList, LB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  std::string entry = ListText(dialog, kDirList, static_cast<int>(sel));
  // ListDirectory writes directories as "[name]", so a usable entry has both brackets and at least
  // one character between them.
  if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return;
  std::string name = entry.substr(1, entry.size() - 2);
  const std::string& dir = FileOpen().dir;
  // "/" and "~" are the fixed entries at the end of the list. The rest are taken from the current
  // directory, so "[..]" in "/a/b" leads to "/a".
  std::string target = name == "/" ? "/" : name == "~" ? HomeDirectory() : Resolve(dir, name);
  ChangeDirectory(dialog, target);
}

// The one entry of dir whose name differs from name only in case ("a.S19" finds "a.s19",
// as the old file system did), or name itself when there is none or more than one.
std::string CaseInsensitiveMatch(const std::string& dir, const std::string& name) {
  std::string found;
  int count = 0;
  if (DIR* h = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(h)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        found = e->d_name;
        ++count;
      }
    }
    ::closedir(h);
  }
  // With both "A.S19" and "a.s19" present, "a.S19" is ambiguous and comes back unchanged.
  return count == 1 ? found : name;
}

std::string FileInfo(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  char when[32] = "";
  std::tm tm{};
  time_t t = st.st_mtime;
  if (localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%lld bytes, %s", static_cast<long long>(st.st_size), when);
  return text;
}

// OK: a wildcard or directory refreshes the lists; a file name is opened or created.
// Returns true when the dialog ends.
bool Accept(HWND dialog) {
  FileOpenState& s = FileOpen();
  // Holds one character more than the limit plus the terminating null, so that a text that is too
  // long can be told from one that just fits.
  std::string text(kLongestSpec + 2, '\0');
  text.resize(static_cast<size_t>(GetDlgItemText(dialog, kNameField, text.data(), static_cast<int>(text.size()))));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  if (text.empty()) return false;
  if (text.size() > kLongestSpec) {
    MessageBoxCaption("Directory search error", "File specification too long (%d)?", static_cast<int>(text.size()));
    return false;
  }
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  size_t slash = text.find_last_of('/');
  // The "/" stays with the directory part, so "/prog" yields "/" and not an empty part, which
  // would mean the dialog's current directory.
  std::string dirPart = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  std::string namePart = slash == std::string::npos ? text : text.substr(slash + 1);
  std::string dir = dirPart.empty() ? s.dir : Resolve(s.dir, dirPart);
  if (!dirPart.empty() && !IsDirectory(dir)) {
    ErrorBox("Invalid file specification:\n%s", text.c_str());
    return false;
  }
  // A name that leads to a directory moves the dialog there instead of being opened. Names with
  // wildcards are left out of the directory test and handled below.
  if (namePart.empty() || namePart == "." || namePart == ".." || namePart == "~" ||
      (!HasWildcard(namePart) && IsDirectory(Resolve(dir, namePart)))) {
    std::string target = namePart.empty() ? dir : namePart == "~" ? HomeDirectory() : Resolve(dir, namePart);
    // The typed directory name is replaced by the wildcard now in use, so another OK just lists
    // again.
    if (ChangeDirectory(dialog, target)) SetDlgItemText(dialog, kNameField, s.wildcard.c_str());
    return false;
  }
  if (HasWildcard(namePart)) {
    // Must be set before ChangeDirectory, whose refresh lists with it.
    s.wildcard = namePart;
    if (dir != s.dir) {
      if (!ChangeDirectory(dialog, dir)) return false;
    } else {
      Refresh(dialog);
    }
    SetDlgItemText(dialog, kNameField, namePart.c_str());
    return false;
  }
  // From here on the text names a file: "prog" with the extension "s19" becomes "prog.s19".
  std::string name = WithDefaultExtension(namePart, s.request ? s.request->extension : std::string());
  // An exact match wins, and the search ignoring case is a fallback for reading. When creating,
  // the name is kept as typed.
  if (s.mode == kFileOpenRead && !Exists(Join(dir, name))) name = CaseInsensitiveMatch(dir, name);
  std::string full = Join(dir, name);
  if (s.mode == kFileOpenRead && !Exists(full)) {
    ErrorBox("Can't find file:\n%s", full.c_str());
    return false;
  }
  if (s.mode == kFileOpenCreate && Exists(full)) {
    std::string info = FileInfo(full);
    // Any answer but Yes keeps the dialog open, with the name still in the field.
    if (QuestionBox(4, "Overwrite file %s?\nPath: %s\n%s", name.c_str(), dir.c_str(), info.c_str()) != IDYES) {
      return false;
    }
  }
  // "wb" empties an existing file at once, which is why the overwrite question comes before this
  // call.
  std::FILE* f = std::fopen(full.c_str(), s.mode == kFileOpenCreate ? "wb" : "rb");
  if (f == nullptr) {
    // errno is read right after fopen, before another call can change it.
    const char* why = std::strerror(errno);
    // Retry returns to the dialog for another name; any other answer ends it as cancelled.
    if (QuestionBox(5, "Can't open %s.\nDos error: %s\nRetry with another path?", name.c_str(), why) == IDRETRY) {
      return false;
    }
    EndDialog(dialog, IDCANCEL);
    return true;
  }
  if (s.request) {
    // The open file passes to the request, and its holder has to close it. Without a request it is
    // closed below.
    s.request->file = f;
    s.request->path = full;
    s.request->directory = dir;
    s.request->name = name;
  } else {
    std::fclose(f);
  }
  EndDialog(dialog, IDOK);
  return true;
}

}  // namespace

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Compares without regard to case: "?" stands for one character, "*" for any number, including
// none. The dot is an ordinary character, so "*.*" does not match "makefile".
bool MatchWildcard(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    // A "*" in the pattern is kept out of the plain comparison, so that a name containing "*"
    // cannot use it up as a literal.
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and the place in the name, and first lets the star stand for nothing.
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // On a mismatch the last star takes one character more and matching resumes behind it. For
      // "*.s19" and "a.b.s19", the first dot fails at "b", the star grows to "a.b", and the rest
      // fits.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string WithDefaultExtension(const std::string& name, const std::string& extension) {
  std::string ext = PlainExtension(extension);
  size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  // Only the last path part is searched for a dot: "v1.2/prog" gets the extension, while "prog."
  // and ".prog" are left alone.
  if (ext.empty() || last.find('.') != std::string::npos) return name;
  return name + "." + ext;
}

// Lists the files that match the wildcard and all the directories, whatever the wildcard. A
// directory that cannot be opened gives no files and just the fixed entries. Either result pointer
// may be null.
void ListDirectory(const std::string& dir, const std::string& wildcard, unsigned attributes,
                   std::vector<std::string>* files, std::vector<std::string>* dirs) {
  std::vector<std::string> f, d;
  if (DIR* h = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(h)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // Hidden means a leading dot, for files and directories alike, and such names are listed
      // only when kFileHidden is set.
      bool hidden = name[0] == '.';
      if (hidden && !(attributes & kFileHidden)) continue;
      if (IsDirectory(Join(dir, name))) {
        d.push_back("[" + name + "]");
      } else if (MatchWildcard(wildcard, name)) {
        f.push_back(name);
      }
    }
    ::closedir(h);
  }
  std::sort(f.begin(), f.end());
  std::sort(d.begin(), d.end());
  // The fixed entries are added after sorting, so the parent stays first and the root and home
  // entries last. The root has no parent entry.
  if (dir != "/") d.insert(d.begin(), "[..]");
  d.push_back("[/]");
  d.push_back("[~]");
  if (files) *files = f;
  if (dirs) *dirs = d;
}

FileOpenState& FileOpen() {
  static FileOpenState state;
  return state;
}

void ResetFileOpen() { FileOpen() = FileOpenState{}; }

BOOL FILEOPENDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  FileOpenState& s = FileOpen();
  switch (message) {
    case WM_INITDIALOG: {
      // A relative directory in the request is taken from the process's current directory.
      std::string start = s.request && !s.request->directory.empty() ? Resolve(CurrentDirectory(), s.request->directory)
                                                               : CurrentDirectory();
      // A start directory that is gone falls back to the current one instead of failing.
      s.dir = IsDirectory(start) ? start : CurrentDirectory();
      s.wildcard = s.request ? DefaultWildcard(*s.request) : "*";
      std::string initial = s.wildcard;
      // A name given in the request is offered in place of the wildcard, but the list is still
      // filtered by the wildcard.
      if (s.request && !s.request->name.empty()) initial = WithDefaultExtension(s.request->name, s.request->extension);
      // Allows one character over the limit so that Accept can report the excess.
      SendDlgItemMessage(dialog, kNameField, EM_LIMITTEXT, kLongestSpec + 1, 0);
      SetDlgItemText(dialog, kNameField, initial.c_str());
      Refresh(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      UINT id = CommandId(wParam);
      UINT code = CommandCode(wParam);
      switch (id) {
        case IDOK:
          // The result is not needed here, as Accept ends the dialog itself.
          Accept(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kFileList: {
          LRESULT sel = SendDlgItemMessage(dialog, kFileList, LB_GETCURSEL, 0, 0);
          if (sel >= 0 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            SetDlgItemText(dialog, kNameField, ListText(dialog, kFileList, static_cast<int>(sel)).c_str());
            // A double click acts like OK, and Accept reads the name from the field, so the field
            // has to be filled first.
            if (code == LBN_DBLCLK) Accept(dialog);
          }
          return TRUE;
        }
        case kDirList:
          if (code == LBN_DBLCLK) DirectoryChosen(dialog);
          return TRUE;
        case kHelpButton:
          ShowHelp(dialog, kHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

int OpenFileDialog(HWND parent, FileSpec* request, int mode) {
  if (request == nullptr) return 0;
  FileOpenState& s = FileOpen();
  FileOpenState saved = s;  // the dialog may be opened from within another one's use
  s = FileOpenState{};
  s.request = request;
  s.mode = mode;
  request->mode = mode;
  // Cleared so that a cancelled dialog cannot leave an earlier file pointer in the request.
  request->file = nullptr;
  int r = DialogBoxParam(Frame().instance, "FILEOPEN", parent, FILEOPENDLGPROC, 0);
  // The dialog is modal, so it has finished with the state by now and the outer dialog's values
  // can return.
  s = saved;
  return r == IDOK && request->file != nullptr ? 1 : 0;
}

}  // namespace shell
