// Where windows are and whether they show: rectangles and coordinate conversion, moving and
// sizing with WM_MOVE / WM_SIZE, z-order, ShowWindow with the minimized and maximized states,
// invalidation, and the rectangle helpers.
//
// Deliberately left out: the MDI rules for maximizing children (mdi.cpp decides and calls
// ApplyShowState here), non-rectangular update regions (an update area is one rectangle).
#include <algorithm>

#include "platform/mdi.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {

// WM_SIZE carries the client size, not the outer size. The minimized bit is tested first, so it
// wins if both state bits are set.
void SendSize(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  UINT type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  RECT c = ClientRectOf(*w);
  SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
}

// The rectangle and the surface are updated before any message goes out, so handlers that ask for
// the geometry get the new values. A move without a size change sends no WM_SIZE, and an unchanged
// rectangle sends nothing and does not repaint.
void PlaceWindow(HWND hwnd, RECT r, bool repaint) {
  Window* w = Find(hwnd);
  if (!w) return;
  bool moved = r.left != w->rect.left || r.top != w->rect.top;
  bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  w->rect = r;
  if (!moved && !sized) return;
  UpdateSurfaceSize(*w);
  NotifyChanged(hwnd, kChangeGeometry);
  // Coordinates are cut to 16 bits: a left edge of -1 travels as 0xFFFF, so a receiver has to
  // sign-extend it.
  if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
  if (sized) SendSize(hwnd);
  if (repaint && Find(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
}
}  // namespace

namespace detail {
// Unlike PlaceWindow, this does not compare rectangles, so it also serves when the frame changed
// but the outer rectangle did not.
void ResendSize(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  UpdateSurfaceSize(*w);
  NotifyChanged(hwnd, kChangeGeometry);
  SendSize(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The rectangle that makes a child's client area fill its parent's client area.
RECT MaximizedRect(const Window& w) {
  RECT pr;
  if (Window* p = Find(w.parent); p && (w.style & WS_CHILD)) {
    pr = ClientRectOf(*p);
  } else {
    pr = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  // A throwaway window with the same styles, menu and class shows how far the client area is
  // inset. With an inset of (4, 23) and a parent client area of 640 x 480 the result is {-4, -23,
  // 644, 484}: the frame hangs outside the parent. The left inset also serves as the right and
  // bottom frame width.
  Window probe;
  probe.style = (w.style & ~WS_MINIMIZE);
  probe.exStyle = w.exStyle;
  probe.menu = w.menu;
  probe.cls = w.cls;
  probe.rect = RECT{0, 0, 1000, 1000};
  POINT o = ClientOrigin(probe);
  int frame = o.x;
  return RECT{pr.left - o.x, pr.top - o.y, pr.right + frame, pr.bottom + frame};
}

void ApplyShowState(HWND hwnd, int cmd, const RECT* iconRect) {
  Window* w = Find(hwnd);
  if (!w) return;
  bool wasMin = (w->style & WS_MINIMIZE) != 0;
  bool wasMax = (w->style & WS_MAXIMIZE) != 0;
  // The restore rectangle is taken only from the normal state. Going from minimized to maximized
  // therefore keeps the original position instead of saving the icon's rectangle.
  if (!wasMin && !wasMax) w->restore = w->rect;
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      // Without a rectangle from the caller, the icon is a 36 x 36 square at the window's current
      // top left corner.
      RECT r = iconRect ? *iconRect : RECT{w->rect.left, w->rect.top, w->rect.left + 36, w->rect.top + 36};
      w->rect = r;
      UpdateSurfaceSize(*w);
      NotifyChanged(hwnd, kChangeState | kChangeGeometry);
      SendSize(hwnd);
      break;
    }
    case SW_SHOWMAXIMIZED: {
      w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      w->rect = MaximizedRect(*w);
      UpdateSurfaceSize(*w);
      NotifyChanged(hwnd, kChangeState | kChangeGeometry);
      SendSize(hwnd);
      if (Find(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
      break;
    }
    default: {
      // Any other command means restore, and both state bits are cleared: a window that was
      // maximized before it was minimized comes back at its normal size. A window already in the
      // normal state gets no message.
      if (!wasMin && !wasMax) return;
      w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      w->rect = w->restore;
      UpdateSurfaceSize(*w);
      NotifyChanged(hwnd, kChangeState | kChangeGeometry);
      SendSize(hwnd);
      if (Find(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
      break;
    }
  }
}

void SetVisible(HWND hwnd, bool visible) {
  Window* w = Find(hwnd);
  if (!w) return;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (was == visible) return;
  // Sent only on a real change and before the style bit flips, so the handler still sees the old
  // visibility. It may destroy the window, hence the new lookup.
  SendMessage(hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  w = Find(hwnd);
  if (!w) return;
  if (visible) {
    w->style |= WS_VISIBLE;
    InvalidateRect(hwnd, nullptr, TRUE);
  } else {
    w->style &= ~WS_VISIBLE;
    WindowStore& s = Store();
    // Focus must not stay in a hidden subtree: a child hands it to its parent, a top-level window
    // gives it up altogether.
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
      SetFocus((w->style & WS_CHILD) ? w->parent : 0);
    }
    // The uncovered area belongs to the parent now. The child's rectangle is already in the
    // parent's client coordinates, so it needs no conversion.
    if (Window* p = Find(w->parent); p && (w->style & WS_CHILD)) {
      RECT r = w->rect;
      InvalidateRect(w->parent, &r, TRUE);
    }
  }
  NotifyChanged(hwnd, kChangeStyle);
}
}  // namespace detail

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ClientRectOf(*w);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  // A child at (10, 20) whose parent's client area starts at (104, 123) on the screen is reported
  // at (114, 143). Top-level rectangles are in screen coordinates already.
  if (w->style & WS_CHILD) {
    if (Window* p = Find(w->parent)) {
      POINT o = ClientToScreenPoint(*p);
      OffsetRect(rect, o.x, o.y);
    }
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT r{x, y, x + std::max(0, width), y + std::max(0, height)};
  // A minimized or maximized window stays where it is; the new rectangle takes effect when it is
  // restored. No message is sent now.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    w->restore = r;
    return TRUE;
  }
  PlaceWindow(hwnd, r, repaint != FALSE);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    std::vector<HWND>* list = nullptr;
    if (w->style & WS_CHILD) {
      if (Window* p = Find(w->parent)) list = &p->children;
    } else {
      list = &Store().topLevel;
    }
    if (list) {
      // The window leaves the list before the position of after is looked up, so it cannot appear
      // twice. An unknown after, or hwnd itself, is then not found and puts the window at the
      // bottom.
      list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
      if (after == HWND_TOP) {
        list->insert(list->begin(), hwnd);
      } else if (after == HWND_BOTTOM) {
        list->push_back(hwnd);
      } else {
        auto it = std::find(list->begin(), list->end(), after);
        list->insert(it == list->end() ? list->end() : it + 1, hwnd);
      }
      NotifyChanged(hwnd, kChangeZOrder);
    }
  }
  RECT r = w->rect;
  // Moving shifts the whole rectangle and keeps its size. The new size is then measured from the
  // moved corner, so this order matters.
  if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  // True unless both SWP_NOMOVE and SWP_NOSIZE are set, so a call that changes just the z-order or
  // visibility skips PlaceWindow.
  if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) || (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    PlaceWindow(hwnd, r, !(flags & SWP_NOREDRAW));
  }
  if (flags & SWP_FRAMECHANGED) ResendSize(hwnd);
  if (flags & SWP_SHOWWINDOW) SetVisible(hwnd, true);
  if (flags & SWP_HIDEWINDOW) SetVisible(hwnd, false);
  return TRUE;
}

// The zero position and size are ignored because of the two flags; only the z-order changes.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

void ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = Find(hwnd);
  if (!w || !pt) return;
  POINT o = ClientToScreenPoint(*w);
  pt->x += o.x;
  pt->y += o.y;
}

void ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = Find(hwnd);
  if (!w || !pt) return;
  POINT o = ClientToScreenPoint(*w);
  pt->x -= o.x;
  pt->y -= o.y;
}

// The reverse of a client area calculation, measured on a probe window as in MaximizedRect. With
// an inset of (4, 23), a client rectangle {0, 0, 200, 100} grows to {-4, -23, 204, 104}. The menu
// value 1 only marks that there is a menu.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  if (!rect) return FALSE;
  Window probe;
  probe.style = style;
  probe.menu = menu ? 1 : 0;
  probe.rect = RECT{0, 0, 1000, 1000};
  POINT o = ClientOrigin(probe);
  int frame = o.x;
  rect->left -= o.x;
  rect->top -= o.y;
  rect->right += frame;
  rect->bottom += frame;
  return TRUE;
}

namespace {
// Children are stored topmost first, so the first visible hit is the one in front. Disabled
// children count as hits; clientPt is in the same coordinates as their rectangles.
HWND HitChild(HWND parent, POINT clientPt) {
  Window* p = Find(parent);
  if (!p) return 0;
  for (HWND k : p->children) {
    Window* kw = Find(k);
    if (!kw || !(kw->style & WS_VISIBLE)) continue;
    if (PtInRect(&kw->rect, clientPt)) return k;
  }
  return 0;
}
}  // namespace

// Looks one level deep only. A point outside the client area gives 0, one inside it that hits no
// child gives the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = Find(parent);
  if (!p) return 0;
  RECT c = ClientRectOf(*p);
  if (!PtInRect(&c, pt)) return 0;
  HWND k = HitChild(parent, pt);
  return k ? k : parent;
}

HWND WindowFromPoint(POINT pt) {
  for (HWND t : Store().topLevel) {
    Window* w = Find(t);
    if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
    HWND cur = t;
    // Goes down one level per pass until no child is hit. The screen point is converted afresh
    // each time, since a child's rectangle is relative to its own parent's client area.
    for (;;) {
      POINT local = pt;
      ScreenToClient(cur, &local);
      HWND k = HitChild(cur, local);
      if (!k) return cur;
      cur = k;
    }
  }
  return 0;
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (command == SW_HIDE) {
    SetVisible(hwnd, false);
    return was;
  }
  bool mdiChild = (w->exStyle & WS_EX_MDICHILD) != 0;
  // These three commands show the window without activating it.
  bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE;
  // The window becomes visible before its state changes. SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE
  // do no more than this to its state, so a minimized window stays minimized.
  SetVisible(hwnd, true);
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (mdiChild) {
        MdiMinimize(w->parent, hwnd);
      } else {
        ApplyShowState(hwnd, command, nullptr);
      }
      // Minimizing ends here and never reaches the activation below.
      return was;
    case SW_SHOWMAXIMIZED:
      if (mdiChild) {
        // The MDI client is asked to change the state of its children, since maximizing or
        // restoring one follows MDI rules.
        SendMessage(w->parent, WM_MDIMAXIMIZE, hwnd, 0);
      } else {
        ApplyShowState(hwnd, command, nullptr);
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (mdiChild) {
        if (IsIconic(hwnd) || IsZoomed(hwnd)) SendMessage(w->parent, WM_MDIRESTORE, hwnd, 0);
      } else {
        ApplyShowState(hwnd, SW_RESTORE, nullptr);
      }
      break;
    default:
      break;
  }
  // The messages sent above may have destroyed the window.
  w = Find(hwnd);
  if (!w) return was;
  if (activate) {
    if (mdiChild) {
      // An MDI child is activated only if it was hidden before; an ordinary child is not activated
      // at all.
      if (!was) SendMessage(w->parent, WM_MDIACTIVATE, hwnd, 0);
    } else if (!(w->style & WS_CHILD)) {
      SetActiveWindow(hwnd);
    }
  }
  return was;
}

// Every window up to the top level needs WS_VISIBLE. A child whose parent cannot be found counts
// as not visible.
BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// The comma discards ShowWindow's result, which is the earlier visibility and not success.
BOOL CloseWindow(HWND hwnd) { return Find(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }
BOOL OpenIcon(HWND hwnd) { return Find(hwnd) ? (ShowWindow(hwnd, SW_RESTORE), TRUE) : FALSE; }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT c = ClientRectOf(*w);
  RECT r = c;
  // Clipped to the client area. A rectangle wholly outside it is still a success, but marks
  // nothing.
  if (rect && !IntersectRect(&r, rect, &c)) return TRUE;
  if (IsRectEmpty(&r)) return TRUE;
  if (w->invalid) {
    // The update area grows to the bounding box: {0, 0, 10, 10} and {50, 50, 60, 60} become {0, 0,
    // 60, 60}. No WM_PAINT is sent from here.
    UnionRect(&w->invalidRect, &w->invalidRect, &r);
  } else {
    w->invalid = true;
    w->invalidRect = r;
  }
  // Once requested, erasing stays requested: a later call with erase FALSE does not cancel it.
  if (erase) w->eraseBackground = true;
  CurrentBackend().MessagePosted();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    w->invalid = false;
    w->eraseBackground = false;
    return TRUE;
  }
  // A rectangle that covers the update area's full width or height shrinks it; others leave
  // it as it is (the update area is a single rectangle).
  RECT& u = w->invalidRect;
  if (!w->invalid) return TRUE;
  // With an update area of {0, 0, 100, 100}, validating {0, 0, 100, 40} leaves {0, 40, 100, 100}.
  // Validating the middle band {0, 40, 100, 60} changes nothing, because the remainder would be
  // two rectangles.
  if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom > u.top) u.top = rect->bottom;
    else if (rect->bottom >= u.bottom && rect->top < u.bottom) u.bottom = rect->top;
  } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left) u.left = rect->right;
    else if (rect->right >= u.right && rect->left < u.right) u.right = rect->left;
  }
  // A rectangle that covers the whole area pushes one edge to or past the opposite one, which ends
  // the update here.
  if (IsRectEmpty(&u)) {
    w->invalid = false;
    w->eraseBackground = false;
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The invalid flag is not cleared here; that is left to the handling of WM_PAINT.
  if (w->invalid && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
  w = Find(hwnd);
  if (!w) return TRUE;
  // Parents paint before their children. The list is copied because a paint handler may add or
  // remove children during the loop; each call looks up its own handle.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) UpdateWindow(k);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // With nothing invalid, the caller gets an empty rectangle and FALSE.
  if (rect) *rect = w->invalid ? w->invalidRect : RECT{};
  return w->invalid ? TRUE : FALSE;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT*, const RECT*) {
  Window* w = Find(hwnd);
  if (!w) return;
  CellMetrics m{w->surface.cellWidth, w->surface.cellHeight, 12};
  // Pixels become whole character cells, rounded toward zero: with cells 8 pixels wide, a dx of 20
  // moves 2 columns and a dx of -7 moves none.
  int dc = m.width ? dx / m.width : 0;
  int dr = m.height ? dy / m.height : 0;
  Surface& s = w->surface;
  if (dc || dr) {
    // Source and target overlap, so cells are read from a copy. With dr = -1, row 0 takes row 1.
    // Cells without a source keep their old content until the repaint.
    std::vector<Cell> old = s.cells;
    for (int r = 0; r < s.rows; ++r) {
      for (int c = 0; c < s.cols; ++c) {
        int sr = r - dr, sc = c - dc;
        if (sr >= 0 && sr < s.rows && sc >= 0 && sc < s.cols) {
          s.cells[static_cast<size_t>(r * s.cols + c)] = old[static_cast<size_t>(sr * s.cols + sc)];
        }
      }
    }
    NotifySurface(*w);
  }
  // The whole client area is repainted even if no cell moved, which also covers the pixels lost in
  // rounding.
  InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }
// A null pointer, a zero width or height and swapped edges all count as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE; }
// The right and bottom edges are outside: {0, 0, 10, 10} contains (9, 9) but not (10, 10).
// Adjacent windows thus never share a point.
BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local first, so out may be the same rectangle as a or b. Rectangles that merely
  // touch give an empty result and FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
// An empty operand is left out, so it cannot stretch the result toward its own coordinates.
// InvalidateRect relies on out being allowed to be the same as a.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Each side moves, so the width changes by twice dx. Negative values shrink: {10, 10, 30, 30} with
// -5, -5 becomes {15, 15, 25, 25}.
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL CopyRect(RECT* out, const RECT* in) {
  if (!out || !in) return FALSE;
  *out = *in;
  return TRUE;
}
// Compares coordinates, so two empty rectangles at different places differ. A null on either side,
// or both, gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE : FALSE;
}

}  // namespace platform
