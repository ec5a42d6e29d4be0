// The register window's procedure: its block, painting, the caret that selects a register,
// keys and clicks that open the edit dialog, the clipboard copy and its commands.
// Deliberately left out: the edit dialog itself (edit_register.cpp) and the value texts
// (register_text.cpp).
#include "registers/register_window.h"

#include <string>

#include "platform/globalmem.h"
#include "platform/win.h"
#include "registers/register_text.h"
#include "shell/child_data_lock.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/colours.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "views/clipboard_text.h"

namespace registers {

using namespace platform;

namespace {

// Runs the MDI child window that lists the CPU registers, one to a row. Its state lives in a local
// memory block that is attached to the window on WM_CREATE and freed on WM_DESTROY; the window's
// own message handling works on it through Locked. ChildWindowCommon sees each message first, and
// only its answers -1 and -2 let the code here go on. The top row plus the caret row select the
// register that Enter, a digit key, a double click or command 596 edits. Paint fetches the values,
// so commands that change the view only invalidate it.
constexpr int kHelpText = 7003;
constexpr int kCaretHeight = 2;

using Locked = shell::LockedChildData<RegisterWindowState>;

// The check mark of 597 in the local menu follows the window the user works with.
void ShowHighlightCheck(const RegisterWindowState& st) {
  if (shell::Frame().menu) {
    CheckMenuItem(shell::Frame().menu, 597, MF_BYCOMMAND | (st.highlight ? MF_CHECKED : MF_UNCHECKED));
  }
}

// An index among the shown rows, not a row of the descriptor table.
int SelectedRow(const RegisterWindowState& st) { return st.head.top + st.head.caretRow; }

LRESULT OnCreate(HWND window) {
  HLOCAL block = LocalAlloc(LHND, sizeof(RegisterWindowState));
  // Returning -1 from WM_CREATE makes the creation of the window fail.
  if (block == 0) return -1;
  auto* st = static_cast<RegisterWindowState*>(LocalLock(block));
  *st = RegisterWindowState{};
  st->head.rowStep = 1;
  st->head.start = 0;
  // The end is the index of the last row, not the number of rows.
  st->head.end = ShownRegisterCount() - 1;
  st->head.caretWidth = static_cast<uint16_t>(kValueFieldWidth);
  st->head.caretHeight = kCaretHeight;
  LocalUnlock(block);
  // The block must be attached before Locked is used, because Locked finds the state through the
  // window.
  shell::SetChildDataBlock(window, block);
  Locked locked(window);
  shell::TextLayout(window, locked.get()->head, 0);
  shell::SetClassHelpText(window, kHelpText);
  return 0;
}

void Paint(HWND window, RegisterWindowState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // BeginPaint and EndPaint run even when nothing is drawn: they validate the update region, and
  // without them WM_PAINT would keep coming.
  if (shell::HiddenByZoomedChild(window)) {
    EndPaint(window, &ps);
    return;
  }
  shell::SetClassColours(dc, shell::kClassRegisters);
  // Opaque text fills its own background, so writing blanks erases what was there.
  SetBkMode(dc, OPAQUE);
  const COLORREF background = GetBkColor(dc);
  const COLORREF foreground = GetTextColor(dc);
  RECT client{};
  GetClientRect(window, &client);
  // The fallback sizes apply while the layout has set none, and keep the division below from
  // dividing by zero.
  const int lineHeight = st.head.lineHeight ? st.head.lineHeight : 16;
  const int charWidth = st.head.charWidth ? st.head.charWidth : 7;
  // One line more than fits, so that a partly visible row is covered: height 100 at 16 per line
  // gives 101 / 16 + 1 = 7 lines.
  const int lines = (client.bottom - client.top + 1) / lineHeight + 1;
  const int width = st.head.columns + 1;
  const std::string blank(static_cast<size_t>(width), ' ');
  // Blanks every row, so old values do not stay on screen while the target is not in BDM.
  if (!target::TargetInBdm()) {
    for (int i = 0; i < lines; ++i) TextOut(dc, 0, i * lineHeight, blank.c_str(), width);
    EndPaint(window, &ps);
    return;
  }
  // Must come before the rows are built, since RegisterLine takes its values from the register
  // model.
  target::EnsureRegistersRead();
  // The menu is shared by the frame's windows, so only the active one may set the check mark.
  if (shell::GetActiveChild() == window) ShowHighlightCheck(st);
  for (int i = 0; i < lines; ++i) {
    int tableRow = TableRowOfShown(st.head.top + i);
    int y = i * lineHeight;
    if (tableRow < 0) {
      SetTextColor(dc, foreground);
      SetBkColor(dc, background);
      TextOut(dc, 0, y, blank.c_str(), width);
      continue;
    }
    std::string line = RegisterLine(tableRow);
    // Padding to the full width overwrites the rest of a longer line drawn earlier.
    shell::PadWithBlanks(line, width);
    // The highlight switch affects only the colours; the "*" from RegisterLine stays either way.
    bool changed = RegisterRowState(tableRow) == target::kRegStateChanged && st.highlight;
    SetTextColor(dc, changed ? InvertRed(foreground) : foreground);
    SetBkColor(dc, changed ? InvertRed(background) : background);
    // Only the value field gets the changed colours; the separator and the name are drawn
    // separately in the normal ones.
    TextOut(dc, 0, y, line.c_str(), kValueFieldWidth);
    SetTextColor(dc, foreground);
    SetBkColor(dc, background);
    TextOut(dc, kValueFieldWidth * charWidth, y, line.c_str() + kValueFieldWidth,
            static_cast<int>(line.size()) - kValueFieldWidth);
  }
  EndPaint(window, &ps);
}

void RenderCopy() {
  std::string text;
  // The text is built when the clipboard asks for it, so it holds the values of that moment, for
  // all shown registers and not just the visible ones.
  for (int row : ShownRegisterRows()) text += RegisterCopyLine(row) + "\r\n";
  views::HandTextToClipboard(text);
}

void Edit(HWND window, RegisterWindowState& st, char first) {
  if (!target::TargetInBdm()) return;
  // Only OK can have changed a value, so the other results need no repaint.
  if (OpenEditRegister(window, SelectedRow(st), first) == IDOK) shell::InvalidateView(window);
}

// A hexadecimal digit key without Ctrl: the character it types (lower case unless Shift).
char HexDigitKey(UINT vk) {
  // A negative key state means that the key is down. Without this test Ctrl+C would count as the
  // digit c.
  if (GetKeyState(VK_CONTROL) < 0) return 0;
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
  // The key code is the upper-case letter, so without Shift it is moved to lower case: 'B' - 'A' +
  // 'a' gives 'b'.
  if (vk >= 'A' && vk <= 'F') return static_cast<char>(GetKeyState(VK_SHIFT) < 0 ? vk : vk - 'A' + 'a');
  return 0;
}

// Moves the caret to the row under a click; false when the click is below the registers.
bool SelectAt(RegisterWindowState& st, LPARAM lParam) {
  if (st.head.lineHeight == 0) return false;
  // The cast keeps the sign of the coordinate, which a plain high word would lose.
  int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
  int row = y / st.head.lineHeight;
  // A refused click leaves the caret where it was.
  if (row < 0 || row >= st.head.rows || TableRowOfShown(st.head.top + row) < 0) return false;
  st.head.caretRow = static_cast<uint16_t>(row);
  shell::PlaceCaret(st.head);
  return true;
}

LRESULT OnCommand(HWND window, RegisterWindowState& st, WPARAM wParam) {
  switch (CommandId(wParam)) {
    case 100:
      // Only the format is offered here; RenderCopy supplies the text on WM_RENDERFORMAT.
      shell::OfferClipboardText(window, CF_TEXT);
      break;
    case 596:
      Edit(window, st, 0);
      break;
    case 597:
      // The check mark and the repaint must both follow the flag, or the menu and the colours
      // would disagree.
      st.highlight = st.highlight ? 0 : 1;
      ShowHighlightCheck(st);
      shell::InvalidateView(window);
      break;
    case 650:
      if (target::TargetInBdm()) shell::InvalidateView(window);
      break;
    case 657:
      if (target::TargetInBdm()) {
        // Unlike 650, which only repaints, this refreshes the register model first.
        target::RefreshRegisters();
        shell::InvalidateView(window);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace

LRESULT SHOWREGSWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is taken before ChildWindowCommon runs, so the block can be freed afterwards even
  // if the window no longer refers to it.
  HLOCAL destroyed = message == WM_DESTROY ? shell::GetChildDataBlock(window) : 0;
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  if (common != -1 && common != -2) return common;
  if (message == WM_CREATE) return OnCreate(window);
  if (message == WM_DESTROY) {
    if (destroyed) LocalFree(destroyed);
    return 0;
  }
  Locked locked(window);
  RegisterWindowState* st = locked.get();
  // Windows sends some messages before WM_CREATE, when there is no block yet; they get the default
  // handling.
  if (st == nullptr) return DefMDIChildProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      // Goes on to DefMDIChildProc, which needs WM_SIZE to manage MDI children.
      break;
    case WM_VSCROLL: {
      int32_t before = st->head.top;
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      // Repaints at once after a real move, so the rows keep up with the scroll bar.
      if (st->head.top != before) UpdateWindow(window);
      return 0;
    }
    case WM_PAINT:
      Paint(window, *st);
      return 0;
    case WM_KEYDOWN: {
      UINT vk = static_cast<UINT>(wParam);
      if (vk == VK_RETURN) {
        Edit(window, *st, 0);
      } else if (char digit = HexDigitKey(vk)) {
        Edit(window, *st, digit);
      } else {
        shell::TextWindowKey(window, st->head, vk);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      SelectAt(*st, lParam);
      ShowHighlightCheck(*st);
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click below the last register selects nothing and so opens no dialog.
      if (SelectAt(*st, lParam)) Edit(window, *st, 0);
      return 0;
    case WM_RENDERFORMAT:
      RenderCopy();
      return 0;
    case WM_RENDERALLFORMATS:
      // Sent when the clipboard owner goes away with formats not yet supplied; the offer is
      // withdrawn instead of being rendered.
      shell::ClearClipboard(window);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, *st, wParam);
    default: break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace registers
