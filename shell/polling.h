// The polling timer: every 250 ms once the target has been started it services one queued
// DDE write, drives animation, and notices when a running target has halted so that run
// control processes the stop. A tick that arrives while the previous one still runs (from
// a message pump inside it, such as a message box) is skipped.
// Left out: the DDE sampling timer (its own subsystem).
#pragma once
#include "platform/wintypes.h"

namespace shell {

inline constexpr unsigned kPollingPeriodMs = 250;

struct PollingState {
  platform::UINT timerId = 0;  // 0: not running
  bool inTick = false;
};

PollingState& Polling();
void ResetPolling();  // kills a running timer without messages (tests)

void StartPolling();
void StopPolling();
void TIMERPROC(platform::HWND window, platform::UINT message, platform::UINT id, platform::DWORD time);

}  // namespace shell
