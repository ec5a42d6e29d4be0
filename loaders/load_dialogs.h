// "Show load info .." (the "LoadStatistics" dialog) and "Preferences .." (the "LoadConfig"
// dialog) with the load preferences they edit, section "Load Preferences" of the settings.
// Deliberately left out: the save dialog (save_code.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

namespace loaders {

inline constexpr const char* kPrefSection = "Load Preferences";
inline constexpr const char* kPrefAutoClear = "AutoClearSymbolTable";
inline constexpr const char* kPrefMode = "Load Code|Symbols|All";

// Reads both preferences (case-insensitive values; an unknown mode counts as "First
// Code,then Symbols").
void ReadLoadPreferences();
// The mode a preference text stands for.
int LoadModeFromText(const char* text);
const char* LoadModeText(int mode);

// The load information fields as the dialog shows them: (control id, text), in order.
std::vector<std::pair<int, std::string>> LoadInfoFields();

void ShowLoadInfo(platform::HWND window);
void EditLoadPreferences(platform::HWND window);

platform::BOOL LOADSTATISTICSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                     platform::LPARAM lParam);
platform::BOOL LOADCONFIGDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);

}  // namespace loaders
