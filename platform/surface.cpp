// Cell surfaces: resizing, reading rows as text, and composing a window with its visible
// children into one surface (what the console's "screen" prints and a screenshot of a
// headless run would show). A child with a caption gets its caption written on the row where
// its frame starts, so a composed frame shows which MDI child is which.
//
// Deliberately left out: drawing into a surface (paint.cpp does that through DCs).
#include <algorithm>

#include "platform/surface.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

void ResizeSurface(Surface& s, int pixelWidth, int pixelHeight, int cellWidth, int cellHeight, COLORREF bg) {
  cellWidth = std::max(1, cellWidth);
  cellHeight = std::max(1, cellHeight);
  int cols = (std::max(0, pixelWidth) + cellWidth - 1) / cellWidth;
  int rows = (std::max(0, pixelHeight) + cellHeight - 1) / cellHeight;
  if (cols == s.cols && rows == s.rows && cellWidth == s.cellWidth && cellHeight == s.cellHeight) return;
  std::vector<Cell> cells(static_cast<size_t>(cols * rows), Cell{' ', 0, bg});
  for (int r = 0; r < std::min(rows, s.rows); ++r) {
    for (int c = 0; c < std::min(cols, s.cols); ++c) {
      cells[static_cast<size_t>(r * cols + c)] = s.cells[static_cast<size_t>(r * s.cols + c)];
    }
  }
  s.cells.swap(cells);
  s.cols = cols;
  s.rows = rows;
  s.cellWidth = cellWidth;
  s.cellHeight = cellHeight;
  ++s.generation;
}

std::string SurfaceRowText(const Surface& s, int row) {
  if (row < 0 || row >= s.rows) return {};
  std::string t;
  t.reserve(static_cast<size_t>(s.cols));
  for (int c = 0; c < s.cols; ++c) {
    char ch = s.cells[static_cast<size_t>(row * s.cols + c)].ch;
    t += ch ? ch : ' ';
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string SurfaceText(const Surface& s) {
  std::vector<std::string> rows;
  for (int r = 0; r < s.rows; ++r) rows.push_back(SurfaceRowText(s, r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

const Surface* GetWindowSurface(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? &w->surface : nullptr;
}

namespace {
void PutText(Surface& s, int col, int row, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (Cell* c = s.At(col + static_cast<int>(i), row)) c->ch = text[i];
  }
}

// Copies at most maxRows rows of src to (col0, row0) of dst.
void Blit(Surface& dst, const Surface& src, int col0, int row0, int maxRows) {
  const int rows = std::min(src.rows, maxRows);
  const int cols = src.cols;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& from = src.cells[static_cast<size_t>(r * src.cols + c)];
      if (!from.ch) continue;  // a cell the child leaves transparent
      if (Cell* d = dst.At(col0 + c, row0 + r)) *d = from;
    }
  }
  for (SurfaceBitmap b : src.bitmaps) {
    b.x += col0 * dst.cellWidth;
    b.y += row0 * dst.cellHeight;
    dst.bitmaps.push_back(b);
  }
}

int Div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

Surface ComposeWindowSurface(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return Surface{};
  Surface out = w->surface;
  std::vector<HWND> kids = w->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Window* k = Find(*it);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    int cw = out.cellWidth, ch = out.cellHeight;
    bool caption = (k->style & WS_CAPTION) == WS_CAPTION;
    if (k->style & WS_MINIMIZE) {
      PutText(out, Div(k->rect.left, cw), Div(k->rect.top, ch), "[" + k->text + "]");
      continue;
    }
    POINT o = ClientOrigin(*k);
    Surface sub = ComposeWindowSurface(*it);
    int col = Div(k->rect.left + o.x, cw);
    // A control lands on the row it mostly covers (a radio button 3.75 rows down belongs to
    // row 4, not to row 3 with the control above it).
    int row = caption ? Div(k->rect.top + o.y, ch) : Div(k->rect.top + o.y + ch / 2, ch);
    if (caption && !(k->style & WS_MAXIMIZE)) {
      int capRow = Div(k->rect.top + o.y - 1, ch);
      if (capRow == row) {
        // The caption shares the first client row; move the client down so both show.
        ++row;
      }
      int width = Div(k->rect.right - k->rect.left, cw);
      std::string title = "= " + k->text + " ";
      while (static_cast<int>(title.size()) < width) title += '=';
      title.resize(static_cast<size_t>(std::max(0, width)));
      PutText(out, Div(k->rect.left, cw), capRow, title);
    }
    // A child covers the rows down to its bottom edge rounded to the nearest row: a control
    // 18 pixels high owns one row, and the blank rest of its second row must not be pasted
    // over the control below it.
    const int maxRows = std::max(1, (k->rect.bottom - row * ch + ch / 2) / ch);
    Blit(out, sub, col, row, maxRows);
  }
  return out;
}

std::string WindowScreenText(HWND hwnd) {
  if (!Find(hwnd)) return {};
  return SurfaceText(ComposeWindowSurface(hwnd));
}

}  // namespace platform
