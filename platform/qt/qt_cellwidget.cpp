// CellWidget: input is forwarded as it arrives, with no translation beyond the key map;
// Tab stays inside the widget (the views use it) instead of moving Qt's focus.
// Deliberately left out: input methods and touch input.
#include "platform/qt/qt_cellwidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace platform::qt {

CellWidget::CellWidget(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt would deliver moves only while a button is held, and onMouse would miss
  // plain hovering.
  setMouseTracking(true);
  // Qt no longer clears the area before a paint, so paintEvent has to cover the whole exposed
  // rectangle itself; the white fill there does so when no onPaint is set.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void CellWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (onPaint) {
    onPaint(painter, event->rect());
  } else {
    painter.fillRect(event->rect(), Qt::white);
  }
}

void CellWidget::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(TranslateKeyEvent(*event), true)) {
    event->accept();
  } else {
    // The base class ignores a key it has no use for, which lets Qt offer it to the parent widget.
    QWidget::keyPressEvent(event);
  }
}

void CellWidget::keyReleaseEvent(QKeyEvent* event) {
  if (onKey && onKey(TranslateKeyEvent(*event), false)) {
    event->accept();
  } else {
    QWidget::keyReleaseEvent(event);
  }
}

void CellWidget::Mouse(QMouseEvent* event, MouseAction action) {
  if (!onMouse) return;
  MouseInput m;
  m.action = action;
  switch (event->button()) {
    case Qt::LeftButton: m.button = 1; break;
    case Qt::RightButton: m.button = 2; break;
    case Qt::MiddleButton: m.button = 3; break;
    default: m.button = 0; break;
  }
  // A move has no causing button and passes with 0; a press or release of a button outside the
  // three is dropped here.
  if (action != MouseAction::Move && m.button == 0) return;
  const QPoint p = event->position().toPoint();
  m.x = p.x();
  m.y = p.y();
  // This is the held state after the event: pressing right while left is down gives button 2 and
  // buttons 0x03, and releasing left alone gives button 1 and buttons 0.
  const Qt::MouseButtons b = event->buttons();
  if (b & Qt::LeftButton) m.buttons |= 0x01;
  if (b & Qt::RightButton) m.buttons |= 0x02;
  if (b & Qt::MiddleButton) m.buttons |= 0x10;
  m.shift = event->modifiers() & Qt::ShiftModifier;
  m.ctrl = event->modifiers() & Qt::ControlModifier;
  onMouse(m);
}

void CellWidget::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  Mouse(event, MouseAction::Down);
}
void CellWidget::mouseReleaseEvent(QMouseEvent* event) { Mouse(event, MouseAction::Up); }
// Qt sends this in place of the second press, so a double click arrives as Down, Up, DoubleClick,
// Up.
void CellWidget::mouseDoubleClickEvent(QMouseEvent* event) { Mouse(event, MouseAction::DoubleClick); }
void CellWidget::mouseMoveEvent(QMouseEvent* event) { Mouse(event, MouseAction::Move); }

void CellWidget::wheelEvent(QWheelEvent* event) {
  if (!onWheel) return;
  const QPoint d = event->angleDelta();
  const QPoint p = event->position().toPoint();
  // A diagonal scroll makes two calls, vertical first; a delta of (0, -240) makes one call with
  // -240, two notches of 120.
  if (d.y() != 0) onWheel(d.y(), false, p.x(), p.y());
  if (d.x() != 0) onWheel(d.x(), true, p.x(), p.y());
  event->accept();
}

void CellWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResize) onResize(width(), height());
}

void CellWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (onFocus) onFocus(true);
}

void CellWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (onFocus) onFocus(false);
}

// Returning false makes Qt pass Tab on to keyPressEvent, and so to onKey.
bool CellWidget::focusNextPrevChild(bool) { return false; }

}  // namespace platform::qt
