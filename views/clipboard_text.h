// Hands a window's rendered text to the clipboard: one movable global block with the text
// and its terminating zero, as the text format wants it. The windows that copy their rows
// (program window, register window) render with it when the clipboard asks.
// Deliberately left out: announcing the format (shell/clipboard.h does that).
#pragma once
#include <string>

namespace views {

// 1 when the block was handed over; 0 for empty text or a failed allocation.
int HandTextToClipboard(const std::string& text);

}  // namespace views
