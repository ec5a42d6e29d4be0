// Painting a layer surface: background runs, one character per cell, then the overlays in
// the order the layer keeps them (bitmaps, lines) and the caret on top, drawn inverted as
// the Windows caret was. Bitmaps come from the resources' pixel rows ('.' clear, any other
// character set). The area outside the surface (a widget larger than the window's client
// area for a moment) is filled with the surface's last background colour. A frame's help
// line is placed from the client's bottom edge, so its row rarely falls on the cell grid:
// that one row is painted flush with the bottom edge (StatusRowOffset), where it was meant
// to be, rather than half under the MDI client or half below the edge.
// Deliberately left out: colour bitmaps (the resources are monochrome) and caret blinking.
#include "platform/qt/qt_internal.h"

#include "platform/resources.h"
#include "platform/surface.h"
#include "platform/qt/qt_cells.h"
#include "platform/qt/qt_font.h"

#include <algorithm>
#include <cctype>

namespace platform::qt {
namespace {

const BitmapResource* FindBitmap(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& bitmaps = Resources().bitmaps;
  auto it = bitmaps.find(key);
  if (it == bitmaps.end()) it = bitmaps.find(name);
  return it == bitmaps.end() ? nullptr : &it->second;
}

void PaintBitmap(QPainter& painter, const SurfaceBitmap& b) {
  const BitmapResource* res = FindBitmap(b.name);
  if (!res) return;
  const int h = std::min<int>(b.height > 0 ? b.height : res->height, static_cast<int>(res->rows.size()));
  for (int y = 0; y < h; ++y) {
    const std::string& row = res->rows[static_cast<size_t>(y)];
    const int w = std::min<int>(b.width > 0 ? b.width : res->width, static_cast<int>(row.size()));
    for (int x = 0; x < w; ++x) {
      if (row[static_cast<size_t>(x)] != '.') painter.fillRect(b.x + x, b.y + y, 1, 1, Qt::black);
    }
  }
}

void PaintRow(const Surface& s, int row, QPainter& painter) {
  std::string run;
  int col = 0;
  while (col < s.cols) {
    const Cell* start = s.At(col, row);
    int end = col + 1;
    while (end < s.cols) {
      const Cell* c = s.At(end, row);
      if (c->fg != start->fg || c->bg != start->bg) break;
      ++end;
    }
    run.clear();
    for (int i = col; i < end; ++i) run.push_back(s.At(i, row)->ch);
    PaintCellRun(painter, col, row, run.data(), end - col, start->fg, start->bg);
    col = end;
  }
}

}  // namespace

int StatusRowOffset(int bandTop, int clientHeight, int cellHeight, int* row) {
  const int ch = std::max(1, cellHeight);
  if (bandTop < 0 || clientHeight - bandTop < ch) return 0;
  const int firstWhole = (bandTop + ch - 1) / ch;  // the first row that starts inside the band
  if ((firstWhole + 1) * ch <= clientHeight) return 0;  // a whole row fits: nothing is cut
  const int top = clientHeight - ch;
  // The row the layer put text drawn at pixel row `top` into (it rounds to the nearest cell).
  *row = (top + ch / 2) / ch;
  return top - *row * ch;
}

void PaintSurface(HWND hwnd, QPainter& painter, const QRect& dirty, const QSize& widgetSize, int bandTop) {
  const Surface* s = GetWindowSurface(hwnd);
  if (!s) {
    painter.fillRect(dirty, Qt::white);
    return;
  }
  const int ch = std::max(1, s->cellHeight);
  COLORREF lastBg = 0xFFFFFF;
  if (!s->cells.empty()) lastBg = s->cells.back().bg;
  painter.fillRect(QRect(QPoint(0, 0), widgetSize), ColorFromRef(lastBg));

  const int firstRow = std::max(0, dirty.top() / ch);
  const int lastRow = std::min(s->rows - 1, dirty.bottom() / ch);
  for (int row = firstRow; row <= lastRow; ++row) PaintRow(*s, row, painter);
  int statusRow = 0;
  const int shift = StatusRowOffset(bandTop, widgetSize.height(), ch, &statusRow);
  if (shift != 0 && statusRow < s->rows) {
    const QRect band(0, widgetSize.height() - ch, widgetSize.width(), ch);
    // What is left of the band above the moved row would show a sliver of the row's old
    // place (or of the row above): it gets the row's background instead.
    const QRect gap(0, bandTop, widgetSize.width(), band.top() - bandTop);
    if (gap.height() > 0 && gap.intersects(dirty) && s->cols > 0) {
      painter.fillRect(gap, ColorFromRef(s->At(0, statusRow)->bg));
    }
    if (band.intersects(dirty)) {
      painter.save();
      painter.setClipRect(band);
      painter.translate(0, shift);
      PaintRow(*s, statusRow, painter);
      painter.restore();
    }
  }
  for (const SurfaceBitmap& b : s->bitmaps) PaintBitmap(painter, b);
  for (const SurfaceLine& l : s->lines) {
    painter.setPen(ColorFromRef(l.color));
    painter.drawLine(l.x1, l.y1, l.x2, l.y2);
  }
  if (s->caret.visible && s->caret.width > 0 && s->caret.height > 0) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(s->caret.x, s->caret.y, s->caret.width, s->caret.height), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

}  // namespace platform::qt
