// Animation: repeated single steps, one per tick of the polling timer, until the user
// stops it or the PC reaches a breakpoint. The timer posts command 563 for each tick while
// the target is halted; the first tick after the first step is skipped so the windows can
// show the first stop.
// Left out: the timer itself (shell/polling.cpp).
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/polling.h"
#include "target/port_link.h"

namespace run {

void Animate() {
  RunControlState& rc = RunControl();
  if (rc.animating) {
    StopAnimate();
    return;
  }
  rc.animateCountdown = 2;
  rc.animating = true;
  StartTracingHook(0);
  AnimateTick();
  if (rc.animating) shell::StartPolling();
}

void AnimateTick() {
  RunControlState& rc = RunControl();
  if (rc.animateCountdown > 0) {
    const uint8_t was = rc.animateCountdown--;
    if (was == 1) return;
  }
  if (!target::TargetInBdm() || rc.animateTickBusy) return;
  rc.animateTickBusy = true;
  if (SourceStepBusy()) {
    RefreshEmulatorState();
  } else if (StepInto(0, 0) < 0) {
    StopAnimate();
  }
  rc.animateTickBusy = false;
}

void StopAnimate() {
  RunControlState& rc = RunControl();
  if (!rc.animating) return;
  StopTracingHook();
  rc.animating = false;
}

}  // namespace run
