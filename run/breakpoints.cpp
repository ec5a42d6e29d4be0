// The breakpoint table and its opcode passes. The table is one movable global block; each
// operation locks it, works, and unlocks it again before it returns or shows a message.
//
// Two guards the table adds of its own: an address that already has an entry (even an
// inactive one that could be reused) is always found as that entry, so toggling never
// leaves two entries for one address; and the PC is moved back onto a breakpoint only
// when the register read has not already done so (the PC does not stand on an opcode of
// this stop), so two breakpoints two bytes apart cannot move it back twice.
// Left out: the dialog and the menu commands (breakpoint_dialog.cpp).
#include "run/breakpoints.h"

#include "platform/globalmem.h"
#include "platform/menu.h"
#include "run/run_hooks.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "target/detect_hooks.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"

namespace run {

namespace {

BreakpointState g_bp;

// Locks the table for one operation; null without a table.
class TableLock {
 public:
  TableLock() : entries_(g_bp.table ? static_cast<BreakpointEntry*>(platform::GlobalLock(g_bp.table)) : nullptr) {}
  ~TableLock() {
    if (entries_) platform::GlobalUnlock(g_bp.table);
  }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  BreakpointEntry* get() const { return entries_; }
  explicit operator bool() const { return entries_ != nullptr; }
  BreakpointEntry& operator[](int i) const { return entries_[i]; }

 private:
  BreakpointEntry* entries_;
};

uint32_t CurrentPc() {
  target::EnsureRegistersRead();
  return target::GetPC();
}

// Instructions start on even addresses (the CPU drops bit 0 of every PC it forms). An odd
// address stands for the instruction word holding it: the opcode written there would straddle
// two instructions, corrupt both and never stop the target.
uint32_t InstructionWord(uint32_t address) { return address & ~1u; }

// 1 when the PC stands on an opcode planted for this stop: the register read has then
// already put it back onto the breakpoint.
bool PcOnPlantedOpcode(const TableLock& t, uint32_t pc) {
  if ((g_bp.flags & kBpTempPlanted) && g_bp.tempAddress == pc) return true;
  if (g_bp.tempClearedAt == pc) return true;
  if (!t) return false;
  for (int i = 0; i < kBreakpointCapacity; ++i) {
    if (t[i].state != kBpFree && t[i].savedWord != kNotPlanted && t[i].address == pc) return true;
  }
  return false;
}

int StopBreakpointHook(uint32_t address) { return IsStopBreakpoint(address); }

}  // namespace

BreakpointState& Breakpoints() { return g_bp; }

void ResetBreakpoints() {
  if (g_bp.table) {
    {
      TableLock t;
      for (int i = 0; t && i < kBreakpointCapacity; ++i) {
        if (t[i].expression) platform::GlobalFree(t[i].expression);
      }
    }
    platform::GlobalFree(g_bp.table);
  }
  g_bp = BreakpointState{};
}

int AllocBreakpoints() {
  if (g_bp.table) return 1;
  g_bp.table = platform::GlobalAlloc(platform::GHND, sizeof(BreakpointEntry) * kBreakpointCapacity);
  if (!g_bp.table) {
    g_bp.allocationFailed = true;
    return 0;
  }
  g_bp.allocationFailed = false;
  {
    TableLock t;
    for (int i = 0; t && i < kBreakpointCapacity; ++i) t[i] = BreakpointEntry{};
  }
  g_bp.neverUsed = kBreakpointCapacity;
  g_bp.activeCount = 0;
  g_bp.plantedCount = 0;
  g_bp.flags = kBpEnabled | (g_bp.flags & kBpLimitsOn);
  return 1;
}

int ToggleBreakpoint(uint32_t address, int toggle, platform::HGLOBAL expression) {
  address = InstructionWord(address);
  TableLock t;
  if (!t) return -1;
  int candidate = -1;
  for (int i = 0; i < kBreakpointCapacity; ++i) {
    BreakpointEntry& e = t[i];
    if (e.state != kBpFree && e.address == address) {
      if (!toggle && e.state == kBpInactive) toggle = 1;
      if (toggle) {
        if (e.state == kBpActive) {
          e.state = kBpInactive;
          --g_bp.activeCount;
        } else {
          e.state = kBpActive;
          ++g_bp.activeCount;
        }
        g_bp.flags |= kBpListChanged;
      }
      return i;
    }
    bool slot = e.state == kBpFree || (e.state == kBpInactive && g_bp.neverUsed == 0);
    if (slot && candidate < 0) candidate = i;
  }
  if (candidate < 0) return -1;
  BreakpointEntry& e = t[candidate];
  if (e.state == kBpFree) {
    if (g_bp.neverUsed > 0) --g_bp.neverUsed;
  } else if (e.expression && e.expression != expression) {
    platform::GlobalFree(e.expression);  // the reused entry's old text
  }
  e.address = address;
  e.expression = expression;
  e.state = kBpActive;
  e.savedWord = kNotPlanted;
  ++g_bp.activeCount;
  g_bp.flags |= kBpListChanged;
  return candidate;
}

int PlantBreakpoints() {
  if (!(g_bp.flags & kBpEnabled) || g_bp.activeCount == 0) return 0;
  if (!target::TargetInBdm()) return -1;
  const uint32_t pc = CurrentPc();
  g_bp.tempClearedAt = kNoAddress;
  TableLock t;
  if (!t) return 0;
  int handled = 0;
  int verify = 1;
  for (int i = 0; i < kBreakpointCapacity && handled < g_bp.activeCount; ++i) {
    BreakpointEntry& e = t[i];
    if (e.state != kBpActive) continue;
    ++handled;
    if (e.savedWord != kNotPlanted) continue;
    if (e.address == pc || !InCodeLimits(e.address)) continue;
    uint16_t saved = kNotPlanted;
    const int ok = target::WriteBreakOpcode(e.address, &saved, verify);
    verify = 0;
    if (!ok) {
      const uint32_t address = e.address;
      shell::ErrorBox("Couldn't write breakpoint at %lx", static_cast<unsigned long>(address));
      return -1;
    }
    // A word that already held the opcode was not replaced: nothing to put back later.
    if (saved != kNotPlanted) {
      e.savedWord = saved;
      ++g_bp.plantedCount;
    }
  }
  return 0;
}

int RemoveBreakpoints() {
  if (g_bp.plantedCount <= 0) return 1;
  if (!target::TargetInBdm()) {
    shell::MessageBoxCaption("Attention", "Unable to restore opcodes at the breakpoints!");
    return 1;
  }
  const uint32_t pc = CurrentPc();
  TableLock t;
  if (!t) return 1;
  bool pcSettled = PcOnPlantedOpcode(t, pc);
  const uint32_t back = pc - 2;
  int verify = 1;
  for (int i = 0; i < kBreakpointCapacity && g_bp.plantedCount > 0; ++i) {
    BreakpointEntry& e = t[i];
    if (e.state == kBpFree || e.savedWord == kNotPlanted) continue;
    if (!pcSettled && e.address == back) {
      target::SetPcInImage(back, 0);
      pcSettled = true;
    }
    const int ok = target::RestoreBreakOpcode(e.address, e.savedWord, verify);
    verify = 0;
    if (!ok) break;
    --g_bp.plantedCount;
    e.savedWord = kNotPlanted;
  }
  return 1;
}

int IsBreakpointAt(uint32_t address, int includeLineStarts) {
  const bool tableCounts = (g_bp.flags & kBpEnabled) && (!includeLineStarts || g_bp.plantedCount > 0);
  if (tableCounts) {
    TableLock t;
    for (int i = 0; t && i < kBreakpointCapacity; ++i) {
      if (t[i].state == kBpActive && t[i].address == address) return 1;
    }
  }
  return includeLineStarts ? (IsAddressOnLine(address, 1) ? 1 : 0) : 0;
}

int IsStopBreakpoint(uint32_t address) {
  if ((g_bp.flags & kBpTempPlanted) && g_bp.tempAddress == address) return 1;
  return g_bp.plantedCount > 0 && IsBreakpointAt(address, 1) ? 1 : 0;
}

int SetTempBreakpoint(uint32_t address) {
  address = InstructionWord(address);
  if (!InCodeLimits(address)) {
    shell::MessageBoxCaption("Attention", "A temporary break at %lX\nis outside the code limits!\nSee the Config menu.",
                             static_cast<unsigned long>(address));
    return 0;
  }
  uint16_t saved = kNotPlanted;
  if (!target::WriteBreakOpcode(address, &saved, 1)) {
    shell::MessageBoxCaption("Attention", "Writing a temporary breakpoint at %lX failed.",
                             static_cast<unsigned long>(address));
    return 0;
  }
  g_bp.tempAddress = address;
  g_bp.tempSaved = saved;
  g_bp.tempClearedAt = kNoAddress;
  g_bp.flags |= kBpTempPlanted;
  return 1;
}

void ClearTempBreakpoint() {
  if (!(g_bp.flags & kBpTempPlanted)) return;
  const uint32_t pc = CurrentPc();
  bool settled = false;
  {
    TableLock t;
    settled = PcOnPlantedOpcode(t, pc);
  }
  if (!settled && pc - 2 == g_bp.tempAddress) {
    target::SetPcInImage(g_bp.tempAddress, 0);
  }
  const bool standing = target::GetPC() == g_bp.tempAddress;
  if (target::RestoreBreakOpcode(g_bp.tempAddress, g_bp.tempSaved, 1)) {
    g_bp.flags &= static_cast<uint8_t>(~kBpTempPlanted);
    if (standing) g_bp.tempClearedAt = g_bp.tempAddress;
  }
}

void SetCodeLimits(int on, uint32_t low, uint32_t high) {
  if (on) {
    g_bp.flags |= kBpLimitsOn;
  } else {
    g_bp.flags &= static_cast<uint8_t>(~kBpLimitsOn);
  }
  g_bp.limitLow = low;
  g_bp.limitHigh = high;
}

int InCodeLimits(uint32_t address) {
  if (!(g_bp.flags & kBpLimitsOn)) return 1;
  return address >= g_bp.limitLow && address <= g_bp.limitHigh ? 1 : 0;
}

void DeleteAllBreakpoints() {
  if (!g_bp.table) {
    AllocBreakpoints();
    return;
  }
  RemoveBreakpoints();
  ClearTempBreakpoint();
  // Entries whose words could not be put back keep them, so that a later pass can still
  // restore the program; deleting them now would leave opcodes in the code for good.
  if (g_bp.plantedCount > 0) return;
  g_bp.flags &= static_cast<uint8_t>(~kBpTempPlanted);
  {
    TableLock t;
    for (int i = 0; t && i < kBreakpointCapacity; ++i) {
      if (t[i].expression) platform::GlobalFree(t[i].expression);
      t[i] = BreakpointEntry{};
    }
  }
  g_bp.activeCount = 0;
  g_bp.neverUsed = kBreakpointCapacity;
  g_bp.plantedCount = 0;
  g_bp.flags |= kBpListChanged;
  shell::BroadcastCommand(657, 0);
}

void ToggleBreakpointsEnabled(unsigned menuId) {
  g_bp.flags ^= kBpEnabled;
  if (platform::HMENU menu = shell::Frame().menu) {
    platform::CheckMenuItem(menu, menuId,
                            platform::MF_BYCOMMAND | ((g_bp.flags & kBpEnabled) ? platform::MF_UNCHECKED : platform::MF_CHECKED));
  }
  // The windows' breakpoint marks follow the enabled bit, so they repaint now.
  shell::BroadcastCommand(657, 0);
}

int BreakpointsEnabled() { return (g_bp.flags & kBpEnabled) ? 1 : 0; }
int BreakpointListChanged() { return (g_bp.flags & kBpListChanged) ? 1 : 0; }
void ClearBreakpointListChanged() { g_bp.flags &= static_cast<uint8_t>(~kBpListChanged); }

int GetBreakpointEntry(int index, BreakpointEntry* entry) {
  if (index < 0 || index >= kBreakpointCapacity) return 0;
  TableLock t;
  if (!t || t[index].state == kBpFree) return 0;
  if (entry) *entry = t[index];
  return 1;
}

int FlipBreakpoint(int index) {
  if (index < 0 || index >= kBreakpointCapacity) return 0;
  TableLock t;
  if (!t || t[index].state == kBpFree) return 0;
  if (t[index].state == kBpActive) {
    t[index].state = kBpInactive;
    --g_bp.activeCount;
  } else {
    t[index].state = kBpActive;
    ++g_bp.activeCount;
  }
  g_bp.flags |= kBpListChanged;
  return 1;
}

int FreeBreakpoint(int index) {
  if (index < 0 || index >= kBreakpointCapacity) return 0;
  TableLock t;
  if (!t || t[index].state == kBpFree) return 0;
  // A planted word is never dropped: the entry is freed only while nothing is planted.
  if (t[index].savedWord != kNotPlanted) return 0;
  if (t[index].state == kBpActive) --g_bp.activeCount;
  if (t[index].expression) platform::GlobalFree(t[index].expression);
  t[index] = BreakpointEntry{};
  g_bp.flags |= kBpListChanged;
  return 1;
}

void InstallBreakpointHooks() { target::TargetHookRegistry().hooks.isStopBreakpoint = StopBreakpointHook; }

}  // namespace run
