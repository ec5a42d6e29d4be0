// Saving window placements into the "WindowLayout" section: one record per window
// ("%d,%d,%d,%d,State" and, for normal and zoomed child windows, ",name=text" for each set
// expression), written when the program closes; a window closed on its own instead leaves
// its rectangle as its class's default and loses its record.
// Reading the records back, restoring the layout at start-up and the frame placement rules
// are here too (window_layout_restore.cpp).
// Deliberately left out: the projects that may hold the settings (projects.h).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// 3 iconic, 4 zoomed, 2 otherwise.
int WindowState(platform::HWND window);
const char* WindowStateName(int state);  // "Hidden", "Normal", "Icon", "Zoomed"; "" for 1

// The window's rectangle in MDI-client pixels.
platform::RECT ChildRectInClient(platform::HWND window);
// A child whose state and placement were captured when closing began (closing all windows)
// is saved with those, not with what it has become since.
void SaveWindowLayout(platform::HWND window, const char* key, int state, bool firstOfClass,
                      bool closingProgram);
// The frame's own record ("MdiFrame", absolute coordinates).
void SaveFramePlacement(platform::HWND frame, const platform::RECT& outer);
// Frame message 1029: the records of every open window and the frame, as at closing.
void SaveCurrentLayout(platform::HWND frame);

// The record text for a rectangle (x, y, width, height), state and expressions.
std::string LayoutRecord(int x, int y, int width, int height, int state, const std::string& expressions);

// Reading the records back (window_layout_restore.cpp).
// A record's rectangle comes back as x, y, width, height in left, top, right, bottom (the
// form CreateChildWindow takes), its state as 0, 2, 3 or 4 (Normal when the name is missing
// or unknown) and its expressions as the text after the state. Returns 1 when at least four
// numbers were read.
int ParseLayoutRecord(const char* text, platform::RECT* rect, int* state, std::string* expressions);
int ReadWindowLayout(const char* key, platform::RECT* rect, int* state, std::string* expressions);
// Sends the window 664-667 for each "addr", "space", "color" or "fmt" in an expression text
// ("addr=1000,fmt=3"; pairs split at "=" and at "," or ";"). With onlyUnset, an expression
// the window already holds (its view applied its creation data itself) is left alone.
void ApplyLayoutExpressions(platform::HWND window, const char* text, bool onlyUnset);
// Recreates the child windows of the saved layout ("ShadowRam" keys skipped when asked);
// a zoomed window is created last so that it ends up maximized on top.
void RestoreWindowLayout(int skipShadowRam);
// The frame's placement from its "MdiFrame" record as an outer rectangle (left, top,
// right, bottom); 1 when the record applies.
int ReadFramePlacement(platform::RECT* rect);

}  // namespace shell
