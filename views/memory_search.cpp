// The memory search: the "SearchMem" dialog, the search through data memory in overlapping
// windows in either direction, and search next and previous from a window's caret. Each
// window read is one short block read, so a search can be broken off between any two.
// Deliberately left out: the field readers (memory_fields.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "expr/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "shell/abort_box.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "target/detect_hooks.h"
#include "target/target_memory.h"
#include "views/memory_commands.h"
#include "views/memory_format.h"
#include "views/memory_window.h"

namespace views {

using namespace platform;

namespace {

constexpr int kSearchHelp = 1036;
constexpr int kHelpButton = 998;
constexpr uint32_t kWindowExtra = 16;
constexpr uint32_t kAbortBoxWindows = 16000;
constexpr uint32_t kPollForward = 8192;
constexpr uint32_t kPollBackward = 4096;

MemoryCommandsState g_commands;

std::map<HWND, HWND>& Owners() {
  static std::map<HWND, HWND> owners;
  return owners;
}

// Counts the windows read; opens the abort box at the 16000th and polls it after that.
// True when the user broke off.
bool Aborted(uint32_t windows, bool forward) {
  if (windows < kAbortBoxWindows) return false;
  if (windows == kAbortBoxWindows) {
    shell::OpenAbortBox(2207, 0);
    return false;
  }
  uint32_t every = forward ? kPollForward : kPollBackward;
  if ((windows - kAbortBoxWindows) % every != 0) return false;
  return shell::PollUserAbort(nullptr) != 0;
}

bool MatchAt(const uint8_t* window, const std::vector<uint8_t>& pattern) {
  return std::memcmp(window, pattern.data(), pattern.size()) == 0;
}

// The address of the first match from the record's current address, or false.
bool SearchForward(SearchRecord& r, uint32_t* found) {
  const uint64_t length = r.pattern.size();
  uint64_t address = r.current;
  // A repeated search moves on from the last hit; so does one that stands on a hit at the
  // start address itself, which would otherwise be found again and again.
  if (r.current != r.start || (r.hit && r.lastHit == r.current)) ++address;
  std::vector<uint8_t> buffer(length + kWindowExtra);
  for (uint32_t windows = 1;; ++windows) {
    if (address > r.end) return false;
    uint64_t left = uint64_t{r.end} - address + 1;
    uint64_t size = std::min<uint64_t>(length + kWindowExtra, left);
    if (size < length) return false;
    if (target::ReadTargetBlock(target::kSpaceData, static_cast<uint32_t>(address), buffer.data(),
                                static_cast<uint16_t>(size)) != size) {
      return false;
    }
    for (uint64_t off = 0; off + length <= size; ++off) {
      if (MatchAt(buffer.data() + off, r.pattern)) {
        *found = static_cast<uint32_t>(address + off);
        return true;
      }
    }
    address += size - length + 1;
    if (Aborted(windows, true)) return false;
  }
}

// The highest match lying wholly below the record's current address, or false.
bool SearchBackward(SearchRecord& r, uint32_t* found) {
  const uint64_t length = r.pattern.size();
  uint64_t high = r.current;  // the window ends just below this address
  std::vector<uint8_t> buffer(length + kWindowExtra);
  for (uint32_t windows = 1;; ++windows) {
    if (high <= r.start) return false;
    uint64_t size = std::min<uint64_t>(length + kWindowExtra, high - r.start);
    if (size < length) return false;
    uint64_t low = high - size;
    if (target::ReadTargetBlock(target::kSpaceData, static_cast<uint32_t>(low), buffer.data(),
                                static_cast<uint16_t>(size)) != size) {
      return false;
    }
    for (uint64_t off = size - length + 1; off-- > 0;) {
      if (MatchAt(buffer.data() + off, r.pattern)) {
        *found = static_cast<uint32_t>(low + off);
        return true;
      }
    }
    high = low + length - 1;
    if (Aborted(windows, false)) return false;
  }
}

uint32_t DefaultSearchLength() { return target::ReportedMemoryBytes() - 1; }

void StoreSearchHistory(HWND dialog, int addCurrent) {
  StorePatternHistory(dialog, g_commands.searchHistory, addCurrent);
}

// The dialog's OK: a new record from the fields and a forward search. False when a field
// was wrong (the dialog stays open).
bool StartSearch(HWND dialog, HWND window) {
  uint32_t start = 0, end = 0;
  if (!ReadRange(dialog, kRangeStart, &start, &end)) return false;
  uint8_t pattern[kSearchPatternMax];
  int length = ReadPattern(dialog, kPatternField, pattern, kSearchPatternMax);
  if (length == 0) return false;
  const int forward = g_commands.nextSearchForward;
  g_commands.record = SearchRecord{};
  // Backward from the end: a match must lie wholly below the current address.
  g_commands.record.current = forward ? start : (end == 0xFFFFFFFFu ? end : end + 1);
  g_commands.record.start = start;
  g_commands.record.end = end;
  g_commands.record.pattern.assign(pattern, pattern + length);
  g_commands.haveRecord = true;
  StoreSearchHistory(dialog, 1);
  Owners().erase(dialog);
  EndMemoryDialog(dialog, 1);
  MemorySearch(window, g_commands.record, forward);
  return true;
}

}  // namespace

MemoryCommandsState& MemoryCommands() { return g_commands; }

void EndMemoryDialog(HWND dialog, int result) {
  g_commands.dialogEnded = true;
  g_commands.dialogOk = result == 1;
  EndDialog(dialog, result);
}

void ResetMemoryCommands() {
  if (g_commands.fillHistory) GlobalFree(g_commands.fillHistory);
  if (g_commands.searchHistory) GlobalFree(g_commands.searchHistory);
  g_commands = MemoryCommandsState{};
  Owners().clear();
}

int MemorySearch(HWND window, SearchRecord& record, int forward) {
  if (record.pattern.empty()) return 0;
  uint32_t found = 0;
  bool hit = forward ? SearchForward(record, &found) : SearchBackward(record, &found);
  shell::CloseAbortBox();
  record.hit = hit;
  if (!hit) {
    record.current = forward ? record.end : record.start;
    shell::MessageBoxCaption("Memory search", "Pattern not found");
    return 0;
  }
  record.lastHit = found;
  record.current = forward ? found + 1 : found - 1;
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(found));
  if (window) SendMessage(window, WM_COMMAND, 664, reinterpret_cast<LPARAM>(text));
  return 1;
}

int SearchAgain(HWND window, unsigned command, uint32_t caretAddress) {
  if (!g_commands.haveRecord) {
    MessageBeep(0);
    return 0;
  }
  SearchRecord& r = g_commands.record;
  const bool forward = command == 518 || command == 769;
  r.current = caretAddress;
  // A hit at an odd address in a word format puts the caret on the word that holds it; from
  // there the search would find the same hit again, so it starts from the hit itself.
  if (forward && r.hit && caretAddress < r.lastHit) {
    int unit = 1;
    if (MemoryWindowState* st = LockMemoryWindow(window)) {
      unit = GetMemoryFormat(st->format).bytes;
      UnlockMemoryWindow(window);
    }
    if (r.lastHit - caretAddress < static_cast<uint32_t>(unit)) r.current = r.lastHit;
  }
  return MemorySearch(window, r, forward ? 1 : 0);
}

BOOL SEARCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND window = static_cast<HWND>(lParam);
      Owners()[dialog] = window;
      MemoryCommands().dialogEnded = false;
      MemoryCommands().dialogOk = false;
      SetWindowText(dialog, "Search Memory");
      InitRangeFields(dialog, window, DefaultSearchLength());
      expr::LoadHistory(dialog, kPatternField, g_commands.searchHistory, 1);
      g_commands.searchHistory = 0;
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK) {
        if (g_commands.busy) return TRUE;
        g_commands.busy = true;
        StartSearch(dialog, Owners()[dialog]);
        g_commands.busy = false;
        return TRUE;
      }
      if (id == IDCANCEL) {
        StoreSearchHistory(dialog, 0);
        Owners().erase(dialog);
        EndMemoryDialog(dialog, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kSearchHelp);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      Owners().erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

int OpenSearchDialog(HWND window) {
  if (g_commands.busy) return 0;
  return DialogBoxParam(shell::Frame().instance, "SearchMem", shell::Frame().frame, SEARCHDLGPROC,
                        static_cast<LPARAM>(window)) == 1;
}

}  // namespace views
