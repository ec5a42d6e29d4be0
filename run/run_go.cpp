// Starting the target: go (which breaks a running target instead, so F9 toggles), go from
// the PC with the breakpoints planted (stepping off a breakpoint under the PC first), go
// without the user's breakpoints, single machine steps, steps into and over calls, and
// running to an address, the cursor or the caller's return address.
//
// When planting fails half-way the opcodes already written are taken out again at once,
// so a refused run never leaves breakpoint opcodes in the code of a halted target. A step
// asked for while the target runs (or has halted on a breakpoint the polling timer has not
// seen yet) first brings it to a processed stop, so it never starts from a planted opcode
// or from the uncorrected PC in the middle of an instruction.
// Left out: source-line stepping (source_step.cpp) and the polling that notices the halt
// of a longer run (the ribbon's timer).
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/messages.h"
#include "shell/polling.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"

namespace run {

namespace {

constexpr int kGoToPolls = 99;
constexpr int kStepPolls = 100;

uint32_t ReadPc() {
  target::EnsureRegistersRead();
  return target::GetPC();
}

// Polls the halted status up to n times; true when the target is halted.
bool PollHalt(int n) {
  for (int i = 0; i < n; ++i) {
    if (target::TargetInBdm()) return true;
  }
  return false;
}

// A failed hand-over to the target (registers or GO lost on the link after every retry)
// is said; false then. The register image keeps what the user set.
bool Resumed(int result) {
  if (result >= 0) return true;
  shell::ErrorBox("Target not responding!");
  return false;
}

// A board switched off and on since the last reset has lost its memory and registers; a
// step or run from there would start wherever the reset left the CPU. It is said, and the
// chip is reset into background mode again (chip selects restored). True then.
bool PowerCycleSeen() {
  if (!target::TargetPowerCycled()) return false;
  shell::ErrorBox("The target was switched off and on: its memory and registers are lost.\n"
                  "It is reset into background mode now.");
  ResetChip(0, 0);
  return true;
}

// The target halted and its stop processed, as a step needs it: a running target is
// broken first; a halt not yet processed is processed now, which takes the opcodes out and
// corrects the PC. False (with the message shown) when the target cannot be halted.
bool ProcessPendingStop() {
  RunControlState& rc = RunControl();
  if (rc.state != kStateRunning && target::TargetInBdm()) return true;
  if (!target::TargetInBdm()) {
    target::BreakTarget();
    WaitForHalt(10);
  }
  if (!target::TargetInBdm()) {
    shell::ErrorBox("Can only STEP when emulator is READY!");
    return false;
  }
  if (rc.state == kStateRunning) RefreshEmulatorState();
  return true;
}

}  // namespace

int Go() {
  RunControlState& rc = RunControl();
  if (rc.animating || rc.state == kStateRunning || !target::TargetInBdm()) {
    BreakEmulation();
    return 0;
  }
  return RunFromPc(1);
}

int RunFromPc(int armTrace) {
  RunControlState& rc = RunControl();
  if (!target::TargetInBdm()) return -1;
  if (PowerCycleSeen()) return -1;
  uint32_t pc = ReadPc();
  if (armTrace) StartTracingHook(0);
  rc.animating = false;
  if ((rc.gotoPending && pc == rc.gotoAddress) || IsBreakpointAt(pc, 0)) {
    if (!MachineStep(1)) return -1;
    pc = ReadPc();
    if (IsBreakpointAt(pc, 0)) {
      RefreshEmulatorState();
      return 0;
    }
  }
  if (PlantBreakpoints() < 0) {
    RemoveBreakpoints();
    return -1;
  }
  if (rc.gotoPending && !SetTempBreakpoint(rc.gotoAddress)) {
    RemoveBreakpoints();
    return -1;
  }
  if (!Resumed(target::FlushRegisters() ? target::ResumeTarget(0) : -1)) {
    RemoveBreakpoints();
    SetEmulatorState(kStateReady);
    return -1;
  }
  SetEmulatorState(kStateRunning);
  if (rc.gotoPending && PollHalt(kGoToPolls)) {
    if (armTrace) {
      SetEmulatorState(kStateReady);
    } else {
      target::EnsureRegistersRead();
    }
  }
  shell::StartPolling();
  return 0;
}

void RunNoBreakpoints(int armTrace) {
  if (!target::TargetInBdm()) {
    shell::MessageBoxCaption("Attention", "Must be in BDM mode to execute a command");
    return;
  }
  if (PowerCycleSeen()) return;
  if (!Resumed(target::FlushRegisters() ? target::ResumeTarget(0) : -1)) return;
  SetEmulatorState(kStateRunning);
  if (armTrace) StartTracingHook(0);
  shell::StartPolling();
}

int MachineStep(int follow) {
  if (!target::TargetInBdm()) {
    target::BreakTarget();
    if (!target::TargetInBdm()) {
      shell::ErrorBox("Can only STEP when emulator is READY!");
      return 0;
    }
  }
  if (PowerCycleSeen()) return 0;
  SetEmulatorState(kStateBusy);
  if (!target::FlushRegisters()) {
    SetEmulatorState(kStateReady);
    return Resumed(-1);
  }
  if (!Resumed(target::ResumeTarget(1))) {
    // Whether the instruction ran is not known: what the target holds is read again.
    target::InvalidateRegisters();
    target::EnsureRegistersRead();
    SetEmulatorState(kStateReady);
    return 0;
  }
  if (WaitForHalt(2)) target::ReportForcedBreak();
  const int halted = target::TargetInBdm();
  if (halted && follow) {
    target::EnsureRegistersRead();
  } else {
    RefreshEmulatorState();
  }
  return halted;
}

int StepInto(int armTrace, int follow) {
  RunControlState& rc = RunControl();
  if (rc.stepBusy) return 0;
  if (!ProcessPendingStop()) return 0;
  rc.stepBusy = true;
  if (armTrace) StartTracingHook(0);
  SetEmulatorState(kStateBusy);
  const int result = rc.sourceMode ? SourceStep(0, 0) : MachineStep(follow);
  if (PollHalt(kStepPolls)) RefreshEmulatorState();
  return result;
}

void StepOver(int armTrace) {
  RunControlState& rc = RunControl();
  if (!ProcessPendingStop()) return;
  if (armTrace) StartTracingHook(0);
  SetEmulatorState(kStateBusy);
  if (rc.sourceMode) {
    SourceStep(1, 0);
  } else {
    StepOverCall(0);
  }
  RefreshEmulatorState();
  rc.animating = false;
}

int StepOverCall(int follow) {
  const uint32_t pc = ReadPc();
  const int n = target::GetCallLength(pc);
  if (n > 0) {
    GoToAddress(0, pc + static_cast<uint32_t>(n));
  } else {
    MachineStep(follow);
  }
  if (!PollHalt(kStepPolls)) return 0;
  if (follow) {
    target::EnsureRegistersRead();
    ClearTempBreakpoint();
  } else {
    RefreshEmulatorState();
  }
  return 1;
}

int GoToAddress(int armTrace, uint32_t address) {
  RunControlState& rc = RunControl();
  if (rc.gotoPending) return -1;
  rc.gotoPending = true;
  rc.gotoAddress = address;
  const int result = RunFromPc(armTrace);
  rc.gotoPending = false;
  return result;
}

void GoToReturnAddress() {
  uint32_t address = 0;
  if (GetCallerReturnAddress(ReadPc(), &address)) {
    // A call stacks the address after it + 2 and RTS steps back by 2, so the caller goes on
    // 2 bytes below the stacked value; a breakpoint on the stacked value itself would stop
    // an instruction late, or sit in the operand of a longer instruction and never stop.
    GoToAddress(1, (address - 2) & 0xFFFFFu);
  } else {
    shell::MessageBoxCaption("Attention", "Unable to find return address");
  }
}

int GoToCursor(uint32_t address) {
  if (!target::TargetInBdm() || !EmulatorIdle()) return -1;
  return GoToAddress(1, address);
}

}  // namespace run
