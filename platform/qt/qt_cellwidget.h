// The widget that shows one layer window's cell surface and hands the user's input back.
// It knows nothing about the layer: what to paint and where input goes are callbacks, so
// the same widget serves MDI children, the ribbon and custom controls in dialogs.
// Deliberately left out: any knowledge of windows, messages or surfaces.
#pragma once
#include "platform/qt/qt_keys.h"

#include <QWidget>

#include <functional>

namespace platform::qt {

enum class MouseAction { Down, Up, DoubleClick, Move };

struct MouseInput {
  MouseAction action = MouseAction::Move;
  int button = 0;       // 1 left, 2 right, 3 middle (0 for moves)
  int x = 0, y = 0;     // client pixels
  unsigned buttons = 0; // buttons held: 1 left, 2 right, 0x10 middle
  bool shift = false, ctrl = false;
};

class CellWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CellWidget(QWidget* parent = nullptr);

  std::function<void(QPainter&, const QRect&)> onPaint;
  std::function<bool(const KeyTranslation&, bool down)> onKey;  // true when consumed
  std::function<void(const MouseInput&)> onMouse;
  std::function<void(int steps, bool horizontal, int x, int y)> onWheel;  // steps of 120ths
  std::function<void(int width, int height)> onResize;
  std::function<void(bool gained)> onFocus;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Mouse(QMouseEvent* event, MouseAction action);
};

}  // namespace platform::qt
