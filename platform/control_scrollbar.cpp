// SCROLLBAR controls: range and position through SBM_* (or SetScrollPos with SB_CTL), arrow
// keys sent to the parent as WM_VSCROLL / WM_HSCROLL, and a cell picture: arrows at the ends
// and "#" for the thumb.
//
// Deliberately left out: thumb dragging with the mouse (a back end sends SB_THUMBTRACK itself).
#include <algorithm>

#include "platform/controls.h"
#include "platform/input.h"
#include "platform/paint.h"
#include "platform/scrollbar.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
// Draws a scroll-bar control and turns its messages into scroll calls. Range and position changes
// go through SetScrollRange and SetScrollPos with SB_CTL, and the procedure and the painter read
// the scroll fields of the control's state. Keys do not move the thumb here: they are passed to
// ScrollBarAction as scroll codes. A bar shorter than two cells gets only its background.
void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (!w) return;
  RECT c = ClientRectOf(*w);
  FillRect(dc, &c, static_cast<HBRUSH>(COLOR_SCROLLBAR + 1));
  const ControlState& s = w->control->state;
  bool vert = (w->style & SBS_VERT) != 0;
  int len = vert ? w->surface.rows : w->surface.cols;
  if (len >= 2) {
    COLORREF fg = GetSysColor(COLOR_BTNTEXT), bg = GetSysColor(COLOR_SCROLLBAR);
    int range = s.scrollMax - s.scrollMin;
    int track = std::max(1, len - 2);
    // Scales the position onto the cells between the arrows. With 12 cells track is 10, so in a
    // range of 0 to 100 position 0 lands on cell 1, 50 on cell 5 and 100 on cell 10, just before
    // the arrow in cell 11. An empty range puts the thumb on cell 1 and avoids dividing by zero.
    int at = range > 0 ? 1 + (s.scrollPos - s.scrollMin) * (track - 1) / range : 1;
    if (vert) {
      ControlRow(dc, 0, 0, "^", fg, bg);
      ControlRow(dc, len - 1, 0, "v", fg, bg);
      ControlRow(dc, at, 0, "#", fg, bg);
    } else {
      ControlRow(dc, 0, 0, "<", fg, bg);
      ControlRow(dc, 0, len - 1, ">", fg, bg);
      ControlRow(dc, 0, at, "#", fg, bg);
    }
  }
  EndPaint(hwnd, &ps);
}
}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return DefWindowProc(hwnd, msg, wParam, lParam);
  ControlState& s = w->control->state;
  switch (msg) {
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS: return s.scrollPos;
    case SBM_SETRANGE:
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
      return 0;
    case SBM_GETRANGE:
      // The two parameters carry the addresses for the minimum and the maximum; either may be null
      // when the caller wants only the other.
      if (wParam) *reinterpret_cast<int*>(wParam) = s.scrollMin;
      if (lParam) *reinterpret_cast<int*>(lParam) = s.scrollMax;
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      UINT code;
      switch (wParam) {
        case VK_UP:
        // Left and Right share the codes of Up and Down, because the horizontal scroll codes have
        // the same values as the vertical ones.
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        // Other keys are swallowed here and do not reach DefWindowProc.
        default: return 0;
      }
      ScrollBarAction(hwnd, SB_CTL, code, 0);
      // Each key press counts as a complete scroll, so the end code follows at once without
      // waiting for the key to be released.
      ScrollBarAction(hwnd, SB_CTL, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::detail
