// Which ports the program drives: the simulated emulator board (the default) or the real
// board's I/O ports. The choice is the INI setting "Port Access" in section "Hardware":
// "Simulated" or "Direct". Direct port access needs x86 Linux and root; when the kernel
// refuses it, the program says why and carries on with the simulated board. A batch run
// that meant to drive hardware must not seem to succeed on the simulated board, so the
// refusal is remembered: the console fails the run unless its script then chooses the
// simulated board itself (UsePortAccess).
#pragma once

namespace shell {

struct PortAccessState {
  bool directRefused = false;  // Direct was asked for and refused; the simulated board runs
};
PortAccessState& PortAccess();
void ResetPortAccess();

// Reads the setting and switches the port bus. Returns 1 when the selected ports are in
// use, 0 when Direct was asked for and refused (the user has been told).
int SelectPortAccess();
// Switches to the simulated board (direct 0) or to the real ports (direct 1) for this run,
// without touching the setting. Returns 1 when those ports are in use; a refusal of the
// real ports is reported like SelectPortAccess's.
int UsePortAccess(int direct);

}  // namespace shell
