// MDI child widget. The close button only asks (WM_CLOSE); the sub-window goes away when the
// layer destroys the window. State changes Qt performs from the title bar are reported and
// then overwritten by whatever the layer decides.
// Deliberately left out: Qt's tabbed MDI view mode.
#include "platform/qt/qt_child.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace platform::qt {
namespace {

// The title bar's system-menu box: a bar, as the program's child windows had, instead of
// the toolkit's own logo (what Qt shows for a window without an icon).
const QIcon& SystemMenuIcon() {
  static const QIcon icon = [] {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(QRect(2, 6, 12, 4), Qt::white);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(QRect(2, 6, 11, 3));
    p.end();
    return QIcon(pixmap);
  }();
  return icon;
}

}  // namespace

ChildSubWindow::ChildSubWindow(QWidget* parent) : QMdiSubWindow(parent) {
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  cells_ = new CellWidget(body);
  vbar_ = new QScrollBar(Qt::Vertical, body);
  hbar_ = new QScrollBar(Qt::Horizontal, body);
  vbar_->setTracking(false);
  hbar_->setTracking(false);
  vbar_->setFocusPolicy(Qt::NoFocus);
  hbar_->setFocusPolicy(Qt::NoFocus);
  vbar_->hide();
  hbar_->hide();
  grid->addWidget(cells_, 0, 0);
  grid->addWidget(vbar_, 0, 1);
  grid->addWidget(hbar_, 1, 0);
  setWidget(body);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowIcon(SystemMenuIcon());
  setFocusProxy(cells_);
  connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates oldStates, Qt::WindowStates newStates) {
    if (applying_ == 0 && onStateRequest) onStateRequest(oldStates, newStates);
  });
}

void ChildSubWindow::ApplyState(Qt::WindowStates states) {
  ++applying_;
  if ((windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) != (states & (Qt::WindowMaximized | Qt::WindowMinimized))) {
    if (states & Qt::WindowMaximized) {
      showMaximized();
    } else if (states & Qt::WindowMinimized) {
      showMinimized();
    } else {
      showNormal();
    }
  }
  --applying_;
}

void ChildSubWindow::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  if (applying_ == 0 && onMoved) onMoved();
}

void ChildSubWindow::closeEvent(QCloseEvent* event) {
  if (applying_ > 0) {
    event->accept();
    return;
  }
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

}  // namespace platform::qt
