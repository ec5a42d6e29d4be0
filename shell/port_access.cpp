// The port access choice; see port_access.h.
#include "shell/port_access.h"

#include <cstdlib>
#include <string>
#include <strings.h>

#include "platform/portbus.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "sim/board/board.h"
#include "target/hardware_config.h"
#include "target/port_link.h"

namespace shell {

PortAccessState& PortAccess() {
  static PortAccessState state;
  return state;
}

void ResetPortAccess() { PortAccess() = PortAccessState{}; }

int UsePortAccess(int direct) {
  const uint16_t port = target::GetEmulatorPort();
  if (!direct) {
    std::string unused;
    platform::SelectPortBackend(platform::PortBackend::Simulated, port, 8, &unused);
    sim::AttachSimulatedBoard(port);
    // The simulated target runs at its chip's clock unless the user asks for more (percent
    // of real time, so "400" runs four times as fast at four times the processor time).
    const long speed = std::strtol(ReadIniSettingText("Hardware", "Simulation Speed", "100").c_str(), nullptr, 10);
    sim::SimulatedBoard().config.speedPercent = static_cast<uint32_t>(speed < 100 ? 100 : speed > 10000 ? 10000 : speed);
    PortAccess().directRefused = false;
    return 1;
  }
  std::string error;
  if (platform::SelectPortBackend(platform::PortBackend::Hardware, port, 8, &error)) {
    PortAccess().directRefused = false;
    // The halt polls count status reads: measure them on the real board.
    target::CalibrateDelay();
    return 1;
  }
  PortAccess().directRefused = true;
  ErrorBox("%s\nThe simulated emulator board is used instead.", error.c_str());
  sim::AttachSimulatedBoard(port);
  return 0;
}

int SelectPortAccess() {
  const std::string mode = ReadIniSettingText("Hardware", "Port Access", "Simulated");
  return UsePortAccess(strcasecmp(mode.c_str(), "Direct") == 0 ? 1 : 0);
}

}  // namespace shell
