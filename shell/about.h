// The About box (command 420) and the free-memory display it shares with the DDE status
// dialog.
// Deliberately left out: version history and licence texts (the help text has them).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// Control ids of the "About" template.
constexpr int kAboutMemoryField = 1081;
constexpr int kAboutResourcesField = 1082;
constexpr int kAboutModeField = 1083;
constexpr int kAboutDateField = 1084;

void ShowAboutDialog(platform::HWND frame);
platform::BOOL ABOUT(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                        platform::LPARAM lParam);

// Fills memoryField with the free memory ("%8.3f kb", above 1024 kb "%8.3f Mb"; "." added on
// the BDM-only board) and resourcesField (when not 0) with " %d%%, %d%%, %d%%".
void ShowFreeMemory(platform::HWND dialog, int memoryField, int resourcesField);

// The texts ShowFreeMemory writes, from the machine's figures.
std::string FreeMemoryText(unsigned long long freeBytes, bool bdmOnly);
std::string FreeResourcesText(int system, int gdi, int user);
// Percentages free: system memory, file descriptors (the drawing resources of this
// system), and the layer's movable-memory handles.
void FreeResources(int* system, int* gdi, int* user);

}  // namespace shell
