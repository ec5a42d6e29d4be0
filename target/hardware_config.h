// The hardware configuration: where the emulator board is (its port), how the pod is
// connected, whether background mode may be used, how the chip selects are preset after a
// reset (one of four modes, or the user's 26 register values), the pod configuration bits
// for chips that need them, and the user's further register presets. Read from section
// "Hardware" (and "Presets") of the active settings file at start-up and saved by the
// configuration dialogs (shell/hardware_dialog.cpp), which use the save functions here.
//
// Messages go through target_messages.h. Left out: the dialogs themselves, and the board
// choice (simulated or direct ports), which the shell's port access owns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace target {

inline constexpr int kChipSelectRows = 26;
inline constexpr uint16_t kFirstChipSelectOffset = 0xA44;

enum ChipSelectModeCode : uint8_t { kCsUser = 0, kCsIgnore = 1, kCs8Bit = 2, kCs16Bit = 3 };

struct ChipSelectRow {
  uint16_t value = 0;
  bool used = false;   // set by the user
  bool known = false;  // value read from the chip or the settings
};

struct Preset {
  uint8_t size = 1;        // 1, 2 or 4 bytes
  uint32_t value = 0;
  uint32_t mask = 0xFF;    // a 1 bit is a bit to change
  uint8_t space = 1;
  uint32_t address = 0;
  std::string expression;
  std::string comment;
};

struct HardwareConfigState {
  uint16_t emulatorPort = 0x200;
  bool bgndEnabled = true;
  bool podDirect = true;       // pod connected directly (with CLKOUT), not via BERG
  uint8_t chipSelectMode = kCs16Bit;
  uint8_t savedChipSelectMode = kCs16Bit;
  ChipSelectRow rows[kChipSelectRows];
  bool memorySizeKnown = false;
  uint16_t memorySizeK = 0;
  bool presetsEnabled = false;
  std::vector<Preset> presets;
  uint8_t podMode = 3;         // 0 single chip, 1 partially, 2 fully expanded, 3 transparent
  uint32_t podUser[4] = {0x3FFFF, 0x3FFFF, 0x3FFFF, 0x3FFFF};
  uint32_t podMask[4] = {0x30FFF, 0x30CFF, 0x30402, 0x30000};
  uint32_t podForced[4] = {0x3FBFD, 0x1FBFD, 0x0FBFD, 0x0FFFF};
};

HardwareConfigState& HardwareConfig();
void ResetHardwareConfig();

const char* ChipSelectRowName(int row);
const char* ChipSelectModeName(uint8_t mode);  // "User", "Ignore", "8-bit", "16-bit"
const char* PodModeName(uint8_t mode);         // "Single Chip", ... "Transparent"

// Start-up: the miscellaneous setup, the processor, the keys of "Hardware", the port (1
// when it parsed), the pod configuration and the presets.
int LoadHardwareConfig();
// The 26 chip-select keys into the rows (used and known when the text is hexadecimal).
void LoadChipSelectRows();

uint16_t GetEmulatorPort();
// item 1 chip-select mode, 2 background mode enabled, 3 pod connected directly; any other
// item: "GetHdwCfg()" (caption "Internal Error") and 0.
int GetHdwCfg(int item);
// item 2: background mode on or off, sent to the board and saved; any other: "SetHdwCfg()".
void SetHdwCfg(int item, int on);
int BgndEnabled();
void EnableBgnd();
int PresetsEnabled();
void SetMemorySize(uint16_t kilobytes);
int GetMemorySize(uint16_t* kilobytes);

// (user value AND NOT mask) OR (forced bits AND mask) of the current pod mode.
uint32_t GetPodConfigValue();
uint32_t PodValueOfMode(uint8_t mode);

int DetectPod();
void ApplyPodPinAssignment();
void ApplyPresets();

// Saving, as the dialogs do it.
void SaveChipSelectRow(int row);
void SavePodConfig();
void SavePresets();  // rewrites section "Presets" from the list
void SavePresetsEnabled();
// The settings forms of a preset: "%s,%lX,%lX,%d,%d" with its comment, and back (0 when
// fewer than five fields or the expression is no address).
std::string FormatPreset(const Preset& p);
int ParsePreset(const char* text, Preset* p);

// Puts the hardware configuration's entry points into the target layer's hooks.
void InstallHardwareConfigHooks();

}  // namespace target
