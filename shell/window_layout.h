// Saving window placements into the "WindowLayout" section: one record per window
// ("%d,%d,%d,%d,State" and, for normal and zoomed child windows, ",name=text" for each set
// expression), written when the program closes; a window closed on its own instead leaves
// its rectangle as its class's default and loses its record.
// Deliberately left out: restoring the layout at start-up and the projects that may hold
// the settings (the settings subsystem; see subsystem_hooks.h).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// 3 iconic, 4 zoomed, 2 otherwise.
int WindowState(platform::HWND window);
const char* WindowStateName(int state);  // "Hidden", "Normal", "Icon", "Zoomed"; "" for 1

void SaveWindowLayout(platform::HWND window, const char* key, int state, bool firstOfClass,
                      bool closingProgram);
// The frame's own record ("MdiFrame", absolute coordinates).
void SaveFramePlacement(platform::HWND frame, const platform::RECT& outer);
// Frame message 1029: the records of every open window and the frame, as at closing.
void SaveCurrentLayout(platform::HWND frame);

// The record text for a rectangle (x, y, width, height), state and expressions.
std::string LayoutRecord(int x, int y, int width, int height, int state, const std::string& expressions);

}  // namespace shell
