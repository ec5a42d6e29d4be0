// The emulator state machine and the stop processing. Every change of state updates the
// ribbon; a change into READY or stopped runs the stop processing exactly once, which
// reads the registers, takes the breakpoints out of the code and tells the windows.
// Left out: the operations that start the target (run_go.cpp, run_reset.cpp).
#include "platform/messages.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/frame.h"
#include "shell/ribbon.h"
#include "shell/view_helpers.h"
#include "target/port_link.h"
#include "target/register_model.h"

namespace run {

namespace {
RunControlState g_run;

void PostToFrame(unsigned id) {
  if (platform::HWND frame = shell::Frame().frame) platform::PostMessage(frame, platform::WM_COMMAND, id, 0);
}
}  // namespace

RunControlState& RunControl() { return g_run; }
void ResetRunControl() { g_run = RunControlState{}; }

int SetEmulatorState(uint8_t state) {
  if (state == g_run.state) {
    if (state == kStateRunning) shell::BroadcastCommand(652, 0);
    shell::UpdateRibbon(shell::Ribbon().window, 0);
    return 0;
  }
  const uint8_t old = g_run.state;
  g_run.state = state;
  if (state == kStateReady || state == kStateStopped) {
    StopProcessing(old == kStateResetDone ? 1 : 0);
    PostToFrame(654);
  } else if (state == kStateRunning) {
    PostToFrame(653);
  }
  shell::UpdateRibbon(shell::Ribbon().window, 0);
  g_run.previous = state;
  return 1;
}

int RefreshEmulatorState() { return SetEmulatorState(target::TargetInBdm() ? kStateReady : kStateRunning); }

int EmulatorIdle() { return g_run.state == kStateReady ? 1 : 0; }

uint8_t GetEmulatorState() { return g_run.state; }

void StopProcessing(int afterReset) {
  target::EnsureRegistersRead();
  if (EndSourceStep(0)) return;
  if (afterReset) {
    uint32_t pc = 0;
    uint32_t sp = 0;
    if (ForcedResetPc(&pc)) target::SetPcInImage(pc, 0);
    if (ForcedResetSp(&sp)) {
      target::SetSP(static_cast<uint16_t>(sp & 0xFFFF), static_cast<uint8_t>((sp >> 16) & 0x0F));
      target::SetRegisterState(target::kImagePointersChanged);
      target::RefreshRegisters();
    }
  }
  ClearTempBreakpoint();
  RemoveBreakpoints();
  if (!g_run.animating) StopTracingHook();
  shell::BroadcastCommand(650, 0);
  g_run.stepBusy = false;
}

void SetSourceMode(int on) { g_run.sourceMode = on ? 1 : 0; }

int WaitForHalt(uint32_t n) {
  const uint64_t polls = static_cast<uint64_t>(n) * target::PortLink().loopsPerMs;
  for (uint64_t i = 0; i < polls; ++i) {
    if (target::TargetInBdm()) return 0;
  }
  return target::TargetInBdm() ? 0 : 1;
}

}  // namespace run
