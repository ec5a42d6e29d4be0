// The hardware configuration as the port link and the reset sequences need it: emulator
// port, background-mode enable, pod connection, chip-select mode, presets and the pod
// configuration value. Until the configuration dialog and its settings file handling are
// in place these answer the factory defaults; the state is one struct so tests (and the
// settings reader, later) can change it. Nothing here touches the hardware or shows text.
#pragma once
#include <cstdint>

namespace target {

struct HardwareConfigState {
  uint16_t emulatorPort = 0x200;
  bool bgndEnabled = true;
  bool podDirect = true;     // pod connected directly (with CLKOUT), not via BERG
  uint8_t chipSelectMode = 3;  // 0 user, 1 ignore, 2 8-bit, 3 16-bit emulator memory
  bool presetsEnabled = false;
  uint8_t podMode = 3;       // 0 single chip, 1 partially, 2 fully expanded, 3 transparent
  uint32_t podUser[4] = {0x3FFFF, 0x3FFFF, 0x3FFFF, 0x3FFFF};
  uint32_t podMask[4] = {0x30FFF, 0x30CFF, 0x30402, 0x30000};
  uint32_t podForced[4] = {0x3FBFD, 0x1FBFD, 0x0FBFD, 0x0FFFF};
};

HardwareConfigState& HardwareConfig();
void ResetHardwareConfig();

uint16_t GetEmulatorPort();
// item 1 chip-select mode, 2 background mode enabled, 3 pod connected directly; else 0.
int GetHdwCfg(int item);
int BgndEnabled();
int PresetsEnabled();
// (user value AND NOT mask) OR (forced bits AND mask) of the current pod mode.
uint32_t GetPodConfigValue();

}  // namespace target
