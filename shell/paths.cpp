// The path settings, the source list rule and the "Paths" dialog.
#include "shell/paths.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/win.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/settings.h"

namespace shell {

using namespace platform;

namespace {
const char kSection[] = "Paths";
// Stands in for a missing key when settings are read, so a key that was never written can be told
// from one stored with an empty value.
const char kNever[] = "#SUNE";
constexpr size_t kSavedPathLimit = 110;
constexpr size_t kSourceListLimit = 254;
constexpr int kPathField[3] = {1130, 1132, 1134};
// The 0 marks the emulator path, which has no extension field; the dialog loops test for it before
// touching a control.
constexpr int kExtField[3] = {1131, 1133, 0};
constexpr int kHelpButton = 998;
constexpr int kHelpTopic = 1044;

// Gives "" when getcwd fails, which includes a directory name that does not fit in the 4096 bytes
// with its terminator.
std::string CurrentDirectory() {
  std::vector<char> buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "";
  return buffer.data();
}

std::string Slashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// A directory as compared: "/" separators, no trailing one (the root stays "/").
std::string ComparableDir(const std::string& dir) {
  std::string d = Slashes(dir);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// An empty path stays empty, because adding a slash would turn "no path" into the root directory.
std::string WithTrailingSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

// Splits at the first comma: "/work,.asm" gives "/work" and ".asm". Without a comma the whole
// value is the path. hasExtension tells "/work" from "/work,", which both give an empty extension.
void SplitValue(const std::string& value, std::string* path, std::string* extension, bool* hasExtension) {
  size_t comma = value.find(',');
  *path = value.substr(0, comma);
  *hasExtension = comma != std::string::npos;
  *extension = *hasExtension ? value.substr(comma + 1) : std::string();
}

}  // namespace

PathsState& Paths() {
  static PathsState state;
  return state;
}

void ResetPaths() { Paths() = PathsState{}; }

const char* PathKey(int index) {
  switch (index) {
    case kLoadFilePath: return "LoadFilePath";
    case kSourceFilePath: return "SourceFilePath";
    case kEmulatorPath: return "EmulatorPath";
    default: return nullptr;
  }
}

const char* DefaultExtension(int index) {
  switch (index) {
    case kLoadFilePath: return ".S19";
    case kSourceFilePath: return ".asm";
    default: return "";
  }
}

// Either output pointer may be null when the caller needs only the other part. An index without a
// key returns 0 and leaves both outputs untouched.
int ReadPath(int index, std::string* path, std::string* extension) {
  const char* key = PathKey(index);
  if (key == nullptr) return 0;
  std::string value = ReadSettingText(kSection, key, kNever);
  if (value == kNever) {
    if (path) *path = WithTrailingSlash(CurrentDirectory());
    if (extension) *extension = DefaultExtension(index);
    return 0;
  }
  std::string p, e;
  bool hasExtension = false;
  SplitValue(value, &p, &e, &hasExtension);
  // The order of these two tests matters: the length test runs second, so an extension cleared for
  // being too long stays "" and does not become ".*".
  if (!hasExtension || e.empty()) e = ".*";
  if (e.size() >= 5) e.clear();
  if (path) *path = WithTrailingSlash(Slashes(p));
  if (extension) *extension = e;
  return 1;
}

std::string AddSourceDirectory(const std::string& list, const std::string& dir) {
  if (dir.empty()) return list;
  std::string wanted = ComparableDir(dir);
  size_t at = 0;
  // Walks the entries between separators. With the list "/lib;\work\" and dir "/work", the second
  // entry compares as "/work" and the list is returned unchanged. Neighbouring separators give
  // entries of length 0, which are skipped.
  while (at < list.size()) {
    size_t end = list.find_first_of("; ", at);
    if (end == std::string::npos) end = list.size();
    if (end > at && ComparableDir(list.substr(at, end - at)) == wanted) return list;
    at = end + 1;
  }
  if (list.find_first_not_of("; ") == std::string::npos) return dir;
  // The sum leaves out the joining ";": 200 and 53 characters are joined to 254, while 200 and 54
  // make the limit and dir replaces the list.
  if (list.size() + dir.size() >= kSourceListLimit) return dir;
  return list + ";" + dir;
}

int SavePath(int index, const char* path, const char* extension) {
  const char* key = PathKey(index);
  if (key == nullptr || path == nullptr) return 0;
  std::string given = path;
  if (given.size() > kSavedPathLimit) {
    MessageBoxCaption("Warning!", "Saved 'path' truncated after 110 characters:\n%.110s", path);
    // The cut path is used from here on, so the source list receives the same directory that is
    // stored in the load path setting.
    given.resize(kSavedPathLimit);
  }
  // The old value must be read before the write below, since the directory comparison further down
  // needs it.
  std::string before = ReadSettingText(kSection, key, kNever);
  // The longest value is 110 characters, a comma, 4 characters and the terminator, 116 bytes in a
  // buffer of 118. A null extension leaves "path,", which ReadPath reports as ".*".
  char value[kSavedPathLimit + 8];
  std::snprintf(value, sizeof value, "%.110s,%.4s", given.c_str(), extension ? extension : "");
  int ok = WriteSetting(kSection, key, value);
  if (index != kLoadFilePath) return ok;
  std::string oldDir, oldExt;
  bool hasExt = false;
  SplitValue(before, &oldDir, &oldExt, &hasExt);
  // The source list is touched only when the load directory changes. Loading again from "/work/"
  // after "/work" leaves it alone, even if the user has taken that directory out of the list.
  if (before != kNever && ComparableDir(oldDir) == ComparableDir(given)) return ok;
  std::string source = ReadSettingText(kSection, PathKey(kSourceFilePath), kNever);
  std::string list, sourceExt;
  if (source == kNever) {
    sourceExt = DefaultExtension(kSourceFilePath);
  } else {
    SplitValue(source, &list, &sourceExt, &hasExt);
  }
  // The source extension is carried over, because path and extension share one setting and are
  // written together.
  std::string updated = AddSourceDirectory(list, given) + "," + sourceExt;
  WriteSetting(kSection, PathKey(kSourceFilePath), updated.c_str());
  return ok;
}

int PathsNeverConfigured() {
  for (int i = 0; i < 3; ++i) {
    if (ReadSettingText(kSection, PathKey(i), kNever) == kNever) return 1;
  }
  return 0;
}

namespace {

// Shows the stored text unchanged, without the slash conversion and the ".*" default of ReadPath,
// so that OK does not write those back as if the user had typed them.
void FillFields(HWND dialog) {
  for (int i = 0; i < 3; ++i) {
    std::string value = ReadSettingText(kSection, PathKey(i), kNever);
    std::string path, extension;
    bool hasExt = false;
    if (value == kNever) {
      path = CurrentDirectory();
      extension = DefaultExtension(i);
    } else {
      SplitValue(value, &path, &extension, &hasExt);
    }
    SendDlgItemMessage(dialog, kPathField[i], EM_LIMITTEXT, kSavedPathLimit, 0);
    SetDlgItemText(dialog, kPathField[i], path.c_str());
    if (kExtField[i]) {
      SendDlgItemMessage(dialog, kExtField[i], EM_LIMITTEXT, 4, 0);
      SetDlgItemText(dialog, kExtField[i], extension.c_str());
    }
  }
}

// Runs only on OK, so Cancel leaves the settings as they were. The emulator path is written
// without a comma, which ReadPath then reports with the extension ".*".
void StoreFields(HWND dialog) {
  for (int i = 0; i < 3; ++i) {
    char path[kSavedPathLimit + 2] = "";
    GetDlgItemText(dialog, kPathField[i], path, sizeof path);
    std::string value = path;
    if (kExtField[i]) {
      char extension[8] = "";
      GetDlgItemText(dialog, kExtField[i], extension, sizeof extension);
      value += ",";
      value += extension;
    }
    WriteSetting(kSection, PathKey(i), value.c_str());
  }
  // Raised on every OK, even when no field was changed; a reader compares it with the value it
  // last saw.
  ++Paths().generation;
}

}  // namespace

BOOL PATHSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillFields(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK:
          StoreFields(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kHelpButton:
          ShowHelp(dialog, kHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int PathsDialog(HWND frame) { return DialogBoxParam(Frame().instance, "PATHS", frame, PATHSDLGPROC, 0); }

}  // namespace shell
