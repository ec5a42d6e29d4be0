// Menus: the records behind HMENU handles, building them from resource templates, the item
// functions (append, insert, modify, delete, check, enable), popups, and the menu messages a
// user's work on a menu produces. Item states are the layer's; back ends read them with
// ReadMenu when they show a menu.
//
// Deliberately left out: keyboard navigation inside menus (the back end's widgets do it).
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
// One menu entry, owned by value by the record of the menu that holds it. A popup entry refers to
// its submenu by handle only, so copying or erasing an entry neither copies nor destroys that
// submenu; that takes a separate DestroyRec.
struct ItemRec {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU popup = 0;
};

struct MenuRec {
  bool popup = false;
  std::vector<ItemRec> items;
};

// Menu storage shared by all windows. Handles count up from 0x100 and are not reused until
// ResetMenus, so 0 can mean "no menu" and a stale handle finds no record instead of another
// menu's.
struct MenuState {
  std::map<HMENU, MenuRec> menus;
  std::map<HWND, HMENU> systemMenus;
  HMENU next = 0x100;
};

MenuState& Menus() {
  static MenuState s;
  return s;
}

// Every use of a handle goes through this lookup, with null for a dead or zero handle. The pointer
// survives the creation of other menus, since std::map nodes do not move, but not the destruction
// of this one.
MenuRec* Rec(HMENU m) {
  auto it = Menus().menus.find(m);
  return it == Menus().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup) {
  MenuState& s = Menus();
  HMENU h = s.next++;
  s.menus[h].popup = popup;
  return h;
}

// Tells the back end which menu to show afresh. Functions that search popups pass the menu that
// really holds the item, not the one the caller named.
void Changed(HMENU m) { CurrentBackend().MenuChanged(m); }

// Copies a template depth first: each popup item builds its own submenu and keeps the new handle.
HMENU Build(const std::vector<MenuTemplateItem>& items, bool popup) {
  HMENU m = NewMenu(popup);
  for (const MenuTemplateItem& t : items) {
    ItemRec r;
    r.flags = t.flags;
    r.id = t.id;
    r.text = t.text;
    if (t.flags & MF_POPUP) r.popup = Build(t.items, true);
    Rec(m)->items.push_back(r);
  }
  return m;
}

// The bits an item keeps and GetMenuState reports. Lookup flags such as MF_BYPOSITION stay out:
// MF_BYPOSITION | MF_GRAYED (0x401) is stored as 0x001.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_HELP | MF_MENUBREAK |
                            MF_MENUBARBREAK | MF_BITMAP | MF_OWNERDRAW;

// The item named by (item, flags): its menu and index.
bool Locate(HMENU menu, UINT item, UINT flags, HMENU* holder, size_t* index) {
  MenuRec* r = Rec(menu);
  if (!r) return false;
  // A position counts only in the given menu and never descends into popups.
  if (flags & MF_BYPOSITION) {
    if (item >= r->items.size()) return false;
    *holder = menu;
    *index = item;
    return true;
  }
  // By command, the menu's own items are tried before any popup, so an id present at both levels
  // resolves to the direct item. Popups and separators never match an id; they can be reached only
  // by position.
  for (size_t i = 0; i < r->items.size(); ++i) {
    const ItemRec& it = r->items[i];
    if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item) {
      *holder = menu;
      *index = i;
      return true;
    }
  }
  for (size_t i = 0; i < r->items.size(); ++i) {
    if (r->items[i].popup && Locate(r->items[i].popup, item, flags, holder, index)) return true;
  }
  return false;
}

// Builds a complete item for append, insert and modify. newItem becomes the submenu handle with
// MF_POPUP, and the id stays 0; otherwise it is the id.
ItemRec MakeItem(UINT flags, UINT_PTR newItem, LPCSTR text) {
  ItemRec r;
  r.flags = flags & kStateBits;
  if (flags & MF_POPUP) {
    r.popup = static_cast<HMENU>(newItem);
  } else {
    r.id = static_cast<UINT>(newItem);
  }
  // An integer disguised as a pointer is not a readable string, so such text is left empty.
  if (!(flags & MF_SEPARATOR) && text && !IS_INTRESOURCE(text)) r.text = text;
  return r;
}

void DestroyRec(HMENU m) {
  MenuRec* r = Rec(m);
  if (!r) return;
  // The submenu handles are copied out first because erasing the record destroys the items that
  // hold them. Erasing before recursing also means a handle met twice finds no record and stops
  // there.
  std::vector<HMENU> subs;
  for (const ItemRec& i : r->items) {
    if (i.popup) subs.push_back(i.popup);
  }
  Menus().menus.erase(m);
  for (HMENU s : subs) DestroyRec(s);
}

// Collects one (menu, position) pair per level, from the bar down to the item itself. A popup's
// pair is pushed before its search and popped when it fails, so a false result leaves path as it
// was.
bool PathTo(HMENU menu, UINT id, std::vector<std::pair<HMENU, int>>& path) {
  MenuRec* r = Rec(menu);
  if (!r) return false;
  for (size_t i = 0; i < r->items.size(); ++i) {
    const ItemRec& it = r->items[i];
    if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) {
      path.push_back({menu, static_cast<int>(i)});
      return true;
    }
    if (it.popup) {
      path.push_back({menu, static_cast<int>(i)});
      if (PathTo(it.popup, id, path)) return true;
      path.pop_back();
    }
  }
  return false;
}
}  // namespace

namespace detail {
void ResetMenus() { Menus() = MenuState{}; }

void DestroyMenusOfWindow(Window& w) {
  // For a WS_CHILD window the menu field is not treated as a menu handle, here as in GetMenu and
  // SetMenu, so nothing is destroyed for it.
  if (w.menu && !(w.style & WS_CHILD) && Rec(w.menu)) DestroyRec(w.menu);
  w.menu = 0;
  auto& sys = Menus().systemMenus;
  if (auto it = sys.find(w.hwnd); it != sys.end()) {
    DestroyRec(it->second);
    sys.erase(it);
  }
}
}  // namespace detail

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!Rec(menu)) return FALSE;
  DestroyRec(menu);
  // Windows that used this menu as their bar let go of it, so GetMenu does not hand out a dead
  // handle.
  for (auto& [h, w] : Store().windows) {
    if (w->menu == menu && !(w->style & WS_CHILD)) w->menu = 0;
  }
  return TRUE;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  const MenuTemplate* t = FindMenuTemplate(name);
  if (!t) return 0;
  return Build(t->items, false);
}

BOOL IsMenu(HMENU menu) { return Rec(menu) ? TRUE : FALSE; }

HMENU GetMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) return 0;
  return w->menu;
}

// Attaches a bar, or removes it when menu is 0. The previous menu is not destroyed: it stays valid
// and is again the caller's to reuse or destroy.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  if (menu && !Rec(menu)) return FALSE;
  bool hadBar = w->menu != 0;
  w->menu = menu;
  NotifyChanged(hwnd, kChangeMenu);
  // The size is sent again only when a bar appears or disappears; swapping one bar for another
  // does not trigger it.
  if (hadBar != (menu != 0)) ResendSize(hwnd);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!Find(hwnd)) return FALSE;
  NotifyChanged(hwnd, kChangeMenu);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuRec* r = Rec(menu);
  if (!r || position < 0 || static_cast<size_t>(position) >= r->items.size()) return 0;
  return r->items[static_cast<size_t>(position)].popup;
}

// The menu is built on the first request and then kept per window, so a program's changes to it
// last. A nonzero revert destroys that copy and returns 0; the next plain call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!Find(hwnd)) return 0;
  auto& sys = Menus().systemMenus;
  auto it = sys.find(hwnd);
  if (revert) {
    if (it != sys.end()) {
      DestroyRec(it->second);
      sys.erase(it);
    }
    return 0;
  }
  if (it != sys.end()) return it->second;
  HMENU m = NewMenu(true);
  // A null text marks the separator, which gets position 5 and puts &Close at position 6.
  const std::pair<const char*, UINT> items[] = {{"&Restore", SC_RESTORE}, {"&Move", SC_MOVE},
                                                {"&Size", SC_SIZE},       {"Mi&nimize", SC_MINIMIZE},
                                                {"Ma&ximize", SC_MAXIMIZE}, {nullptr, 0},
                                                {"&Close", SC_CLOSE}};
  for (const auto& [text, id] : items) {
    ItemRec r;
    if (!text) {
      r.flags = MF_SEPARATOR;
    } else {
      r.text = text;
      r.id = id;
    }
    Rec(m)->items.push_back(r);
  }
  sys[hwnd] = m;
  return m;
}

int GetMenuItemCount(HMENU menu) {
  MenuRec* r = Rec(menu);
  return r ? static_cast<int>(r->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuRec* r = Rec(menu);
  if (!r || position < 0 || static_cast<size_t>(position) >= r->items.size()) return 0xFFFFFFFF;
  const ItemRec& i = r->items[static_cast<size_t>(position)];
  if (i.popup) return 0xFFFFFFFF;
  return (i.flags & MF_SEPARATOR) ? 0 : i.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, item, flags, &holder, &index)) return 0xFFFFFFFF;
  const ItemRec& i = Rec(holder)->items[index];
  UINT state = i.flags & kStateBits;
  // A popup also reports its item count above the low byte: a plain popup with 3 items gives 0x300
  // | MF_POPUP = 0x310. Only lookup by position gets here with a popup.
  if (i.popup) state |= static_cast<UINT>(GetMenuItemCount(i.popup)) << 8;
  return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, item, flags, &holder, &index)) return 0;
  const std::string& t = Rec(holder)->items[index].text;
  // Without a buffer the result is the full text length, excluding the terminator, so a caller can
  // size one.
  if (!buffer || size <= 0) return static_cast<int>(t.size());
  // One byte is reserved for the terminator: with size 5, "&Restore" yields "&Res" and the result
  // 4.
  size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text) {
  MenuRec* r = Rec(menu);
  if (!r) return FALSE;
  r->items.push_back(MakeItem(flags, newItem, text));
  Changed(menu);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  MenuRec* r = Rec(menu);
  if (!r) return FALSE;
  // A position at or past the end appends, where Locate would fail. By command, the new item goes
  // in front of the found one, which may sit in a popup.
  if ((flags & MF_BYPOSITION) && (position == 0xFFFFFFFF || position >= r->items.size())) {
    r->items.push_back(MakeItem(flags, newItem, text));
    Changed(menu);
    return TRUE;
  }
  HMENU holder;
  size_t index;
  if (!Locate(menu, position, flags, &holder, &index)) return FALSE;
  auto& items = Rec(holder)->items;
  items.insert(items.begin() + static_cast<long>(index), MakeItem(flags, newItem, text));
  Changed(holder);
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, position, flags, &holder, &index)) return FALSE;
  ItemRec& it = Rec(holder)->items[index];
  HMENU oldPopup = it.popup;
  // The whole item is replaced, so a check or gray state not repeated in flags is lost.
  it = MakeItem(flags, newItem, text);
  // The replaced submenu is destroyed unless the caller passed the same handle back to keep it.
  if (oldPopup && oldPopup != it.popup) DestroyRec(oldPopup);
  Changed(holder);
  return TRUE;
}

// Only the entry goes. A popup's submenu stays alive under its handle, and the caller must destroy
// it or attach it elsewhere.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, position, flags, &holder, &index)) return FALSE;
  auto& items = Rec(holder)->items;
  items.erase(items.begin() + static_cast<long>(index));
  Changed(holder);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, position, flags, &holder, &index)) return FALSE;
  // The handle is read before the entry disappears. Removal then goes by position in the holder,
  // so exactly the located item is erased.
  HMENU popup = Rec(holder)->items[index].popup;
  RemoveMenu(holder, static_cast<UINT>(index), MF_BYPOSITION);
  if (popup) DestroyRec(popup);
  return TRUE;
}

// check carries both the lookup mode and the new state. The result is 0 or MF_CHECKED as it was
// before.
UINT CheckMenuItem(HMENU menu, UINT item, UINT check) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, item, check, &holder, &index)) return 0xFFFFFFFF;
  ItemRec& it = Rec(holder)->items[index];
  UINT old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  // The back end hears only of real changes, so programs can refresh their checks each time a menu
  // opens without causing redraws.
  if (old != (check & MF_CHECKED)) Changed(holder);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  HMENU holder;
  size_t index;
  if (!Locate(menu, item, enable, &holder, &index)) return -1;
  ItemRec& it = Rec(holder)->items[index];
  UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so MF_ENABLED (0) clears gray and disabled alike.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  if (old != (enable & (MF_GRAYED | MF_DISABLED))) Changed(holder);
  return static_cast<BOOL>(old);
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT, UINT) { return Rec(menu) ? TRUE : FALSE; }

// Returns copies, so later changes to the menu do not reach a list already taken.
std::vector<MenuItemInfo> ReadMenu(HMENU menu) {
  std::vector<MenuItemInfo> out;
  MenuRec* r = Rec(menu);
  if (!r) return out;
  for (const ItemRec& i : r->items) out.push_back(MenuItemInfo{i.flags, i.popup ? 0 : i.id, i.text, i.popup});
  return out;
}

bool FindMenuItem(HMENU menu, UINT id, HMENU* holder, int* position) {
  HMENU h;
  size_t index;
  if (!Locate(menu, id, MF_BYCOMMAND, &h, &index)) return false;
  if (holder) *holder = h;
  if (position) *position = static_cast<int>(index);
  return true;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!Rec(menu) || !Find(owner)) return FALSE;
  SendMessage(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, 0));
  // The WM_INITMENUPOPUP handler may have destroyed the menu or the owner, so both are checked
  // again before tracking.
  if (!Rec(menu) || !Find(owner)) return FALSE;
  UINT cmd = CurrentBackend().TrackPopup(menu, flags, x, y, owner);
  if (Find(owner)) MenuClosed(owner);
  if (!cmd) return FALSE;
  UINT state = GetMenuState(menu, cmd, MF_BYCOMMAND);
  // The missing-item value 0xFFFFFFFF has the gray bits set too, so it must be ruled out before
  // they are tested.
  if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return FALSE;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  PostMessage(owner, WM_COMMAND, cmd, 0);
  return TRUE;
}

void MenuOpened(HWND hwnd, HMENU menu) { SendMessage(hwnd, WM_INITMENU, menu, 0); }

void MenuPopupOpened(HWND hwnd, HMENU popup, int position, BOOL systemMenu) {
  SendMessage(hwnd, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(position), systemMenu ? 1 : 0));
}

void MenuItemSelected(HWND hwnd, HMENU menu, UINT item, UINT flags) {
  SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
              static_cast<LPARAM>(menu));
}

// Flags of 0xFFFF with a zero menu are the Windows signal that the menu has closed.
void MenuClosed(HWND hwnd) { SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0); }

bool MenuCommand(HWND hwnd, UINT id) {
  HMENU bar = GetMenu(hwnd);
  UINT state = bar ? GetMenuState(bar, id, MF_BYCOMMAND) : 0xFFFFFFFF;
  if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return false;
  // Ids from 0xF000 up are the SC_* range and travel as WM_SYSCOMMAND.
  PostMessage(hwnd, id >= 0xF000 ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
  return true;
}

bool InvokeMenuCommand(HWND hwnd, UINT id) {
  if (!Find(hwnd)) return false;
  HMENU bar = GetMenu(hwnd);
  std::vector<std::pair<HMENU, int>> path;
  if (!bar || !PathTo(bar, id, path)) {
    SendMessage(hwnd, id >= 0xF000 ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
    return true;
  }
  SendMessage(hwnd, WM_INITMENU, bar, 0);
  // Open each popup on the way, as the user would; WM_INITMENUPOPUP may change the items.
  HMENU current = bar;
  // The last pair is the item itself, so only the popups before it are opened. For an item two
  // popups deep, path has 3 pairs and the loop runs twice.
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    int pos = path[i].second;
    MenuItemSelected(hwnd, current, static_cast<UINT>(pos), MF_POPUP | MF_MOUSESELECT);
    // The submenu is read again from the live menu, since a handler may have replaced it. If it is
    // gone, opening stops but the command is still looked up below.
    HMENU sub = GetSubMenu(current, pos);
    if (!sub) break;
    MenuPopupOpened(hwnd, sub, pos, FALSE);
    current = sub;
  }
  if (!Find(hwnd)) return false;
  HMENU holder = 0;
  int position = 0;
  UINT state = 0xFFFFFFFF;
  // The item is searched afresh because the handlers may have moved, grayed or removed it. If it
  // has gone, state stays 0xFFFFFFFF and the command is still sent, without a WM_MENUSELECT for
  // it.
  if (GetMenu(hwnd) && FindMenuItem(GetMenu(hwnd), id, &holder, &position)) {
    state = GetMenuState(holder, id, MF_BYCOMMAND);
    MenuItemSelected(hwnd, holder, id, state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
  }
  SendMessage(hwnd, WM_ENTERIDLE, MSGF_MENU, static_cast<LPARAM>(hwnd));
  if (!Find(hwnd)) return false;
  MenuClosed(hwnd);
  // The gray test comes after MenuClosed, so a disabled item still ends the menu sequence
  // properly. The window is then checked once more, as any of these messages may have destroyed
  // it.
  if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return false;
  if (!Find(hwnd)) return false;
  SendMessage(hwnd, WM_COMMAND, id, 0);
  return true;
}

}  // namespace platform
