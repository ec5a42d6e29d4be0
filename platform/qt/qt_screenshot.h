// Grabbing the program's windows into one image: the frame with its children, with every
// visible dialog and message box painted over it where it stands on the screen.
// Deliberately left out: window-manager decorations and other programs' windows.
#pragma once
#include <QImage>
#include <QString>

class QWidget;

namespace platform::qt {

QImage GrabFrameImage(QWidget* frame);
bool SaveFrameImage(QWidget* frame, const QString& path);

}  // namespace platform::qt
