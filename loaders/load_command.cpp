// The load command and LoadFile (load_command.h). While a load runs, the abort box and the
// symbol creation pump messages, so the command disables the load, save, EEPROM and
// recent-file items and guards itself with the busy flag until it is done.
// Deliberately left out: the readers, the save and the dialogs (their own files).
#include "loaders/load_command.h"

#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "loaders/load_dialogs.h"
#include "loaders/load_open.h"
#include "loaders/load_state.h"
#include "loaders/loadobj.h"
#include "loaders/save_code.h"
#include "loaders/side_symbols.h"
#include "platform/clock.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "shell/abort_box.h"
#include "shell/file_open.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/view_helpers.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"

namespace loaders {
namespace {

// Null until SetEepromProgrammer is called; LoadCommand then answers an EEPROM request with the
// not-implemented notice.
EepromProgrammer g_eeprom = nullptr;

// Save has to stay in this list: LoadCommand handles it before it looks at the busy flag, so the
// greyed item is what holds it back during a load.
constexpr unsigned kGuarded[] = {kCmdLoad, kCmdSave, kCmdEeprom, kCmdRecentFile};

platform::HMENU FileMenu() {
  platform::HMENU bar = shell::Frame().menu;
  return bar ? platform::GetSubMenu(bar, 0) : 0;
}

void EnableLoadCommands(bool on) {
  platform::HMENU bar = shell::Frame().menu;
  if (!bar) return;
  for (unsigned id : kGuarded) {
    platform::EnableMenuItem(bar, id, platform::MF_BYCOMMAND | (on ? platform::MF_ENABLED : platform::MF_GRAYED));
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so "/a/b.s19" gives "/a/". A bare file name gives an empty string,
// which LoadCommand takes as no directory to remember.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Item 422 after a separator, the last item of the File menu; an earlier one is replaced.
void SetRecentFileItem(const std::string& name) {
  platform::HMENU menu = FileMenu();
  if (!menu) return;
  // Only the label is cut to 14 characters; a reload uses the full path in recentPath.
  const std::string text = name.substr(0, 14);
  // GetMenuState answers 0xFFFFFFFF for an item that does not exist, so the separator is added
  // only along with the first recent file.
  if (platform::GetMenuState(menu, kCmdRecentFile, platform::MF_BYCOMMAND) != 0xFFFFFFFFu) {
    platform::ModifyMenu(menu, kCmdRecentFile, platform::MF_BYCOMMAND | platform::MF_STRING, kCmdRecentFile, text.c_str());
  } else {
    platform::AppendMenu(menu, platform::MF_SEPARATOR, 0, nullptr);
    platform::AppendMenu(menu, platform::MF_STRING, kCmdRecentFile, text.c_str());
  }
}

// The P&E map beside an S-record file: the same path and name with ".MAP" (or ".map").
void ReadMapBeside(const std::string& path) {
  std::string stem = path;
  const size_t dot = stem.find_last_of('.');
  const size_t slash = stem.find_last_of('/');
  // A dot counts only after the last slash: "/v1.2/prog.s19" becomes "/v1.2/prog", while
  // "/v1.2/prog" stays whole instead of shrinking to "/v1".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  std::FILE* map = std::fopen((stem + ".MAP").c_str(), "rb");
  if (!map) map = std::fopen((stem + ".map").c_str(), "rb");
  if (!map) return;
  if (ReadPeMap(map)) symbols::SetCompilerName("P&E");
  std::fclose(map);
}

}  // namespace

void SetEepromProgrammer(EepromProgrammer programmer) { g_eeprom = programmer; }

int ResetAfterLoad() {
  // Only "No", in upper or lower case, turns the reset off; a missing setting or other text counts
  // as yes.
  const std::string v = shell::ReadSettingText("System", "Reset chip at after file load", "Yes");
  return strcasecmp(v.c_str(), "No") != 0 ? 1 : 0;
}

// Returns -2 without a file, 1 when bytes were loaded and an end record was seen, and 0 otherwise,
// which includes a load of symbols alone. The file is not closed here: whatever DispatchLoad hands
// back stays open in keptOpen for later reads.
int LoadFile(const char* caption, std::FILE* file, int mode) {
  if (!file) return -2;
  LoaderState& s = Loaders();
  std::fseek(file, 0, SEEK_SET);
  ResetStatistics();
  s.stats.startTick = platform::GetTickCount();
  symbols::PrepareLoad();
  const uint32_t symbolsBefore = symbols::GetSymbolCount();
  const bool twoPass = mode == kModeCodeThenSymbols;
  const int firstMode = twoPass ? kModeCode : mode;
  shell::OpenAbortBox(2200 + firstMode, 0);
  // The previous load's file goes before the new one is read. With keptOpen null, FileActive in
  // eee_types.cpp is false, so deferred types and class records are not read through the closed
  // handle.
  if (s.keptOpen) {
    std::fclose(s.keptOpen);
    s.keptOpen = nullptr;
  }
  std::FILE* kept = DispatchLoad(shell::Frame().instance, file, firstMode, twoPass ? 1 : 0);
  shell::CloseAbortBox();
  // The symbol pass reads the handle the code pass returned, from the start again; a null one ends
  // the load after the first pass.
  if (twoPass && kept) {
    shell::OpenAbortBox(2203, 1);
    std::fseek(kept, 0, SEEK_SET);
    kept = DispatchLoad(shell::Frame().instance, kept, kModeSymbols, 0);
    shell::CloseAbortBox();
  }
  s.keptOpen = kept;
  symbols::FinishLoad();
  const long symbolCount = static_cast<long>(symbols::GetSymbolCount() - symbolsBefore);
  char text[shell::kMessageBufferSize];
  int n = std::snprintf(text, sizeof text, "Bytes loaded: %ld\nSymbols loaded: %ld", static_cast<long>(s.stats.bytes),
                        symbolCount);
  auto append = [&](const char* piece) {
    // snprintf returns the length it wanted, so n can pass the buffer size once text is cut. The
    // test then drops later pieces, and keeps the unsigned size from wrapping round.
    if (n >= 0 && n < static_cast<int>(sizeof text)) n += std::snprintf(text + n, sizeof text - n, "%s", piece);
  };
  if (mode != kModeAll && mode != kModeCodeThenSymbols) append("\nNote, non standard \"File/Preferences ..\"!");
  if (s.stats.bytes) {
    char range[64];
    std::snprintf(range, sizeof range, "\nAddress range: %05lX - %05lX.", static_cast<unsigned long>(s.stats.lowest),
                  static_cast<unsigned long>(s.stats.highest));
    append(range);
  }
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
  // 0x200, or 512 ms.
  const uint32_t elapsed = platform::GetTickCount() - s.stats.startTick;
  if (elapsed > 10000) {
    platform::MessageBeep(0);
    char time[64];
    std::snprintf(time, sizeof time, "\nLoad time:  %lu seconds.", static_cast<unsigned long>(elapsed / 1000));
    append(time);
  }
  shell::MessageBoxCaption(caption, "%s", text);
  // A load that brought no bytes leaves the breakpoints in place; new code deletes them.
  if (!s.stats.bytes) return 0;
  run::DeleteAllBreakpoints();
  return s.stats.endRecord ? 1 : 0;
}

// The file comes from fileName, else from recentPath on a reload, else from the dialog. The result
// is LoadFile's or the EEPROM programmer's, and 0 when the command stops earlier.
int LoadCommand(platform::HWND window, int what, int eeprom, int reload, const char* fileName) {
  if (what == 4) {
    SaveCode(window);
    return 0;
  }
  LoaderState& s = Loaders();
  if (s.busy) return 0;
  if (!run::EnsureReady()) return 0;
  if (!s.preferencesRead) ReadLoadPreferences();
  symbols::ClearNoNameCache();
  std::string path;
  std::FILE* file = nullptr;
  if (fileName && *fileName) {
    path = fileName;
  } else if (reload) {
    path = s.recentPath;
  } else {
    shell::FileSpec request;
    std::string dir;
    std::string ext;
    shell::ReadPath(shell::kLoadFilePath, &dir, &ext);
    request.directory = dir;
    request.extension = eeprom ? ".S19" : ext;
    request.name = eeprom ? "eeprom" : "*";
    if (!shell::OpenFileDialog(window, &request, shell::kFileOpenRead)) return 0;
    path = request.path;
    // The dialog hands over an open file; the other two sources leave it null and it is opened
    // below.
    file = request.file;
  }
  if (!file) {
    // A reload with no recent path ends here quietly, without the error box.
    if (path.empty()) return 0;
    file = OpenLoadFile(path);
  }
  // A directory opens for reading on this system but yields no bytes, so the dispatcher
  // would call it an unknown format; it is a file that cannot be opened.
  struct stat info;
  if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    file = nullptr;
  }
  if (!file) {
    shell::ErrorBox("Can't open file %s", path.c_str());
    return 0;
  }
  // The programmer takes the path, not the handle, so the file opened to check it is closed first.
  if (eeprom) {
    std::fclose(file);
    if (g_eeprom) return g_eeprom(window, path.c_str());
    shell::NotImplemented(window);
    return 0;
  }
  // Nothing may return between here and the clearing of the flag, or the menu items stay grey and
  // later loads are refused.
  s.busy = true;
  EnableLoadCommands(false);
  const std::string dir = DirectoryOf(path);
  if (!dir.empty()) shell::SavePath(shell::kLoadFilePath, dir.c_str(), ".S19");
  s.recentPath = path;
  s.fileName = BaseName(path);
  SetRecentFileItem(s.fileName);
  const int result = LoadFile(s.fileName.c_str(), file, s.loadMode);
  // The name is set before the map is read, because ReadMapBeside replaces it when it finds a
  // usable map.
  if (result == 1) {
    symbols::SetCompilerName("ASSEMBLY");
    ReadMapBeside(path);
  }
  EnableLoadCommands(true);
  s.busy = false;
  // This runs whatever the load returned, so a load with result 0 also resets the chip or sends
  // the broadcast.
  if (ResetAfterLoad()) {
    run::ResetChip(0, 0);
  } else {
    shell::BroadcastCommand(657, 0);
  }
  return result;
}

// Returns true when the id was handled here, even if the command itself did nothing, and false for
// ids that belong to others.
bool LoadMenuCommand(platform::HWND frame, platform::WPARAM id, platform::LPARAM) {
  switch (id) {
    case kCmdLoad: LoadCommand(frame, 1, 0, 0, nullptr); return true;
    case kCmdRecentFile: LoadCommand(frame, 1, 0, 1, nullptr); return true;
    case kCmdSave: LoadCommand(frame, 4, 0, 0, nullptr); return true;
    case kCmdEeprom: LoadCommand(frame, 1, 1, 0, nullptr); return true;
    case kCmdLoadInfo: ShowLoadInfo(frame); return true;
    case kCmdPreferences: EditLoadPreferences(frame); return true;
    default: return false;
  }
}

}  // namespace loaders
