// The stack window: at most one exists; its list box fills the client area and is refilled
// with the call stack whenever the target stops or the windows repaint. A click in the list
// moves the selection into the visible rows. Also the list helpers both list windows share.
// Deliberately left out: the call-stack walk itself (symbols::ListCallStack).
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/globalmem.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "symbols/frames.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "views/list_windows.h"

namespace views {

using namespace platform;

namespace {

constexpr int kStackHelp = 7010;

struct ListBlock {
  HWND list = 0;
};

void Refill(HWND list) {
  if (!target::TargetInBdm()) return;
  target::EnsureRegistersRead();
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  symbols::ListCallStack(list, target::GetPC());
}

// A click in the list: a selection at or above the first visible line moves below it, one
// at or below the last visible row moves onto it (the list's first and last lines stay).
void KeepSelectionVisible(HWND list) {
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  if (sel < 0 || count <= 0) return;
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  LRESULT height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
  RECT r{};
  GetClientRect(list, &r);
  LRESULT rows = height > 0 ? (r.bottom - r.top) / height : 1;
  if (rows < 1) rows = 1;
  LRESULT last = top + rows - 1;
  if (sel <= top && sel != 0) {
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(top + 1 < count ? top + 1 : top), 0);
  } else if (sel >= last && sel != count - 1) {
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(last), 0);
  }
}

void ToggleHexParameters() {
  HMENU local = GetSubMenu(shell::Frame().menu, shell::LocalMenuPosition());
  if (local == 0) return;
  UINT state = GetMenuState(local, 670, MF_BYCOMMAND);
  if (state == 0xFFFFFFFFu) return;
  CheckMenuItem(local, 670, MF_BYCOMMAND | ((state & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED));
}

}  // namespace

HWND ListOfWindow(HWND window) {
  int index = shell::ClassIndexOfWindow(window);
  if (index != shell::kClassStack && index != shell::kClassWatch) return 0;
  HLOCAL block = shell::GetChildDataBlock(window);
  auto* b = block ? static_cast<ListBlock*>(LocalLock(block)) : nullptr;
  HWND list = b ? b->list : 0;
  if (b) LocalUnlock(block);
  return list;
}

std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, 0);
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    lines.push_back(text.data());
  }
  return lines;
}

// Creates the list box that fills a list window; 0 on failure.
HWND CreateWindowList(HWND window, DWORD styles, bool fixedFont) {
  HLOCAL block = LocalAlloc(LHND, sizeof(ListBlock));
  if (block == 0) return 0;
  RECT r{};
  GetClientRect(window, &r);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | styles, 0, 0, r.right - r.left, r.bottom - r.top,
                           window, static_cast<HMENU>(kListControlId), shell::Frame().instance, nullptr);
  if (fixedFont && shell::WindowClasses().displayFont) SendMessage(list, WM_SETFONT, shell::WindowClasses().displayFont, 0);
  auto* b = static_cast<ListBlock*>(LocalLock(block));
  b->list = list;
  LocalUnlock(block);
  shell::SetChildDataBlock(window, block);
  return list;
}

void DestroyWindowList(HWND window) {
  if (HLOCAL block = shell::GetChildDataBlock(window)) LocalFree(block);
  shell::SetChildDataBlock(window, 0);
}

LRESULT STACKWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  if (common != -1 && common != -2) return common;
  switch (message) {
    case WM_CREATE: {
      // One stack window is enough: a second one goes away at once.
      for (HWND w = GetWindow(shell::Frame().mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != window && shell::ClassIndexOfWindow(w) == shell::kClassStack) {
          PostMessage(shell::Frame().mdiClient, WM_MDIDESTROY, window, 0);
          return 0;
        }
      }
      HWND list = CreateWindowList(window, WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_USETABSTOPS |
                                               LBS_NOINTEGRALHEIGHT, false);
      if (list == 0) return -1;
      shell::SetClassHelpText(window, kStackHelp);
      Refill(list);
      return 0;
    }
    case WM_DESTROY:
      DestroyWindowList(window);
      return 0;
    case WM_SIZE:
      if (HWND list = ListOfWindow(window)) MoveWindow(list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      if (HWND list = ListOfWindow(window)) SetFocus(list);
      return 0;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_LBUTTONDOWN) {
        if (HWND list = ListOfWindow(window)) KeepSelectionVisible(list);
      }
      break;
    case WM_RENDERFORMAT:
      if (HWND list = ListOfWindow(window)) shell::RenderLinesToClipboard(list);
      return 0;
    case WM_RENDERALLFORMATS:
      shell::ClearClipboard(window);
      return 0;
    case WM_COMMAND: {
      HWND list = ListOfWindow(window);
      switch (CommandId(wParam)) {
        case 650:
          if (list) Refill(list);
          return 0;
        case 657: case 766:
          if (list) Refill(list);
          InvalidateRect(window, nullptr, TRUE);
          return 0;
        case 100:
          shell::OfferClipboardText(window, CF_TEXT);
          return 0;
        case 670:
          ToggleHexParameters();
          return 0;
        default:
          return 0;
      }
    }
    default: break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace views
