// Which ports the program drives: the simulated emulator board (the default) or the real
// board's I/O ports. The choice is the INI setting "Port Access" in section "Hardware":
// "Simulated" or "Direct". Direct port access needs x86 Linux and root; when the kernel
// refuses it, the program says why and carries on with the simulated board.
#pragma once

namespace shell {

// Reads the setting and switches the port bus. Returns 1 when the selected ports are in
// use, 0 when Direct was asked for and refused (the user has been told).
int SelectPortAccess();

}  // namespace shell
