// Qt scroll-bar actions -> the layer's scroll codes (SB_LINEUP ... SB_ENDSCROLL). A scroll
// bar the layer owns must not move by itself: the program answers the code with a new
// position, which then flows back into the widget. ConnectLayerScrollBar wires a QScrollBar
// that way.
// Deliberately left out: proportional thumbs and page sizes.
#pragma once
#include <functional>

class QScrollBar;

namespace platform::qt {

enum ScrollCode : int {
  kSbLineUp = 0,
  kSbLineDown = 1,
  kSbPageUp = 2,
  kSbPageDown = 3,
  kSbThumbPosition = 4,
  kSbThumbTrack = 5,
  kSbTop = 6,
  kSbBottom = 7,
  kSbEndScroll = 8,
};

// send(code, position) is called for each user action; position matters for the thumb codes.
// position() returns the layer's current position, which the bar is held at.
void ConnectLayerScrollBar(QScrollBar* bar, std::function<void(int code, int position)> send,
                           std::function<int()> position);

}  // namespace platform::qt
