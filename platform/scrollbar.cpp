// Scroll bars: the two bars a window may have (shown while their range is not empty, which
// changes the client area and so sends WM_SIZE) and SCROLLBAR controls. Positions are kept
// inside the range.
//
// Deliberately left out: disabled arrows, page sizes.
#include <algorithm>

#include "platform/controls.h"
#include "platform/scrollbar.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
// Only SB_VERT and SB_HORZ have a record in the window. SB_CTL and SB_BOTH give null, so callers
// deal with those codes first and treat null as a bar that does not exist.
ScrollRec* Bar(Window& w, int bar) {
  if (bar == SB_VERT) return &w.vscroll;
  if (bar == SB_HORZ) return &w.hscroll;
  return nullptr;
}

bool IsBarControl(const Window& w) { return w.cls && w.cls->builtin == Builtin::ScrollBar; }

// The window is looked up again after the notification, so one that is gone by then is skipped.
// Only a scroll bar control is invalidated here; for a window's own bars the notification is all
// that happens.
void Changed(HWND hwnd, bool redraw) {
  NotifyChanged(hwnd, kChangeScrollBars | kChangeControl);
  Window* w = Find(hwnd);
  if (w && redraw && IsBarControl(*w)) InvalidateRect(hwnd, nullptr, FALSE);
}
}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (bar == SB_CTL) {
    if (!IsBarControl(*w)) return 0;
    ControlState& s = w->control->state;
    int old = s.scrollPos;
    // std::clamp needs its low bound first, and a range may be given reversed. With min 100 and
    // max 0, a pos of 120 becomes 100.
    s.scrollPos = std::clamp(pos, std::min(s.scrollMin, s.scrollMax), std::max(s.scrollMin, s.scrollMax));
    Changed(hwnd, redraw != FALSE);
    return old;
  }
  ScrollRec* r = Bar(*w, bar);
  if (!r) return 0;
  int old = r->pos;
  r->pos = std::clamp(pos, std::min(r->minPos, r->maxPos), std::max(r->minPos, r->maxPos));
  // A window's bar reports only a real move, while a control reports each call. Both return the
  // position before the call, not the clamped new one.
  if (old != r->pos) Changed(hwnd, redraw != FALSE);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (bar == SB_CTL) return IsBarControl(*w) ? w->control->state.scrollPos : 0;
  ScrollRec* r = Bar(*w, bar);
  return r ? r->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) {
    if (!IsBarControl(*w)) return FALSE;
    ControlState& s = w->control->state;
    s.scrollMin = minPos;
    s.scrollMax = maxPos;
    // A narrower range pulls the position in: at 80, a new range of 0 to 50 leaves it at 50.
    s.scrollPos = std::clamp(s.scrollPos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    Changed(hwnd, redraw != FALSE);
    return TRUE;
  }
  ScrollRec* r = Bar(*w, bar);
  if (!r) return FALSE;
  bool wasVisible = r->visible;
  r->minPos = minPos;
  r->maxPos = maxPos;
  r->pos = std::clamp(r->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  r->visible = minPos != maxPos;
  Changed(hwnd, redraw != FALSE);
  // The client area changes only when the bar appears or disappears. The style bit is brought into
  // step before ResendSize, so a size handler that reads the style finds it matching the bar.
  if (wasVisible != r->visible) {
    DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (r->visible) {
      w->style |= flag;
    } else {
      w->style &= ~flag;
    }
    ResendSize(hwnd);
  }
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  int lo = 0, hi = 0;
  if (bar == SB_CTL) {
    if (!IsBarControl(*w)) return FALSE;
    lo = w->control->state.scrollMin;
    hi = w->control->state.scrollMax;
  } else if (ScrollRec* r = Bar(*w, bar)) {
    lo = r->minPos;
    hi = r->maxPos;
  } else {
    return FALSE;
  }
  // Either pointer may be null when the caller wants only one end.
  if (minPos) *minPos = lo;
  if (maxPos) *maxPos = hi;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  bool changed = false;
  // The loop passes only SB_HORZ and SB_VERT to Bar, so the record is not null here. The flag
  // gathers both bars, so SB_BOTH resends the size once even if both flip.
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != b && bar != SB_BOTH) continue;
    ScrollRec* r = Bar(*w, b);
    if (r->visible != (show != FALSE)) {
      r->visible = show != FALSE;
      changed = true;
    }
  }
  if (changed) {
    Changed(hwnd, true);
    ResendSize(hwnd);
  }
  return TRUE;
}

// A window that is gone or an unknown bar gives the default state, all zero and hidden. A
// control's visibility comes from its WS_VISIBLE style, a window bar's from its record.
ScrollBarState ReadScrollBar(HWND hwnd, int bar) {
  ScrollBarState out;
  Window* w = Find(hwnd);
  if (!w) return out;
  if (bar == SB_CTL) {
    if (!IsBarControl(*w)) return out;
    const ControlState& s = w->control->state;
    out.minPos = s.scrollMin;
    out.maxPos = s.scrollMax;
    out.pos = s.scrollPos;
    out.visible = (w->style & WS_VISIBLE) != 0;
    return out;
  }
  if (ScrollRec* r = Bar(*w, bar)) {
    out.minPos = r->minPos;
    out.maxPos = r->maxPos;
    out.pos = r->pos;
    out.visible = r->visible;
  }
  return out;
}

void ScrollBarAction(HWND hwnd, int bar, UINT code, int pos) {
  Window* w = Find(hwnd);
  if (!w) return;
  // The position has 16 bits in the message, so 70000 arrives as 4464. Nothing is moved here: the
  // receiver decides and calls SetScrollPos itself.
  WPARAM wp = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos));
  if (bar == SB_CTL) {
    if (!IsBarControl(*w) || !(w->style & WS_CHILD)) return;
    // SB_CTL does not tell the direction, so the control's style does. The handle in lParam lets
    // the parent tell a control from its own bars, which send 0.
    UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(w->parent, msg, wp, static_cast<LPARAM>(hwnd));
    return;
  }
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wp, 0);
}

}  // namespace platform
