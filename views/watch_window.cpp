// The watch window: one list line per watch (its item holds the horizontal offset and the
// expression), always ending with an empty line; adding, replacing and removing watches;
// refreshing only the lines that can be seen; and the list's own keys: Enter edits, a letter
// starts a new watch, Home/End/Left/Right scroll the selected line sideways.
// Deliberately left out: the Watch dialog (watch_dialog.cpp) and the value text (the
// evaluator's watch mode).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "expr/expr.h"
#include "platform/controls.h"
#include "platform/globalmem.h"
#include "platform/input.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "views/list_windows.h"

namespace views {

using namespace platform;

HWND CreateWindowList(HWND window, DWORD styles, bool fixedFont);
void DestroyWindowList(HWND window);

namespace {

constexpr int kWatchHelp = 7009;
// Longest expression kept, without its terminating NUL: an item's text takes 128 bytes, the same
// limit that command 663 writes within.
constexpr size_t kMaxExpression = 127;

// One watch, held in a LocalAlloc block whose handle is the item data of its list line. The list
// box does not free the block, so code that drops a line for good must. offset counts the leading
// characters of the line scrolled out of view. The empty last line has no item.
struct WatchItem {
  uint16_t offset;
  char text[kMaxExpression + 1];
};

// The list box's own window procedure, one value for all watch lists, since each is created from
// the same LISTBOX class.
struct SubclassState {
  WNDPROC original = nullptr;
};
SubclassState g_subclass;

HLOCAL NewItem(const std::string& text) {
  HLOCAL h = LocalAlloc(LHND, sizeof(WatchItem));
  if (!h) return 0;
  auto* item = static_cast<WatchItem*>(LocalLock(h));
  item->offset = 0;
  std::snprintf(item->text, sizeof item->text, "%s", text.c_str());
  LocalUnlock(h);
  return h;
}

// Gives 0 for an index outside the list and also for the empty last line, so callers must expect
// to find no item.
HLOCAL ItemOf(HWND list, LRESULT index) {
  LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? 0 : static_cast<HLOCAL>(data);
}

std::string ItemText(HLOCAL h, uint16_t* offset = nullptr) {
  if (!h) return "";
  auto* item = static_cast<WatchItem*>(LocalLock(h));
  if (!item) return "";
  std::string text = item->text;
  if (offset) *offset = item->offset;
  LocalUnlock(h);
  return text;
}

void SetItemOffset(HLOCAL h, uint16_t offset) {
  if (auto* item = static_cast<WatchItem*>(LocalLock(h))) {
    item->offset = offset;
    LocalUnlock(h);
  }
}

// Index of the empty last line, which is also the number of watches: three watches make four
// lines, and this returns 3. Loops that run below it visit just the watches.
LRESULT LastIndex(HWND list) { return SendMessage(list, LB_GETCOUNT, 0, 0) - 1; }

// Inserts a line at index with its item; false (item freed) when the list refuses it.
bool InsertLine(HWND list, LRESULT index, const std::string& text, HLOCAL item) {
  LRESULT at = SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
  if (at < 0) {
    LocalFree(item);
    return false;
  }
  SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(item));
  return true;
}

void RemoveSelected(HWND list) {
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (sel < 0 || sel >= LastIndex(list)) return;  // nothing, or the empty last line
  if (HLOCAL item = ItemOf(list, sel)) LocalFree(item);
  SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(sel > 0 ? sel - 1 : 0), 0);
}

// Commands 693 (add) and 694 (replace the selected watch).
void AddWatch(HWND window, HWND list, const char* text, bool replace) {
  if (IsIconic(window)) SendMessage(shell::Frame().mdiClient, WM_MDIRESTORE, window, 0);
  if (text == nullptr || *text == '\0') return;
  std::string expression(text, strnlen(text, kMaxExpression));
  // An expression already in the list is not added again. This also ends a replace whose text was
  // not changed, before anything is removed. Both sides are cut to 127 characters, so long
  // expressions still compare equal.
  for (LRESULT i = 0; i < LastIndex(list); ++i) {
    if (ItemText(ItemOf(list, i)) == expression) return;
  }
  HLOCAL item = NewItem(expression);
  if (!item) return;
  std::string line = WatchLineText(expression);
  // The new watch goes in above the selected line; with the empty last line selected it becomes
  // the last watch. The index is taken now because RemoveSelected moves the selection.
  LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (at < 0) at = 0;
  // A replaced watch leaves its place to the new one.
  if (replace && at < LastIndex(list)) RemoveSelected(list);
  if (!InsertLine(list, at, line, item)) return;
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  if (!replace && shell::GetActiveChild() != window) SendMessage(shell::Frame().mdiClient, WM_MDIACTIVATE, window, 0);
}

// Commands 650 and 657: the visible lines are evaluated again.
void Refresh(HWND list) {
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  LRESULT height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
  RECT r{};
  GetClientRect(list, &r);
  // The extra row covers one that is partly visible: 100 pixels at 16 per line give 6 + 1 = 7
  // rows.
  LRESULT rows = height > 0 ? (r.bottom - r.top) / height + 1 : count;
  LRESULT end = std::min(top + rows, count - 1);  // never the empty last line
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  for (LRESULT i = top; i < end; ++i) {
    HLOCAL item = ItemOf(list, i);
    if (!item) continue;
    uint16_t offset = 0;
    std::string line = WatchLineText(ItemText(item, &offset));
    // A new value can make the line shorter than its scroll position. At offset 8, a line that
    // shrinks from 11 to 7 characters is shown from its start again.
    if (offset >= line.size()) {
      offset = 0;
      SetItemOffset(item, 0);
    }
    // The line is replaced by deleting and inserting it, while its item lives on and is attached
    // to the new line. It is freed only if the insertion fails.
    SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
    // Drawing comes back on before the last insertion, so that this insertion makes the list
    // repaint.
    if (i == end - 1) SendMessage(list, WM_SETREDRAW, TRUE, 0);
    LRESULT at = SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.c_str() + offset));
    if (at >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(item));
    else LocalFree(item);
  }
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  // Deleting the selected line dropped the selection, so it is set again if it was among the
  // refreshed lines.
  if (sel >= top && sel < end) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
  SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

// Home, End, Left and Right on the selected line.
void ScrollSideways(HWND list, UINT key) {
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  if (sel < 0 || sel < top || sel >= LastIndex(list)) return;
  HLOCAL item = ItemOf(list, sel);
  if (!item) return;
  RECT r{};
  GetClientRect(list, &r);
  TEXTMETRIC tm{};
  HDC dc = GetDC(list);
  GetTextMetrics(dc, &tm);
  ReleaseDC(list, dc);
  int visible = (r.right - r.left - GetSystemMetrics(SM_CXVSCROLL) + 1) / (tm.tmAveCharWidth + 1);
  if (visible < 1) visible = 1;
  uint16_t offset = 0;
  std::string line = WatchLineText(ItemText(item, &offset));
  const int length = static_cast<int>(line.size());
  if (length <= visible) return;
  int next = offset;
  // The furthest position still fills the row: with 50 characters and 30 visible, End goes to 20,
  // and Right moves by one until 20 is reached. The default case is Right.
  switch (key) {
    case VK_END: next = length - visible; break;
    case VK_HOME: next = 0; break;
    case VK_LEFT: if (next > 0) --next; break;
    default: if (length - next > visible) ++next; break;
  }
  SetItemOffset(item, static_cast<uint16_t>(next));
  SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
  InsertLine(list, sel, line.substr(static_cast<size_t>(next)), item);
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

// Without a selected watch the dialog opens to add one (1), otherwise to replace the selected one
// (0).
void EditSelected(HWND window, HWND list) {
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  OpenWatchDialog(window, sel < 0 || sel >= LastIndex(list) ? 1 : 0);
}

// Recognises creation text that must not become a first watch: one of these keys at the start, in
// upper or lower case, or a leading comma.
bool IsLayoutText(const char* text) {
  for (const char* key : {"addr=", "space=", "color=", "fmt="}) {
    if (strncasecmp(text, key, std::strlen(key)) == 0) return true;
  }
  return text[0] == ',';
}

// Must run while the list box still exists. The item data is cleared so that a later lookup cannot
// return a freed handle.
void FreeItems(HWND list) {
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    if (HLOCAL item = ItemOf(list, i)) LocalFree(item);
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
}

}  // namespace

std::string WatchLineText(const std::string& expression) {
  char value[320] = "";
  if (expr::EvalToText(expression.c_str(), value, 1)) return expression + " " + value;
  return expression + " " + "  ???";
}

std::vector<std::string> WatchExpressions(HWND window) {
  std::vector<std::string> out;
  HWND list = ListOfWindow(window);
  if (!list) return out;
  for (LRESULT i = 0; i < LastIndex(list); ++i) out.push_back(ItemText(ItemOf(list, i)));
  return out;
}

LRESULT HLISTBOXPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = GetParent(list);
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_RETURN:
        EditSelected(window, list);
        return 0;
      case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT:
        ScrollSideways(list, static_cast<UINT>(wParam));
        return 0;
      case VK_F1:
        if (GetKeyState(VK_SHIFT) < 0) SendMessage(window, message, wParam, lParam);
        return 0;
      default: break;
    }
  }
  if (message == WM_CHAR && GetKeyState(VK_CONTROL) >= 0) {
    int ch = static_cast<int>(wParam & 0xFF);
    if (std::isalnum(ch) || ch == '_') {
      // Without Shift the letter is made lower case, which cancels Caps Lock. The dialog takes the
      // character from pendingFirst and puts it in its edit field.
      if (GetKeyState(VK_SHIFT) >= 0) ch = std::tolower(ch);
      WatchWindows().pendingFirst = static_cast<char>(ch);
      OpenWatchDialog(window, 1);
      return 0;
    }
  }
  return g_subclass.original ? CallWindowProc(g_subclass.original, list, message, wParam, lParam)
                             : DefWindowProc(list, message, wParam, lParam);
}

LRESULT WATCHWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A result of -1 or -2 lets the message go on to the switch below; any other value is the final
  // answer.
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  if (common != -1 && common != -2) return common;
  switch (message) {
    case WM_CREATE: {
      HWND list = CreateWindowList(window, WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, true);
      if (list == 0) return -1;
      shell::SetClassHelpText(window, kWatchHelp);
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      const auto* mdi = cs ? static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
      const char* first = mdi && mdi->lParam ? reinterpret_cast<const char*>(mdi->lParam) : nullptr;
      // The empty line goes in first, so the first watch, inserted at index 0, lands above it.
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
      if (first && *first && !IsLayoutText(first)) {
        std::string expression(first, strnlen(first, kMaxExpression));
        if (HLOCAL item = NewItem(expression)) InsertLine(list, 0, WatchLineText(expression), item);
      }
      SendMessage(list, LB_SETCURSEL, 0, 0);
      WNDPROC old = SubclassWindow(list, HLISTBOXPROC);
      // Storing HLISTBOXPROC as its own original would make it call itself without end.
      if (old != HLISTBOXPROC) g_subclass.original = old;
      return 0;
    }
    case WM_DESTROY:
      // The items go first: DestroyWindowList frees the block through which ListOfWindow finds the
      // list.
      if (HWND list = ListOfWindow(window)) FreeItems(list);
      DestroyWindowList(window);
      return 0;
    case WM_SIZE:
      if (HWND list = ListOfWindow(window)) MoveWindow(list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      if (HWND list = ListOfWindow(window)) SetFocus(list);
      return 0;
    case WM_RENDERFORMAT:
      if (HWND list = ListOfWindow(window)) shell::RenderLinesToClipboard(list);
      return 0;
    case WM_RENDERALLFORMATS:
      shell::ClearClipboard(window);
      return 0;
    case WM_COMMAND: {
      HWND list = ListOfWindow(window);
      if (!list) return 0;
      const UINT id = CommandId(wParam);
      if (id == kListControlId && CommandCode(wParam) == LBN_DBLCLK) {
        EditSelected(window, list);
        return 0;
      }
      switch (id) {
        case 535: OpenWatchDialog(window, 1); return 0;
        case 693: AddWatch(window, list, reinterpret_cast<const char*>(lParam), false); return 0;
        case 694: AddWatch(window, list, reinterpret_cast<const char*>(lParam), true); return 0;
        case 691: {
          LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
          if (sel < 0) {
            shell::MessageBoxCaption("Attention", "No watchpoint selected (highlighted)");
          } else {
            OpenWatchDialog(window, sel >= LastIndex(list) ? 1 : 0);
          }
          return 0;
        }
        case 692: RemoveSelected(list); return 0;
        case 650: Refresh(list); return 0;
        case 657: case 766:
          Refresh(list);
          InvalidateRect(window, nullptr, TRUE);
          return 0;
        // Copies the selected expression for the Watch dialog; the caller's buffer must hold 128
        // bytes. The empty last line also returns 1, with an empty text.
        case 663: {
          LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
          HLOCAL item = sel >= 0 ? ItemOf(list, sel) : 0;
          char* buffer = reinterpret_cast<char*>(lParam);
          if (sel < 0 || buffer == nullptr) return 0;
          std::snprintf(buffer, 128, "%s", ItemText(item).c_str());
          return 1;
        }
        case 100: shell::OfferClipboardText(window, CF_TEXT); return 0;
        default: return 0;
      }
    }
    default: break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace views
