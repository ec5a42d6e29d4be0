// Painting through device contexts onto a window's cell surface: BeginPaint/EndPaint and
// GetDC/ReleaseDC, fonts and their metrics, colours and background mode, TextOut and
// ExtTextOut, rectangles, lines, and BitBlt of named bitmaps from resources. A DC of a paint
// is clipped to the invalid rectangle it was opened for.
//
// Deliberately left out: mapping modes, regions, palettes, fonts of other sizes (every font
// draws in the display font's cells), stretching and raster operations other than copying and
// inverting.
#pragma once
#include "platform/wintypes.h"

namespace platform {

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
};

struct TEXTMETRIC {
  int tmHeight = 16;
  int tmAscent = 12;
  int tmDescent = 4;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 7;
  int tmMaxCharWidth = 7;
  int tmWeight = 400;
  BYTE tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
  BYTE tmFirstChar = 0x20, tmLastChar = 0xFF, tmDefaultChar = 0x80, tmBreakChar = 0x20;
  BYTE tmPitchAndFamily = 0x30;  // fixed pitch reported as "not variable": bit 0 clear
  BYTE tmCharSet = 0;
  int tmOverhang = 0;
  int tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONT {
  int lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  BYTE lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0;
  BYTE lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
constexpr BYTE FIXED_PITCH = 1;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct BITMAP {
  int bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
  BYTE bmPlanes = 1, bmBitsPixel = 1;
  void* bmBits = nullptr;
};

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;

// System colours.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int kSysColorCount = 21;

// Background modes, text output options, raster operations.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT ETO_GRAYED = 0x0001;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);  // sends WM_ERASEBKGND first when asked to erase
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);  // a memory DC to select a bitmap into for BitBlt
BOOL DeleteDC(HDC dc);
HWND WindowFromDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // fonts, brushes, pens, bitmaps; returns the previous
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);  // a bitmap resource, 0 when unknown
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
int GetObject(HGDIOBJ object, int size, void* out);   // BITMAP for bitmaps, LOGFONT for fonts

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);  // MAKELONG(width, height)
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Text goes into the cells from the cell of (x, y) on, one character a cell; tabs and
// control characters show as blanks. OPAQUE mode paints the background colour, TRANSPARENT
// keeps each cell's background.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
// ETO_OPAQUE fills rect with the background colour first; ETO_CLIPPED keeps the text inside it.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);  // brush or COLOR_* + 1
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
DWORD MoveTo(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
// From a memory DC holding a bitmap: places the bitmap as an overlay (and its cell text, when
// the resource gives one, into the cells).
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Draws a bitmap at (x, y) of a window DC without a memory DC (a convenience of this layer).
BOOL DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap);

COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indexes, const COLORREF* colors);
HBRUSH GetSysColorBrush(int index);

// The display font's cell as the back end reports it (7 x 16 by default).
struct CellMetrics {
  int width = 7;
  int height = 16;
  int ascent = 12;
};
CellMetrics DisplayCellMetrics();

}  // namespace platform
