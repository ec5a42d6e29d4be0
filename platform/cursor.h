// Mouse cursors: the standard shapes and named cursor resources ("HelpCursor"). The layer
// only names them; the back end shows the shape.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace platform {

// Standard cursor ids, passed as MAKEINTRESOURCE(id) with instance 0.
constexpr WORD IDC_ARROW_ID = 32512;
constexpr WORD IDC_IBEAM_ID = 32513;
constexpr WORD IDC_WAIT_ID = 32514;
constexpr WORD IDC_CROSS_ID = 32515;
constexpr WORD IDC_UPARROW_ID = 32516;
constexpr WORD IDC_SIZEALL_ID = 32646;
constexpr WORD IDC_NO_ID = 32648;
constexpr WORD IDC_HELP_ID = 32651;
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(IDC_ARROW_ID);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(IDC_IBEAM_ID);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(IDC_WAIT_ID);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(IDC_CROSS_ID);
inline const LPCSTR IDC_HELP = MAKEINTRESOURCE(IDC_HELP_ID);

// Standard icons (the back end chooses their pictures).
constexpr WORD IDI_APPLICATION_ID = 32512;
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(IDI_APPLICATION_ID);

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);  // never 0 for a standard id or any name
HCURSOR SetCursor(HCURSOR cursor);                   // previous
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// What a cursor or icon handle names: "arrow", "ibeam", "wait", "cross", "help", ... for the
// standard ones, else the resource name ("HelpCursor", "#100" for a numbered one).
std::string CursorName(HCURSOR cursor);
std::string IconName(HICON icon);

}  // namespace platform
