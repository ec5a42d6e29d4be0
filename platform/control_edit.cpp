// EDIT: single-line and multiline text fields with a selection, a text limit, read-only
// mode, password characters, the EM_* messages, the clipboard commands, and the EN_*
// notifications (EN_UPDATE then EN_CHANGE after every change the user or a message makes,
// EN_MAXTEXT when text did not fit). A single-line field without ES_AUTOHSCROLL holds only
// what fits its width, as in Windows.
//
// Deliberately left out: undo, word wrapping of multiline text, EM_SETTABSTOPS effects.
#include <algorithm>
#include <cstring>

#include "platform/caret.h"
#include "platform/controls.h"
#include "platform/edit_field.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
constexpr int kDefaultLimit = 30000;

// Bundles pointers to the live text and selection with the rules for this edit. The pointers write
// through to the window, while `limit`, `readOnly` and `style` are copies that a caller may change
// for one operation.
EditField FieldOf(Window& w) {
  ControlState& s = w.control->state;
  EditField f;
  f.text = &w.text;
  f.selStart = &s.selStart;
  f.selEnd = &s.selEnd;
  f.limit = s.limit > 0 ? s.limit : kDefaultLimit;
  f.multiline = (w.style & ES_MULTILINE) != 0;
  f.readOnly = (w.style & ES_READONLY) != 0;
  f.style = w.style;
  // A single-line field that cannot scroll holds no more than its width: 12 columns cap a limit of
  // 30000 at 12.
  if (!f.multiline && !(w.style & ES_AUTOHSCROLL) && w.surface.cols > 0) {
    f.limit = std::min(f.limit, w.surface.cols);
  }
  return f;
}

// Only single-line fields scroll, and by just enough to show the caret. With 10 columns, a caret
// at 14 and scroll 0, scroll becomes 14 - 10 + 1 = 5 and the caret sits in column 9.
void PlaceCaretAt(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || CaretOwner() != hwnd) return;
  ControlState& s = w->control->state;
  int row, col;
  EditRowCol(w->text, s.selEnd, &row, &col);
  if (!(w->style & ES_MULTILINE)) {
    int cols = std::max(1, w->surface.cols);
    int& scroll = w->control->editScroll;
    if (col < scroll) scroll = col;
    if (col - scroll >= cols) scroll = col - cols + 1;
    col -= scroll;
  }
  SetCaretPos(col * w->surface.cellWidth, row * w->surface.cellHeight);
}

// The stored state is brought up to date before the parent hears of the change, so a handler that
// reads the field sees the new text. `w` is not used after the notifications, as a handler may
// destroy the window.
void Changed(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->control->state.text = w->text;
  w->control->state.modified = true;
  NotifyChanged(hwnd, kChangeText | kChangeControl);
  InvalidateRect(hwnd, nullptr, FALSE);
  PlaceCaretAt(hwnd);
  NotifyParent(hwnd, EN_UPDATE);
  NotifyParent(hwnd, EN_CHANGE);
}

void Apply(HWND hwnd, EditResult r) {
  switch (r) {
    case EditResult::Changed: Changed(hwnd); break;
    case EditResult::Moved:
      NotifyChanged(hwnd, kChangeControl);
      InvalidateRect(hwnd, nullptr, FALSE);
      PlaceCaretAt(hwnd);
      break;
    case EditResult::Refused:
      MessageBeep(0);
      // EN_MAXTEXT means the text did not fit, so a refusal in a read-only field gives the beep
      // alone.
      if (Window* w = Find(hwnd); w && !(w->style & ES_READONLY)) NotifyParent(hwnd, EN_MAXTEXT);
      break;
    case EditResult::None: break;
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (!w) return;
  RECT c = ClientRectOf(*w);
  bool enabled = !(w->style & WS_DISABLED);
  COLORREF bg = GetSysColor(COLOR_WINDOW);
  COLORREF fg = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &c, static_cast<HBRUSH>(COLOR_WINDOW + 1));
  ControlState& s = w->control->state;
  bool showSel = GetFocus() == hwnd || (w->style & ES_NOHIDESEL);
  int lo = std::min(s.selStart, s.selEnd), hi = std::max(s.selStart, s.selEnd);
  std::string text = w->text;
  if (w->style & ES_PASSWORD) {
    // Masks a local copy, one star per character, so offsets and the selection still match the
    // real text.
    for (char& ch : text) ch = '*';
  }
  int scroll = (w->style & ES_MULTILINE) ? 0 : w->control->editScroll;
  int row = 0;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    // The '\r' of a line break is not drawn. In "ab\r\ncd" the '\n' is at 3, the first line ends
    // at 2 and the next starts at 4.
    size_t lineEnd = (end > start && text[end - 1] == '\r') ? end - 1 : end;
    for (size_t i = start + static_cast<size_t>(scroll); i < lineEnd; ++i) {
      int col = static_cast<int>(i - start) - scroll;
      // Compares offsets in the whole text, so a selection may span lines; `hi` itself is not
      // selected.
      bool sel = showSel && static_cast<int>(i) >= lo && static_cast<int>(i) < hi;
      ControlRow(dc, row, col, std::string(1, text[i]), sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg,
                 sel ? GetSysColor(COLOR_HIGHLIGHT) : bg);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
    ++row;
  }
  EndPaint(hwnd, &ps);
}

// Counts breaks plus one: empty text is one line, and "a\n" is two.
int LineCount(const std::string& t) { return static_cast<int>(std::count(t.begin(), t.end(), '\n')) + 1; }
}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return DefWindowProc(hwnd, msg, wParam, lParam);
  ControlState& s = w->control->state;
  int len = static_cast<int>(w->text.size());
  switch (msg) {
    case WM_CREATE:
      s.readOnly = (w->style & ES_READONLY) != 0;
      return 0;
    case WM_SETTEXT: {
      DefWindowProc(hwnd, msg, wParam, lParam);
      w = Find(hwnd);
      if (!w) return TRUE;
      // The old selection and scroll could point past the new text. The modified flag is cleared
      // too, because it tracks edits made since the text was last set.
      w->control->state.selStart = w->control->state.selEnd = 0;
      w->control->editScroll = 0;
      w->control->state.modified = false;
      NotifyChanged(hwnd, kChangeControl);
      PlaceCaretAt(hwnd);
      NotifyParent(hwnd, EN_UPDATE);
      NotifyParent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL: {
      int lo = std::min(s.selStart, s.selEnd), hi = std::max(s.selStart, s.selEnd);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
    }
    case EM_SETSEL: {
      int start = static_cast<int>(static_cast<intptr_t>(wParam));
      int end = static_cast<int>(lParam);
      // A start of -1 collapses the selection at its active end. Otherwise a negative or too large
      // end means the end of the text, so 0 and -1 select everything. The two ends are not sorted
      // here; readers take the minimum and maximum.
      if (start == -1) {
        s.selStart = s.selEnd;
      } else {
        if (end < 0 || end > len) end = len;
        start = std::clamp(start, 0, len);
        s.selStart = start;
        s.selEnd = end;
      }
      NotifyChanged(hwnd, kChangeControl);
      InvalidateRect(hwnd, nullptr, FALSE);
      PlaceCaretAt(hwnd);
      return 0;
    }
    case EM_REPLACESEL: {
      const char* t = reinterpret_cast<const char*>(lParam);
      EditField f = FieldOf(*w);
      // A program may replace text in a read-only field. The flag is lifted in the temporary
      // struct alone, so the window's style still blocks the user.
      f.readOnly = false;
      EditResult r = EditReplace(f, t ? t : "");
      Apply(hwnd, r);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero asks for the maximum, kept just below the int limit so it stays positive; a stored
      // value of zero or less counts as the default. Text already longer is not cut.
      s.limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return s.limit > 0 ? s.limit : kDefaultLimit;
    case EM_GETMODIFY:
      return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s.modified = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      if (wParam) {
        // FieldOf reads the style bit on each edit, so this is what takes effect; the two copies
        // in the state serve those who read the control's state.
        w->style |= ES_READONLY;
      } else {
        w->style &= ~ES_READONLY;
      }
      s.readOnly = wParam != 0;
      s.style = w->style;
      NotifyChanged(hwnd, kChangeControl | kChangeStyle);
      return TRUE;
    case EM_GETLINECOUNT:
      return (w->style & ES_MULTILINE) ? LineCount(w->text) : 1;
    case EM_LINEINDEX: {
      int line = static_cast<int>(static_cast<intptr_t>(wParam));
      // A negative line number asks for the line holding the active end of the selection.
      if (line < 0) {
        int row, col;
        EditRowCol(w->text, s.selEnd, &row, &col);
        line = row;
      }
      if (line >= LineCount(w->text)) return -1;
      return EditIndexOf(w->text, line, 0);
    }
    case EM_LINEFROMCHAR: {
      int index = static_cast<int>(static_cast<intptr_t>(wParam));
      if (index < 0) index = s.selEnd;
      int row, col;
      EditRowCol(w->text, index, &row, &col);
      return row;
    }
    case EM_LINELENGTH: {
      int index = static_cast<int>(static_cast<intptr_t>(wParam));
      if (index < 0) index = s.selEnd;
      int row, col;
      EditRowCol(w->text, std::min(index, len), &row, &col);
      // The parameter is a character index, not a line number. The huge column stands for the end
      // of the line, so the difference of the two offsets is the line's length.
      return EditIndexOf(w->text, row, 1 << 30) - EditIndexOf(w->text, row, 0);
    }
    case EM_GETLINE: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD room;
      // The caller puts the buffer size in its first WORD, which has to be read before the text
      // overwrites it. The copy is cut to that size and gets no terminating zero, so the caller
      // must use the returned count.
      std::memcpy(&room, buf, sizeof room);
      int line = static_cast<int>(wParam);
      if (line >= LineCount(w->text)) return 0;
      int a = EditIndexOf(w->text, line, 0), b = EditIndexOf(w->text, line, 1 << 30);
      int n = std::min<int>(b - a, room);
      std::memcpy(buf, w->text.data() + a, static_cast<size_t>(n));
      return n;
    }
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
    case EM_GETFIRSTVISIBLELINE:
    case EM_SETTABSTOPS:
    case EM_SETPASSWORDCHAR:
    case EM_SCROLLCARET:
      return 0;
    case WM_COPY: {
      EditField f = FieldOf(*w);
      EditCopy(f, hwnd);
      return 0;
    }
    case WM_CUT:
    case WM_CLEAR: {
      EditField f = FieldOf(*w);
      if (f.readOnly) return 0;
      // Copying has to come before the replacement, which deletes the selection.
      if (msg == WM_CUT) EditCopy(f, hwnd);
      Apply(hwnd, EditReplace(f, ""));
      return 0;
    }
    case WM_PASTE: {
      EditField f = FieldOf(*w);
      Apply(hwnd, EditPaste(f, hwnd));
      return 0;
    }
    case WM_CHAR: {
      char ch = static_cast<char>(wParam);
      // Codes 3, 24 and 22 are the characters for Ctrl+C, Ctrl+X and Ctrl+V. Sending the messages
      // keeps keyboard and program requests on one path.
      if (ch == 3) return SendMessage(hwnd, WM_COPY, 0, 0);
      if (ch == 24) return SendMessage(hwnd, WM_CUT, 0, 0);
      if (ch == 22) return SendMessage(hwnd, WM_PASTE, 0, 0);
      EditField f = FieldOf(*w);
      Apply(hwnd, EditChar(f, ch));
      return 0;
    }
    case WM_KEYDOWN: {
      bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
      bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
      if (wParam == VK_INSERT) {
        if (shift) return SendMessage(hwnd, WM_PASTE, 0, 0);
        if (ctrl) return SendMessage(hwnd, WM_COPY, 0, 0);
      }
      if (wParam == VK_DELETE && shift) return SendMessage(hwnd, WM_CUT, 0, 0);
      EditField f = FieldOf(*w);
      Apply(hwnd, EditKey(f, static_cast<UINT>(wParam), shift, ctrl));
      return 0;
    }
    case WM_GETDLGCODE: {
      UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Enter goes to the field only when it is multiline with ES_WANTRETURN; otherwise a dialog
      // can use it for its default button.
      if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      CreateCaret(hwnd, 0, 1, w->surface.cellHeight);
      // Depends on the caret created just above, as PlaceCaretAt checks the owner.
      PlaceCaretAt(hwnd);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Another window may have taken the caret already, and it must not be destroyed for that
      // one.
      if (CaretOwner() == hwnd) DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      w = Find(hwnd);
      if (!w) return 0;
      int cw = std::max(1, w->surface.cellWidth), chh = std::max(1, w->surface.cellHeight);
      int col = static_cast<short>(LOWORD(lParam)) / cw;
      int row = static_cast<short>(HIWORD(lParam)) / chh;
      if (!(w->style & ES_MULTILINE)) {
        row = 0;
        // The click gives a visible column, so the scrolled part is added back. With cells 8 wide,
        // x = 43 is column 5; with scroll 4 that becomes column 9 of the text.
        col += w->control->editScroll;
      }
      int index = EditIndexOf(w->text, row, col);
      w->control->state.selStart = w->control->state.selEnd = index;
      Apply(hwnd, EditResult::Moved);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so a separate erase is not needed.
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
