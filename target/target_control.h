// Target-level operations between the BDM commands and run control: reset the chip into
// background mode (or let it run), resume or single-step it, break it, plant and remove
// the breakpoint opcode in one program word, reach the on-chip module registers, probe the
// emulator memory, and preset and verify the chip selects that map that memory. Also the
// CPU16 constants run control and the breakpoint table need.
//
// Messages and questions go through target_messages.h; pod detection, the user's chip
// select values and presets through detect_hooks.h. Left out: the emulator state the user
// sees (run control) and the hardware configuration's settings and dialogs.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace target {

inline constexpr uint8_t kCpuFamilyHc16 = 3;
inline constexpr uint16_t kBreakOpcode = 0x37A6;
inline constexpr uint16_t kOpcodeRts = 0x27F7;
inline constexpr uint16_t kOpcodeRti = 0x2777;
inline constexpr uint32_t kModuleBaseAddress = 0x000FF000;
inline constexpr int kBreakRetries = 3;
inline constexpr uint8_t kBreakMessageLimit = 5;

// Module register offsets of the system integration module's chip selects.
inline constexpr uint16_t kRegCspar0 = 0xA44;
inline constexpr uint16_t kRegCspar1 = 0xA46;
inline constexpr uint16_t kRegCsbarbt = 0xA48;
inline constexpr uint16_t kRegCsorbt = 0xA4A;
inline constexpr uint16_t kRegCsbar0 = 0xA4C;
inline constexpr uint16_t kRegCsor0 = 0xA4E;
inline constexpr uint16_t kRegCsbar1 = 0xA50;
inline constexpr uint16_t kRegCsor1 = 0xA52;
inline constexpr uint16_t kRegCsbar2 = 0xA54;
inline constexpr uint16_t kRegCsor2 = 0xA56;

// Which form of the emulator-memory preset was programmed last; the check verifies that.
enum class ChipSelectForm : uint8_t {
  ByteStrobe,     // boot, CS0 and CS1 as byte strobes (the 8-bit form in mode 2)
  Block512K,      // CSBOOT as one 512K block
  Blocks4x256K,   // CSBOOT, CS0-CS2 as four 256K blocks
  Boot256K,       // CSBOOT as one 256K block, CS0-CS2 cleared
};

struct TargetControlState {
  uint32_t moduleBase = kModuleBaseAddress;
  uint8_t bootChoice = 0;  // boot chip select of the last 8/16-bit preset: 0 read-only, 1 writable
  ChipSelectForm form = ChipSelectForm::ByteStrobe;
  int32_t plantedOpcodes = 0;
  uint8_t writeFailures = 0;
  uint8_t restoreFailures = 0;
  bool askingChipSelects = false;
  uint32_t randomState = 0x2545F491u;
};

TargetControlState& TargetControl();
void ResetTargetControl();

int ResetTarget(int run, int checkPod);  // 1 on success
// 0 when the target is not halted, -1 when the link failed to deliver the GO (resynchronised).
int ResumeTarget(int singleStep);
int BreakTarget();                        // TargetInBdm after the attempt
int ReportForcedBreak();                  // 0

int WriteBreakOpcode(uint32_t address, uint16_t* savedWord, int verify);
int RestoreBreakOpcode(uint32_t address, uint16_t savedWord, int verify);
int32_t GetPlantedOpcodeCount();

int CheckChipSelects();
int RestoreChipSelects(int repaint);
int AskRestoreChipSelects(platform::HWND window);

uint32_t GetModuleBase();
int ReadModuleByte(uint16_t offset, uint8_t* byte);
// 1 when the reset status register says the chip's last reset was a power-on: the board
// was switched off and on since the program last reset it (memory and registers lost).
int TargetPowerCycled();
int ReadModuleWord(uint16_t offset, uint16_t* word);
int ReadModuleLong(uint16_t offset, uint32_t* value);
int WriteModuleByte(uint16_t offset, uint8_t byte);
int WriteModuleWord(uint16_t offset, uint16_t word);
int WriteModuleLong(uint16_t offset, uint32_t value);

uint16_t ProbeMemorySize(uint16_t kilobytes);

int GetCpuFamily();
const char* GetCpuName();
int IsBigEndian();
uint16_t GetBreakOpcode();
int GetBreakLength();
int IsReturnOpcode(uint16_t word);
int GetCallLength(uint32_t address);

}  // namespace target
