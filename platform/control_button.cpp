// BUTTON: push and default push buttons, check boxes (two- and three-state, manual and
// automatic), radio buttons (manual and automatic, unchecking the rest of their group) and
// group boxes. A click (mouse, Space, BM_CLICK) updates an automatic button's check state
// and then sends BN_CLICKED. In the cell surface a push button shows as "[ OK ]" (the default
// one as "[>OK<]"), a check box as "[X] text", a radio button as "(*) text", a group box as
// a frame with its caption whose inside stays transparent.
//
// Deliberately left out: owner-drawn and user buttons, BS_LEFTTEXT placement.
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
DWORD Type(const Window& w) { return w.style & BS_TYPEMASK; }

// Carries out a completed click. Automatic types change their check state first, so a parent that
// reads it while handling BN_CLICKED sees the new value; the manual types only notify and leave
// the state to the parent. The notification comes last, and neither w nor s is used after it,
// since the parent's handler may destroy the button.
void Click(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return;
  ControlState& s = w->control->state;
  switch (Type(*w)) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, s.check ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked, checked, indeterminate: 0, 1, 2, then (2 + 1) % 3 is 0 again.
      SendMessage(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      CheckRadioInGroup(hwnd);
      break;
    default:
      break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

void Paint(HWND hwnd) {
  Window* w = Find(hwnd);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // Looked up afresh after BeginPaint rather than relying on the earlier pointer; everything below
  // reads this one.
  w = Find(hwnd);
  if (!w) return;
  const Surface& sf = w->surface;
  ControlState& s = w->control->state;
  bool enabled = !(w->style & WS_DISABLED);
  COLORREF fg = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF bg = GetSysColor(COLOR_BTNFACE);
  std::string text = WithoutPrefix(w->text);
  int rows = sf.rows, cols = sf.cols;
  DWORD type = Type(*w);
  if (type == BS_GROUPBOX) {
    MakeTransparent(hwnd);
    if (rows <= 0 || cols <= 0) {
      EndPaint(hwnd, &ps);
      return;
    }
    // With 10 columns the caption "Mode" becomes "+Mode", is padded to "+Mode----" and closed as
    // "+Mode----+". A longer caption is cut at cols - 1 to leave room for the corner.
    std::string top = "+" + (text.empty() ? std::string() : text);
    while (static_cast<int>(top.size()) < cols - 1) top += '-';
    top.resize(static_cast<size_t>(std::max(0, cols - 1)));
    if (cols > 1) top += '+';
    ControlRow(dc, 0, 0, top, fg, bg);
    if (rows > 1) {
      // Only the two edge cells of each inner row are written, so the controls inside the frame
      // stay visible.
      for (int r = 1; r < rows - 1; ++r) {
        ControlRow(dc, r, 0, "|", fg, bg);
        if (cols > 1) ControlRow(dc, r, cols - 1, "|", fg, bg);
      }
      std::string bottom = "+" + std::string(static_cast<size_t>(std::max(0, cols - 2)), '-') + (cols > 1 ? "+" : "");
      ControlRow(dc, rows - 1, 0, bottom, fg, bg);
    }
    EndPaint(hwnd, &ps);
    return;
  }
  RECT c = ClientRectOf(*w);
  HBRUSH face = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  FillRect(dc, &c, face);
  // The middle row, or the upper of the two middle ones: 3 rows give row 1, 2 rows give row 0.
  int row = rows > 0 ? (rows - 1) / 2 : 0;
  std::string shown;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      shown = std::string(s.check == BST_CHECKED ? "[X] " : s.check == BST_INDETERMINATE ? "[?] " : "[ ] ") + text;
      ControlRow(dc, row, 0, shown, fg, bg);
      break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      shown = std::string(s.check == BST_CHECKED ? "(*) " : "( ) ") + text;
      ControlRow(dc, row, 0, shown, fg, bg);
      break;
    default: {
      shown = type == BS_DEFPUSHBUTTON ? "[>" + text + "<]" : "[ " + text + " ]";
      // "[>OK<]" needs 6 columns; with 5 it becomes "[OK]", and with 3 just "OK". The default mark
      // is the first thing to go.
      if (static_cast<int>(shown.size()) > cols) shown = "[" + text + "]";  // a narrow button
      if (static_cast<int>(shown.size()) > cols) shown = text;
      // Centred: 6 characters in 10 columns start at column 2. Text wider than the button starts
      // at column 0.
      int col = std::max(0, (cols - static_cast<int>(shown.size())) / 2);
      ControlRow(dc, row, col, shown, fg, s.pushed ? GetSysColor(COLOR_BTNSHADOW) : bg);
      break;
    }
  }
  EndPaint(hwnd, &ps);
}
}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return DefWindowProc(hwnd, msg, wParam, lParam);
  ControlState& s = w->control->state;
  switch (msg) {
    case BM_GETCHECK:
      return s.check;
    case BM_SETCHECK: {
      DWORD t = Type(*w);
      UINT v = static_cast<UINT>(wParam);
      if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_GROUPBOX) return 0;
      // Two-state types store any nonzero value as checked, so BST_INDETERMINATE ends up as 1
      // here.
      if (t != BS_3STATE && t != BS_AUTO3STATE && v > 1) v = 1;
      // Setting the value already held causes no notification and no repaint.
      if (s.check != v) {
        s.check = v;
        NotifyChanged(hwnd, kChangeControl);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      return static_cast<LRESULT>(s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0));
    case BM_SETSTATE:
      s.pushed = wParam != 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits are replaced; visibility, the disabled bit and the other style bits
      // survive. The copies in the control state are updated with them so that both agree.
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      s.style = w->style;
      s.isDefault = (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      NotifyChanged(hwnd, kChangeStyle | kChangeControl);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      if (!(w->style & WS_DISABLED)) Click(hwnd);
      return 0;
    case WM_GETDLGCODE:
      switch (Type(*w)) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_CREATE:
      s.isDefault = Type(*w) == BS_DEFPUSHBUTTON;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && Type(*w) != BS_GROUPBOX) {
        // Space only presses the button here; the click follows on release.
        s.pushed = true;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KEYUP:
      // Requiring pushed ignores the release of a Space that went down while another window had
      // the focus.
      if (wParam == VK_SPACE && s.pushed) {
        // Cleared before Click, so the button no longer counts as pressed while the parent handles
        // BN_CLICKED, even if that opens a dialog.
        s.pushed = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        Click(hwnd);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (Type(*w) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // With the capture held, the button-up arrives here even when the mouse is released
      // elsewhere.
      SetCapture(hwnd);
      // SetFocus and SetCapture can run other windows' handlers, which may destroy this button, so
      // it is looked up again instead of going through s.
      if (Window* again = Find(hwnd)) {
        again->control->state.pushed = true;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      if (!s.pushed) return 0;
      s.pushed = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      RECT c = ClientRectOf(*w);
      // The words are signed, as captured coordinates can lie left of or above the client area:
      // 0xFFFB means -5.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // Releasing outside the button cancels the click; the pressed look has already been undone.
      if (PtInRect(&c, p)) Click(hwnd);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
      // Paint picks the gray or normal text colour from WS_DISABLED, so a change of the enabled
      // state needs a repaint.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as done: Paint fills the face itself, and a group box must leave
      // its inside alone.
      return 1;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::detail
