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
void PaintSurface(HWND hwnd, QPainter& painter, const QRect& dirty, const QSize& widgetSize);

}  // namespace platform::qt
