// The settings access functions over the active settings file and the INI file.
#include "shell/settings.h"

#include "platform/appdirs.h"
#include "platform/profile.h"
#include "shell/messages.h"
#include "shell/startup.h"

namespace shell {

using namespace platform;

namespace {
// Large enough for every value the program writes (the longest is the source path list).
constexpr int kValueBuffer = 1024;
// Key lists of a section: the layout and the project list stay far below this.
constexpr int kListBuffer = 32768;
}  // namespace

// Builds the name on the first call and keeps it in the start-up state, so later calls return that
// same string by reference. When the start-up has not recorded a program file yet,
// ProgramFilePath() supplies one.
const std::string& IniFileName() {
  StartupState& s = Startup();
  if (s.iniFile.empty()) s.iniFile = IniFileNameFor(s.programFile.empty() ? ProgramFilePath() : s.programFile);
  return s.iniFile;
}

// The fallback is stored as a copy of the INI name, so a later change of iniFile alone does not
// move the active file.
const std::string& ActiveSettingsFile() {
  StartupState& s = Startup();
  if (s.settingsFile.empty()) s.settingsFile = IniFileName();
  return s.settingsFile;
}

void SetActiveSettingsFile(const std::string& file) {
  Startup().settingsFile = file.empty() ? IniFileName() : file;
}

// A null default is turned into an empty string, while a null key is passed on as it is because it
// asks for the key list.
int ReadSetting(const char* section, const char* key, const char* defaultValue, char* buffer, int size) {
  return GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer, size,
                                 ActiveSettingsFile().c_str());
}

SettingsReportState& SettingsReports() {
  static SettingsReportState state;
  return state;
}

void ResetSettingsReports() { SettingsReports() = SettingsReportState{}; }

namespace {
// A setting that cannot be saved is said once for each file and cause, not on every write.
int Written(BOOL ok, const std::string& file) {
  // Success leaves the set of reported causes alone, so a cause already reported stays quiet even
  // if writes worked in between.
  if (ok) return 1;
  const std::string why = Profile().lastError.empty() ? std::string("it could not be written") : Profile().lastError;
  // insert().second is true only for a new pair of file and reason. The same file failing for a
  // second reason therefore brings up another box.
  if (SettingsReports().said.insert(file + '\n' + why).second) {
    ErrorBox("Settings could not be saved in %s:\n%s.", ResolveProfilePath(file.c_str()).c_str(), why.c_str());
  }
  return 0;
}
}  // namespace

int WriteSetting(const char* section, const char* key, const char* value) {
  const std::string& file = ActiveSettingsFile();
  return Written(WritePrivateProfileString(section, key, value, file.c_str()), file);
}

int ReadIniSetting(const char* section, const char* key, const char* defaultValue, char* buffer, int size) {
  return GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer, size,
                                 IniFileName().c_str());
}

int WriteIniSetting(const char* section, const char* key, const char* value) {
  const std::string& file = IniFileName();
  return Written(WritePrivateProfileString(section, key, value, file.c_str()), file);
}

std::string ReadSettingText(const char* section, const char* key, const char* defaultValue) {
  std::string buffer(kValueBuffer, '\0');
  int n = ReadSetting(section, key, defaultValue, buffer.data(), kValueBuffer);
  // Cuts the buffer to the characters copied: for "Yes" n is 3 and the 1024 bytes shrink to 3.
  // Zero or a negative count gives an empty string.
  buffer.resize(static_cast<size_t>(n > 0 ? n : 0));
  return buffer;
}

std::string ReadIniSettingText(const char* section, const char* key, const char* defaultValue) {
  std::string buffer(kValueBuffer, '\0');
  int n = ReadIniSetting(section, key, defaultValue, buffer.data(), kValueBuffer);
  buffer.resize(static_cast<size_t>(n > 0 ? n : 0));
  return buffer;
}

// A null key makes the profile call return the key names one after another, each ended by a zero
// byte. For "PC", "SP" the pointer goes from 0 to 3 to 6, where the extra zero ends the walk. An
// empty section gives an empty vector.
std::vector<std::string> SectionKeys(const char* section, const std::string& file) {
  std::vector<char> buffer(kListBuffer, '\0');
  int n = GetPrivateProfileString(section, nullptr, "", buffer.data(), kListBuffer, file.c_str());
  std::vector<std::string> keys;
  const char* p = buffer.data();
  const char* end = buffer.data() + (n > 0 ? n : 0);
  while (p < end && *p) {
    std::string key = p;
    p += key.size() + 1;
    keys.push_back(key);
  }
  return keys;
}

}  // namespace shell
