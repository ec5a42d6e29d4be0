// The polling timer's start, stop and tick. Without a frame to post the animation tick to
// (a run without windows) the tick is carried out at once. Left out: what a tick starts
// (run control) and the DDE write queue itself (serviced through run control's hook).
#include "shell/polling.h"

#include "platform/messages.h"
#include "platform/timer.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "trace/trace_setup.h"

namespace shell {

namespace {
PollingState g_polling;
}  // namespace

PollingState& Polling() { return g_polling; }

void ResetPolling() {
  if (g_polling.timerId) platform::KillTimer(0, g_polling.timerId);
  g_polling = PollingState{};
}

void StartPolling() {
  if (g_polling.timerId) return;
  g_polling.timerId = platform::SetTimer(0, 0, kPollingPeriodMs, TIMERPROC);
}

void StopPolling() {
  if (g_polling.timerId) {
    if (!platform::KillTimer(0, g_polling.timerId)) MessageBoxCaption("Internal error?", "KillTimer() failed!");
    g_polling.timerId = 0;
  }
  run::RunControl().animating = false;
}

void TIMERPROC(platform::HWND, platform::UINT, platform::UINT, platform::DWORD) {
  if (g_polling.timerId == 0 || g_polling.inTick) return;
  g_polling.inTick = true;
  run::ServicePokeQueueHook();
  trace::PollTracing();
  if (run::RunControl().animating) {
    if (target::TargetInBdm()) {
      target::EnsureRegistersRead();
      if (run::IsBreakpointAt(target::GetPC(), 0)) {
        run::StopAnimate();
      } else if (platform::HWND frame = Frame().frame) {
        platform::PostMessage(frame, platform::WM_COMMAND, 563, 0);
      } else {
        run::AnimateTick();  // no frame to post to (a batch run without windows)
      }
    }
  } else {
    run::RefreshEmulatorState();
  }
  g_polling.inTick = false;
}

}  // namespace shell
