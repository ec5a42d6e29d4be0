// Font choice for the Qt back end. Fontconfig resolves "monospace" to whatever fixed-pitch
// face the system has; its advance rarely hits 7 pixels exactly, so the pixel size is
// searched rather than assumed, and the cell height is the font's line height raised to 16
// so rows keep the spacing the program's layouts were made for.
// Deliberately left out: fonts the user picks; the program has one display font.
#include "platform/qt/qt_font.h"

#include <QFontMetrics>

#include <algorithm>

namespace platform::qt {

FontState& Fonts() {
  static FontState state;
  return state;
}

void ResetFonts() { Fonts() = FontState{}; }

namespace {

QFont MonospaceAt(int pixelSize) {
  QFont f(QStringLiteral("monospace"));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(pixelSize);
  f.setKerning(false);
  return f;
}

void Choose() {
  FontState& s = Fonts();
  int best = 12;
  for (int px = 16; px >= 9; --px) {
    QFontMetrics fm(MonospaceAt(px));
    if (fm.horizontalAdvance(QLatin1Char('M')) <= 7) {
      best = px;
      break;
    }
  }
  s.font = MonospaceAt(best);
  QFontMetrics fm(s.font);
  s.cell.width = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
  s.cell.height = std::max(16, fm.height());
  // Centre the line inside the cell so descenders and accents both stay inside it.
  s.cell.ascent = fm.ascent() + (s.cell.height - fm.height()) / 2;
  s.chosen = true;
}

}  // namespace

const QFont& DisplayFont() {
  if (!Fonts().chosen) Choose();
  return Fonts().font;
}

const CellMetrics& DisplayCell() {
  if (!Fonts().chosen) Choose();
  return Fonts().cell;
}

int DialogUnitsToPixelsX(int units) {
  const int w = DisplayCell().width;
  return (units * w + (units >= 0 ? 2 : -2)) / 4;
}

int DialogUnitsToPixelsY(int units) {
  const int h = DisplayCell().height;
  return (units * h + (units >= 0 ? 4 : -4)) / 8;
}

QRect DialogRectToPixels(int x, int y, int cx, int cy) {
  const int left = DialogUnitsToPixelsX(x);
  const int top = DialogUnitsToPixelsY(y);
  return QRect(left, top, DialogUnitsToPixelsX(x + cx) - left, DialogUnitsToPixelsY(y + cy) - top);
}

}  // namespace platform::qt
