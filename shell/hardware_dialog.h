// The hardware configuration dialogs: "HdwConfig" (port, processor, board choice,
// background mode, pod connection, chip-select mode and registers, presets), and below it
// "PodConfig", "PodBits", "OtherPresets" and "PresetEdit"; and the "Setup" dialog of the
// miscellaneous setup. They edit the state of target/hardware_config.h and
// target/misc_setup.h and save it through the functions there.
//
// Left out: reading the settings at start-up (target/), the reset itself (run control).
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace shell {

// Control ids of "HdwConfig".
inline constexpr int kHwProcessor = 170;
inline constexpr int kHwPort = 172;
inline constexpr int kHwDirect = 173;
inline constexpr int kHwBerg = 174;
inline constexpr int kHwBgnd = 175;
inline constexpr int kHwCsUser = 176;  // 176-179 in mode order 0, 1, 2, 3
inline constexpr int kHwRestore = 185;
inline constexpr int kHwReadRegs = 186;
inline constexpr int kHwReset = 187;
inline constexpr int kHwSetRegs = 188;
inline constexpr int kHwMemory = 190;
inline constexpr int kHwIsaBoard = 192;
inline constexpr int kHwPresetEdit = 210;
inline constexpr int kHwPresetsEnabled = 223;
inline constexpr int kHwPodEdit = 224;
inline constexpr int kHwRowCheck = 300;
inline constexpr int kHwRowValue = 330;
// "PodConfig" and "PodBits".
inline constexpr int kPodValue = 225;
inline constexpr int kPodBitsButton = 226;
inline constexpr int kPodMode0 = 228;
inline constexpr int kPodBitOne = 234;  // 234 + 2 * bit; value 0 is 235 + 2 * bit
// "OtherPresets" and "PresetEdit".
inline constexpr int kPresetList = 1050;
inline constexpr int kPresetInsert = 220;
inline constexpr int kPresetEditItem = 1052;
inline constexpr int kPresetDelete = 1053;
inline constexpr int kPresetValue = 212;
inline constexpr int kPresetMask = 213;
inline constexpr int kPresetAddress = 214;
inline constexpr int kPresetRead = 215;
inline constexpr int kPresetSize8 = 223;  // 223-225: 8, 16, 32 bit
inline constexpr int kPresetSpace = 226;
inline constexpr int kPresetComment = 227;
// "Setup".
inline constexpr int kSetupInterval = 1268;
inline constexpr int kSetupStartYes = 1270;
inline constexpr int kSetupLoadYes = 1272;
inline constexpr int kSetupPoke = 1278;
inline constexpr int kSetupPokeAddress = 1279;
inline constexpr int kSetupLimits = 1280;
inline constexpr int kSetupLow = 1281;
inline constexpr int kSetupHigh = 1282;
inline constexpr int kSetupPc = 1283;
inline constexpr int kSetupPcValue = 1284;
inline constexpr int kSetupSp = 1285;
inline constexpr int kSetupSpValue = 1286;
inline constexpr int kSetupScroll = 1180;  // 1180-1184

// 1 normally, 0 when the frame must close.
int HardwareDialog(platform::HWND frame);
platform::BOOL HDWCONFIGDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
// The pod configuration dialog (1 on OK).
int PodConfigDialog(platform::HWND owner);
platform::BOOL PODCONFIGDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
platform::BOOL PODBITSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                              platform::LPARAM lParam);
int PresetsDialog(platform::HWND owner);
platform::BOOL OTHERPRESETSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);
platform::BOOL PRESETEDITDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
// One line of the presets list.
std::string PresetListLine(int index);

int SetupDialog(platform::HWND frame);
platform::BOOL SETUPDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                            platform::LPARAM lParam);

// A hexadecimal field of `bytes` bytes: 1 and the value when it parses and fits.
int ReadHexFieldValue(platform::HWND dialog, int id, int bytes, uint32_t* value);

// The simulated board's pod follows the current chip (when the simulated board is in use).
void ApplyChipToSimulatedBoard();

// The frame commands 590 and 591.
void InstallHardwareCommands();

}  // namespace shell
