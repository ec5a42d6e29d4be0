// Stopping and resetting the target: break, the "not ready" questions a command asks
// before it needs a halted target, the chip reset (into background mode, or letting the
// target run) and the soft reset that reloads the registers from the reset vector.
//
// A reset that lets the target run reports it as running at once (and keeps the polling
// timer going), so the ribbon shows "Break" and the halt of a later breakpoint is seen.
// Left out: the hardware configuration dialog a failed reset opens (the frame's command).
#include "platform/dialog.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/messages.h"
#include "shell/polling.h"
#include "shell/view_helpers.h"
#include "target/board_kind.h"
#include "target/detect_hooks.h"
#include "target/hardware_config.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "target/target_memory.h"

namespace run {

void BreakEmulation() {
  if (RunControl().animating) {
    StopAnimate();
    return;
  }
  target::BreakTarget();
  if (WaitForHalt(10)) {
    shell::BroadcastCommand(650, 0);
  } else {
    RefreshEmulatorState();
  }
}

int EnsureReady() {
  while (!target::TargetInBdm()) {
    if (target::BgndEnabled()) {
      const int answer = shell::QuestionBox(
          3, "Emulator is NOT READY!\nDo you want to RESET (Yes)\nor just BREAK (No)\nor Cancel? ");
      if (answer == platform::IDYES) {
        StopAnimate();
        ResetChip(0, 0);
      } else if (answer == platform::IDNO) {
        BreakEmulation();
      } else {
        break;
      }
    } else {
      const int answer =
          shell::QuestionBox(4, "Emulator not in DEBUG mode!\nDo you want bring into debug mode now?");
      if (answer != platform::IDYES) break;
      target::EnableBgndInConfig();
      target::SetBgndEnable(1);
      ResetChip(0, 0);
    }
  }
  return target::TargetInBdm();
}

int ResetChip(int run, int firstStart) {
  RunControlState& rc = RunControl();
  target::InvalidateRegisters();
  rc.animating = false;
  if (run && PlantBreakpoints() < 0) {
    RemoveBreakpoints();
    shell::ErrorBox("Couldn't write breakpoints.");
    return 0;
  }
  StartTracingHook(1);
  SetEmulatorState(kStateBusy);
  int ok = target::ResetTarget(run, firstStart);
  // With run set the reset succeeds with the target running, which the reset reports
  // as "not halted"; a failure has shown its message already.
  if (!ok && !run) return 0;
  if (target::kBoardKind == target::kBoardBdmOnly && !run) {
    target::EnsureRegistersRead();
    uint16_t word = 0;
    const uint32_t pc = target::GetPC();
    if (!target::ReadTargetWord(target::kSpaceProgram, pc, &word)) {
      rc.unreadablePc = static_cast<int32_t>(pc);
      if (!target::ResetTarget(run, firstStart)) return 0;
      target::InvalidateRegisters();
    }
  }
  SetEmulatorState(run ? kStateBusy : kStateResetDone);
  RefreshEmulatorState();
  shell::BroadcastCommand(564, 0);
  if (run) shell::StartPolling();
  return target::TargetInBdm() || run ? 1 : 0;
}

void SoftReset() {
  target::LoadResetVector();
  uint32_t pc = 0;
  uint32_t sp = 0;
  if (ForcedResetPc(&pc)) target::SetPC(pc);
  if (ForcedResetSp(&sp)) target::SetSP(static_cast<uint16_t>(sp & 0xFFFF), static_cast<uint8_t>((sp >> 16) & 0x0F));
  if (target::GetRegisterState() != target::kImageModified) target::SetRegisterState(target::kImagePointersChanged);
  shell::BroadcastCommand(650, 0);
}

}  // namespace run
