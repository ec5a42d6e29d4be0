// Helpers the child windows use to reach each other and the frame: the command broadcast,
// sibling lookup, the active child, the zoomed-child test, invalidation, text padding,
// client measurement and the message pump that keeps the program responsive while a long
// operation runs.
// Deliberately left out: the abort box's nested loop (abort_box.h), which pumps differently.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

// Sends WM_COMMAND id with the 32-bit param to every unowned MDI child: 651 skips the
// active child, 652 reaches only "ShadowRam" and "Trace" windows.
void BroadcastCommand(platform::WPARAM id, platform::LPARAM param);
// The nearest window of that class before or after window in the MDI client's child list.
platform::HWND FindSiblingWindow(platform::HWND window, const char* className);
platform::BOOL PostToSibling(platform::HWND window, const char* className, platform::UINT message,
                             platform::WPARAM wParam, platform::LPARAM lParam);
// The active MDI child, asked from the MDI client each time; *maximized (if given) tells
// whether it is maximized.
platform::HWND GetActiveChild(bool* maximized = nullptr);
// 1 when the active child is another window that is maximized and visible.
int HiddenByZoomedChild(platform::HWND window);
// Invalidates the whole window unless hidden by a zoomed child; the background is erased
// only while the target is not halted in background mode.
void InvalidateView(platform::HWND window);
// Appends blanks up to width characters; returns the former length.
int PadWithBlanks(char* text, int width);
int PadWithBlanks(std::string& text, int width);

struct ClientMetrics {
  int rows = 0;
  int columns = 0;
  int fontHeight = 0;
  int charWidth = 0;
};
// rows = (client height + 1) / font height, columns = client width / average character
// width (0 when the font reports 0).
void MeasureClient(platform::HWND window, platform::HDC dc, ClientMetrics* metrics);

// Takes every waiting message without blocking: abort box first, then the MDI system
// accelerators, the accelerator table and the ribbon, else translate and dispatch.
void PumpMessages();

}  // namespace shell
