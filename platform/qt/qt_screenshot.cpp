// Screenshots. Top-level dialogs are separate windows, so QWidget::grab() of the frame
// does not contain them; they are grabbed one by one and composed over the frame at their
// place relative to it (the picture grows to hold a dialog that reaches beyond the
// frame), in stacking order, each with a
// plain caption bar drawn above it, because without a window manager (offscreen) Qt draws
// no title bars. Pop-up menus and tool tips are left out: they close before a screenshot
// can be asked for.
// Stacking order is the layer's, not Qt's list of windows (which has none): modeless
// dialogs at the bottom, then the running modal dialogs from the outermost in, then Qt's own
// message boxes, which run above them all; an owned window lies above its owner.
#include "platform/qt/qt_screenshot.h"

#include "platform/dialog.h"
#include "platform/qt/qt_font.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform::qt {
namespace {

int OwnerDepth(const QWidget* w) {
  int depth = 0;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (p->isWindow()) ++depth;
  }
  return depth;
}

// Larger is nearer the top.
int StackingRank(const QWidget* w) {
  const QVariant v = w->property("korb16Hwnd");
  if (!v.isValid()) return ModalDialogDepth() + 1;  // a message box of Qt's own
  const HWND h = static_cast<HWND>(v.toULongLong());
  for (int i = ModalDialogDepth() - 1; i >= 0; --i) {
    if (ModalDialogAt(i) == h) return i + 1;
  }
  return 0;
}

}  // namespace

QImage GrabFrameImage(QWidget* frame) {
  if (!frame) return {};
  struct Piece {
    QPixmap pixmap;
    QPoint at;       // relative to the frame's top-left corner
    QString title;
  };
  const QPixmap framePix = frame->grab();
  const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
  const int captionHeight = DisplayCell().height + 4;
  std::vector<QWidget*> stack;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != frame && w->isVisible() && qobject_cast<QDialog*>(w)) stack.push_back(w);
  }
  std::stable_sort(stack.begin(), stack.end(), [](const QWidget* a, const QWidget* b) {
    const int ra = StackingRank(a), rb = StackingRank(b);
    return ra != rb ? ra < rb : OwnerDepth(a) < OwnerDepth(b);
  });
  std::vector<Piece> dialogs;
  QRect canvas(QPoint(0, 0), framePix.size());
  for (QWidget* w : stack) {
    Piece p{w->grab(), w->mapToGlobal(QPoint(0, 0)) - origin, w->windowTitle()};
    canvas |= QRect(p.at - QPoint(1, captionHeight + 1), p.pixmap.size() + QSize(2, captionHeight + 2));
    dialogs.push_back(std::move(p));
  }
  // A dialog larger than the frame, or beside it, widens the picture rather than being cut.
  QImage image(canvas.size(), QImage::Format_RGB32);
  image.fill(QColor(0x00, 0x80, 0x80));
  QPainter painter(&image);
  const QPoint shift = -canvas.topLeft();
  painter.drawPixmap(shift, framePix);
  painter.setFont(DisplayFont());
  for (const Piece& p : dialogs) {
    const QPoint at = p.at + shift;
    const QRect caption(at.x(), at.y() - captionHeight, p.pixmap.width(), captionHeight);
    painter.fillRect(caption, QColor(0x00, 0x00, 0x80));
    painter.setPen(Qt::white);
    painter.drawText(caption, Qt::AlignCenter, p.title);
    painter.drawPixmap(at, p.pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(caption.topLeft(), QSize(p.pixmap.width(), p.pixmap.height() + captionHeight)).adjusted(-1, -1, 0, 0));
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
