// The multiple-document interface: the MDICLIENT window that keeps the frame's children, the
// active child, the maximized state, the window list in a menu, cascading, tiling and icon
// arrangement; DefFrameProc and DefMDIChildProc; TranslateMDISysAccel (Ctrl+F4, Ctrl+F6).
//
// The client numbers its children from CLIENTCREATESTRUCT::idFirstChild upwards, in creation
// order, and lists them in the window menu as "&1 caption" ... "&9 caption" after a separator,
// with the child's id as the command id. A maximized child stays maximized when another child
// becomes active (the new one is maximized instead), as in Windows.
//
// Deliberately left out: the "More Windows..." dialog beyond nine children, the child system
// menu in the frame's menu bar (the back end draws the maximized child's buttons), and the
// frame caption naming a maximized child (the frame's caption belongs to the program).
#pragma once
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace platform {

struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = 0;
  UINT idFirstChild = 0;
};

struct MDICREATESTRUCT {
  LPCSTR szClass = nullptr;
  LPCSTR szTitle = nullptr;
  HINSTANCE hOwner = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  LPARAM lParam = 0;  // the child's WM_CREATE gets this record as lpCreateParams
};

constexpr UINT MDITILE_VERTICAL = 0;
constexpr UINT MDITILE_HORIZONTAL = 1;
constexpr UINT MDITILE_SKIPDISABLED = 2;

// Messages (numbers in messages.h): WM_MDICREATE (lParam MDICREATESTRUCT*) -> the child;
// WM_MDIDESTROY (wParam child); WM_MDIACTIVATE (wParam child); WM_MDIGETACTIVE -> the active
// child, and *reinterpret_cast<BOOL*>(lParam) = maximized when lParam is not 0; WM_MDINEXT
// (wParam child or 0, lParam nonzero = previous); WM_MDIMAXIMIZE / WM_MDIRESTORE (wParam
// child); WM_MDICASCADE, WM_MDITILE (wParam MDITILE_*), WM_MDIICONARRANGE; WM_MDISETMENU
// (wParam frame menu or 0, lParam window menu or 0) -> the previous frame menu.

LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND mdiClient, MSG* msg);
HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                     HWND mdiClient, HINSTANCE instance, LPARAM param);

// For back ends and the console: the client's children in z-order (active first).
bool IsMdiClient(HWND hwnd);
bool IsMdiChild(HWND hwnd);
HWND MdiClientOf(HWND frameOrChild);  // the MDI client under a frame, or a child's client

}  // namespace platform
