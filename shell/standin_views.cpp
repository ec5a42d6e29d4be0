// The stand-in child window: shared handling, then a blank client area in the class's
// display font, then the default MDI child processing.
#include "shell/standin_views.h"

#include "platform/win.h"
#include "shell/child_windows.h"

namespace shell {

using namespace platform;

LRESULT StandInViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = ChildWindowCommon(window, message, wParam, lParam);
  if (r != -1 && r != -2) return r;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(COLOR_WINDOW + 1));
      EndPaint(window, &ps);
      return 0;
    }
    case WM_COMMAND:
      // Broadcasts and forwarded menu commands: nothing to show yet.
      return 0;
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}

}  // namespace shell
