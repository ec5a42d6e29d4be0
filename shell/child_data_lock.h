// Holds a child window's data block locked as its state type for the length of one message,
// and unlocks it on every way out, so that an early return cannot leave the block locked.
// Left out: creating and freeing the block (child_windows.cpp owns that).
#pragma once
#include "platform/globalmem.h"
#include "shell/child_windows.h"

namespace shell {

template <class State>
class LockedChildData {
 public:
  explicit LockedChildData(platform::HWND window) : block_(GetChildDataBlock(window)) {
    st_ = block_ ? static_cast<State*>(platform::LocalLock(block_)) : nullptr;
  }
  ~LockedChildData() {
    if (st_) platform::LocalUnlock(block_);
  }
  LockedChildData(const LockedChildData&) = delete;
  LockedChildData& operator=(const LockedChildData&) = delete;
  State* get() const { return st_; }

 private:
  platform::HLOCAL block_;
  State* st_;
};

}  // namespace shell
