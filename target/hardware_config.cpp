// Default hardware configuration; see hardware_config.h. Reading and saving the settings
// and the configuration dialogs are not here.
#include "target/hardware_config.h"

namespace target {
namespace {
HardwareConfigState g_config;
}

HardwareConfigState& HardwareConfig() { return g_config; }
void ResetHardwareConfig() { g_config = HardwareConfigState{}; }

uint16_t GetEmulatorPort() { return g_config.emulatorPort; }

int GetHdwCfg(int item) {
  switch (item) {
    case 1: return g_config.chipSelectMode;
    case 2: return g_config.bgndEnabled ? 1 : 0;
    case 3: return g_config.podDirect ? 1 : 0;
    default: return 0;
  }
}

int BgndEnabled() { return g_config.bgndEnabled ? 1 : 0; }
int PresetsEnabled() { return g_config.presetsEnabled ? 1 : 0; }

uint32_t GetPodConfigValue() {
  unsigned m = g_config.podMode & 3u;
  return (g_config.podUser[m] & ~g_config.podMask[m]) | (g_config.podForced[m] & g_config.podMask[m]);
}

}  // namespace target
