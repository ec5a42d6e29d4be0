// Access to the program's settings files. Every setting goes to the active settings file:
// the open project's file while a project is open, otherwise the INI file. The list of
// projects (and anything else a caller insists on) always goes to the INI file.
//
// The file names themselves are kept in the start-up state (startup.h: iniFile and
// settingsFile), so the window layout, which the shell writes on its own, always agrees with
// these functions about which file is active. The INI file sits beside the program when that
// directory is writable, else in the per-user directory (platform/appdirs.h); project files
// live in the same place.
//
// Deliberately left out: the profile-file format itself (platform/profile.h does the
// reading, writing, listing and deleting with the Windows rules).
#pragma once
#include <set>
#include <string>
#include <vector>

namespace shell {

// The causes of unsaved settings already reported (file and reason), so each is said once.
struct SettingsReportState {
  std::set<std::string> said;
};
SettingsReportState& SettingsReports();
void ResetSettingsReports();  // tests

// The INI file, built from the program's file name the first time it is needed when the
// start-up has not built it yet.
const std::string& IniFileName();
// The active settings file: the open project's file, else the INI file.
const std::string& ActiveSettingsFile();
// Makes file the active settings file; an empty name makes the INI file active again.
void SetActiveSettingsFile(const std::string& file);

// On the active settings file. A null key lists all keys of the section (each ending with a
// zero byte, the list with two); a null value deletes the key; a null key and value delete
// the section. Reads return the number of characters copied; failures give the default.
int ReadSetting(const char* section, const char* key, const char* defaultValue, char* buffer, int size);
// Writes fail with a message (an error box, once per file and cause) saying why.
int WriteSetting(const char* section, const char* key, const char* value);
// The same on the INI file, whatever project is open.
int ReadIniSetting(const char* section, const char* key, const char* defaultValue, char* buffer, int size);
int WriteIniSetting(const char* section, const char* key, const char* value);

// Convenience forms for callers that keep std::string.
std::string ReadSettingText(const char* section, const char* key, const char* defaultValue);
std::string ReadIniSettingText(const char* section, const char* key, const char* defaultValue);
// The keys of a section of a settings file, in file order.
std::vector<std::string> SectionKeys(const char* section, const std::string& file);

}  // namespace shell
