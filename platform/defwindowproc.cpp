// The default handling of messages that every window gets: its caption, painting and
// erasing, closing, activation giving the focus, the system commands, fonts.
//
// Deliberately left out: non-client painting and hit testing (the back end draws frames),
// WM_SETCURSOR (the back end shows the class cursor).
#include <algorithm>
#include <cstring>

#include "platform/mdi.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace detail {
void MdiChildTextChanged(HWND child);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // A name may be a resource number packed in a pointer, which must not be read as text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      // A control keeps its own copy of the text in its state, so both change together, here and
      // in WM_SETTEXT.
      if (w->control) w->control->state.text = w->text;
      return TRUE;
    }
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      w->text = t ? t : "";
      if (w->control) w->control->state.text = w->text;
      NotifyChanged(hwnd, kChangeText);
      if (w->exStyle & WS_EX_MDICHILD) MdiChildTextChanged(hwnd);
      // Looked up again because the notifications above may have destroyed the window; w must not
      // be used from here on.
      if (Find(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      int size = static_cast<int>(wParam);
      if (!buf || size <= 0) return 0;
      // The size counts the terminating zero: "Hello" with size 5 copies "Hell" and returns 4.
      size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = ClassBackground(*w);
      // Without a class brush the answer 0 says that the background was not erased.
      if (!b) return 0;
      RECT c = ClientRectOf(*w);
      FillRect(static_cast<HDC>(wParam), &c, b);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, which takes no focus. A focus already
      // on a descendant is left there.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        HWND f = GetFocus();
        if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return 1;
    case WM_SYSCOMMAND:
      // The low four bits are reserved for the system's use, so 0xF063 still counts as SC_CLOSE
      // (0xF060).
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE rather than destroying directly, so the window's own procedure can
        // ask or refuse.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Alt+F4 closes windows that are not children, by the same path as the system menu.
      if (wParam == 0x73 /* F4 */ && !(w->style & WS_CHILD)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETFONT:
      w->font = static_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(w->font);
    case WM_SETREDRAW:
      // Only records the flag; turning it on again repaints nothing here.
      w->redraw = wParam != 0;
      return 0;
    case WM_GETMINMAXINFO:
    case WM_SETCURSOR:
    case WM_CTLCOLOR:
    case WM_GETDLGCODE:
    case WM_QUERYDRAGICON:
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

}  // namespace platform
