// Timers on the program's clock (platform/clock.h): SetTimer with a window or a callback.
// A due timer gives one WM_TIMER (never a backlog) when the queue has nothing else; its next
// tick is one period after it was taken. A callback timer's WM_TIMER carries the callback in
// lParam and DispatchMessage calls it.
//
// Deliberately left out: system timers, timer resolution below a millisecond.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace platform {

// hwnd 0: a new id is chosen and returned. Setting an existing (hwnd, id) restarts it.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Milliseconds until the next timer is due (0 when one is due now), or -1 without timers.
int64_t MillisUntilNextTimer();
int ActiveTimerCount();

}  // namespace platform
