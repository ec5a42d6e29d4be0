// An MDI child of the Qt back end: a QMdiSubWindow around a cell widget with the window's
// own scroll bars (WS_VSCROLL / WS_HSCROLL). The sub-window's title-bar actions (close,
// maximize, restore, minimize) are requests to the layer; the layer's answer comes back as
// state, so the widget never closes or changes state on its own.
// Deliberately left out: a system menu of its own (Qt's title-bar menu is used as it is).
#pragma once
#include "platform/qt/qt_cellwidget.h"

#include <QMdiSubWindow>

#include <functional>

class QScrollBar;

namespace platform::qt {

class ChildSubWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit ChildSubWindow(QWidget* parent = nullptr);

  CellWidget* Cells() const { return cells_; }
  QScrollBar* VerticalBar() const { return vbar_; }
  QScrollBar* HorizontalBar() const { return hbar_; }

  // Applies the layer's window state without reporting it back.
  void ApplyState(Qt::WindowStates states);
  bool Applying() const { return applying_ > 0; }

  std::function<void()> onCloseRequest;
  std::function<void(Qt::WindowStates oldStates, Qt::WindowStates newStates)> onStateRequest;
  std::function<void()> onMoved;  // the user moved or resized the sub-window

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  CellWidget* cells_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  int applying_ = 0;
};

}  // namespace platform::qt
