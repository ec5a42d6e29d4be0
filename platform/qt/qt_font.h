// The display font of the Qt back end and the geometry derived from it: the character
// cell every window paints in, and the mapping from dialog-template units to pixels.
// The font is chosen once per application; nothing here scales with the screen's DPI,
// because the layer's cell grid is in pixels of the original 7 x 16 system font.
// Deliberately left out: per-window fonts and DPI scaling.
#pragma once
#include "platform/paint.h"

#include <QFont>
#include <QRect>

namespace platform::qt {

using platform::CellMetrics;  // width and height of a cell, and the baseline inside it

struct FontState {
  bool chosen = false;
  QFont font;
  CellMetrics cell;
};

FontState& Fonts();
void ResetFonts();

// The fixed-pitch display font ("monospace", typewriter hint) at the pixel size whose cell
// comes closest to 7 x 16 without exceeding 7 across. Requires a QGuiApplication.
const QFont& DisplayFont();
const CellMetrics& DisplayCell();

// Dialog units: 4 per character cell across, 8 per cell down.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
QRect DialogRectToPixels(int x, int y, int cx, int cy);

}  // namespace platform::qt
