// Cell painting. Control characters and blanks only fill their background, so a row of
// padding costs one rectangle.
// Deliberately left out: glyph substitution for characters the font lacks (Qt does its own).
#include "platform/qt/qt_cells.h"

#include "platform/qt/qt_font.h"

namespace platform::qt {

void PaintCellRun(QPainter& painter, int col, int row, const char* text, int count, uint32_t fg, uint32_t bg) {
  if (count <= 0) return;
  const CellMetrics& cell = DisplayCell();
  const int x0 = col * cell.width;
  const int y0 = row * cell.height;
  painter.fillRect(QRect(x0, y0, count * cell.width, cell.height), ColorFromRef(bg));
  painter.setPen(ColorFromRef(fg));
  painter.setFont(DisplayFont());
  for (int i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= ' ' || c == 0x7F) continue;
    painter.drawText(x0 + i * cell.width, y0 + cell.ascent, QString(QChar(static_cast<char16_t>(c))));
  }
}

}  // namespace platform::qt
