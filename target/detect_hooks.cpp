// Forwarding to the late-wired entry points; see detect_hooks.h for what each does alone.
#include "target/detect_hooks.h"

#include "target/hardware_config.h"

namespace target {
namespace {
TargetHookState g_hooks;

// The register names of the user chip-select table, in row order (row i is the module
// register at offset 0xA44 + 2 * i).
const char* const kChipSelectNames[kUserChipSelectRows] = {
    "CSPAR0", "CSPAR1", "CSBARBT", "CSORBT", "CSBAR0", "CSOR0",  "CSBAR1", "CSOR1",  "CSBAR2",
    "CSOR2",  "CSBAR3", "CSOR3",   "CSBAR4", "CSOR4",  "CSBAR5", "CSOR5",  "CSBAR6", "CSOR6",
    "CSBAR7", "CSOR7",  "CSBAR8",  "CSOR8",  "CSBAR9", "CSOR9",  "CSBAR10", "CSOR10"};
}  // namespace

TargetHookState& TargetHookRegistry() { return g_hooks; }
// Clears the remembered memory size along with the wired functions, so ReportedMemoryBytes falls
// back to 1 MB until the next report.
void ResetTargetHooks() { g_hooks = TargetHookState{}; }

int DetectPodAndCpu() { return g_hooks.hooks.detectPod ? g_hooks.hooks.detectPod() : 1; }

int IsStopBreakpointHook(uint32_t address) {
  return g_hooks.hooks.isStopBreakpoint ? g_hooks.hooks.isStopBreakpoint(address) : 0;
}

void EnableBgndInConfig() {
  if (g_hooks.hooks.enableBgndSetting) {
    g_hooks.hooks.enableBgndSetting();
  } else {
    HardwareConfig().bgndEnabled = true;
  }
}

int GetUserChipSelect(int row, uint16_t* value) {
  // The range check runs before the hook, so the hook only sees rows 0-25; on this early return
  // *value is left untouched.
  if (row < 0 || row >= kUserChipSelectRows || !g_hooks.hooks.userChipSelect) return 0;
  return g_hooks.hooks.userChipSelect(row, value);
}

// A bad row gives an empty string, not null. Without a hook, row 4 gives CSBAR0, the register at
// 0xA44 + 8 = 0xA4C.
const char* UserChipSelectName(int row) {
  if (row < 0 || row >= kUserChipSelectRows) return "";
  if (g_hooks.hooks.userChipSelectName) return g_hooks.hooks.userChipSelectName(row);
  return kChipSelectNames[row];
}

void ReportMemorySize(uint16_t kilobytes) {
  // Stored before the hook runs, so a hook that calls ReportedMemoryBytes already gets the new
  // size.
  g_hooks.memorySizeK = kilobytes;
  g_hooks.memorySizeKnown = true;
  if (g_hooks.hooks.setMemorySize) g_hooks.hooks.setMemorySize(kilobytes);
}

uint32_t ReportedMemoryBytes() {
  // Widened to 32 bits before scaling: 512 gives 524288, and even 65535 gives 67107840 without
  // overflow.
  uint32_t kilobytes = g_hooks.memorySizeKnown && g_hooks.memorySizeK ? g_hooks.memorySizeK : 1024;
  return kilobytes * 1024u;
}

void ApplyPodPinAssignmentHook() {
  if (g_hooks.hooks.applyPodPinAssignment) g_hooks.hooks.applyPodPinAssignment();
}

// Does not test whether presets are enabled; that check is left to the caller.
void ApplyPresetsHook() {
  if (g_hooks.hooks.applyPresets) g_hooks.hooks.applyPresets();
}

}  // namespace target
