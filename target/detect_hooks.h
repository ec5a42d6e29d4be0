// Entry points this layer calls in layers above or beside it that are wired in later: pod
// and CPU detection (hardware configuration and chip table), the breakpoint table's "is
// this a stop breakpoint" question (run control), and the hardware-configuration pieces
// that belong to its settings and dialogs (enabling background mode for good, the user's
// chip-select values, the emulator memory size, pod pin assignment and the presets).
//
// Each entry point works without its hook: detection succeeds, no address is a stop
// breakpoint, background mode is enabled in the in-memory configuration, no user
// chip-select register is filled in, the memory size is only kept here, and there is
// nothing to assign or preset.
#pragma once
#include <cstdint>

namespace target {

inline constexpr int kUserChipSelectRows = 26;

struct TargetHooks {
  int (*detectPod)() = nullptr;  // 1 when pod and CPU were recognised
  int (*isStopBreakpoint)(uint32_t address) = nullptr;
  void (*enableBgndSetting)() = nullptr;  // store background mode enabled and save it
  // Row i (0-25) of the user chip-select table: 1 and *value when the user filled it in.
  int (*userChipSelect)(int row, uint16_t* value) = nullptr;
  const char* (*userChipSelectName)(int row) = nullptr;
  void (*setMemorySize)(uint16_t kilobytes) = nullptr;
  void (*applyPodPinAssignment)() = nullptr;
  void (*applyPresets)() = nullptr;  // called only when presets are enabled
};

struct TargetHookState {
  TargetHooks hooks;
  uint16_t memorySizeK = 0;  // last size reported by the memory probe
  bool memorySizeKnown = false;
};

TargetHookState& TargetHookRegistry();
void ResetTargetHooks();

int DetectPodAndCpu();
int IsStopBreakpointHook(uint32_t address);
void EnableBgndInConfig();
int GetUserChipSelect(int row, uint16_t* value);
const char* UserChipSelectName(int row);
void ReportMemorySize(uint16_t kilobytes);
// The emulator memory size last reported, in bytes; 1 MB while none was (or a zero size),
// so the windows and the memory search still cover a full address space.
uint32_t ReportedMemoryBytes();
void ApplyPodPinAssignmentHook();
void ApplyPresetsHook();

}  // namespace target
