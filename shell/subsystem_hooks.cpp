// The bodies of the entry points in subsystem_hooks.h that have no subsystem file of their
// own, and stand-ins for those not built yet, which answer so that the program starts and
// runs normally without their subsystem. The breakpoint table, the halted test, the chip
// reset (run/run_menu.cpp), the ribbon (ribbon.cpp) and the polling timer (polling.cpp)
// have their real bodies.
#include "shell/subsystem_hooks.h"
#include "shell/port_access.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dde_transport.h"
#include "platform/portbus.h"
#include "platform/win.h"
#include "sim/board/board.h"
#include "dde/dde_server.h"
#include "shell/frame.h"
#include "shell/hardware_dialog.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "target/eeprom.h"
#include "target/hardware_config.h"
#include "target/misc_setup.h"
#include "views/memory_window.h"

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

// The hardware configuration (target/hardware_config.cpp) with the miscellaneous setup, then
// the ports it names; the simulated board carries the configured chip.
int LoadHardwareConfiguration() {
  target::InstallHardwareConfigHooks();
  target::InstallMiscSetupHooks();
  target::InstallEepromProgrammer();
  // The memory window's shadow pokes go through the setup's poke queue.
  views::SetQueuePokeHook([](uint32_t address, uint32_t value, int size) {
    return target::queuePoke(address, value, static_cast<uint8_t>(size));
  });
  const int ok = target::LoadHardwareConfig();
  dde::InstallDdeServer();
  // Other programs reach the DDE server through a socket: the interactive instance's, or a
  // batch run's when it names one (two batch runs must not take each other's socket).
  const char* socketPath = std::getenv("KORB16_DDE_SOCKET");
  if ((!Startup().batch && Startup().role == InstanceRole::First) || (socketPath && *socketPath)) {
    std::string error;
    const std::string path = socketPath && *socketPath ? socketPath : platform::DefaultDdeSocketPath();
    if (!dde::StartDdeSocket(Frame().frame, path, &error))
      std::fprintf(stderr, "korb16: DDE socket not available: %s\n", error.c_str());
  }
  dde::setSamplingInterval(target::DdeInterval());
  SelectPortAccess();
  ApplyChipToSimulatedBoard();
  return ok;
}
int OpenHardwareDialog(HWND frame) { return HardwareDialog(frame); }

int ResetChipAtStartup() { return target::ResetAtStartup(); }


// The DDE server (dde/): a client's WM_DDE_INITIATE reaches the frame as message 992.
LRESULT DdeConnectRequest(HWND, WPARAM wParam, LPARAM lParam) {
  return dde::acceptConversation(static_cast<HWND>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
                                 HIWORD(static_cast<uintptr_t>(lParam)));
}
void ShutdownDdeServer() {
  dde::shutdownDde();
  dde::StopDdeSocket();
}

}  // namespace shell
