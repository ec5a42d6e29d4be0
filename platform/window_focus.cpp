// Keyboard focus, the active top-level window, mouse capture, and enabling: the messages
// that go with each change (WM_KILLFOCUS before WM_SETFOCUS, WM_ACTIVATE, WM_ENABLE) and the
// back-end notifications.
//
// Deliberately left out: activation of other programs' windows (there are none).
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace detail {
// Climbs parent links while the window is a child. If a parent cannot be found, the last window
// reached is the answer; an unknown handle gives 0.
HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD)) {
    Window* p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : 0;
}
}  // namespace detail

HWND SetFocus(HWND hwnd) {
  WindowStore& s = Store();
  HWND old = s.focus;
  if (hwnd && !Find(hwnd)) return 0;
  if (hwnd == old) return old;
  if (hwnd) {
    // Activation comes first, and its messages may already have moved the focus to hwnd; then
    // there is nothing left to do.
    HWND top = TopLevelOf(hwnd);
    if (top && top != s.active) {
      SetActiveWindow(top);
      if (s.focus == hwnd) return old;
    }
  }
  // s.focus still names the old window while WM_KILLFOCUS runs. That handler may destroy hwnd,
  // hence the second lookup.
  if (old && Find(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd && !Find(hwnd)) return old;
  s.focus = hwnd;
  if (hwnd) {
    // Remember the focus inside a dialog, so that re-activation restores it.
    Window* w = Find(hwnd);
    // Climbs to the nearest ancestor that is a dialog and records the focus there only, not in
    // dialogs further out.
    while (w && (w->style & WS_CHILD)) {
      Window* pw = Find(w->parent);
      if (!pw) break;
      if (pw->dialog) {
        pw->dialog->lastFocus = hwnd;
        break;
      }
      w = pw;
    }
    SendMessage(hwnd, WM_SETFOCUS, old, 0);
  }
  CurrentBackend().FocusChanged(Find(old) ? old : 0, s.focus);
  return Find(old) ? old : 0;
}

HWND GetFocus() { return Store().focus; }

HWND SetActiveWindow(HWND hwnd) {
  WindowStore& s = Store();
  HWND old = s.active;
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) return 0;
  if (hwnd == old) return old;
  // The old window hears of its deactivation while s.active still names it; the handlers may
  // destroy hwnd, so it is looked up again before the switch.
  if (old && Find(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(hwnd));
  }
  if (!Find(hwnd)) return old;
  s.active = hwnd;
  BringWindowToTop(hwnd);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), static_cast<LPARAM>(old));
  CurrentBackend().ActiveWindowChanged(hwnd);
  return Find(old) ? old : 0;
}

HWND GetActiveWindow() { return Store().active; }
// SetActiveWindow returns 0 both on refusal and when no window was active before, so the stored
// handle settles which it was.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || Store().active == hwnd ? TRUE : FALSE; }

HWND SetCapture(HWND hwnd) {
  WindowStore& s = Store();
  HWND old = s.capture;
  if (!Find(hwnd)) return old;
  s.capture = hwnd;
  CurrentBackend().CaptureChanged(hwnd);
  return old;
}

BOOL ReleaseCapture() {
  WindowStore& s = Store();
  if (s.capture) {
    s.capture = 0;
    CurrentBackend().CaptureChanged(0);
  }
  return TRUE;
}

HWND GetCapture() { return Store().capture; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Already in the requested state: no message, no repaint.
  if ((enable != FALSE) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    WindowStore& s = Store();
    // The disabled bit is set before focus and capture are dropped, so a WM_KILLFOCUS handler
    // already sees the window as disabled.
    if (s.focus == hwnd) SetFocus(0);
    if (s.capture == hwnd) ReleaseCapture();
  }
  // Looked up again because SetFocus may have run handlers. A control keeps its own copy of the
  // style, which must follow.
  if (Window* again = Find(hwnd); again && again->control) again->control->state.style = again->style;
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  NotifyChanged(hwnd, kChangeStyle);
  if (Find(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

}  // namespace platform
