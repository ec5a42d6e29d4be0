// Window classes and the life of a window: registration, CreateWindowEx with its
// WM_NCCREATE / WM_CREATE / WM_SIZE sequence, DestroyWindow with WM_DESTROY (parents first)
// and WM_NCDESTROY (children first), the window tree, captions and window words.
//
// Deliberately left out: geometry and visibility (window_geometry.cpp), focus and activation
// (window_focus.cpp), the default message handling (defwindowproc.cpp).
#include <algorithm>
#include <cstring>

#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

// Returns 0 for a missing or numbered name, a missing window procedure, or a name that is already
// registered; an existing class is not replaced.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
  ClassRec* existing = FindClass(wc->lpszClassName);
  if (existing) return 0;
  auto c = std::make_unique<ClassRec>();
  c->name = wc->lpszClassName;
  c->wc = *wc;
  if (wc->lpszMenuName) {
    c->menuName = IS_INTRESOURCE(wc->lpszMenuName)
                      ? "#" + std::to_string(reinterpret_cast<uintptr_t>(wc->lpszMenuName))
                      : std::string(wc->lpszMenuName);
  }
  // Both strings now live in the record, so the copied pointers are cleared and the caller may
  // free its buffers. GetClassInfo puts pointers to the record's own strings back in.
  c->wc.lpszClassName = nullptr;
  c->wc.lpszMenuName = nullptr;
  c->clsExtra.assign(static_cast<size_t>(std::max(0, wc->cbClsExtra)), 0);
  Store().classes.push_back(std::move(c));
  return static_cast<ATOM>(0xC000 + Store().classes.size());
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
  if (!name || IS_INTRESOURCE(name)) return FALSE;
  ClassRec* c = FindClass(name);
  if (!c || c->system) return FALSE;
  // Windows hold a plain pointer to their class record, so removing a class still in use would
  // leave them dangling.
  for (auto& [h, w] : Store().windows) {
    if (w->cls == c) return FALSE;
  }
  auto& v = Store().classes;
  v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS* wc) {
  if (!name || IS_INTRESOURCE(name)) return FALSE;
  ClassRec* c = FindClass(name);
  if (!c) return FALSE;
  if (wc) {
    *wc = c->wc;
    // These pointers lead into the class record and hold only while the class stays registered.
    wc->lpszClassName = c->name.c_str();
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  }
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // One byte is kept for the terminator: with size 4, "BUTTON" is copied as "BUT" and 3 is
  // returned.
  size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

LONG GetClassLong(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  const WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCW_HBRBACKGROUND: return static_cast<LONG>(wc.hbrBackground);
    case GCW_HCURSOR: return static_cast<LONG>(wc.hCursor);
    case GCW_HICON: return static_cast<LONG>(wc.hIcon);
    case GCW_STYLE: return static_cast<LONG>(wc.style);
    case GCW_CBWNDEXTRA: return wc.cbWndExtra;
    default: break;
  }
  // All four bytes must lie inside the extra bytes. With 6 of them, offsets 0 to 2 work and 3
  // gives 0. memcpy is used because the offset need not be aligned.
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->cls->clsExtra.size()) {
    LONG v;
    std::memcpy(&v, &w->cls->clsExtra[static_cast<size_t>(index)], 4);
    return v;
  }
  return 0;
}

WORD GetClassWord(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if (static_cast<size_t>(index) + 2 > w->cls->clsExtra.size()) return 0;
    WORD v;
    std::memcpy(&v, &w->cls->clsExtra[static_cast<size_t>(index)], 2);
    return v;
  }
  return static_cast<WORD>(GetClassLong(hwnd, index));
}

// The record is shared, so a change here reaches every window of the class. GCW_CBWNDEXTRA can be
// read but not set; the call just returns its value.
LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  LONG old = GetClassLong(hwnd, index);
  WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCW_HBRBACKGROUND: wc.hbrBackground = static_cast<HBRUSH>(value); return old;
    case GCW_HCURSOR: wc.hCursor = static_cast<HCURSOR>(value); return old;
    case GCW_HICON: wc.hIcon = static_cast<HICON>(value); return old;
    case GCW_STYLE: wc.style = static_cast<UINT>(value); return old;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->cls->clsExtra.size()) {
    std::memcpy(&w->cls->clsExtra[static_cast<size_t>(index)], &value, 4);
  }
  return old;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    WORD old = GetClassWord(hwnd, index);
    if (static_cast<size_t>(index) + 2 <= w->cls->clsExtra.size()) {
      std::memcpy(&w->cls->clsExtra[static_cast<size_t>(index)], &value, 2);
    }
    return old;
  }
  return static_cast<WORD>(SetClassLong(hwnd, index, value));
}

namespace {

// The Borland control classes create the standard controls; their button kinds default to
// what the class name says when the template gives no button type.
const char* MapClassName(const std::string& name, DWORD* style) {
  // Null means that the name is none of these and is used as it stands. The style is changed in
  // place, so the window and its CREATESTRUCT both see the button type chosen here.
  std::string u = Upper(name);
  if (u == "BORBTN") return "BUTTON";
  if (u == "BORCHECK") {
    // BS_PUSHBUTTON is 0, so this is true when the template names no button type. A type that is
    // given stays.
    if ((*style & BS_TYPEMASK) == BS_PUSHBUTTON) *style |= BS_AUTOCHECKBOX;
    return "BUTTON";
  }
  if (u == "BORRADIO") {
    if ((*style & BS_TYPEMASK) == BS_PUSHBUTTON) *style |= BS_AUTORADIOBUTTON;
    return "BUTTON";
  }
  if (u == "BORSHADE") {
    *style = (*style & ~BS_TYPEMASK) | BS_GROUPBOX;
    return "BUTTON";
  }
  if (u == "BORSTATIC") return "STATIC";
  return nullptr;
}

// Uses w.parent to find the list that holds the window, so it must run before the parent is
// changed, as SetParent does.
void Unlink(Window& w) {
  WindowStore& s = Store();
  if (Window* p = Find(w.parent); p && (w.style & WS_CHILD)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w.hwnd), c.end());
  } else {
    auto& t = s.topLevel;
    t.erase(std::remove(t.begin(), t.end(), w.hwnd), t.end());
  }
}

// Each message may run code that destroys this very window, so the pointer is fetched again after
// every SendMessage and the work stops if it is gone. For a parent A with a child B the order is A
// WM_DESTROY, B WM_DESTROY, B WM_NCDESTROY, A WM_NCDESTROY.
void DestroyTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  // A copy, because each child takes itself out of the real list while the loop runs.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    // The mark makes DestroyWindow refuse this child if a handler calls it, so the child is not
    // torn down twice.
    if (Window* kw = Find(k)) kw->destroying = true;
    DestroyTree(k);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  WindowStore& s = Store();
  // From here on, what refers to the handle is dropped while the record still exists. Focus is
  // only zeroed; DestroyWindow has already tried to hand it on.
  if (s.focus == hwnd) s.focus = 0;
  if (s.capture == hwnd) {
    s.capture = 0;
    CurrentBackend().CaptureChanged(0);
  }
  if (s.active == hwnd) s.active = 0;
  TimersWindowGone(hwnd);
  CaretWindowGone(hwnd);
  QueueWindowGone(hwnd);
  DestroyMenusOfWindow(*w);
  // The parent and the MDI flag are copied because w is invalid once the record is erased, and
  // MdiChildGone runs after that.
  HWND parent = w->parent;
  bool mdiChild = (w->exStyle & WS_EX_MDICHILD) != 0;
  Unlink(*w);
  CurrentBackend().WindowDestroyed(hwnd);
  s.windows.erase(hwnd);
  if (mdiChild) MdiChildGone(parent, hwnd);
}

}  // namespace

// Returns 0 on any failure. The window is put into the store and its list before the first
// message, so its procedure can already use the handle in WM_NCCREATE.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  if (!className || IS_INTRESOURCE(className)) return 0;
  std::string cname = className;
  if (const char* mapped = MapClassName(cname, &style)) cname = mapped;
  ClassRec* cls = FindClass(cname);
  if (!cls) return 0;
  Window* parentWin = Find(parent);
  // A child needs a living parent. A top-level window may pass 0, but an owner that is given must
  // exist.
  if ((style & WS_CHILD) && !parentWin) return 0;
  if (parent && !parentWin) return 0;

  WindowStore& s = Store();
  auto owned = std::make_unique<Window>();
  Window& w = *owned;
  w.hwnd = s.nextHandle++;
  w.cls = cls;
  // Each window has its own copy of the procedure, so subclassing one leaves the class and its
  // other windows alone.
  w.proc = cls->wc.lpfnWndProc;
  w.instance = instance;
  w.style = style;
  w.exStyle = exStyle;
  // Default places step by 24 pixels and start over after eight: with 3 top-level windows the next
  // goes to (96, 96). The y passed in is then ignored, as is the height when the width is the
  // default.
  if (x == CW_USEDEFAULT) {
    int n = static_cast<int>(s.topLevel.size() % 8);
    x = 24 + 24 * n;
    y = 24 + 24 * n;
  }
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 420;
  }
  w.rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w.restore = w.rect;
  w.extra.assign(static_cast<size_t>(std::max(0, cls->wc.cbWndExtra)), 0);
  // The menu argument has two meanings: a child's control id, or a top-level window's menu. Only a
  // top-level window without one falls back to the menu of its class.
  if (style & WS_CHILD) {
    w.parent = parent;
    w.id = static_cast<UINT>(menu);
  } else {
    w.owner = parent;
    if (menu) {
      w.menu = menu;
    } else if (!cls->menuName.empty()) {
      w.menu = LoadMenu(instance, cls->menuName.c_str());
    }
  }
  if (cls->builtin == Builtin::Edit || cls->builtin == Builtin::Static || cls->builtin == Builtin::Button ||
      cls->builtin == Builtin::ListBox || cls->builtin == Builtin::ComboBox ||
      cls->builtin == Builtin::ScrollBar) {
    // The SB_CTL functions in scrollbar.cpp check only the class before they use this record, so a
    // window of the ScrollBar class must get one here.
    w.control = std::make_unique<ControlRec>();
    w.control->capacity = s.defaultListCapacity;
    w.control->state.style = style;
  }
  // A bar asked for by style starts out shown with a maximum of 100, until SetScrollRange sets
  // another range.
  if (style & WS_VSCROLL) w.vscroll.visible = true, w.vscroll.maxPos = 100;
  if (style & WS_HSCROLL) w.hscroll.visible = true, w.hscroll.maxPos = 100;
  // These controls may carry the scroll styles, but the window's own bars stay hidden for them.
  if (cls->builtin == Builtin::ListBox || cls->builtin == Builtin::ComboBox ||
      cls->builtin == Builtin::Edit) {
    w.vscroll.visible = false;
    w.hscroll.visible = false;
  }
  HWND hwnd = w.hwnd;
  // Only the owning pointer moves, not the window itself, so the reference w stays good.
  s.windows[hwnd] = std::move(owned);
  if (style & WS_CHILD) {
    // The front of a list is the top. A new child goes below its siblings, a new top-level window
    // above the others.
    parentWin->children.push_back(hwnd);
  } else {
    s.topLevel.insert(s.topLevel.begin(), hwnd);
  }
  UpdateSurfaceSize(w);

  // Position and size are the values after defaults were filled in. The class name is the one the
  // caller wrote, such as "BorBtn", while the style already has the mapped button type.
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A zero answer to WM_NCCREATE refuses the window, and so does -1 from WM_CREATE. The handler
  // may also have destroyed it, hence the lookup before WM_CREATE.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyTree(hwnd);
    return 0;
  }
  if (!Find(hwnd)) return 0;
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  Window* wp = Find(hwnd);
  if (!wp) return 0;
  wp->created = true;
  CurrentBackend().WindowCreated(hwnd);
  RECT c = ClientRectOf(*wp);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(wp->rect.left), static_cast<WORD>(wp->rect.top)));
  wp = Find(hwnd);
  if (!wp) return 0;
  // The bits are taken off first so that ShowWindow starts from a restored window and makes the
  // change itself. If both are set, maximized wins.
  if (!(wp->style & WS_CHILD) && (wp->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    DWORD st = wp->style;
    wp->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    ShowWindow(hwnd, (st & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWMINIMIZED);
  }
  wp = Find(hwnd);
  if (wp && (wp->style & WS_VISIBLE)) {
    InvalidateRect(hwnd, nullptr, TRUE);
    // A visible top-level window becomes the active one, as if shown.
    if (!(wp->style & WS_CHILD) && !(wp->style & WS_DISABLED)) SetActiveWindow(hwnd);
  }
  // Activation can run handlers that destroy the window, so the handle is returned only if it
  // still exists.
  return Find(hwnd) ? hwnd : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before any message goes out, so that a second call from a handler returns FALSE instead of
  // starting over.
  w->destroying = true;
  WindowStore& s = Store();
  // Owned top-level windows (dialogs, boxes) go first.
  std::vector<HWND> owned;
  // Collected first, because destroying a window changes the list being walked. The recursion also
  // takes windows owned by the owned ones.
  for (HWND t : s.topLevel) {
    if (Window* tw = Find(t); tw && tw->owner == hwnd) owned.push_back(t);
  }
  for (HWND o : owned) DestroyWindow(o);
  ClipboardWindowGone(hwnd);
  w = Find(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE) {
    // Done while the rectangle is still known, so the parent repaints the area the child covered.
    if (Window* p = Find(w->parent); p && (w->style & WS_CHILD)) {
      RECT r = w->rect;
      InvalidateRect(w->parent, &r, TRUE);
    }
  }
  // Focus leaves before the teardown if it is on this window or below it. The loop climbs past
  // parents and owners that are being destroyed themselves and may end at 0.
  if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
    HWND next = (w->style & WS_CHILD) ? w->parent : w->owner;
    while (next && Find(next) && Find(next)->destroying) {
      Window* nw = Find(next);
      next = (nw->style & WS_CHILD) ? nw->parent : nw->owner;
    }
    SetFocus(next);
  }
  // Both values are read now because DestroyTree erases the record.
  bool wasActive = (s.active == hwnd);
  HWND ownerOfActive = w->owner;
  DestroyTree(hwnd);
  // If a handler has activated another window meanwhile, that choice stands. Otherwise the owner
  // is next, then the first visible top-level window in the list that is not being destroyed.
  if (wasActive && s.active == 0) {
    HWND next = (ownerOfActive && Find(ownerOfActive)) ? ownerOfActive : 0;
    if (!next) {
      for (HWND t : s.topLevel) {
        Window* tw = Find(t);
        if (tw && (tw->style & WS_VISIBLE) && !tw->destroying) {
          next = t;
          break;
        }
      }
    }
    if (next) SetActiveWindow(next);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// The climb ends at the first window without WS_CHILD, so ownership does not count: a button is a
// child of its dialog but not of the frame that owns the dialog. A window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = Find(hwnd);
  Window* p = Find(parent);
  if (!w || !(w->style & WS_CHILD) || !p) return 0;
  HWND old = w->parent;
  // Must come before the new parent is stored, since Unlink finds the old list through w->parent.
  // The window then enters the new list at the front, above its siblings.
  Unlink(*w);
  w->parent = parent;
  p->children.insert(p->children.begin(), hwnd);
  NotifyChanged(hwnd, kChangeParent);
  return old;
}

namespace {
const std::vector<HWND>* SiblingList(const Window& w) {
  if (w.style & WS_CHILD) {
    Window* p = Find(w.parent);
    return p ? &p->children : nullptr;
  }
  return &Store().topLevel;
}
}  // namespace

// Next goes towards the back of the list and previous towards the front. In the list A, B, C, the
// next of B is C, its previous is A, and the next of C is 0.
HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (relation == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->owner;
  const std::vector<HWND>* list = SiblingList(*w);
  if (!list || list->empty()) return 0;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    case GW_HWNDNEXT: return (it == list->end() || it + 1 == list->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == list->begin() || it == list->end()) ? 0 : *(it - 1);
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) return Store().topLevel.empty() ? 0 : Store().topLevel.front();
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

namespace {
// Visits each window before its descendants and stops everything once the callback returns false.
// The callback may destroy windows: the copied list stays valid, dead handles are skipped, and a
// window that is gone counts as finished, not as a stop.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* w = Find(parent);
  if (!w) return true;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    if (!Find(k)) continue;
    if (!proc(k, lParam)) return false;
    if (!EnumTree(k, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  return EnumTree(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops = Store().topLevel;
  for (HWND t : tops) {
    if (Find(t) && !proc(t, lParam)) return FALSE;
  }
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = Find(dialog);
  if (!w) return 0;
  for (HWND k : w->children) {
    Window* kw = Find(k);
    // Only the low 16 bits count, so an id of -1 finds a child whose id is 65535. Direct children
    // are searched, and the first match wins when ids repeat.
    if (kw && static_cast<int>(static_cast<WORD>(kw->id)) == static_cast<int>(static_cast<WORD>(id))) return k;
  }
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  for (HWND t : Store().topLevel) {
    Window* w = Find(t);
    if (!w) continue;
    // The class name is compared without regard to case, the title exactly. A null argument leaves
    // that test out.
    if (className && !IS_INTRESOURCE(className) && Upper(className) != Upper(w->cls->name)) continue;
    if (windowName && w->text != windowName) continue;
    return t;
  }
  return 0;
}

HWND GetDesktopWindow() { return 0; }

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!Find(hwnd)) return FALSE;
  // The text goes through the window's procedure, so a control or a subclass can handle it in its
  // own way. Null counts as an empty text.
  return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer holds an empty string even when the window is gone.
  buffer[0] = 0;
  if (!Find(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!Find(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace {
template <typename T>
bool ReadExtra(const Window& w, int index, T* out) {
  // The whole value must fit: with 4 extra bytes a LONG can be read at offset 0 only. On failure
  // the output is left as it was, so callers set it to 0 beforehand.
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size()) return false;
  std::memcpy(out, &w.extra[static_cast<size_t>(index)], sizeof(T));
  return true;
}
template <typename T>
bool WriteExtra(Window& w, int index, T value) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size()) return false;
  std::memcpy(&w.extra[static_cast<size_t>(index)], &value, sizeof(T));
  return true;
}

// Gives the address of the dialog's field, so that reading and writing share one choice of index.
// It fails for windows that are not dialogs, whose offsets then mean extra bytes.
bool DialogWord(Window& w, int index, intptr_t** slot) {
  if (!w.dialog) return false;
  switch (index) {
    case DWL_MSGRESULT: *slot = &w.dialog->msgResult; return true;
    case DWL_USER: *slot = &w.dialog->user; return true;
    default: return false;
  }
}
}  // namespace

intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<intptr_t>(w->proc);
    case GWL_HINSTANCE: return static_cast<intptr_t>(w->instance);
    case GWL_HWNDPARENT: return static_cast<intptr_t>(GetParent(hwnd));
    case GWL_ID: return static_cast<intptr_t>(w->id);
    // The cast through LONG extends the sign, so a style with the top bit set, such as WS_POPUP,
    // comes out negative.
    case GWL_STYLE: return static_cast<intptr_t>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<intptr_t>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA: return w->userData;
    default: break;
  }
  intptr_t* slot = nullptr;
  if (DialogWord(*w, index, &slot)) return *slot;
  if (w->dialog && index == DWL_DLGPROC) return reinterpret_cast<intptr_t>(w->dialog->proc);
  // A pointer-sized value is tried first, then a LONG. In a 64-bit build with 4 extra bytes,
  // offset 0 is therefore read as a LONG. SetWindowLongPtr writes by the same rule.
  intptr_t v = 0;
  if (ReadExtra(*w, index, &v)) return v;
  LONG l = 0;
  if (ReadExtra(*w, index, &l)) return l;
  return 0;
}

intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  intptr_t old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWL_ID: w->id = static_cast<UINT>(value); return old;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      // A control keeps its own copy of the style, which must follow the window's.
      if (w->control) w->control->state.style = w->style;
      NotifyChanged(hwnd, kChangeStyle);
      return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_HWNDPARENT:
      // This sets the owner of a top-level window. For a child nothing changes; its parent is
      // changed with SetParent.
      if (!(w->style & WS_CHILD)) w->owner = static_cast<HWND>(value);
      return old;
    default: break;
  }
  intptr_t* slot = nullptr;
  if (DialogWord(*w, index, &slot)) {
    *slot = value;
    return old;
  }
  if (w->dialog && index == DWL_DLGPROC) {
    w->dialog->proc = reinterpret_cast<DLGPROC>(value);
    return old;
  }
  if (!WriteExtra(*w, index, value)) WriteExtra(*w, index, static_cast<LONG>(value));
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) return 0;  // a procedure needs GetWindowLongPtr
  // Offsets into the extra bytes are read here as exactly four bytes. GetWindowLongPtr would try
  // eight in a 64-bit build and mix in the next value when LONGs lie at 0 and 4.
  if (index >= 0 && !(w->dialog && (index == DWL_MSGRESULT || index == DWL_USER))) {
    LONG v = 0;
    ReadExtra(*w, index, &v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Find(hwnd);
  if (!w || index == GWL_WNDPROC) return 0;
  if (index >= 0 && !(w->dialog && (index == DWL_MSGRESULT || index == DWL_USER))) {
    LONG old = 0;
    ReadExtra(*w, index, &old);
    // Writing four bytes keeps a neighbouring value intact, which a pointer-sized write would
    // overwrite.
    WriteExtra(*w, index, value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // Words in the extra bytes are handled as two bytes for the same reason. Negative indexes go
  // through the pointer-sized call and lose all but their low 16 bits.
  if (index >= 0) {
    WORD v = 0;
    ReadExtra(*w, index, &v);
    return v;
  }
  return static_cast<WORD>(GetWindowLongPtr(hwnd, index));
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    WORD old = 0;
    ReadExtra(*w, index, &old);
    WriteExtra(*w, index, value);
    return old;
  }
  return static_cast<WORD>(SetWindowLongPtr(hwnd, index, value));
}

// Returns the previous procedure, which the new one needs in order to pass messages on, or null
// when the window does not exist.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc) {
  return reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWL_WNDPROC, reinterpret_cast<intptr_t>(proc)));
}

}  // namespace platform
