// The frame's own tiling (command 604): rows of windows over the part of the MDI client
// above the icons, with the program windows first and the register windows last.
// Deliberately left out: cascading and icon arrangement (the MDI client does those).
#pragma once
#include <vector>

#include "platform/wintypes.h"

namespace shell {

// The rectangles (client coordinates) for n windows in an area width x usableHeight.
// rows = min(n, max(1, usableHeight / (4 x captionHeight))); row k gets n / rows windows,
// one more when rows - k - 1 < n mod rows; a row's windows share its width equally.
std::vector<platform::RECT> TileRects(int n, int width, int usableHeight, int captionHeight);

// Tiling order of a class name: Program 0, Trace 1, Source 2, other classes 3, Registers 4.
int TileRank(const char* className);

// Command 604 on the frame's MDI client.
void TileChildWindows(platform::HWND mdiClient);

}  // namespace shell
