// LISTBOX: the list of list_items.cpp shown one item a row from the top index, with the
// selection highlighted, keyboard and mouse selection (LBN_SELCHANGE, LBN_DBLCLK for boxes
// with LBS_NOTIFY), a vertical scroll bar that follows the items, sideways scrolling over the
// horizontal extent for boxes made with WS_HSCROLL, and WM_SETREDRAW.
//
// Deliberately left out: extended-selection ranges with Shift, owner-drawn items.
#include <algorithm>
#include <cctype>

#include "platform/controls.h"
#include "platform/input.h"
#include "platform/paint.h"
#include "platform/scrollbar.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
// Answers a list box's messages by offering each one to ListMessage first and handling here what
// that leaves over: keys, clicks, scrolling, focus and painting. Keyboard moves and
// single-selection clicks go through Select, which sends LB_SETCURSEL back into the same window
// procedure. The items, the selection and topIndex live in the control's state, while the sideways
// position lives in the window's hscroll. SyncScrollBar must run after whatever changes the items,
// the top index or the size, because the bars are derived from them. Windows are looked up again
// after calls that can run other handlers.
bool Notifies(const Window& w) { return (w.style & LBS_NOTIFY) != 0; }

// A list box made with WS_HSCROLL scrolls sideways over the width its owner gave with
// LB_SETHORIZONTALEXTENT (in pixels), one character column a step.
void SyncHorizontalBar(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !(w->control->state.style & WS_HSCROLL)) return;
  int cols = std::max(1, w->surface.cols);
  int cell = std::max(1, w->surface.cellWidth);
  // Rounds up so that a partly covered last column can still be reached: 100 pixels in 8-pixel
  // cells give 13 columns, and with 10 visible max is 3.
  int extent = (w->control->state.horizontalExtent + cell - 1) / cell;
  int max = std::max(0, extent - cols);
  // A narrower extent or a wider box can leave the old position past the new end, so it is pulled
  // back.
  int pos = std::min(w->hscroll.pos, max);
  if (w->hscroll.maxPos != max || w->hscroll.pos != pos || w->hscroll.visible != (max > 0)) {
    SetScrollRange(hwnd, SB_HORZ, 0, max, FALSE);
    SetScrollPos(hwnd, SB_HORZ, pos, TRUE);
  }
}

void SyncScrollBar(HWND hwnd) {
  SyncHorizontalBar(hwnd);
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_VSCROLL)) return;
  int rows = std::max(1, w->surface.rows);
  int count = static_cast<int>(w->control->state.items.size());
  int max = std::max(0, count - rows);
  // The bar is touched only when something differs, so calling this after every handled message is
  // cheap. With 25 items and 10 rows max is 15; once all items fit it is 0 and the bar should be
  // hidden.
  if (w->vscroll.maxPos != max || w->vscroll.pos != w->control->state.topIndex || w->vscroll.visible != (max > 0)) {
    // The range goes first, without a redraw, so that the position is set against the new range
    // and the bar is drawn once.
    SetScrollRange(hwnd, SB_VERT, 0, max, FALSE);
    SetScrollPos(hwnd, SB_VERT, std::min(w->control->state.topIndex, max), TRUE);
  }
}

void Select(HWND hwnd, int index, bool notify) {
  Window* w = Find(hwnd);
  if (!w) return;
  ControlState& s = w->control->state;
  int count = static_cast<int>(s.items.size());
  // Must come before the clamp, whose upper bound would be -1 for an empty list.
  if (count == 0) return;
  // Lets callers pass plain arithmetic: Page Up from item 3 with 10 rows asks for -6 and gets 0.
  index = std::clamp(index, 0, count - 1);
  // Choosing the current item again sends no LBN_SELCHANGE, for instance on Up at the first item.
  if (index == s.curSel) return;
  SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Handling the message may have destroyed the window, so the old pointer is not used for the
  // notification.
  w = Find(hwnd);
  if (w && notify && Notifies(*w)) NotifyParent(hwnd, LBN_SELCHANGE);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (!w) return;
  RECT c = ClientRectOf(*w);
  FillRect(dc, &c, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  PaintListItems(hwnd, dc, *w->control, 0, w->surface.rows, 0);
  EndPaint(hwnd, &ps);
}
}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return DefWindowProc(hwnd, msg, wParam, lParam);
  bool handled = false;
  LRESULT r = ListMessage(hwnd, *w->control, msg, wParam, lParam, false, &handled);
  if (handled) {
    // Any list message may have changed the count, the top index or the extent, so both bars are
    // brought up to date before the answer goes back.
    SyncScrollBar(hwnd);
    return r;
  }
  ControlState& s = w->control->state;
  int count = static_cast<int>(s.items.size());
  int rows = std::max(1, w->surface.rows);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      // Without a selection, paging starts from the caret item.
      int cur = s.curSel < 0 ? s.caretIndex : s.curSel;
      switch (wParam) {
        // With nothing selected, both Up and Down pick the first item.
        case VK_UP: Select(hwnd, s.curSel < 0 ? 0 : cur - 1, true); break;
        case VK_DOWN: Select(hwnd, s.curSel < 0 ? 0 : cur + 1, true); break;
        // A page is one row less than the box shows, so one row of context stays in view.
        case VK_PRIOR: Select(hwnd, cur - (rows - 1), true); break;
        case VK_NEXT: Select(hwnd, cur + (rows - 1), true); break;
        case VK_HOME: Select(hwnd, 0, true); break;
        case VK_END: Select(hwnd, count - 1, true); break;
        case VK_RETURN:
          if (Notifies(*w) && s.curSel >= 0) NotifyParent(hwnd, LBN_DBLCLK);
          break;
        default: break;
      }
      SyncScrollBar(hwnd);
      return 0;
    }
    case WM_CHAR: {
      unsigned char ch = static_cast<unsigned char>(wParam);
      // Control characters such as Return, Tab and Escape are swallowed and never searched for.
      if (ch < 0x20) return 0;
      for (int k = 1; k <= count; ++k) {
        // Starts after the selection and wraps, testing the selected item last: with item 3 of 5
        // selected the order is 4, 0, 1, 2, 3. Typing a letter repeatedly thus cycles through the
        // items that begin with it. An empty list skips the loop, so count is never a zero
        // divisor.
        int i = (std::max(0, s.curSel) + k) % count;
        const std::string& t = s.items[static_cast<size_t>(i)].text;
        if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == std::tolower(ch)) {
          Select(hwnd, i, true);
          break;
        }
      }
      SyncScrollBar(hwnd);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      // Changing the focus notifies the parent, whose handler may destroy this box; the state is
      // therefore read afresh below instead of through s.
      w = Find(hwnd);
      if (!w) return 0;
      // The cast to short keeps the sign of the y coordinate. With 16-pixel cells, y = 50 is row
      // 3, which is item 13 when the top index is 10.
      int row = static_cast<short>(HIWORD(lParam)) / std::max(1, w->surface.cellHeight);
      int index = w->control->state.topIndex + row;
      // A click below the last item leaves the selection alone and sends nothing.
      if (index >= 0 && index < static_cast<int>(w->control->state.items.size())) {
        // Both multiple-selection styles behave alike here: a click toggles its item and leaves
        // the others as they are.
        if (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
          bool on = !w->control->state.items[static_cast<size_t>(index)].selected;
          SendMessage(hwnd, LB_SETSEL, on, index);
          if (Notifies(*w)) NotifyParent(hwnd, LBN_SELCHANGE);
        } else {
          Select(hwnd, index, true);
        }
        w = Find(hwnd);
        // The second press of a double click is first handled as an ordinary click, so any
        // LBN_SELCHANGE precedes LBN_DBLCLK.
        if (w && msg == WM_LBUTTONDBLCLK && Notifies(*w)) NotifyParent(hwnd, LBN_DBLCLK);
      }
      return 0;
    }
    case WM_VSCROLL: {
      int top = s.topIndex;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= rows; break;
        case SB_PAGEDOWN: top += rows; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = count; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = HIWORD(wParam); break;
        default: break;
      }
      // The steps above may overshoot; this keeps the last page full. SB_BOTTOM with 25 items and
      // 10 rows goes from 25 to 15.
      s.topIndex = std::clamp(top, 0, std::max(0, count - rows));
      // Moves the thumb, since the bar's position now differs from topIndex.
      SyncScrollBar(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyChanged(hwnd, kChangeControl);
      return 0;
    }
    case WM_HSCROLL: {
      int cols = std::max(1, w->surface.cols);
      int pos = w->hscroll.pos;
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: --pos; break;
        case SB_LINERIGHT: ++pos; break;
        case SB_PAGELEFT: pos -= cols; break;
        case SB_PAGERIGHT: pos += cols; break;
        case SB_LEFT: pos = 0; break;
        case SB_RIGHT: pos = w->hscroll.maxPos; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = HIWORD(wParam); break;
        default: break;
      }
      // The bar itself holds the sideways position, so setting it is the whole update; there is no
      // counterpart to topIndex in the control's state.
      SetScrollPos(hwnd, SB_HORZ, std::clamp(pos, 0, std::max(0, w->hscroll.maxPos)), TRUE);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyChanged(hwnd, kChangeControl);
      return 0;
    }
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      // Turning drawing back on repaints the whole box, to show what changed in the meantime.
      if (w->redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SIZE:
      // A new size changes the visible rows and columns, and with them both scroll ranges.
      SyncScrollBar(hwnd);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erasing as done, because Paint fills the whole client area itself.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::detail
