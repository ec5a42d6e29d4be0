// The top-level windows of the Qt back end. FrameWindow is the QMainWindow that shows a
// layer frame: its menu bar is the frame's menu, and its central widget paints the frame's
// client surface, over which the frame's child windows sit where the layer puts them: the
// ribbon (a modeless child dialog) on top, the MDI client (a QMdiArea) below it, and the
// help line the frame paints along the bottom. LayerDialog is a dialog's QDialog. Neither
// closes itself: closing is a request the layer answers.
// Deliberately left out: Qt layouts for the frame's children and Qt's own status bar.
#pragma once
#include "platform/qt/qt_cellwidget.h"

#include <QDialog>
#include <QMainWindow>

#include <functional>

namespace platform::qt {

class FrameWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit FrameWindow(QWidget* parent = nullptr);
  CellWidget* Client() const { return client_; }
  std::function<void()> onCloseRequest;
  std::function<void()> onMoved;  // the user moved the window

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  CellWidget* client_ = nullptr;
};

class LayerDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LayerDialog(QWidget* parent = nullptr);
  CellWidget* Client() const { return client_; }
  std::function<void()> onCloseRequest;
  std::function<void()> onMoved;  // the user moved the window
  void reject() override;  // Escape and the close button only ask the layer

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  CellWidget* client_ = nullptr;
};

}  // namespace platform::qt
