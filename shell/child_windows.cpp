// Child window creation and the behaviour all child windows share. The per-window and
// per-class bookkeeping lives here (not in window extra bytes) so that the views keep
// nothing of it themselves.
#include "shell/child_windows.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "platform/win.h"
#include "platform/globalmem.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "shell/window_layout.h"

namespace shell {

using namespace platform;

// Creates MDI children and keeps a ChildData record for each, keyed by window handle.
// CreateChildWindow sends WM_MDICREATE; the new window's procedure passes WM_CREATE to
// ChildWindowCommon, which numbers the window and adds the record that the expression, data block
// and focus code looks up later. WM_DESTROY saves the layout, frees the expressions and erases the
// record. Open counts, carets and default placements are shared per class in WindowClasses, while
// the local menus are cached here by class index.
struct ChildWindowsState {
  std::map<HWND, ChildData> windows;
  std::map<int, HMENU> localMenus;  // class index -> its local menu (loaded once)
  bool popupFromClick = false;
  POINT popupPoint{};
};

namespace {
ChildWindowsState& State() {
  static ChildWindowsState state;
  return state;
}
}  // namespace

void ResetChildWindows() {
  ChildWindowsState& s = State();
  for (auto& [hwnd, data] : s.windows) {
    // The expression blocks are allocated in SetWindowExpression and so are freed here; the data
    // block is left alone because the view owns it.
    for (HLOCAL& h : data.expr) {
      if (h) LocalFree(h);
    }
  }
  // The class menus belong to the windowing layer's menus; resetting the layer frees them.
  s = ChildWindowsState{};
}

const char* ExpressionName(int which) {
  static const char* const kNames[4] = {"addr", "space", "color", "fmt"};
  return which >= 0 && which < 4 ? kNames[which] : "";
}

std::string LayoutKey(int classIndex, int number) {
  std::string key = ClassInfo(classIndex).name;
  if (number > 1) {
    char tail[16];
    std::snprintf(tail, sizeof tail, ":%d", number);
    key += tail;
  }
  return key;
}

// The pointer stays good while other windows open and close, since std::map does not move its
// nodes. It dangles once this window's WM_DESTROY has erased the record or ResetChildWindows has
// run.
ChildData* FindChildData(HWND window) {
  auto it = State().windows.find(window);
  return it == State().windows.end() ? nullptr : &it->second;
}

void SetChildDataBlock(HWND window, HLOCAL block) {
  if (ChildData* d = FindChildData(window)) d->data = block;
}

HLOCAL GetChildDataBlock(HWND window) {
  ChildData* d = FindChildData(window);
  return d ? d->data : 0;
}

int LastPopupPosition(POINT* point) {
  // Without a recorded click the caller's point is left untouched, so the return value must be
  // tested before the point is used.
  if (!State().popupFromClick) return 0;
  if (point) *point = State().popupPoint;
  return 1;
}

void ClearPopupPosition() { State().popupFromClick = false; }

HWND CreateChildWindow(const char* classAndNumber, int mode, const RECT* rect, LPARAM param) {
  if (classAndNumber == nullptr) return 0;
  std::string name = classAndNumber;
  bool numbered = false;
  // Just the presence of a number matters here: "Data:2" is cut to "Data", and the real instance
  // number comes from the open count during WM_CREATE.
  size_t colon = name.find(':');
  if (colon != std::string::npos) {
    numbered = true;
    name.resize(colon);
  }
  int index = FindClassIndex(name.c_str());
  // Index 0 is refused along with names that are not found.
  if (index < 1) return 0;
  ClassRuntime& cls = WindowClasses().classes[index];
  if (mode == kChildStoreDefault) {
    // A numbered name such as "Data:2" stores nothing, so a later window cannot overwrite the
    // default placement of its class.
    if (!numbered && rect) {
      cls.x = rect->left;
      cls.y = rect->top;
      cls.width = rect->right;
      cls.height = rect->bottom;
    }
    return 0;
  }
  int x = cls.x, y = cls.y, w = cls.width, h = cls.height;
  // The iconic and default modes keep the class placement even if a rectangle is passed, and a
  // null rectangle falls back to it in the other modes.
  if ((mode == kChildNormalAt || mode == kChildZoomedAt) && rect) {
    x = rect->left;
    y = rect->top;
    w = rect->right;
    h = rect->bottom;
  }
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
  if (mode == kChildIconic) style |= WS_MINIMIZE;
  if (mode == kChildZoomedAt) style |= WS_MAXIMIZE;
  MDICREATESTRUCT mcs{};
  mcs.szClass = ClassInfo(index).name;
  mcs.szTitle = ClassInfo(index).name;
  mcs.hOwner = Frame().instance;
  mcs.x = x;
  mcs.y = y;
  mcs.cx = w;
  mcs.cy = h;
  mcs.style = style;
  mcs.lParam = param;
  // SendMessage returns after the window has been created, so the structure may live on the stack,
  // and WM_CREATE has been handled by the time the handle comes back.
  return static_cast<HWND>(SendMessage(Frame().mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

int SetWindowExpression(HWND window, int which, const char* text) {
  ChildData* d = FindChildData(window);
  if (d == nullptr || which < 0 || which > 3) return 0;
  if (d->expr[which] != 0) {
    // LocalFree returns 0 on success. On failure the old handle stays in the record and the new
    // text is not stored.
    if (LocalFree(d->expr[which]) != 0) {
      MessageBoxCaption("INTERNAL ERROR", "SetWindowExpression()");
      return 0;
    }
    d->expr[which] = 0;
  }
  // Null or empty text is the way to clear an expression and counts as success. The old block is
  // already gone here, so a failed allocation further down also leaves the expression empty.
  if (text == nullptr || *text == '\0') return 1;
  size_t n = std::strlen(text);
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE, static_cast<UINT>(n + 1));
  if (h == 0) return 0;
  char* p = static_cast<char*>(LocalLock(h));
  std::memcpy(p, text, n + 1);
  LocalUnlock(h);
  d->expr[which] = h;
  return 1;
}

int GetWindowExpression(HWND window, int which, char* buffer, int size) {
  ChildData* d = FindChildData(window);
  if (d == nullptr || which < 0 || which > 3 || d->expr[which] == 0) return 0;
  const char* p = static_cast<const char*>(LocalLock(d->expr[which]));
  if (p == nullptr) return 0;
  // The result tells whether text is stored, not whether it fitted, so a caller can probe with a
  // null buffer.
  int set = *p != '\0';
  if (buffer && size > 0) {
    size_t n = strnlen(p, LocalSize(d->expr[which]));
    // One byte is reserved for the terminator: with size 4, "hello" is returned as "hel".
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, p, n);
    buffer[n] = '\0';
  }
  LocalUnlock(d->expr[which]);
  return set;
}

namespace {

HMENU LocalMenuOf(int index) {
  ChildWindowsState& s = State();
  auto it = s.localMenus.find(index);
  // A cached handle can have been destroyed together with a menu that held it, so it is checked
  // before reuse.
  if (it != s.localMenus.end() && IsMenu(it->second)) return it->second;
  // The resource holds one popup: it is taken out of its bar and kept for the class.
  HMENU m = LoadMenu(Frame().instance, ClassInfo(index).name);
  HMENU popup = m ? GetSubMenu(m, 0) : 0;
  // DestroyMenu also destroys submenus, so the popup has to be detached before its bar is
  // destroyed.
  if (popup) RemoveMenu(m, 0, MF_BYPOSITION);
  if (m) DestroyMenu(m);
  // The empty popup is cached too, so a class without a menu resource does not try to load one at
  // each activation.
  if (popup == 0) popup = CreatePopupMenu();
  s.localMenus[index] = popup;
  return popup;
}

// The child's own menu takes the place of the frame's "Local" menu, titled with the class
// name padded to nine characters. The popup that leaves the bar is kept (not destroyed):
// it is its class's menu and comes back when a window of that class is activated again.
void SwapLocalMenu(HWND child) {
  int index = ClassIndexOfWindow(child);
  FrameState& f = Frame();
  if (index < 1 || f.menu == 0) return;
  int pos = LocalMenuPosition();
  char title[16];
  std::snprintf(title, sizeof title, "%-9s", ClassInfo(index).name);
  HMENU popup = LocalMenuOf(index);
  // When the popup already sits at this position, just its title is refreshed; otherwise the entry
  // there is taken out and the popup put in its place.
  if (GetSubMenu(f.menu, pos) != popup || GetMenuItemCount(f.menu) <= pos) {
    RemoveMenu(f.menu, static_cast<UINT>(pos), MF_BYPOSITION);
    InsertMenu(f.menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_POPUP, static_cast<UINT_PTR>(popup), title);
  } else {
    ModifyMenu(f.menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_POPUP, static_cast<UINT_PTR>(popup), title);
  }
  DrawMenuBar(f.frame);
  InvalidateRect(f.frame, nullptr, FALSE);
}

void PopupLocalMenu(HWND child, POINT screen) {
  State().popupFromClick = true;
  State().popupPoint = screen;
  HWND active = GetActiveChild();
  // For an inactive child the click leads to activation and no menu is tracked here; the recorded
  // point remains available through LastPopupPosition.
  if (active != child) {
    SendMessage(Frame().mdiClient, WM_MDIACTIVATE, static_cast<WPARAM>(child), 0);
    return;
  }
  int index = ClassIndexOfWindow(child);
  if (index < 1) return;
  TrackPopupMenu(LocalMenuOf(index), TPM_LEFTALIGN, screen.x, screen.y, 0, Frame().frame, nullptr);
}

// The results use the ChildMode numbering: 2 normal, 3 iconic, 4 zoomed.
int WindowStateOf(HWND w) {
  if (IsIconic(w)) return 3;
  if (IsZoomed(w)) return 4;
  return 2;
}

}  // namespace

LRESULT ChildWindowCommon(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT help = HelpFilter(window, message, wParam, lParam);
  // HelpFilter's -1 means the message is consumed with result 0, and results from 0 up are
  // returned as they are. Other negative values let normal handling go on.
  if (help == -1) return 0;
  if (help >= 0) return help;
  ChildWindowsState& s = State();
  switch (message) {
    case WM_CREATE: {
      int index = ClassIndexOfWindow(window);
      if (index < 1) return -1;
      ClassRuntime& cls = WindowClasses().classes[index];
      ++cls.openCount;
      ChildData d;
      d.classIndex = index;
      // The count is raised before it is read, so the first window becomes number 1 and keeps its
      // plain title, while a second "Data" window is titled "Data : 2".
      d.number = cls.openCount;
      s.windows[window] = d;
      if (d.number > 1) {
        char title[64];
        std::snprintf(title, sizeof title, "%s : %d", ClassInfo(index).name, d.number);
        SetWindowText(window, title);
      }
      return -2;
    }
    case WM_DESTROY: {
      auto it = s.windows.find(window);
      if (it == s.windows.end()) return -1;
      ChildData& d = it->second;
      ClassRuntime& cls = WindowClasses().classes[d.classIndex];
      if (cls.openCount > 0) --cls.openCount;
      // The caret bitmap is shared by the windows of a class, so it is deleted when the last of
      // them goes.
      if (cls.openCount == 0 && cls.caret) {
        DeleteObject(cls.caret);
        cls.caret = 0;
      }
      // A state captured earlier takes precedence over what the window reports now. Layout and key
      // are taken from the record, so saving must come before the erase below.
      int state = d.closeState >= 0 ? d.closeState : WindowStateOf(window);
      SaveWindowLayout(window, LayoutKey(d.classIndex, d.number).c_str(), state, d.number == 1,
                       Frame().closing);
      for (HLOCAL& h : d.expr) {
        if (h) LocalFree(h);
        h = 0;
      }
      s.windows.erase(it);
      return -2;
    }
    case WM_SETFOCUS: {
      ChildData* d = FindChildData(window);
      if (d) {
        RecreateCaret(window, WindowClasses().classes[d->classIndex].caret);
        SetHelpLine(window, WindowClasses().classes[d->classIndex].helpText);
      }
      return -2;
    }
    case WM_KILLFOCUS:
      HideCaret(window);
      // The system has one caret per message queue, so it is created on gaining focus and given up
      // on losing it.
      DestroyCaret();
      return -2;
    case WM_COMMAND: {
      UINT id = CommandId(wParam);
      if (id == 653) {
        HideCaret(window);
        return -2;
      }
      if (id == 654) {
        ShowCaret(window);
        return -2;
      }
      if (id >= 664 && id <= 667) {
        // The expression text arrives as a pointer in lParam.
        SetWindowExpression(window, static_cast<int>(id - 664), reinterpret_cast<const char*>(lParam));
        return -2;
      }
      return -1;
    }
    case WM_MDIACTIVATE:
      // Both the child losing activation and the one gaining it receive this message. lParam names
      // the gaining one, so the menu is swapped once.
      if (static_cast<HWND>(lParam) == window) SwapLocalMenu(window);
      return -2;
    case WM_RBUTTONDOWN: {
      // Coordinates are signed 16-bit halves: 0xFFFF must become -1, not 65535.
      POINT p{static_cast<LONG>(static_cast<int16_t>(LOWORD(lParam))),
              static_cast<LONG>(static_cast<int16_t>(HIWORD(lParam)))};
      ClientToScreen(window, &p);
      PopupLocalMenu(window, p);
      return 0;
    }
    case WM_PARENTNOTIFY:
      // A right click on a control inside the child arrives this way, with coordinates relative to
      // this window, so it opens the same menu.
      if (LOWORD(wParam) == WM_RBUTTONDOWN) {
        POINT p{static_cast<LONG>(static_cast<int16_t>(LOWORD(lParam))),
                static_cast<LONG>(static_cast<int16_t>(HIWORD(lParam)))};
        ClientToScreen(window, &p);
        PopupLocalMenu(window, p);
        return -2;
      }
      return -1;
    default:
      return -1;
  }
}

}  // namespace shell
