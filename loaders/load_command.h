// "Load code ..\tF3" (command 500) and its companions on the frame: the load command with
// its busy guard, the recent-file item 422, the follow-up P&E map and the reset after the
// load; LoadFile, which runs one load with statistics, the abort box and the report; and
// the frame command handlers of the File menu's load and save entries.
// Deliberately left out: the format readers (loadobj.h and the reader files) and the
// EEPROM programming routine (it installs itself as a hook here when it lands).
#pragma once
#include <cstdio>

#include "platform/wintypes.h"

namespace loaders {

inline constexpr unsigned kCmdRecentFile = 422;
inline constexpr unsigned kCmdLoad = 500;
inline constexpr unsigned kCmdSave = 502;
inline constexpr unsigned kCmdEeprom = 505;
inline constexpr unsigned kCmdLoadInfo = 506;
inline constexpr unsigned kCmdPreferences = 507;

// what: 1 load, 4 save. eeprom: program the EEPROM from the file instead of loading.
// reload: load the file of the recent-file item again. fileName: no file dialog.
// Returns LoadFile's result for a load that ran, 0 when it was refused or cancelled.
int LoadCommand(platform::HWND window, int what, int eeprom, int reload, const char* fileName);

// 1 when code was written and an S-record end record was seen, 0 otherwise, -2 for a
// bad file handle. The file is closed (or kept open by its reader) afterwards.
int LoadFile(const char* caption, std::FILE* file, int mode);

// The EEPROM programmer's entry (set when it lands): programs from the named file.
using EepromProgrammer = int (*)(platform::HWND window, const char* fileName);
void SetEepromProgrammer(EepromProgrammer programmer);

// Frame command handlers: 422 and 500 (load), 502 (save), 506 (load information) and
// 507 (preferences).
bool LoadMenuCommand(platform::HWND frame, platform::WPARAM id, platform::LPARAM param);

// The reset-after-load option of the miscellaneous setup ("Reset chip at after file load"
// in section "System"; anything but "No" counts as yes).
int ResetAfterLoad();

}  // namespace loaders
