// The caret: one per program, owned by the window that created it. A back end draws it from
// the owner's surface overlay (SurfaceCaret). Show/hide nest as in Windows: ShowCaret undoes
// one HideCaret, and a caret is created hidden.
//
// Deliberately left out: blink timing (GetCaretBlinkTime answers a fixed 500 ms).
#pragma once
#include "platform/wintypes.h"

namespace platform {

// bitmap: a bitmap (its size is the caret's), 0 for a solid caret, 1 for a gray one.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);
BOOL ShowCaret(HWND hwnd);  // hwnd 0: the owner
BOOL HideCaret(HWND hwnd);
UINT GetCaretBlinkTime();
HWND CaretOwner();          // 0 when there is no caret

}  // namespace platform
