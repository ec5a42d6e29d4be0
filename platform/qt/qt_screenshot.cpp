// Screenshots. Top-level dialogs are separate windows, so QWidget::grab() of the frame
// does not contain them; they are grabbed one by one and composed over the frame at their
// place relative to it (centred when they lie outside it), in stacking order. Pop-up menus
// and tool tips are left out: they close before a screenshot can be asked for.
#include "platform/qt/qt_screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace platform::qt {

QImage GrabFrameImage(QWidget* frame) {
  if (!frame) return {};
  QImage image = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == frame || !w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
    const QPixmap pix = w->grab();
    QPoint at = w->mapToGlobal(QPoint(0, 0)) - origin;
    const QRect placed(at, pix.size());
    if (!image.rect().intersects(placed)) {
      at = QPoint((image.width() - pix.width()) / 2, (image.height() - pix.height()) / 2);
    }
    painter.drawPixmap(at, pix);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(at, pix.size()).adjusted(-1, -1, 0, 0));
  }
  painter.end();
  return image;
}

bool SaveFrameImage(QWidget* frame, const QString& path) {
  const QImage image = GrabFrameImage(frame);
  if (image.isNull()) return false;
  return image.save(path, "PNG");
}

}  // namespace platform::qt
