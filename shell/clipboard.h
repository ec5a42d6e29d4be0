// Copying to the clipboard with delayed rendering: a window announces text without data,
// and renders it only when someone asks. List-style windows and dialogs render their list
// box's lines.
// Deliberately left out: pasting (the program never reads the clipboard).
#pragma once
#include "platform/wintypes.h"

namespace shell {

constexpr unsigned kClipboardLimit = 65280;  // the block never grows beyond this

// Opens, empties, announces the format without data and closes.
void OfferClipboardText(platform::HWND window, platform::UINT format);
// For the render request: every item of the list box, each followed by "\r\n", in one
// movable block (stopping before it would exceed the limit), handed to the clipboard unless
// empty. Returns the number of bytes handed over.
unsigned RenderLinesToClipboard(platform::HWND listBox);
// For the render-all request: open, empty and close.
void ClearClipboard(platform::HWND window);

}  // namespace shell
