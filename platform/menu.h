// Menus: bars and popups from resources or built in code, items with check, enable and gray
// states, append/insert/modify/delete, TrackPopupMenu, and the menu messages (WM_INITMENU,
// WM_INITMENUPOPUP, WM_MENUSELECT, WM_ENTERIDLE) that a back end produces through
// the functions at the end while the user works a menu.
//
// Deliberately left out: owner-drawn and bitmap items, menu-bar breaks, the system menu's own
// items (a back end shows them itself and sends WM_SYSCOMMAND).
#pragma once
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_MOUSESELECT = 0x8000;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);  // a new copy of the resource each time
BOOL IsMenu(HMENU menu);

HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
int GetMenuItemCount(HMENU menu);              // -1 for a bad menu
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup or a bad position
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_* bits, 0xFFFFFFFF when missing
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);

// newItem is an id, or the popup's HMENU with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup item's menu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps it
UINT CheckMenuItem(HMENU menu, UINT item, UINT check);    // previous MF_CHECKED state, or -1
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);  // previous MF_GRAYED|MF_DISABLED, or -1
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);

// Runs the popup through the back end (headless: logged, answered from the script or
// cancelled) and then posts WM_COMMAND with the chosen id to owner; with TPM_RETURNCMD the id
// is returned instead and nothing is posted. Returns FALSE/0 when cancelled.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// A snapshot of a menu for back ends and the console.
struct MenuItemInfo {
  UINT flags = 0;        // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED
  UINT id = 0;           // 0 for popups and separators
  std::string text;      // with "&" marks and "\t" before the key name
  HMENU popup = 0;
};
std::vector<MenuItemInfo> ReadMenu(HMENU menu);

// What a back end calls while the user works the menu of window hwnd (a frame's bar, or a
// popup it tracks): a bar or popup opened, an item highlighted, the menu closed, an item
// chosen. MenuCommand posts WM_COMMAND (id, 0) unless the item is grayed or disabled and
// returns whether it did; ids that are in no menu of hwnd are posted as they are.
void MenuOpened(HWND hwnd, HMENU menu);                           // WM_INITMENU
void MenuPopupOpened(HWND hwnd, HMENU popup, int position, BOOL systemMenu);  // WM_INITMENUPOPUP
void MenuItemSelected(HWND hwnd, HMENU menu, UINT item, UINT flags);  // WM_MENUSELECT
void MenuClosed(HWND hwnd);                                        // WM_MENUSELECT 0xFFFF, 0
bool MenuCommand(HWND hwnd, UINT id);
// Finds an item by id in a menu and its popups: the menu holding it and its position.
bool FindMenuItem(HMENU menu, UINT id, HMENU* holder, int* position);
// The whole interaction at once, as a user does it: WM_INITMENU, WM_INITMENUPOPUP for the
// popups on the way to the item, WM_MENUSELECT for it, WM_ENTERIDLE, the closing
// WM_MENUSELECT, and then the command itself sent (not posted). False when the item is grayed
// or disabled (nothing is sent then). An id in no menu is sent as it is.
bool InvokeMenuCommand(HWND hwnd, UINT id);

}  // namespace platform
