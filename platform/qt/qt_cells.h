// Painting a grid of character cells with Qt: each cell has a character and a foreground
// and background colour (0x00BBGGRR, as the layer stores them). Runs of cells with the same
// colours share one background fill; characters are placed one per cell so the grid stays
// exact even when the font's advance is fractional.
// Deliberately left out: fonts other than the display font, bold or underlined cells.
#pragma once
#include <QColor>
#include <QPainter>

#include <cstdint>

namespace platform::qt {

inline QColor ColorFromRef(uint32_t ref) {
  return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

// Paints one row segment of cells starting at cell column col of cell row row.
// text holds Latin-1 bytes (the program's character set).
void PaintCellRun(QPainter& painter, int col, int row, const char* text, int count, uint32_t fg, uint32_t bg);

}  // namespace platform::qt
