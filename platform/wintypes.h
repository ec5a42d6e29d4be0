// Basic types of the windowing layer. The layer keeps the semantics of the Windows 3.x
// interfaces the program was designed against, so the names and widths are theirs; the
// definitions are our own. Handles that the design stores in 16-bit fields (global memory
// handles, atoms) are 16-bit values here too.
#pragma once
#include <cstdint>

namespace platform {

using BOOL = int;
using UINT = unsigned int;
using WORD = uint16_t;
using DWORD = uint32_t;
using BYTE = uint8_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Window-system objects are small integers owned by the layer; 0 is "none".
using HWND = uint32_t;
using HMENU = uint32_t;
using HACCEL = uint32_t;
using HDC = uint32_t;
using HCURSOR = uint32_t;
using HICON = uint32_t;
using HBITMAP = uint32_t;
using HFONT = uint32_t;
using HBRUSH = uint32_t;
using HINSTANCE = uint32_t;
using HMODULE = uintptr_t;  // a dlopen handle
// Movable memory: 16-bit handles that stay valid when the block grows.
using HGLOBAL = uint16_t;
using HLOCAL = uint16_t;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | static_cast<DWORD>(hi) << 16);
}
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | static_cast<DWORD>(hi) << 16; }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | static_cast<DWORD>(hi) << 16);
}

// Strings are Latin-1 bytes, zero-terminated.
using LPSTR = char*;
using LPCSTR = const char*;
using HANDLE = uintptr_t;
using UINT_PTR = uintptr_t;
using HGDIOBJ = uint32_t;
using HPEN = uint32_t;
using HRGN = uint32_t;

// Window, dialog and timer procedures. A dialog procedure returns TRUE for a message it
// handled (for WM_INITDIALOG: TRUE lets the dialog set the focus itself).
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using FARPROC = void (*)();

// Resource names are strings, or small integers passed in the string pointer.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

}  // namespace platform
