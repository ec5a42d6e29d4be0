// Frame and dialog windows. Their client widgets get no layout for their children: the
// layer positions every child window, and the back end copies those positions.
#include "platform/qt/qt_frame.h"

#include "platform/qt/qt_state.h"

#include <QCloseEvent>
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

void LayerDialog::closeEvent(QCloseEvent* event) {
  if (Applying()) {
    event->accept();
    return;
  }
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

}  // namespace platform::qt
