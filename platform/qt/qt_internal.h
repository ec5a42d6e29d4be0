// Functions the Qt back end's files share among themselves: connecting widgets to the
// layer's input functions, the frame's menu bar, clipboard export, cursors and painting.
// Deliberately left out: anything callers outside platform/qt/ may use (qt_backend.h is that).
#pragma once
#include "platform/wintypes.h"

#include <QPainter>

class QMdiArea;
class QWidget;

namespace platform::qt {

class CellWidget;
class ChildSubWindow;
class FrameWindow;
class LayerDialog;

// qt_wiring.cpp: user input on each kind of widget becomes the layer's messages.
void WireFrame(HWND hwnd, FrameWindow* frame);
void WireDialog(HWND hwnd, LayerDialog* dialog);
void WireMdiClient(HWND hwnd, QMdiArea* mdi);
void WireMdiChild(HWND hwnd, ChildSubWindow* sub);
void WireCells(HWND hwnd, CellWidget* cells);
void WireControl(HWND hwnd, QWidget* control);
// Installs the application-wide key filter that sends keys to the layer.
void InstallKeyFilter();
void RemoveKeyFilter();

// qt_menubar.cpp
void ApplyFrameMenu(HWND frame, FrameWindow* window);
struct MenuCallbacks;
struct MenuEntry;

// qt_services.cpp
void ExportClipboard();
void ApplyCursor();

// qt_paint.cpp: paints window hwnd's surface (cells, overlays, caret) into painter.
// bandTop (>= 0) is where a frame's strip below its child windows begins: see StatusRowOffset.
void PaintSurface(HWND hwnd, QPainter& painter, const QRect& dirty, const QSize& widgetSize, int bandTop = -1);
// A frame's help line sits in the band from bandTop to the client's bottom, placed from the
// bottom up, while the surface's rows are counted from the top: when no whole cell row fits
// in the band, the row holding text drawn at (clientHeight - cellHeight) would be cut by
// the child above it or by the bottom edge. Returns how far that row (stored in *row) is
// moved to sit flush with the bottom edge, or 0 when nothing needs moving.
int StatusRowOffset(int bandTop, int clientHeight, int cellHeight, int* row);

}  // namespace platform::qt
