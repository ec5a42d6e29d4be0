// The user's breakpoint table and the opcode passes around each run: up to 100 software
// breakpoints (the BGND opcode written over a program word), planted before the target
// runs and removed when it stops; the one temporary breakpoint of the "go to" commands;
// the code limits that keep opcodes out of memory that is not code; and the questions the
// register read and the windows ask ("is there a breakpoint here?").
//
// The table lives in one movable global block that is locked only inside each operation.
// Left out: the Breakpoints dialog and the menu commands (breakpoint_dialog.h), and the
// breakpoints source-line stepping plants (they belong to the line tables).
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace run {

inline constexpr int kBreakpointCapacity = 100;
inline constexpr uint16_t kNotPlanted = 0x37A6;  // saved word of an entry with no opcode planted

// Entry states.
inline constexpr uint8_t kBpFree = 0;
inline constexpr uint8_t kBpInactive = 1;
inline constexpr uint8_t kBpActive = 2;

// Flags byte.
inline constexpr uint8_t kBpListChanged = 0x01;
inline constexpr uint8_t kBpEnabled = 0x02;
inline constexpr uint8_t kBpTempPlanted = 0x04;
inline constexpr uint8_t kBpLimitsOn = 0x10;

struct BreakpointEntry {
  uint8_t state = kBpFree;
  uint32_t address = 0;
  uint16_t savedWord = kNotPlanted;
  platform::HGLOBAL expression = 0;  // the address as the user typed it, or 0
};

inline constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

struct BreakpointState {
  platform::HGLOBAL table = 0;  // kBreakpointCapacity entries
  bool allocationFailed = false;
  uint8_t neverUsed = kBreakpointCapacity;  // entries not taken since the table was cleared
  uint8_t activeCount = 0;
  int32_t plantedCount = 0;  // opcodes of the table in the target now
  uint8_t flags = 0;
  uint32_t limitLow = 0;
  uint32_t limitHigh = 0xFFFFFFFFu;
  uint32_t tempAddress = 0;
  uint16_t tempSaved = kNotPlanted;
  // The temporary breakpoint restored by this stop while the PC stood on it, so the
  // table pass does not move the PC back a second time.
  uint32_t tempClearedAt = kNoAddress;
};

BreakpointState& Breakpoints();
// Frees the table and its expressions and returns to the state before start-up (tests).
void ResetBreakpoints();

// 1/0. Allocates the zeroed table with every saved word "not planted", breakpoints enabled.
int AllocBreakpoints();

// Entry index, or -1 when no slot is left (or there is no table).
int ToggleBreakpoint(uint32_t address, int toggle, platform::HGLOBAL expression);
// 0, or -1 when an opcode could not be written or the target is not halted.
int PlantBreakpoints();
// 1. Puts back every planted word; moves the PC back onto a breakpoint it stopped on.
int RemoveBreakpoints();

int IsBreakpointAt(uint32_t address, int includeLineStarts);
int IsStopBreakpoint(uint32_t address);

// 1/0; a refusal has been shown to the user.
int SetTempBreakpoint(uint32_t address);
void ClearTempBreakpoint();

void SetCodeLimits(int on, uint32_t low, uint32_t high);
int InCodeLimits(uint32_t address);

void DeleteAllBreakpoints();
void ToggleBreakpointsEnabled(unsigned menuId);
int BreakpointsEnabled();
int BreakpointListChanged();
void ClearBreakpointListChanged();

// Copy of entry index; 1 when the index is valid and the entry is in use.
int GetBreakpointEntry(int index, BreakpointEntry* entry);
// The entry's state changes from the dialog: flip active/inactive, or free it. 1 when done.
int FlipBreakpoint(int index);
int FreeBreakpoint(int index);

// The table's own opinion of the stop breakpoint, for the target layer's hook.
void InstallBreakpointHooks();

}  // namespace run
