// The trace window's procedure and its per-window block (a text window head, then the
// view options and the cursor line). See trace_window.cpp.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"
#include "shell/text_window.h"

namespace trace {

struct TraceWindowState {
  shell::TextWindowState head;  // top = the frame shown on the first frame line
  uint8_t options = 0;          // view-option bits (trace_lines.h)
  int cursorLine = -1;          // -1: on the first instruction line at the next paint
};

platform::LRESULT TRACEWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

}  // namespace trace
