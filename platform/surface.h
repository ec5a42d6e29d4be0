// The cell surface a window paints on: a grid of character cells, each with a character and a
// foreground and background colour, plus overlays that do not fit cells (bitmaps, lines, the
// caret). Pixel coordinates map onto cells through the cell metrics (the display font, 7 x 16
// pixels unless the back end reports another size): pixel (x, y) lies in cell (x / width,
// y / height). A back end paints the grid; tests read it as text.
//
// Deliberately left out: pixel-exact drawing; a shape that covers less than half a cell does
// not change the cell (thin rules are kept as line overlays instead).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

// A cell whose character is 0 is transparent: composing a window with its children shows
// what lies below it (group boxes and closed combo boxes leave their inside so).
struct Cell {
  char ch = ' ';
  COLORREF fg = 0x000000;
  COLORREF bg = 0xFFFFFF;
};

struct SurfaceBitmap {
  std::string name;  // the bitmap resource
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the window's client area
};

struct SurfaceLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // pixels
  COLORREF color = 0;
};

struct SurfaceCaret {
  bool visible = false;           // created, shown, and the window has the caret
  int x = 0, y = 0, width = 0, height = 0;  // pixels
  std::string bitmap;             // a bitmap caret's resource name, else empty
};

struct Surface {
  int cellWidth = 7;
  int cellHeight = 16;
  int cols = 0;
  int rows = 0;
  std::vector<Cell> cells;  // rows * cols, row by row
  std::vector<SurfaceBitmap> bitmaps;
  std::vector<SurfaceLine> lines;
  SurfaceCaret caret;
  uint64_t generation = 0;  // grows with every change, so a back end can skip repaints

  Cell* At(int col, int row) {
    return col >= 0 && row >= 0 && col < cols && row < rows ? &cells[static_cast<size_t>(row * cols + col)] : nullptr;
  }
  const Cell* At(int col, int row) const {
    return col >= 0 && row >= 0 && col < cols && row < rows ? &cells[static_cast<size_t>(row * cols + col)] : nullptr;
  }
};

// Resizes to cover a client area of width x height pixels (partial cells count), keeping the
// cells that still fit.
void ResizeSurface(Surface& s, int pixelWidth, int pixelHeight, int cellWidth, int cellHeight, COLORREF bg);
// Row text with trailing blanks removed.
std::string SurfaceRowText(const Surface& s, int row);
// All rows, each ended by "\n", trailing empty rows dropped.
std::string SurfaceText(const Surface& s);

// A window's own surface, or null for a window that is gone.
const Surface* GetWindowSurface(HWND hwnd);
// The window's surface with its visible children painted over it at their places (dialogs
// with their controls, the frame with the MDI client and its children), as text.
std::string WindowScreenText(HWND hwnd);
// The same, as a composed surface.
Surface ComposeWindowSurface(HWND hwnd);

}  // namespace platform
