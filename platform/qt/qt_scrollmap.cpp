// Scroll-bar wiring. QAbstractSlider emits actionTriggered before it applies the action;
// resetting the slider position there cancels Qt's own move, so only the program's answer
// moves the thumb. Dragging the thumb reports SB_THUMBTRACK while it moves and
// SB_THUMBPOSITION when released; every action ends with SB_ENDSCROLL, as Windows did.
// Deliberately left out: keyboard control of window scroll bars (keys go to the window).
#include "platform/qt/qt_scrollmap.h"

#include <QScrollBar>

namespace platform::qt {

void ConnectLayerScrollBar(QScrollBar* bar, std::function<void(int, int)> send, std::function<int()> position) {
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, send, position](int action) {
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = kSbLineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: code = kSbLineDown; break;
      case QAbstractSlider::SliderPageStepSub: code = kSbPageUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = kSbPageDown; break;
      case QAbstractSlider::SliderToMinimum: code = kSbTop; break;
      case QAbstractSlider::SliderToMaximum: code = kSbBottom; break;
      case QAbstractSlider::SliderMove: code = kSbThumbTrack; break;
      default: return;
    }
    const int requested = bar->sliderPosition();
    if (code != kSbThumbTrack) {
      bar->setSliderPosition(position());
      send(code, requested);
      send(kSbEndScroll, 0);
    } else {
      send(code, requested);
    }
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, send, position] {
    const int requested = bar->sliderPosition();
    send(kSbThumbPosition, requested);
    send(kSbEndScroll, 0);
    const int now = position();
    if (bar->value() != now) bar->setValue(now);
  });
}

}  // namespace platform::qt
