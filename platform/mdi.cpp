// The MDI client and the default frame and child procedures. The client keeps the active
// child, whether it is maximized (a maximized child stays maximized when another one becomes
// active, as in Windows), the children's ids from the first child id on, and the window list
// it appends to the window menu. Arranging (cascade, tile, icons) works on the children's
// rectangles in the client area.
//
// Deliberately left out: the frame caption that names a maximized child, "More Windows...".
#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
// Runs an MDI client: which child is active, which are icons, where they lie and how the window
// menu lists them. MdiClientProc takes the WM_MDI messages and calls the helpers, while
// DefMDIChildProc and DefFrameProc turn system commands, focus changes and menu picks into those
// messages or helper calls. They share the client's MdiRec, made on WM_CREATE and fetched through
// Mdi, which gives null for a window without one. Switching children goes through Activate, whose
// messages run window procedures that may destroy windows, so it looks them up again after
// sending.
MdiRec* Mdi(HWND client) {
  Window* w = Find(client);
  return w ? w->mdi.get() : nullptr;
}

// Callers use Find on the result without a null check, which relies on each returned handle having
// been found here.
std::vector<HWND> LiveChildren(HWND client) {
  std::vector<HWND> out;
  Window* w = Find(client);
  if (!w) return out;
  for (HWND k : w->children) {
    Window* kw = Find(k);
    if (kw && (kw->exStyle & WS_EX_MDICHILD) && !kw->destroying) out.push_back(k);
  }
  return out;
}

// Takes items off the end of the menu, so the window list has to stay its last part. With 7 items
// and windowListItems at 3, positions 6, 5 and 4 go.
void RemoveWindowList(HWND client) {
  MdiRec* m = Mdi(client);
  if (!m) return;
  if (m->windowMenu && IsMenu(m->windowMenu)) {
    int count = GetMenuItemCount(m->windowMenu);
    for (int i = 0; i < m->windowListItems && count > 0; ++i) {
      RemoveMenu(m->windowMenu, static_cast<UINT>(--count), MF_BYPOSITION);
    }
  }
  m->windowListItems = 0;
}

void RebuildWindowList(HWND client) {
  // The old list goes first, so calling again replaces it instead of appending a second one.
  RemoveWindowList(client);
  MdiRec* m = Mdi(client);
  if (!m) return;
  if (!m->windowMenu || !IsMenu(m->windowMenu)) return;
  std::vector<HWND> kids;
  // The order of m->children is used, not the stacking order, so a child's number does not change
  // when another one is activated.
  for (HWND k : m->children) {
    Window* kw = Find(k);
    if (kw && !kw->destroying) kids.push_back(k);
  }
  if (kids.empty()) return;
  AppendMenu(m->windowMenu, MF_SEPARATOR, 0, nullptr);
  // The separator is counted as well, otherwise RemoveWindowList would leave it behind.
  ++m->windowListItems;
  for (size_t i = 0; i < kids.size() && i < 9; ++i) {
    Window* kw = Find(kids[i]);
    std::string text = "&" + std::to_string(i + 1) + " " + kw->text;
    // The item's command is the child's id, from which DefFrameProc finds the child again.
    AppendMenu(m->windowMenu, MF_STRING | (kids[i] == m->active ? MF_CHECKED : 0), kw->id, text.c_str());
    ++m->windowListItems;
  }
}

// Ids must stay firstId plus index without gaps, because DefFrameProc subtracts firstId to index
// m->children. With firstId 100, losing the second of three children moves the third from 102 to
// 101.
void Renumber(HWND client) {
  MdiRec* m = Mdi(client);
  if (!m) return;
  for (size_t i = 0; i < m->children.size(); ++i) {
    if (Window* kw = Find(m->children[i])) kw->id = m->firstId + static_cast<UINT>(i);
  }
}

// Slots run left to right and then upwards from the bottom edge, each with a 36 pixel square in
// its middle. In a 400 by 300 client with spacing 75 a row holds 5, so index 6 is column 1, row 1:
// left 75 + 19 = 94, top 300 - 150 + 19 = 169.
RECT IconSlot(HWND client, int index) {
  RECT c;
  GetClientRect(client, &c);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int perRow = std::max(1, static_cast<int>(c.right / sx));
  int col = index % perRow, row = index / perRow;
  int left = col * sx + (sx - 36) / 2;
  int top = c.bottom - (row + 1) * sy + (sy - 36) / 2;
  return RECT{left, top, left + 36, top + 36};
}

void ArrangeIcons(HWND client) {
  int n = 0;
  for (HWND k : LiveChildren(client)) {
    Window* kw = Find(k);
    if (!(kw->style & WS_MINIMIZE)) continue;
    // n advances for icons only, so they close up when one of them is restored.
    RECT r = IconSlot(client, n++);
    kw->rect = r;
    NotifyChanged(k, kChangeGeometry);
  }
  InvalidateRect(client, nullptr, TRUE);
}

int IconCount(HWND client) {
  int n = 0;
  for (HWND k : LiveChildren(client)) n += (Find(k)->style & WS_MINIMIZE) ? 1 : 0;
  return n;
}

// The old child is told first, then the new one is raised, maximized if needed, told and focused.
// Both get WM_MDIACTIVATE with the old child in wParam and the new one in lParam.
void Activate(HWND client, HWND child) {
  MdiRec* m = Mdi(client);
  if (!m) return;
  HWND old = m->active;
  if (child == old) {
    // Focus already inside the child, for example in one of its controls, is left where it is.
    if (child && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
    return;
  }
  if (child && !Find(child)) return;
  // Only a maximized child hands its state on (and is restored for it); an icon stays one.
  if (old && Find(old) && m->maximized && child && IsZoomed(old)) {
    ApplyShowState(old, SW_RESTORE, nullptr);
  }
  if (old && Find(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, old, static_cast<LPARAM>(child));
  }
  // The messages to the old child may have destroyed the client, and its record with it.
  m = Mdi(client);
  if (!m) return;
  // Set before the calls below, since DefMDIChildProc answers WM_CHILDACTIVATE and WM_SETFOCUS
  // with Activate as long as m->active differs, and would come back in here.
  m->active = child;
  if (child) {
    BringWindowToTop(child);
    if (m->maximized && !IsZoomed(child)) ApplyShowState(child, SW_SHOWMAXIMIZED, nullptr);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, old, static_cast<LPARAM>(child));
    SendMessage(child, WM_CHILDACTIVATE, 0, 0);
    // The child may have destroyed itself while handling the messages above.
    if (Find(child)) SetFocus(child);
  } else {
    m->maximized = false;
  }
  RebuildWindowList(client);
  CurrentBackend().MdiActivated(client, child);
}

void Maximize(HWND client, HWND child) {
  MdiRec* m = Mdi(client);
  if (!m || !Find(child)) return;
  if (m->active && m->active != child && IsZoomed(m->active)) ApplyShowState(m->active, SW_RESTORE, nullptr);
  if (IsIconic(child)) ApplyShowState(child, SW_RESTORE, nullptr);
  // Set before Activate, which then finds the maximized state already in force.
  m->maximized = true;
  if (!IsZoomed(child)) ApplyShowState(child, SW_SHOWMAXIMIZED, nullptr);
  Activate(client, child);
  ArrangeIcons(client);
  CurrentBackend().MdiActivated(client, m->active);
}

void Restore(HWND client, HWND child) {
  MdiRec* m = Mdi(client);
  if (!m || !Find(child)) return;
  bool wasIconic = IsIconic(child) != FALSE;
  // Only restoring a maximized child ends the maximized state; bringing back an icon does not
  // touch the flag.
  if (IsZoomed(child)) m->maximized = false;
  ApplyShowState(child, SW_RESTORE, nullptr);
  if (wasIconic) ArrangeIcons(client);
  CurrentBackend().MdiActivated(client, m->active);
}

void Minimize(HWND client, HWND child) {
  MdiRec* m = Mdi(client);
  if (!m || !Find(child)) return;
  if (IsZoomed(child)) m->maximized = false;
  // The number of existing icons is the index of the next free slot; ArrangeIcons below then
  // settles the final places.
  RECT slot = IconSlot(client, IconCount(client));
  ApplyShowState(child, SW_MINIMIZE, &slot);
  ArrangeIcons(client);
  CurrentBackend().MdiActivated(client, m->active);
}

void RestoreMaximized(HWND client) {
  MdiRec* m = Mdi(client);
  if (m && m->maximized && m->active) Restore(client, m->active);
}

// The client height less the icon rows at the bottom, so that arranged windows leave the icons
// visible. The row count rounds up: 7 icons at 5 per row take 2 rows.
int UsableHeight(HWND client) {
  RECT c;
  GetClientRect(client, &c);
  int icons = IconCount(client);
  if (!icons) return c.bottom;
  int sx = GetSystemMetrics(SM_CXICONSPACING);
  int perRow = std::max(1, static_cast<int>(c.right / sx));
  int rows = (icons + perRow - 1) / perRow;
  return std::max(0, static_cast<int>(c.bottom - rows * GetSystemMetrics(SM_CYICONSPACING)));
}

std::vector<HWND> Arrangeable(HWND client, bool skipDisabled) {
  std::vector<HWND> out;
  for (HWND k : LiveChildren(client)) {
    Window* kw = Find(k);
    if (!(kw->style & WS_VISIBLE) || (kw->style & WS_MINIMIZE)) continue;
    if (skipDisabled && (kw->style & WS_DISABLED)) continue;
    out.push_back(k);
  }
  return out;
}

void Cascade(HWND client, bool skipDisabled) {
  RestoreMaximized(client);
  std::vector<HWND> kids = Arrangeable(client, skipDisabled);
  // Reversed, so the child that comes first in the client's list is placed last, furthest down and
  // to the right.
  std::reverse(kids.begin(), kids.end());
  RECT c;
  GetClientRect(client, &c);
  int h = UsableHeight(client);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = static_cast<int>(kids.size());
  for (int i = 0; i < n; ++i) {
    // All windows get one size, small enough that the last still fits, but at least half the area.
    // With width 800, step 24 and 3 windows it is 800 - 48 = 752.
    int w = std::max<int>(c.right / 2, c.right - (n - 1) * step);
    int hh = std::max(h / 2, h - (n - 1) * step);
    MoveWindow(kids[static_cast<size_t>(i)], i * step, i * step, w, hh, TRUE);
  }
}

void Tile(HWND client, UINT how) {
  RestoreMaximized(client);
  std::vector<HWND> kids = Arrangeable(client, (how & MDITILE_SKIPDISABLED) != 0);
  int n = static_cast<int>(kids.size());
  if (!n) return;
  RECT c;
  GetClientRect(client, &c);
  int h = UsableHeight(client);
  // Five children give 3 columns and, rounded up, 2 rows. The horizontal form divides again, 5 / 3
  // = 1 column, and so stacks them in 5 rows.
  int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  if (how & MDITILE_HORIZONTAL) cols = std::max(1, n / std::max(1, cols));
  int rows = (n + cols - 1) / cols;
  for (int i = 0; i < n; ++i) {
    int r = i / cols;
    // The last row may hold fewer children, which then share its full width: with 5 in 3 columns
    // it holds 2.
    int inRow = (r == rows - 1) ? n - r * cols : cols;
    int col = i - r * cols;
    // Both edges come from the same formula, so neighbours meet without a gap despite rounding:
    // width 100 in 3 columns gives edges 0, 33, 66 and 100.
    int x = col * c.right / inRow, x2 = (col + 1) * c.right / inRow;
    int y = r * h / rows, y2 = (r + 1) * h / rows;
    MoveWindow(kids[static_cast<size_t>(i)], x, y, x2 - x, y2 - y, TRUE);
  }
}

HWND CreateChild(HWND client, const MDICREATESTRUCT* mcs) {
  MdiRec* m = Mdi(client);
  if (!m || !mcs) return 0;
  RECT c;
  GetClientRect(client, &c);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  int n = static_cast<int>(m->children.size());
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  if (x == CW_USEDEFAULT) {
    // Default positions step down and right and start again at the corner after 8 children.
    x = (n % 8) * step;
    y = (n % 8) * step;
  }
  // A default width sets the height too, whatever cy holds.
  if (cx == CW_USEDEFAULT) {
    cx = c.right * 3 / 4;
    cy = c.bottom * 3 / 4;
  }
  // While the active child is maximized a new one opens maximized as well, and that takes
  // precedence over WS_MINIMIZE.
  bool maximize = (mcs->style & WS_MAXIMIZE) || (m->maximized && m->active);
  bool minimize = (mcs->style & WS_MINIMIZE) != 0;
  DWORD style = (mcs->style & ~(WS_MAXIMIZE | WS_MINIMIZE | WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION |
                WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  UINT id = m->firstId + static_cast<UINT>(n);
  MDICREATESTRUCT copy = *mcs;
  // Created hidden and without the maximize and minimize bits; it is shown and given its state
  // only after it has joined m->children, on which ids and window list depend.
  HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx, cy, client,
                              static_cast<HMENU>(id), mcs->hOwner, &copy);
  if (!child) return 0;
  // Creating the child runs its window procedure, so the client's record is fetched again.
  m = Mdi(client);
  if (!m) return child;
  m->children.push_back(child);
  Renumber(client);
  Window* w = Find(child);
  if (w) SetVisible(child, true);
  if (maximize) {
    Maximize(client, child);
  } else if (minimize) {
    Activate(client, child);
    Minimize(client, child);
  } else {
    Activate(client, child);
  }
  RebuildWindowList(client);
  return child;
}
}  // namespace

namespace detail {
void MdiMinimize(HWND client, HWND child) { Minimize(client, child); }

void MdiChildGone(HWND client, HWND child) {
  MdiRec* m = Mdi(client);
  if (!m) return;
  auto& v = m->children;
  v.erase(std::remove(v.begin(), v.end(), child), v.end());
  Renumber(client);
  if (m->active == child) {
    // Cleared before Activate, so that no deactivation messages go to the child that is gone.
    // m->maximized is left as it is, and the next child takes that state over.
    m->active = 0;
    std::vector<HWND> rest = LiveChildren(client);
    HWND next = 0;
    for (HWND k : rest) {
      if (Find(k)->style & WS_VISIBLE) {
        next = k;
        break;
      }
    }
    if (next) {
      Activate(client, next);
    } else {
      // Activate would return at once here, both handles being 0, so the flag and the backend are
      // brought up to date directly.
      m->maximized = false;
      CurrentBackend().MdiActivated(client, 0);
    }
  }
  RebuildWindowList(client);
}

void MdiChildTextChanged(HWND child) {
  Window* w = Find(child);
  if (w) RebuildWindowList(w->parent);
}

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* self = Find(hwnd);
  if (!self) return 0;
  switch (msg) {
    case WM_CREATE: {
      // From here on Mdi finds a record for this window, and IsMdiClient and MdiClientOf recognise
      // it by that.
      self->mdi = std::make_unique<MdiRec>();
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        self->mdi->windowMenu = ccs->hWindowMenu;
        self->mdi->firstId = ccs->idFirstChild;
      }
      return 0;
    }
    case WM_MDICREATE:
      return static_cast<LRESULT>(CreateChild(hwnd, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY:
      if (IsChild(hwnd, static_cast<HWND>(wParam))) DestroyWindow(static_cast<HWND>(wParam));
      return 0;
    case WM_MDIACTIVATE:
      if (IsChild(hwnd, static_cast<HWND>(wParam))) Activate(hwnd, static_cast<HWND>(wParam));
      return 0;
    case WM_MDIGETACTIVE: {
      MdiRec* m = Mdi(hwnd);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = m && m->maximized && m->active ? TRUE : FALSE;
      return m ? static_cast<LRESULT>(m->active) : 0;
    }
    case WM_MDINEXT: {
      MdiRec* m = Mdi(hwnd);
      std::vector<HWND> kids;
      for (HWND k : LiveChildren(hwnd)) {
        if (Find(k)->style & WS_VISIBLE) kids.push_back(k);
      }
      if (kids.size() < 2 || !m) return 0;
      HWND from = wParam ? static_cast<HWND>(wParam) : m->active;
      auto it = std::find(kids.begin(), kids.end(), from);
      if (it == kids.end()) return 0;
      // A nonzero lParam means backwards and picks the last visible child; otherwise the one after
      // from is taken, with the first following the last.
      if (lParam) {
        Activate(hwnd, kids.back());
      } else {
        HWND next = (it + 1 == kids.end()) ? kids.front() : *(it + 1);
        Activate(hwnd, next);
        // The child just left goes to the bottom of the stack without being moved, resized or
        // activated.
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_MDIMAXIMIZE:
      Maximize(hwnd, static_cast<HWND>(wParam));
      return 0;
    case WM_MDIRESTORE:
      Restore(hwnd, static_cast<HWND>(wParam));
      return 0;
    case WM_MDICASCADE:
      Cascade(hwnd, (wParam & MDITILE_SKIPDISABLED) != 0);
      return TRUE;
    case WM_MDITILE:
      Tile(hwnd, static_cast<UINT>(wParam));
      return TRUE;
    case WM_MDIICONARRANGE:
      ArrangeIcons(hwnd);
      return 0;
    case WM_MDISETMENU: {
      MdiRec* m = Mdi(hwnd);
      if (!m) return 0;
      HWND frame = GetParent(hwnd);
      HMENU old = GetMenu(frame);
      // Must come before windowMenu is replaced, because the list is removed from the menu
      // recorded there.
      RemoveWindowList(hwnd);
      if (lParam) m->windowMenu = static_cast<HMENU>(lParam);
      if (wParam && frame) SetMenu(frame, static_cast<HMENU>(wParam));
      RebuildWindowList(hwnd);
      return static_cast<LRESULT>(old);
    }
    case WM_SIZE: {
      MdiRec* m = Mdi(hwnd);
      // A maximized child follows the client's new size; its rectangle is set directly and the
      // size message sent again.
      if (m && m->maximized && m->active && Find(m->active)) {
        Window* aw = Find(m->active);
        aw->rect = MaximizedRect(*aw);
        ResendSize(m->active);
      }
      // Icon slots are measured from the bottom edge, so a new size moves them.
      ArrangeIcons(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SETFOCUS: {
      MdiRec* m = Mdi(hwnd);
      if (m && m->active && Find(m->active)) SetFocus(m->active);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
}  // namespace detail

LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiRec* m = Mdi(mdiClient);
  switch (msg) {
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      // Picks from the window list come back as child ids: with firstId 100 and 3 children, 100 to
      // 102 are taken here and 101 means m->children[1].
      if (m && id >= m->firstId && id < m->firstId + m->children.size()) {
        HWND child = m->children[id - m->firstId];
        if (IsIconic(child)) Restore(mdiClient, child);
        Activate(mdiClient, child);
        return 0;
      }
      // System command ids picked from the frame's menu are meant for the active child.
      if (m && id >= 0xF000 && m->active) {
        return SendMessage(m->active, WM_SYSCOMMAND, wParam, lParam);
      }
      break;
    }
    case WM_SETFOCUS:
      if (Find(mdiClient)) {
        SetFocus(mdiClient);
        return 0;
      }
      break;
    case WM_SIZE:
      if (Find(mdiClient)) {
        RECT c;
        GetClientRect(frame, &c);
        MoveWindow(mdiClient, 0, 0, c.right, c.bottom, TRUE);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if (m && (wParam & 0xFFF0) == SC_NEXTWINDOW) {
        SendMessage(mdiClient, WM_MDINEXT, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(frame, msg, wParam, lParam);
}

// Commands that concern the client are sent up to it as messages, so a replaced client procedure
// sees them; minimizing calls the helper directly.
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(child);
  if (!w) return 0;
  HWND client = w->parent;
  switch (msg) {
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: SendMessage(client, WM_MDIMAXIMIZE, child, 0); return 0;
        case SC_RESTORE: SendMessage(client, WM_MDIRESTORE, child, 0); return 0;
        case SC_MINIMIZE: Minimize(client, child); return 0;
        case SC_CLOSE: SendMessage(child, WM_CLOSE, 0, 0); return 0;
        case SC_NEXTWINDOW: SendMessage(client, WM_MDINEXT, 0, 0); return 0;
        case SC_PREVWINDOW: SendMessage(client, WM_MDINEXT, 0, 1); return 0;
        default: return DefWindowProc(child, msg, wParam, lParam);
      }
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS: {
      MdiRec* m = Mdi(client);
      // When Activate itself caused the message, m->active already equals child and nothing more
      // happens.
      if (m && m->active != child) Activate(client, child);
      return 0;
    }
    case WM_CLOSE:
      // The client destroys the child; a child procedure that wants to stay open handles WM_CLOSE
      // itself and does not pass it on.
      SendMessage(client, WM_MDIDESTROY, child, 0);
      return 0;
    default:
      return DefWindowProc(child, msg, wParam, lParam);
  }
}

BOOL TranslateMDISysAccel(HWND mdiClient, MSG* msg) {
  MdiRec* m = Mdi(mdiClient);
  if (!m || !msg || !m->active) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  // Only keys going to the active child or a window inside it count.
  if (msg->hwnd != m->active && !IsChild(m->active, msg->hwnd)) return FALSE;
  bool ctrl = GetKeyState(0x11) < 0;
  bool alt = GetKeyState(0x12) < 0;
  bool shift = GetKeyState(0x10) < 0;
  UINT cmd = 0;
  if (ctrl && !alt && msg->wParam == 0x73) cmd = SC_CLOSE;                            // Ctrl+F4
  if (ctrl && !alt && msg->wParam == 0x75) cmd = shift ? SC_PREVWINDOW : SC_NEXTWINDOW;  // Ctrl+F6
  if (!cmd) return FALSE;
  // Sent to the child rather than the client, so its own procedure can handle the command before
  // DefMDIChildProc does.
  SendMessage(m->active, WM_SYSCOMMAND, cmd, 0);
  return TRUE;
}

HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND mdiClient,
                     HINSTANCE instance, LPARAM param) {
  MDICREATESTRUCT mcs;
  mcs.szClass = className;
  mcs.szTitle = title;
  mcs.hOwner = instance;
  mcs.x = x;
  mcs.y = y;
  mcs.cx = cx;
  mcs.cy = cy;
  mcs.style = style;
  mcs.lParam = param;
  // SendMessage returns only after the child is created, so the structure may live on this stack
  // frame.
  return static_cast<HWND>(SendMessage(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

bool IsMdiClient(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->mdi;
}

bool IsMdiChild(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->exStyle & WS_EX_MDICHILD);
}

// Accepts the client itself, an MDI child or the frame; for the frame only direct children are
// searched. Gives 0 when none of these fits.
HWND MdiClientOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (w->mdi) return hwnd;
  if (w->exStyle & WS_EX_MDICHILD) return w->parent;
  for (HWND k : w->children) {
    Window* kw = Find(k);
    if (kw && kw->mdi) return k;
  }
  return 0;
}

}  // namespace platform
