// Dialogs: building a dialog and its controls from a named template (dialog units to pixels
// through the display cell), the modal loop of DialogBoxParam, modeless dialogs, the dialog
// class's procedure (the dialog procedure first, then the defaults), and the dialog keys of
// IsDialogMessage.
//
// Deliberately left out: mnemonics (Alt+letter), DS_CONTROL child dialogs inside dialogs.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/layer.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/paint.h"
#include "platform/resources.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
// The open modal dialogs, outermost first. DialogBoxParam adds and removes its own;
// ModalDialogDepth and ModalDialogAt read them.
std::vector<HWND>& ModalStack() {
  static std::vector<HWND> stack;
  return stack;
}

// Null both for a window that is gone and for one that is no dialog. A DialogRec dies with its
// window, so callers fetch it again after any call that may run program code.
DialogRec* Dlg(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->dialog.get() : nullptr;
}

// A horizontal unit is a quarter of the cell width, a vertical one an eighth of its height. With
// an 8 by 16 cell, DuX(40) is 80 and DuY(14) is 28; fractions are cut off.
int DuX(int du) { return du * DisplayCellMetrics().width / 4; }
int DuY(int du) { return du * DisplayCellMetrics().height / 8; }

// Looks only at the window's own style bits, not at those of its parents.
bool Focusable(HWND h) {
  Window* w = Find(h);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

HWND FirstTabItem(HWND dialog) {
  Window* w = Find(dialog);
  if (!w) return 0;
  for (HWND k : w->children) {
    Window* kw = Find(k);
    if (kw && (kw->style & WS_TABSTOP) && Focusable(k)) return k;
  }
  return 0;
}

void FocusControl(HWND ctl) {
  if (!ctl) return;
  SetFocus(ctl);
  // Selects the whole text, so that typing replaces it; the combo box message does the same for
  // its edit part, with 0xFFFF as the end.
  if (GetControlKind(ctl) == ControlKind::Edit) SendMessage(ctl, EM_SETSEL, 0, -1);
  if (GetControlKind(ctl) == ControlKind::ComboBox) SendMessage(ctl, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Returns 0 when the template is unknown, a window cannot be created, or the dialog is destroyed
// during its setup. A modal dialog may come back already ended, and the caller must check for
// that.
HWND CreateFromTemplate(LPCSTR name, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  const DialogTemplate* t = FindDialogTemplate(name);
  if (!t) return 0;
  // Kept hidden while the controls are created and WM_INITDIALOG runs; the template's own bit is
  // looked at again at the end.
  DWORD style = t->style & ~WS_VISIBLE;
  std::string cls = t->className.empty() ? "#32770" : t->className;
  HMENU menu = t->menu.empty() ? 0 : LoadMenu(0, t->menu.c_str());
  RECT r{0, 0, DuX(t->cx), DuY(t->cy)};
  // The template gives the client size; this adds the frame, and the menu if there is one.
  AdjustWindowRect(&r, style, menu != 0);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = DuX(t->x), y = DuY(t->y);
  // Positions count from the owner's client area, unless the dialog is a child or asks for
  // absolute coordinates.
  if (!(style & WS_CHILD) && !(style & DS_ABSALIGN) && owner) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  DWORD ex = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  HWND hwnd = CreateWindowEx(ex, cls.c_str(), t->caption.c_str(), style, x, y, width, height, owner,
                             (style & WS_CHILD) ? 0 : menu, 0, nullptr);
  if (!hwnd) return 0;
  Window* w = Find(hwnd);
  // Attached only now, so the dialog procedure sees none of the messages from the CreateWindowEx
  // above. It can get messages while the controls are created, before WM_INITDIALOG.
  w->dialog = std::make_unique<DialogRec>();
  w->dialog->proc = proc;
  w->dialog->modal = modal;
  w->dialog->defId = 0;
  for (const DialogControlTemplate& c : t->controls) {
    DWORD cs = c.style | WS_CHILD;
    // For a child window the menu argument carries the control's id.
    HWND ctl = CreateWindowEx(c.exStyle, c.className.c_str(), c.text.c_str(), cs, DuX(c.x), DuY(c.y), DuX(c.cx),
                              DuY(c.cy), hwnd, static_cast<HMENU>(static_cast<WORD>(c.id)), 0, nullptr);
    if (!ctl) {
      DestroyWindow(hwnd);
      return 0;
    }
    // If several controls have the default style, the last one sets defId.
    if (IsDefPushButton(ctl) && Dlg(hwnd)) Dlg(hwnd)->defId = c.id;
  }
  if (!Find(hwnd)) return 0;
  HWND first = FirstTabItem(hwnd);
  LRESULT focusIt = SendMessage(hwnd, WM_INITDIALOG, first, param);
  // The dialog procedure may have destroyed the dialog in WM_INITDIALOG.
  if (!Find(hwnd)) return 0;
  // A nonzero answer asks for the default focus; a procedure that has set the focus itself returns
  // 0.
  if (focusIt && first && Find(first)) FocusControl(first);
  // EndDialog was called in WM_INITDIALOG: the dialog is returned without being shown, and
  // DialogBoxParam picks up its result.
  if (DialogRec* d = Dlg(hwnd); d && d->ended && modal) return hwnd;
  if ((t->style & WS_VISIBLE) || modal) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

}  // namespace

namespace detail {
void ResetDialogs() { ModalStack().clear(); }
}  // namespace detail

namespace {
// For these messages the dialog procedure's return value is itself the answer; for others it only
// says whether the message was handled.
bool IsSpecialReturn(UINT msg) {
  return msg == WM_INITDIALOG || msg == WM_CTLCOLOR || msg == WM_QUERYDRAGICON;
}
}  // namespace

namespace detail {
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogRec* d = Dlg(hwnd);
  if (d && d->proc) {
    // Cleared for each message, so a handled message that sets no result answers 0 and not an
    // earlier value.
    d->msgResult = 0;
    BOOL r = d->proc(hwnd, msg, wParam, lParam);
    // The procedure may have destroyed the dialog, which takes the record with it.
    d = Dlg(hwnd);
    if (!d) return r;
    if (IsSpecialReturn(msg)) {
      // Returned even when 0, since 0 tells CreateFromTemplate to leave the focus alone. For the
      // other two messages 0 falls through to the defaults.
      if (msg == WM_INITDIALOG) return r;
      if (r) return r;
    } else if (r) {
      return d->msgResult;
    }
  } else if (msg == WM_INITDIALOG) {
    // Without a dialog procedure the first tab stop gets the focus.
    return TRUE;
  }
  return DefDlgProc(hwnd, msg, wParam, lParam);
}
}  // namespace detail

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogRec* d = Dlg(dialog);
  switch (msg) {
    case WM_CLOSE: {
      // Closing acts as a press of Cancel and does not destroy the dialog; the dialog procedure
      // decides. A disabled Cancel button blocks it.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && d) {
        HWND f = d->lastFocus;
        // The remembered control may since have been destroyed, moved out of the dialog, hidden or
        // disabled; then the first tab stop takes its place.
        if (!f || !Find(f) || !IsChild(dialog, f) || !Focusable(f)) f = FirstTabItem(dialog);
        if (f) {
          SetFocus(f);
        } else if (GetFocus() != dialog) {
          SetFocus(dialog);
        }
      }
      return 0;
    case WM_SETFOCUS:
      if (d) {
        // The dialog itself should not keep the focus while a control can take it.
        HWND f = d->lastFocus;
        if (!f || !Find(f) || !IsChild(dialog, f) || !Focusable(f)) f = FirstTabItem(dialog);
        if (f) SetFocus(f);
      }
      return 0;
    case DM_GETDEFID:
      // The high word marks that an id is present. IsDialogMessage tests it and otherwise falls
      // back to IDOK.
      if (d && d->defId) return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(d->defId), DC_HASDEFID));
      return 0;
    case DM_SETDEFID: {
      if (!d) return FALSE;
      HWND old = GetDlgItem(dialog, d->defId);
      // The old button loses its default look before the new one gets it, so two never show it at
      // once.
      if (old && IsDefPushButton(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      // Fetched again because the message above can run code that destroys the dialog.
      d = Dlg(dialog);
      if (!d) return FALSE;
      d->defId = static_cast<int>(wParam);
      HWND now = GetDlgItem(dialog, d->defId);
      if (now && IsPushButton(now)) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // With a nonzero low word in lParam, wParam is the control's handle; otherwise wParam is the
      // direction, nonzero for the previous tab stop.
      HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
      FocusControl(target);
      return 0;
    }
    default:
      return DefWindowProc(dialog, msg, wParam, lParam);
  }
}

HWND CreateDialogParam(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateFromTemplate(templateName, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

// Runs its own message loop until the dialog has ended or is gone, and returns -1 if it could not
// be created. The owner's top-level window is disabled meanwhile.
int DialogBoxParam(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  HWND top = owner ? TopLevelOf(owner) : 0;
  HWND hwnd = CreateFromTemplate(templateName, owner, proc, param, true);
  if (!hwnd) return -1;
  // Remembered so that a nested dialog does not enable an owner that an outer dialog had disabled.
  bool ownerWasEnabled = top && IsWindowEnabled(top);
  if (ownerWasEnabled) EnableWindow(top, FALSE);
  ModalStack().push_back(hwnd);
  if (Find(hwnd) && !(Dlg(hwnd) && Dlg(hwnd)->ended)) SetActiveWindow(hwnd);
  // Stands if the window is destroyed without EndDialog or the input runs out.
  int result = IDCANCEL;
  for (;;) {
    // Fetched anew on each round, since any message handled below may end or destroy the dialog.
    DialogRec* d = Dlg(hwnd);
    if (!d) break;
    if (d->ended) {
      result = d->result;
      break;
    }
    MSG msg;
    // An empty queue means the loop is about to wait, so the owner gets WM_ENTERIDLE first. Its
    // handler may end the dialog, hence the check before GetMessage.
    if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && owner && Find(owner)) {
      Window* w = Find(hwnd);
      if (w && !(w->style & DS_NOIDLEMSG)) SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, static_cast<LPARAM>(hwnd));
      d = Dlg(hwnd);
      if (!d || d->ended) continue;
    }
    if (!GetMessage(&msg, 0, 0, 0)) {
      // A dialog ended meanwhile keeps its value. A quit the program posted is passed on to
      // the loop outside; a loop that ran out of input (a batch script that ends inside the
      // dialog) only cancels the dialog.
      d = Dlg(hwnd);
      if (d && d->ended) result = d->result;
      if (!NoMoreEvents()) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessage(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  auto& stack = ModalStack();
  stack.erase(std::remove(stack.begin(), stack.end(), hwnd), stack.end());
  // The owner is enabled before the dialog is hidden: with the owner still disabled, the
  // activation could go to some other window.
  if (ownerWasEnabled && Find(top)) EnableWindow(top, TRUE);
  if (Find(hwnd)) {
    ShowWindow(hwnd, SW_HIDE);
    if (top && Find(top)) SetActiveWindow(top);
    DestroyWindow(hwnd);
  }
  return result;
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

// Only marks a modal dialog as ended; DialogBoxParam destroys it when its loop sees the mark, so
// the handle stays valid until then. A modeless dialog is hidden and not destroyed.
BOOL EndDialog(HWND dialog, int result) {
  DialogRec* d = Dlg(dialog);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  if (!d->modal) {
    ShowWindow(dialog, SW_HIDE);
  } else {
    // The modal loop may be waiting (EndDialog from a step run inside the wait, or from a
    // back end's input sent straight to a control): a message wakes it so it sees the end.
    PostMessage(dialog, WM_NULL, 0, 0);
  }
  return TRUE;
}

// Cycles through the visible, enabled tab stops in child order and wraps at both ends: with A, B
// and C, the next after C is A and the one before A is C.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* w = Find(dialog);
  if (!w) return 0;
  std::vector<HWND> stops;
  for (HWND k : w->children) {
    Window* kw = Find(k);
    if (kw && (kw->style & WS_TABSTOP) && Focusable(k)) stops.push_back(k);
  }
  // With no stop at all the control itself comes back, so the focus stays put.
  if (stops.empty()) return control;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) {
    // From a control without a tab stop: the next stop after it in z-order.
    auto& kids = w->children;
    auto pos = std::find(kids.begin(), kids.end(), control);
    if (pos != kids.end()) {
      if (!previous) {
        for (auto k = pos; k != kids.end(); ++k) {
          if (std::find(stops.begin(), stops.end(), *k) != stops.end()) return *k;
        }
      } else {
        for (auto k = pos; k != kids.begin();) {
          --k;
          if (std::find(stops.begin(), stops.end(), *k) != stops.end()) return *k;
        }
      }
    }
    // Reached when the control is no direct child, for example 0, or when no stop lies beyond it
    // in that direction.
    return previous ? stops.back() : stops.front();
  }
  if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
  return (it + 1 == stops.end()) ? stops.front() : *(it + 1);
}

// A group runs from a control with WS_GROUP up to the next one that has it. The search wraps
// within the group and returns the control itself if no other can take the focus.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Window* w = Find(dialog);
  if (!w) return 0;
  auto& kids = w->children;
  auto pos = std::find(kids.begin(), kids.end(), control);
  if (pos == kids.end()) return control;
  size_t i = static_cast<size_t>(pos - kids.begin());
  size_t start = i;
  // Starts at the control itself, which may open the group; without a WS_GROUP before it the group
  // begins at the first child.
  while (start > 0) {
    Window* kw = Find(kids[start]);
    if (kw && (kw->style & WS_GROUP)) break;
    --start;
  }
  size_t end = i + 1;
  while (end < kids.size()) {
    Window* kw = Find(kids[end]);
    if (kw && (kw->style & WS_GROUP)) break;
    ++end;
  }
  size_t n = end - start;
  for (size_t step = 1; step < n; ++step) {
    // Adding n keeps the unsigned difference from going below zero. In a group of 3 starting at 2,
    // previous from 2 gives 2 + (0 + 3 - 1) % 3 = 4, the last member.
    size_t k = previous ? start + (i - start + n - step) % n : start + (i - start + step) % n;
    if (Focusable(kids[k])) return kids[k];
  }
  return control;
}

// TRUE means the message is finished, dispatched here if it was no dialog key, so the caller must
// not dispatch it again. FALSE is for messages that do not belong to the dialog.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !Find(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    UINT vk = static_cast<UINT>(msg->wParam);
    HWND focus = GetFocus();
    HWND target = msg->hwnd;
    // Asks the control which keys it wants for itself; one that wants all keys gets Tab, arrows,
    // Enter and Escape as ordinary input.
    UINT code = static_cast<UINT>(SendMessage(target, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(msg)));
    bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
    bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
      switch (vk) {
        case VK_TAB:
          if (!(code & DLGC_WANTTAB) && !ctrl) {
            FocusControl(GetNextDlgTabItem(dialog, focus, shift ? TRUE : FALSE));
            return TRUE;
          }
          break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (!(code & DLGC_WANTARROWS)) {
            HWND next = GetNextDlgGroupItem(dialog, focus, (vk == VK_LEFT || vk == VK_UP) ? TRUE : FALSE);
            if (next && next != focus) {
              SetFocus(next);
              UINT nextCode = static_cast<UINT>(SendMessage(next, WM_GETDLGCODE, 0, 0));
              // Moving to a radio button also presses it, so the arrows change the choice along
              // with the focus.
              if ((nextCode & DLGC_RADIOBUTTON) && Find(next)) SendMessage(next, BM_CLICK, 0, 0);
            }
            // The arrow is used up even when there was nowhere to move.
            return TRUE;
          }
          break;
        case VK_RETURN: {
          int id = IDOK;
          HWND button = 0;
          // A focused push button wins over the default button, so Enter presses what the user is
          // on.
          if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
            button = focus;
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
            button = GetDlgItem(dialog, id);
          }
          if (button && !IsWindowEnabled(button)) {
            MessageBeep(0);
            return TRUE;
          }
          // Sent even when no control has this id; the handle is then 0 and the dialog procedure
          // still gets the command.
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(button));
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND cancel = GetDlgItem(dialog, IDCANCEL);
          if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return TRUE;
          }
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
          return TRUE;
        }
        default:
          break;
      }
    }
  }
  if (msg->message == WM_CHAR) {
    UINT ch = static_cast<UINT>(msg->wParam);
    // Tab, Enter and Escape as characters. They are dropped unless the control wants characters
    // or, for Tab, tabs; otherwise they would reach the control after their key had already acted.
    if (ch == 9 || ch == 13 || ch == 27) {
      UINT code = static_cast<UINT>(SendMessage(msg->hwnd, WM_GETDLGCODE, ch, reinterpret_cast<LPARAM>(msg)));
      if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTCHARS)) && !(ch == 9 && (code & DLGC_WANTTAB))) {
        return TRUE;  // the key itself was handled; its character goes nowhere
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

// Converts each edge by itself from dialog units to pixels, in place.
void MapDialogRect(HWND, RECT* rect) {
  if (!rect) return;
  rect->left = DuX(rect->left);
  rect->right = DuX(rect->right);
  rect->top = DuY(rect->top);
  rect->bottom = DuY(rect->bottom);
}

// Width in the low word and height in the high word, the cell that DuX and DuY divide by 4 and 8.
LONG GetDialogBaseUnits() {
  CellMetrics m = DisplayCellMetrics();
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(m.width), static_cast<WORD>(m.height)));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // A missing control leaves an empty string, not the buffer's old content.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Enough for the longest result, "-2147483648", 11 characters and the zero.
  char buf[16];
  if (isSigned) {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  } else {
    std::snprintf(buf, sizeof buf, "%u", value);
  }
  return SetDlgItemText(dialog, id, buf);
}

// Returns 0 for failure as well as for the number 0; only translated tells them apart, and it is
// set to TRUE at the very end.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool negative = false;
  // A minus is accepted only for signed reads; otherwise it fails the digit test below.
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + (*p++ - '0');
    // Checked after each digit, so a long row of digits cannot overflow v.
    if (v > 0xFFFFFFFFLL) return 0;
  }
  while (*p == ' ') ++p;
  // Only blanks may follow the number: "12 " is 12, "12a" fails.
  if (*p) return 0;
  if (negative) v = -v;
  // Narrower than the check above: 3000000000 passes unsigned but fails signed. A signed -5 is
  // returned as its 32-bit pattern, which the caller casts back to int.
  if (isSigned && (v > INT_MAX || v < INT_MIN)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Goes through the whole range, both ends included, and unchecks all but checkId. Ids without a
// control are skipped.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) {
    if (HWND c = GetDlgItem(dialog, id)) SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

bool IsDialogWindow(HWND hwnd) { return Dlg(hwnd) != nullptr; }
int ModalDialogDepth() { return static_cast<int>(ModalStack().size()); }
// Index 0 is the outermost dialog and ModalDialogDepth() - 1 the innermost; an index outside that
// range gives 0.
HWND ModalDialogAt(int index) {
  auto& s = ModalStack();
  return index >= 0 && static_cast<size_t>(index) < s.size() ? s[static_cast<size_t>(index)] : 0;
}

}  // namespace platform
