// The stand-in bodies of the entry points in subsystem_hooks.h. Each answers so that the
// program starts and runs normally without its subsystem: nothing to configure, nothing to
// restore, the target treated as ready. The breakpoint table, the halted test, the chip
// reset (run/run_menu.cpp), the ribbon (ribbon.cpp) and the polling timer (polling.cpp)
// have their real bodies.
#include "shell/subsystem_hooks.h"
#include "shell/port_access.h"

#include "platform/portbus.h"
#include "platform/win.h"
#include "sim/board/board.h"
#include "target/hardware_config.h"

namespace shell {

using namespace platform;

// The simulated board is this program's board unless real ports were selected: it goes on
// the port bus at the configured emulator port.
int InitBoardHardware() {
  if (CurrentPortBackend() == PortBackend::Simulated) sim::AttachSimulatedBoard(target::GetEmulatorPort());
  return 0;
}
void ExitBoardHardware() {}

// Settings and projects: colours.cpp, projects.cpp, window_layout_restore.cpp, paths.cpp.

// Until the hardware configuration is read here, only the port access setting is.
int LoadHardwareConfiguration() {
  SelectPortAccess();
  return 1;
}
int OpenHardwareDialog(HWND) { return 1; }

int ResetChipAtStartup() { return 1; }


LRESULT DdeConnectRequest(HWND, WPARAM, LPARAM) { return 0; }
void ShutdownDdeServer() {}

}  // namespace shell
