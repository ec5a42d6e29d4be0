// Holds a window's state locked for the length of one message and unlocks it on every way
// out, so that an early return cannot leave the block locked.
// Left out: the lock itself (each window kind has its own Lock and Unlock functions).
#pragma once
#include "platform/wintypes.h"

namespace views {

template <class State, State* (*Lock)(platform::HWND), void (*Unlock)(platform::HWND)>
class LockedWindow {
 public:
  explicit LockedWindow(platform::HWND window) : window_(window), st_(Lock(window)) {}
  ~LockedWindow() {
    if (st_) Unlock(window_);
  }
  LockedWindow(const LockedWindow&) = delete;
  LockedWindow& operator=(const LockedWindow&) = delete;
  State* get() const { return st_; }

 private:
  platform::HWND window_;
  State* st_;
};

}  // namespace views
