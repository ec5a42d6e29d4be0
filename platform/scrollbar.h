// Window scroll bars (WS_VSCROLL / WS_HSCROLL) and scroll-bar controls (SB_CTL): range,
// position and visibility. A range of min == max hides a window's bar. The user's scroll
// actions reach the window as WM_VSCROLL / WM_HSCROLL with an SB_* code; a back end produces
// them with ScrollBarAction.
//
// Deliberately left out: proportional thumbs (SetScrollInfo page sizes), EnableScrollBar.
#pragma once
#include "platform/wintypes.h"

namespace platform {

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

struct ScrollBarState {
  int minPos = 0;
  int maxPos = 0;
  int pos = 0;
  bool visible = false;
};
// A window's bar (SB_HORZ / SB_VERT), or a control's (SB_CTL).
ScrollBarState ReadScrollBar(HWND hwnd, int bar);

// A back end's user action on a bar: sends WM_VSCROLL / WM_HSCROLL with MAKEWPARAM(code, pos)
// to the window (for a control: to its parent, with the control in lParam).
void ScrollBarAction(HWND hwnd, int bar, UINT code, int pos);

}  // namespace platform
