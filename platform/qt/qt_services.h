// The Qt implementations of the layer's back-end services (see qt_services.cpp).
// Deliberately left out: everything that is not a back-end service.
#pragma once
#include "platform/wintypes.h"

#include <string>

namespace platform::qt {

int QtShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
UINT QtTrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner);
bool QtShowHelp(HWND owner, const std::string& file, UINT command, uintptr_t data);
bool QtReadForeignClipboardText(std::string* text);
void QtBeep();

}  // namespace platform::qt
