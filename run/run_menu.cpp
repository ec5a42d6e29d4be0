// The Run menu commands as the frame carries them out, and the entry points start-up and
// the frame's reset flow call (breakpoint table, halted test, chip reset). "Go to cursor"
// (553) is left to the active program or source window, which knows the cursor's address
// and calls GoToCursor; the reset commands 559, 561 and 562 go through the frame's own
// reset flow, which calls ResetChipForStartup.
#include "run/breakpoint_dialog.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/subsystem_hooks.h"
#include "target/hardware_config.h"
#include "target/port_link.h"

namespace run {

bool RunMenuCommand(platform::HWND frame, platform::WPARAM id, platform::LPARAM) {
  switch (static_cast<unsigned>(id)) {
    case 550:
      StepInto(1, 0);
      return true;
    case 551:
      StepOver(1);
      return true;
    case 552:
      Go();
      return true;
    case 554: {
      uint32_t address = 0;
      if (AskAddress(frame, 0, &address, nullptr)) GoToAddress(1, address);
      return true;
    }
    case 555:
      RunNoBreakpoints(1);
      return true;
    case 556:
      BreakEmulation();
      return true;
    case 557:
      Animate();
      return true;
    case 558:
      SoftReset();
      return true;
    case 559:
    case 561:
      if (!ResetChip(target::BgndEnabled() ? 0 : 1, 0)) shell::OpenHardwareDialog(frame);
      return true;
    case 560:
      ResetChip(1, 0);
      return true;
    case 563:
      AnimateTick();
      return true;
    case 565:
      GoToReturnAddress();
      return true;
    case 681:
    case 682:
    case 683:
    case 684:
      return BreakpointMenuCommand(frame, static_cast<unsigned>(id));
    default:
      return false;  // 553, 564 and the rest go to the active window
  }
}

void InstallRunControl() {
  InstallBreakpointHooks();
  AllocBreakpoints();
}

}  // namespace run

namespace shell {

int AllocBreakpointTable() {
  run::InstallBreakpointHooks();
  return run::AllocBreakpoints();
}

int TargetHaltedForStartup() { return target::TargetInBdm(); }

int ResetChipForStartup(platform::HWND, unsigned id) {
  return run::ResetChip(target::BgndEnabled() ? 0 : 1, id == 562 ? 1 : 0);
}

}  // namespace shell
