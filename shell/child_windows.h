// MDI child windows: creation by class name, and the behaviour every child window shares
// (open-window counts and " : %d" titles, the four saved expressions, the caret bitmap of
// the class, the help line, the local menu swapped in at activation, the right-click local
// menu, and saving the placement when the window goes away).
// Deliberately left out: what a window shows (its view) and the settings format of the
// saved placement (window_layout.h).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// Modes of CreateChildWindow.
enum ChildMode {
  kChildStoreDefault = 0,   // keep the rectangle as the class's default placement only
  kChildNormalAt = 2,       // normal window at the rectangle
  kChildIconic = 3,         // minimized, at the class's default placement
  kChildZoomedAt = 4,       // maximized, at the rectangle
  kChildNormalDefault = 5,  // normal window at the class's default placement
};

// The four saved expressions, in command order (664 + which).
enum ExpressionKind { kExprAddr = 0, kExprSpace = 1, kExprColor = 2, kExprFmt = 3 };
const char* ExpressionName(int which);  // "addr", "space", "color", "fmt"

struct ChildData {
  int classIndex = -1;
  int number = 1;                   // 1 for the first window of its class
  platform::HLOCAL data = 0;        // the view's private block (owned by the view)
  platform::HLOCAL expr[4] = {0, 0, 0, 0};
  int closeState = -1;              // state captured when the program closes it
  bool hasCloseRect = false;        // closeRect holds the placement captured with it
  platform::RECT closeRect{};       // in MDI-client pixels
};

// classAndNumber: a class name, optionally ":" and an instance number; rect in MDI-client
// pixels (x, y, width, height in left, top, right, bottom); param is the creation data.
platform::HWND CreateChildWindow(const char* classAndNumber, int mode, const platform::RECT* rect,
                                 platform::LPARAM param);

// The shared handler every child window procedure calls first. Returns -1 when the message
// was not handled (the caller goes on with it), -2 when it was handled and the caller still
// goes on, any other value to be returned as is.
platform::LRESULT ChildWindowCommon(platform::HWND window, platform::UINT message,
                                    platform::WPARAM wParam, platform::LPARAM lParam);

int SetWindowExpression(platform::HWND window, int which, const char* text);
int GetWindowExpression(platform::HWND window, int which, char* buffer, int size);

ChildData* FindChildData(platform::HWND window);
// Sets (or clears) the view's private data block handle kept for the window.
void SetChildDataBlock(platform::HWND window, platform::HLOCAL block);
platform::HLOCAL GetChildDataBlock(platform::HWND window);

// 1 when the last local-menu request came from a right click, with its screen position.
int LastPopupPosition(platform::POINT* point);
void ClearPopupPosition();  // the next local menu does not come from a click

// The layout key of a window: "Data" for the first, "Data:2" for the second ...
std::string LayoutKey(int classIndex, int number);

struct ChildWindowsState;  // in child_windows.cpp
void ResetChildWindows();

}  // namespace shell
