// COMBOBOX: a drop-down list (CBS_DROPDOWNLIST), a drop-down with an edit field
// (CBS_DROPDOWN) or a simple box with its list always shown (CBS_SIMPLE). The CB_* item
// messages go to the shared item list; the edit field uses the shared editing. Choosing an
// item copies its text into the field and sends CBN_SELCHANGE; typing sends CBN_EDITUPDATE and
// CBN_EDITCHANGE; opening and closing the list send CBN_DROPDOWN and CBN_CLOSEUP. In the cell
// surface the first row is the field with a "v" at its right end; the list shows below it
// while dropped, and the rest of the box is transparent.
//
// Deliberately left out: the separate child edit and list windows of Windows, CB_DIR.
#include <algorithm>
#include <cctype>

#include "platform/caret.h"
#include "platform/controls.h"
#include "platform/edit_field.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
// The type is one value inside the CBS_TYPEMASK bits, not a set of flags. With the Windows values,
// CBS_DROPDOWNLIST (3) contains the bits of both CBS_SIMPLE (1) and CBS_DROPDOWN (2), so compare
// the masked value whole and never test a single bit.
DWORD Kind(const Window& w) { return w.style & CBS_TYPEMASK; }
bool HasEdit(const Window& w) { return Kind(w) != CBS_DROPDOWNLIST; }
// A simple box shows its list while `dropped` stays false, so code that asks whether rows are
// visible must call this and not read the flag.
bool ListShown(const Window& w) { return Kind(w) == CBS_SIMPLE || w.control->state.dropped; }

// Zero doubles as "not an item message", which lets ComboBoxProc test the result in an `if` and go
// on to its own switch.
UINT ToListMessage(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_RESETCONTENT: return LB_RESETCONTENT;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_SELECTSTRING: return LB_SELECTSTRING;
    case CB_SETCURSEL: return LB_SETCURSEL;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMHEIGHT: return LB_GETITEMHEIGHT;
    case CB_SETITEMHEIGHT: return LB_SETITEMHEIGHT;
    default: return 0;
  }
}

// The returned struct points straight at the window's text and selection, so an edit made through
// it changes the window at once. It must not outlive the window, and is therefore built anew for
// each key or character.
EditField FieldOf(Window& w) {
  ControlState& s = w.control->state;
  EditField f;
  f.text = &w.text;
  f.selStart = &s.selStart;
  f.selEnd = &s.selEnd;
  f.limit = s.limit > 0 ? s.limit : 30000;
  // Without CBS_AUTOHSCROLL the text has to fit beside the last column: a box 20 cells wide takes
  // 19 characters. Widths of 0 or 1 are left out, as they would bring the limit down to zero or
  // below.
  if (!(w.style & CBS_AUTOHSCROLL) && w.surface.cols > 1) f.limit = std::min(f.limit, w.surface.cols - 1);
  return f;
}

void TextFromSelection(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  ControlState& s = w->control->state;
  // An index of -1, or one past the last item, empties the field.
  w->text = s.curSel >= 0 && s.curSel < static_cast<int>(s.items.size()) ? s.items[static_cast<size_t>(s.curSel)].text
                                                                          : std::string();
  s.text = w->text;
  s.selStart = 0;
  s.selEnd = static_cast<int>(w->text.size());
  NotifyChanged(hwnd, kChangeText | kChangeControl);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Scrolls the field by the least amount that keeps the caret visible. With 10 columns, 9 are
// usable: a caret at 12 with scroll 0 gives scroll 12 - 9 + 1 = 4 and lands in column 8. Moving it
// back to 2 then sets scroll to 2 and the column to 0.
void PlaceCaretAt(HWND hwnd) {
  Window* w = Find(hwnd);
  // There is one caret for several windows, so a box that does not own it must not move it. The
  // scroll offset is then left alone too.
  if (!w || CaretOwner() != hwnd) return;
  int cols = std::max(1, w->surface.cols - 1);
  int& scroll = w->control->editScroll;
  int col = w->control->state.selEnd;
  if (col < scroll) scroll = col;
  if (col - scroll >= cols) scroll = col - cols + 1;
  SetCaretPos((col - scroll) * w->surface.cellWidth, 0);
}

// Returns early when the list is already in the wanted state, so each real change sends one
// notification. CBN_DROPDOWN goes out before the flag is set, which gives the parent a chance to
// fill the list first; CBN_CLOSEUP goes out after it is cleared.
void ShowList(HWND hwnd, bool show) {
  Window* w = Find(hwnd);
  if (!w || Kind(*w) == CBS_SIMPLE || w->control->state.dropped == show) return;
  if (show) NotifyParent(hwnd, CBN_DROPDOWN);
  // The parent's handler may have destroyed the window, so the pointer is fetched again.
  w = Find(hwnd);
  if (!w) return;
  w->control->state.dropped = show;
  NotifyChanged(hwnd, kChangeControl);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (!show) NotifyParent(hwnd, CBN_CLOSEUP);
}

// Selection by key or mouse ends up here. The index may lie out of range and is clamped: page down
// from item 3 of 5 asks for 11 and gets 4. If that is the current item already, nothing is sent.
void Choose(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return;
  int count = static_cast<int>(w->control->state.items.size());
  // Must come before the clamp, whose upper bound would be -1 for an empty list.
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if (index == w->control->state.curSel) return;
  // Going through the message sets the index and copies the item's text, so the field already
  // holds the new text when the parent receives CBN_SELCHANGE.
  SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  NotifyParent(hwnd, CBN_SELCHANGE);
}

// Text copy, repaint request and caret are settled before the parent is told. The notifications
// stay last because a handler may destroy the window; nothing after them uses `w`.
void EditChanged(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->control->state.text = w->text;
  NotifyChanged(hwnd, kChangeText | kChangeControl);
  InvalidateRect(hwnd, nullptr, FALSE);
  PlaceCaretAt(hwnd);
  NotifyParent(hwnd, CBN_EDITUPDATE);
  NotifyParent(hwnd, CBN_EDITCHANGE);
}

void Apply(HWND hwnd, EditResult r) {
  if (r == EditResult::Changed) EditChanged(hwnd);
  if (r == EditResult::Moved) {
    InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaretAt(hwnd);
  }
  if (r == EditResult::Refused) MessageBeep(0);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (!w) return;
  // Has to run before any drawing. Cells that are not painted afterwards, such as the rows below a
  // closed list, stay see-through.
  MakeTransparent(hwnd);
  const Surface& sf = w->surface;
  int cols = sf.cols;
  if (cols <= 0 || sf.rows <= 0) {
    EndPaint(hwnd, &ps);
    return;
  }
  ControlState& s = w->control->state;
  bool enabled = !(w->style & WS_DISABLED);
  COLORREF fg = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF bg = GetSysColor(COLOR_WINDOW);
  int fieldCols = Kind(*w) == CBS_SIMPLE ? cols : cols - 1;
  int scroll = HasEdit(*w) ? w->control->editScroll : 0;
  // Cuts off the scrolled part, then pads or trims to the field width so the background covers the
  // full row. With 9 columns, "Red" gets 6 spaces and a text of 12 characters loses 3.
  std::string text = scroll < static_cast<int>(w->text.size()) ? w->text.substr(static_cast<size_t>(scroll)) : "";
  if (static_cast<int>(text.size()) < fieldCols) text.append(static_cast<size_t>(fieldCols) - text.size(), ' ');
  text.resize(static_cast<size_t>(std::max(0, fieldCols)));
  bool focus = GetFocus() == hwnd;
  // A box without an edit field shows focus by highlighting the entire field; one with an edit
  // field highlights just the selected characters below.
  bool wholeSelected = !HasEdit(*w) && focus;
  ControlRow(dc, 0, 0, text, wholeSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg,
             wholeSelected ? GetSysColor(COLOR_HIGHLIGHT) : bg);
  if (HasEdit(*w) && focus) {
    int lo = std::min(s.selStart, s.selEnd), hi = std::max(s.selStart, s.selEnd);
    // Starting at the larger of `lo` and `scroll` keeps the column from going negative. Selection
    // 2 to 8 with scroll 4 draws characters 4 to 7 in columns 0 to 3.
    for (int i = std::max(lo, scroll); i < hi && i - scroll < fieldCols; ++i) {
      ControlRow(dc, 0, i - scroll, std::string(1, w->text[static_cast<size_t>(i)]), GetSysColor(COLOR_HIGHLIGHTTEXT),
                 GetSysColor(COLOR_HIGHLIGHT));
    }
  }
  if (Kind(*w) != CBS_SIMPLE) ControlRow(dc, 0, cols - 1, "v", GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
  if (ListShown(*w) && sf.rows > 1) {
    RECT area{0, sf.cellHeight, sf.cols * sf.cellWidth, sf.rows * sf.cellHeight};
    FillRect(dc, &area, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    ControlRec copy = *w->control;
    PaintListItems(hwnd, dc, copy, 1, sf.rows - 1, 0);
  }
  EndPaint(hwnd, &ps);
}
}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return DefWindowProc(hwnd, msg, wParam, lParam);
  ControlState& s = w->control->state;
  if (UINT lm = ToListMessage(msg)) {
    bool handled = false;
    LRESULT r = ListMessage(hwnd, *w->control, lm, wParam, lParam, true, &handled);
    if (r == LB_ERRSPACE) return CB_ERRSPACE;
    // CB_SETCURSEL refreshes the text whatever the result, because index -1 is a valid way to
    // clear the selection although Windows reports it as CB_ERR. A CB_SELECTSTRING that finds
    // nothing leaves the field as it was.
    if (msg == CB_SETCURSEL || (msg == CB_SELECTSTRING && r != LB_ERR)) TextFromSelection(hwnd);
    // A box with an edit field keeps its text when the items go, since the user may have typed it.
    if (msg == CB_RESETCONTENT && Kind(*w) == CBS_DROPDOWNLIST) TextFromSelection(hwnd);
    return r;
  }
  int count = static_cast<int>(s.items.size());
  switch (msg) {
    case CB_GETEDITSEL: {
      int lo = std::min(s.selStart, s.selEnd), hi = std::max(s.selStart, s.selEnd);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
    }
    case CB_SETEDITSEL: {
      if (!HasEdit(*w)) return CB_ERR;
      int len = static_cast<int>(w->text.size());
      // Both halves are signed 16-bit values, so 0xFFFF reads as -1. A start of -1 collapses the
      // selection; an end of -1 means the end of the text. For "Hello", the pair 0 and -1 selects
      // 0 to 5.
      int start = static_cast<short>(LOWORD(lParam)), end = static_cast<short>(HIWORD(lParam));
      if (start < 0) {
        s.selStart = s.selEnd;
      } else {
        s.selStart = std::min(start, len);
        s.selEnd = (end < 0 || end > len) ? len : end;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      PlaceCaretAt(hwnd);
      return TRUE;
    }
    case CB_LIMITTEXT:
      if (!HasEdit(*w)) return CB_ERR;
      // Zero asks for the largest limit. The cap keeps the number positive as an int, because
      // FieldOf takes zero or less as "not set".
      s.limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
      return TRUE;
    case CB_SHOWDROPDOWN:
      ShowList(hwnd, wParam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      // The list is drawn inside the window's own surface, so the window rectangle already
      // includes it.
      if (r) GetWindowRect(hwnd, r);
      return TRUE;
    }
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI:
      return 0;
    case WM_SETTEXT:
      DefWindowProc(hwnd, msg, wParam, lParam);
      if ((w = Find(hwnd))) {
        // The old offsets could lie beyond the end of the new text.
        w->control->state.selStart = w->control->state.selEnd = 0;
        w->control->editScroll = 0;
      }
      return TRUE;
    case WM_GETDLGCODE:
      // DLGC_WANTMESSAGE is added only while the list is open, so that Enter and Escape come here
      // to close it and otherwise remain with the dialog.
      return DLGC_WANTCHARS | DLGC_WANTARROWS | (s.dropped ? DLGC_WANTMESSAGE : 0);
    case WM_KEYDOWN: {
      bool alt = GetKeyState(static_cast<int>(VK_MENU)) < 0;
      bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
      bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
      int cur = s.curSel;
      switch (wParam) {
        case VK_F4:
          ShowList(hwnd, !s.dropped);
          return 0;
        case VK_UP:
        case VK_DOWN:
          if (alt) {
            ShowList(hwnd, !s.dropped);
            return 0;
          }
          // With nothing selected, either arrow picks the first item. Up on item 0 asks for -1,
          // which Choose clamps back to 0 and ignores.
          Choose(hwnd, cur < 0 ? 0 : cur + (wParam == VK_UP ? -1 : 1));
          return 0;
        case VK_PRIOR:
        case VK_NEXT:
          if (!HasEdit(*w) || s.dropped) {
            Choose(hwnd, (cur < 0 ? 0 : cur) + (wParam == VK_PRIOR ? -8 : 8));
            return 0;
          }
          return 0;
        case VK_RETURN:
        case VK_ESCAPE:
          if (s.dropped) ShowList(hwnd, false);
          return 0;
        case VK_HOME:
        case VK_END:
          // With an edit field, Home and End leave the switch and reach EditKey as caret keys. On
          // an empty list End passes -1, which Choose drops.
          if (!HasEdit(*w)) {
            Choose(hwnd, wParam == VK_HOME ? 0 : count - 1);
            return 0;
          }
          break;
        default:
          break;
      }
      if (HasEdit(*w)) {
        EditField f = FieldOf(*w);
        Apply(hwnd, EditKey(f, static_cast<UINT>(wParam), shift, ctrl));
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      if ((wParam == VK_DOWN || wParam == VK_UP)) {
        ShowList(hwnd, !s.dropped);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: {
      unsigned char ch = static_cast<unsigned char>(wParam);
      if (ch == 13 || ch == 27 || ch == 9) return 0;
      if (!HasEdit(*w)) {
        if (ch < 0x20) return 0;
        // Looks for the next item starting with the typed letter, beginning after the current one
        // and wrapping round to it last. With 4 items and item 2 selected the order is 3, 0, 1, 2,
        // so repeating a letter steps through its matches. With no items the loop body, and its
        // division by `count`, never runs.
        for (int k = 1; k <= count; ++k) {
          int i = (std::max(0, s.curSel) + k) % count;
          const std::string& t = s.items[static_cast<size_t>(i)].text;
          if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == std::tolower(ch)) {
            Choose(hwnd, i);
            break;
          }
        }
        return 0;
      }
      EditField f = FieldOf(*w);
      Apply(hwnd, EditChar(f, static_cast<char>(ch)));
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      // Focus handlers run during SetFocus and may destroy the window.
      w = Find(hwnd);
      if (!w) return 0;
      int row = static_cast<short>(HIWORD(lParam)) / std::max(1, w->surface.cellHeight);
      if (row == 0) {
        if (Kind(*w) != CBS_SIMPLE) ShowList(hwnd, !w->control->state.dropped);
        return 0;
      }
      if (ListShown(*w)) {
        // Row 1 shows the item at `topIndex`: with `topIndex` 4, a click in row 3 picks item 6. A
        // click below the last item changes nothing and leaves the list open.
        int index = w->control->state.topIndex + row - 1;
        if (index < static_cast<int>(w->control->state.items.size())) {
          Choose(hwnd, index);
          if (msg == WM_LBUTTONDBLCLK) NotifyParent(hwnd, CBN_DBLCLK);
          ShowList(hwnd, false);
        }
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (HasEdit(*w)) {
        // The caret must be created first, since PlaceCaretAt does nothing unless this window owns
        // it.
        CreateCaret(hwnd, 0, 1, w->surface.cellHeight);
        PlaceCaretAt(hwnd);
        ShowCaret(hwnd);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (CaretOwner() == hwnd) DestroyCaret();
      ShowList(hwnd, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_ERASEBKGND:
      // Paint sets up the whole surface itself, so erasing is reported as done.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::detail
