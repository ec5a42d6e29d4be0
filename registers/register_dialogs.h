// The peripheral register dialogs ("RegGroups", "RegList", "EditReg", "Edit8Bits",
// "Edit16Bits", "Edit32Bits") and the frame commands 503 and 536 that lead to them.
// Left out: reading and writing the registers (register_defs.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "registers/register_defs.h"

namespace registers {

inline constexpr int kGroupList = 1197;
inline constexpr int kRegList = 1199;
inline constexpr int kRegSelect = 1200;
inline constexpr int kEditRegLabel = 1201;
inline constexpr int kEditRegValue = 1202;
inline constexpr int kEditRegBits = 1211;
inline constexpr int kEditRegNew = 1212;
inline constexpr int kEditRegWrite = 1213;
inline constexpr int kBitsWrite = 1215;
inline constexpr int kBitBox = 1220;  // 1220 is the most significant bit

// The bit dialog for a mask: 8 for exactly 0xFF, 32 for exactly 0xFFFFFFFF, else 16.
int BitDialogWidth(uint32_t mask);
const char* BitDialogTemplate(uint32_t mask);
// "Offset %3X:\t%-8s\t%s\t%-.50s" with the value (starred when it cannot be read).
std::string RegListLine(ElementHandle reg);
uint32_t PendingBits();
// "Write value": the typed text as a hexadecimal value within the mask (else 8004/8103),
// written with read-back. 0 when refused.
int WriteRegisterText(ElementHandle reg, const std::string& typed);  // the open bit dialog's value (tests)

int RegisterGroupsDialog(platform::HWND owner);
platform::BOOL REGISTERGROUPDLGPROC(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM);
platform::BOOL SPECIALREGISTERDLGPROC(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM);
platform::BOOL EDITREGDLGPROC(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM);
platform::BOOL EDITBITSDLGPROC(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM);

// The symbol database's hooks and the commands 503 and 536.
void InstallRegisterCommands();

}  // namespace registers
