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

// The window's dialogs (trace_window_dialogs.cpp): go to a frame (command 656 to the
// window), the address search and its repeats (repeat 0 asks, 1 forward, -1 backward),
// and the text save.
void TraceGoToFrame(platform::HWND window);
void TraceSearch(platform::HWND window, int32_t cursorFrame, int repeat);
void TraceSaveText(platform::HWND window, uint8_t options);
void ResetTraceSearch();
// The search on raw frames: order 0 from the beginning, 1 forward from the frame after
// cursorFrame, 2 backward from the one before; type 0 opcode, 1 read, 2 write, 3 any data.
// 1 and the frame when found.
int TraceSearchFrames(int32_t cursorFrame, int order, uint32_t address, int type, int32_t* found);

platform::LRESULT TRACEWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

}  // namespace trace
