// The window procedure every child class runs until its view is built: an empty text
// window that takes part in everything the shell gives child windows (titles, counts,
// expressions, local menu, placement saving).
// Deliberately left out: any content; the views bring their own procedures.
#pragma once
#include "platform/wintypes.h"

namespace shell {

platform::LRESULT StandInViewProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam);

}  // namespace shell
