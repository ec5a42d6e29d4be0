// The layer's store of windows and classes: handle allocation, lookup, the built-in classes,
// and the geometry helpers (non-client metrics, client rectangles, surface sizes) that the
// rest of the layer shares. Windows live here until DestroyWindow has sent WM_NCDESTROY.
//
// Deliberately left out: what happens to a window (window.cpp) and what its class does.
#include <algorithm>
#include <cctype>

#include "platform/dialog.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform::detail {

// Keeps the one shared record of windows and classes, and turns handles and names into entries in
// it. Class lookup registers the built-in classes itself, so it needs no setup call first.
// Geometry works from a window's style bits: the frame width feeds the client origin, and both
// feed the client rectangle, which in turn sizes the drawing surface. Changes go out to the
// backend once a window is marked created, or to a control's parent as WM_COMMAND.
WindowStore& Store() {
  static WindowStore store;
  return store;
}

// Windows go before classes because each holds a bare pointer to its class record. Clearing
// builtinsRegistered matters too: without it the emptied class list would never get the built-ins
// back.
void ResetWindowStore() {
  WindowStore& s = Store();
  s.windows.clear();
  s.topLevel.clear();
  s.classes.clear();
  s.nextHandle = 0x100;
  s.focus = s.active = s.capture = 0;
  s.sendDepth = 0;
  s.defaultListCapacity = 32767;
  s.builtinsRegistered = false;
}

Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& m = Store().windows;
  auto it = m.find(hwnd);
  return it == m.end() ? nullptr : it->second.get();
}

std::string Upper(std::string s) {
  // The unsigned cast is needed because toupper is undefined for negative values, which Latin-1
  // letters above 0x7F become where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

ClassRec* FindClass(const std::string& name) {
  RegisterBuiltinClasses();
  std::string key = Upper(name);
  for (auto& c : Store().classes) {
    if (Upper(c->name) == key) return c.get();
  }
  return nullptr;
}

namespace {
void AddBuiltin(const char* name, Builtin kind, WNDPROC proc, UINT style, HBRUSH background) {
  auto c = std::make_unique<ClassRec>();
  c->name = name;
  c->wc.style = style;
  c->wc.lpfnWndProc = proc;
  c->wc.hbrBackground = background;
  c->builtin = kind;
  c->system = true;
  Store().classes.push_back(std::move(c));
}
}  // namespace

void RegisterBuiltinClasses() {
  WindowStore& s = Store();
  if (s.builtinsRegistered) return;
  s.builtinsRegistered = true;
  // A class brush is a system colour index plus one, which leaves 0 free to mean no brush.
  const HBRUSH window = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  const HBRUSH face = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  AddBuiltin("EDIT", Builtin::Edit, EditProc, CS_DBLCLKS, window);
  AddBuiltin("STATIC", Builtin::Static, StaticProc, 0, face);
  AddBuiltin("BUTTON", Builtin::Button, ButtonProc, CS_DBLCLKS, face);
  AddBuiltin("LISTBOX", Builtin::ListBox, ListBoxProc, CS_DBLCLKS, window);
  AddBuiltin("COMBOBOX", Builtin::ComboBox, ComboBoxProc, CS_DBLCLKS, window);
  AddBuiltin("SCROLLBAR", Builtin::ScrollBar, ScrollBarProc, 0, face);
  AddBuiltin("MDICLIENT", Builtin::MdiClient, MdiClientProc, 0, static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
  AddBuiltin("#32770", Builtin::Dialog, DialogClassProc, 0, face);
  AddBuiltin("BorDlg", Builtin::Dialog, DialogClassProc, 0, face);
  for (auto& c : s.classes) {
    if (c->builtin == Builtin::Dialog) c->wc.cbWndExtra = 30;
  }
}

namespace {
int FrameWidth(const Window& w) {
  if (w.style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the comparison holds only when
  // WS_DLGFRAME stands alone; a plain captioned window falls through to the 1-pixel border.
  if ((w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & (WS_CAPTION)) == WS_DLGFRAME) {
    return GetSystemMetrics(SM_CXDLGFRAME);
  }
  if (w.style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}
}  // namespace

// A top-level window with a thick frame, caption and menu starts its client area at x 4, y 4 + 20
// + 20 = 44. A minimized window gives (0, 0), and a child's menu adds no height.
POINT ClientOrigin(const Window& w) {
  POINT p;
  if (w.style & WS_MINIMIZE) return p;
  int frame = FrameWidth(w);
  p.x = frame;
  p.y = frame;
  if ((w.style & WS_CAPTION) == WS_CAPTION) p.y += GetSystemMetrics(SM_CYCAPTION);
  if (!(w.style & WS_CHILD) && w.menu) p.y += GetSystemMetrics(SM_CYMENU);
  return p;
}

RECT ClientRectOf(const Window& w) {
  RECT r;
  if (w.style & WS_MINIMIZE) return r;
  int frame = FrameWidth(w);
  POINT o = ClientOrigin(w);
  // The origin already covers the left frame, so only the right one is still to come off: 200 wide
  // with a thick frame and a vertical bar leaves 200 - 4 - 4 - 16 = 176.
  int width = (w.rect.right - w.rect.left) - o.x - frame;
  int height = (w.rect.bottom - w.rect.top) - o.y - frame;
  bool isBar = w.cls && w.cls->builtin == Builtin::ScrollBar;
  if (!isBar && w.vscroll.visible) width -= GetSystemMetrics(SM_CXVSCROLL);
  if (!isBar && w.hscroll.visible) height -= GetSystemMetrics(SM_CYHSCROLL);
  r.right = std::max(0, width);
  r.bottom = std::max(0, height);
  return r;
}

POINT ClientToScreenPoint(const Window& w) {
  POINT o = ClientOrigin(w);
  POINT p{w.rect.left + o.x, w.rect.top + o.y};
  // A child's rect is relative to its parent's client area, so the parent's screen origin is
  // added, up to the first window that is not a child.
  if (w.style & WS_CHILD) {
    if (Window* parent = Find(w.parent)) {
      POINT q = ClientToScreenPoint(*parent);
      p.x += q.x;
      p.y += q.y;
    }
  }
  return p;
}

void UpdateSurfaceSize(Window& w) {
  RECT c = ClientRectOf(w);
  CellMetrics m = DisplayCellMetrics();
  COLORREF bg = GetSysColor(COLOR_WINDOW);
  ResizeSurface(w.surface, c.right, c.bottom, m.width, m.height, bg);
}

void NotifyChanged(HWND hwnd, unsigned flags) {
  Window* w = Find(hwnd);
  if (!w || !w->created) return;
  CurrentBackend().WindowChanged(hwnd, flags);
}

void NotifySurface(Window& w) {
  ++w.surface.generation;
  if (w.created) CurrentBackend().SurfaceChanged(w.hwnd);
}

void NotifyParent(HWND control, UINT code) {
  Window* w = Find(control);
  if (!w || !(w->style & WS_CHILD) || !w->parent) return;
  // The id is cut to 16 bits, so 0x10005 arrives as 5 in the low word, with the code in the high
  // word.
  SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), static_cast<WORD>(code)),
              static_cast<LPARAM>(control));
}

HBRUSH ClassBackground(const Window& w) { return w.cls ? w.cls->wc.hbrBackground : 0; }

}  // namespace platform::detail

namespace platform {

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL: return 16;
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFULLSCREEN: return 1024;
    // The 768 screen rows less the 20 of a caption.
    case SM_CYFULLSCREEN: return 748;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 24;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICONSPACING: return 64;
    case SM_CYICONSPACING: return 48;
    default: return 0;
  }
}

}  // namespace platform
