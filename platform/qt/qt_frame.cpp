// Frame and dialog windows. Their client widgets get no layout for their children: the
// layer positions every child window, and the back end copies those positions.
// Deliberately left out: size grips and Qt's dock or tool bar areas.
#include "platform/qt/qt_frame.h"

#include "platform/qt/qt_state.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QVBoxLayout>

namespace platform::qt {

FrameWindow::FrameWindow(QWidget* parent) : QMainWindow(parent) {
  client_ = new CellWidget(this);
  client_->setFocusPolicy(Qt::ClickFocus);
  setCentralWidget(client_);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (Applying()) {
    event->accept();
    return;
  }
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

void FrameWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (!Applying() && onMoved) onMoved();
}

LayerDialog::LayerDialog(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  client_ = new CellWidget(this);
  client_->setFocusPolicy(Qt::ClickFocus);
  layout->addWidget(client_);
  setSizeGripEnabled(false);
}

void LayerDialog::reject() {
  if (Applying()) {
    QDialog::reject();
    return;
  }
  if (onCloseRequest) onCloseRequest();
}

void LayerDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (!Applying() && onMoved) onMoved();
}

void LayerDialog::closeEvent(QCloseEvent* event) {
  if (Applying()) {
    event->accept();
    return;
  }
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

}  // namespace platform::qt
