// The fill and move-block dialogs and their loops. Both poll the abort box on long runs and
// stop where the user broke in, saying where; both retry a failed access once the chip
// selects have been looked at, since a wrongly set chip select is the usual cause.
// Deliberately left out: the field readers (memory_fields.cpp) and the search
// (memory_search.cpp).
#include <cstdio>
#include <map>
#include <string>

#include "expr/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/abort_box.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "views/memory_commands.h"
#include "views/memory_window.h"

namespace views {

using namespace platform;

namespace {

// Writes a repeated pattern over a range of target memory, or copies a block byte by byte, each
// driven by its own modal dialog. The dialog procedure notes the opening window when it starts,
// and OK runs the whole operation inside the message, with the shared busy flag set so that a
// second one cannot begin. Only a completed run or Cancel ends the dialog; after an error or a
// user break it stays open for another try. Once a loop has started, command 657 is broadcast
// however it ended, since part of the memory may have changed.
constexpr int kFillHelp = 1034;
constexpr int kMoveHelp = 1038;
constexpr int kHelpButton = 998;
// The box opens only when the end lies more than this above the start: from 0, an end of 500
// hexadecimal runs without it and 501 opens it.
constexpr uint32_t kFillAbortThreshold = 0x500;
constexpr uint32_t kFillPollStep = 0x4000;
constexpr uint32_t kMovePollStep = 4096;
constexpr int kFillWriteTries = 3;  // the write and two retries

// The fill and move dialogs share this map, as the dialog handle is the key. Entries are removed
// when a dialog ends, so a handle used again later cannot find an old owner.
std::map<HWND, HWND>& Owners() {
  static std::map<HWND, HWND> owners;  // dialog -> the window that opened it
  return owners;
}

void StoreFillHistory(HWND dialog, int addCurrent) {
  StorePatternHistory(dialog, MemoryCommands().fillHistory, addCurrent);
}

// 1 when the fill completed; the dialog stays open otherwise.
int Fill(HWND dialog, HWND window) {
  uint32_t start = 0, end = 0;
  // Range and pattern are both read before the first write, so a mistake in either field leaves
  // the target memory untouched.
  if (!ReadRange(dialog, kRangeStart, &start, &end)) return 0;
  uint8_t pattern[kFillPatternMax];
  int length = ReadPattern(dialog, kPatternField, pattern, kFillPatternMax);
  if (length == 0) return 0;
  // The fill goes to the address space of the window that opened the dialog; Move works in data
  // space only.
  const uint8_t space = WindowSpace(window);
  const bool withBox = end > start + kFillAbortThreshold;
  if (withBox) shell::OpenAbortBox(2205, 0);
  int done = 1;
  // The address has 64 bits so that a fill up to FFFFFFFF can end: it steps to 100000000, which is
  // above the end, where 32 bits would wrap to 0 and go on.
  for (uint64_t address = start; address <= end;) {
    uint64_t left = uint64_t{end} - address + 1;
    // The last write is cut to what is left of the range. From 100 to 109 with a 4-byte pattern,
    // the writes are 4, 4 and 2 bytes long.
    uint16_t n = static_cast<uint16_t>(left < static_cast<uint64_t>(length) ? left : static_cast<uint64_t>(length));
    const uint32_t at = static_cast<uint32_t>(address);
    bool written = false;
    // A write counts only when all n bytes were written. The chip-select question comes before
    // each retry and not before the first try, so it is asked at most twice for one address.
    for (int attempt = 0; attempt < kFillWriteTries && !written; ++attempt) {
      if (attempt) target::AskRestoreChipSelects(dialog);
      written = target::WriteTargetBlock(space, at, pattern, n) == n;
    }
    if (!written) {
      if (withBox) shell::CloseAbortBox();
      shell::StringMessage(8007, 8104, static_cast<unsigned long>(at));
      SetFocus(GetDlgItem(dialog, kRangeStart));
      done = 0;
      break;
    }
    address += n;
    // Tested after the step, so the address shown is the next one to fill. With a 4-byte pattern
    // from 1000, the first poll comes when the address reaches 4000.
    if (withBox && address % kFillPollStep == 0) {
      char text[32];
      std::snprintf(text, sizeof text, "Address: %8lX", static_cast<unsigned long>(address));
      if (shell::PollUserAbort(text)) {
        shell::CloseAbortBox();
        shell::MessageBoxCaption("Attention", "Fill incomplete.\nBroken by user at %lX", static_cast<unsigned long>(address));
        done = 0;
        break;
      }
    }
  }
  if (withBox) shell::CloseAbortBox();
  // Sent after a failure or a break too, because the blocks before that point have already been
  // written.
  shell::BroadcastCommand(657, 0);
  return done;
}

// 1 when the block was moved; the dialog stays open otherwise.
int Move(HWND dialog) {
  uint32_t start = 0, end = 0;
  if (!ReadRange(dialog, kRangeStart, &start, &end)) return 0;
  char text[128] = "";
  GetDlgItemText(dialog, kPatternField, text, sizeof text);
  uint32_t destination = 0;
  // Window 0 together with an address makes this store the value without sending a command to a
  // window.
  if (!ShowAddressExpression(0, text, &destination)) {
    shell::ErrorBox("Invalid destination address");
    SetFocus(GetDlgItem(dialog, kPatternField));
    return 0;
  }
  // Source and destination are the same, so nothing is copied; returning 0 leaves the dialog open.
  if (destination == start) return 0;
  // The end is inclusive, hence the + 1, and 64 bits are needed because the full range 0 to
  // FFFFFFFF holds 100000000 bytes.
  const uint64_t count = uint64_t{end} - start + 1;
  // Copying away from the destination keeps an overlapping destination intact: from the top
  // down when moving up, from the bottom up when moving down.
  const bool up = destination > start;
  shell::OpenAbortBox(2206, 0);
  int done = 1;
  for (uint64_t i = 0; i < count; ++i) {
    // Moving 100-103 to 102 takes the offsets 3, 2, 1, 0, so 103 goes to 105 first. Starting at
    // offset 0 would overwrite 102 with the byte from 100 before 102 had been read.
    uint64_t k = up ? count - 1 - i : i;
    uint32_t from = static_cast<uint32_t>(start + k);
    uint32_t to = static_cast<uint32_t>(destination + k);
    uint8_t byte = 0;
    if (!target::ReadTargetByte(target::kSpaceData, from, &byte)) {
      shell::CloseAbortBox();
      shell::StringMessage(8006, 8105, static_cast<unsigned long>(from));
      done = 0;
      break;
    }
    if (!target::WriteTargetByte(target::kSpaceData, to, byte)) {
      shell::CloseAbortBox();
      shell::StringMessage(8007, 8105, static_cast<unsigned long>(from));
      done = 0;
      break;
    }
    // Counting i + 1 puts the first poll after 4096 copied bytes instead of before any progress.
    if ((i + 1) % kMovePollStep == 0) {
      char progress[40];
      std::snprintf(progress, sizeof progress, "%lX => %lX", static_cast<unsigned long>(from), static_cast<unsigned long>(to));
      if (shell::PollUserAbort(progress)) {
        shell::CloseAbortBox();
        shell::MessageBoxCaption("Move Block", "Aborted by user at source address %lX", static_cast<unsigned long>(from));
        done = 0;
        break;
      }
    }
  }
  // Each failing path has already closed the box, so that its message is not shown behind it; only
  // a completed copy still has it open.
  if (done) shell::CloseAbortBox();
  shell::BroadcastCommand(657, 0);
  return done;
}

bool Busy() { return MemoryCommands().busy; }

}  // namespace

// Carries the fill dialog from opening to end. The pattern history is taken out of the shared
// state on opening and put back on OK or Cancel, with the current pattern added only after a
// completed fill.
BOOL FILLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND window = static_cast<HWND>(lParam);
      Owners()[dialog] = window;
      // Cleared on opening, so that a caller watching these flags does not see how an earlier
      // dialog ended.
      MemoryCommands().dialogEnded = false;
      MemoryCommands().dialogOk = false;
      SetWindowText(dialog, "Fill memory");
      InitRangeFields(dialog, window, 1);
      HGLOBAL& list = MemoryCommands().fillHistory;
      expr::LoadHistory(dialog, kPatternField, list, 1);
      // The list is a reference, so this clears the handle in the shared state and
      // StorePatternHistory will not free it a second time.
      list = 0;
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK) {
        // An OK that arrives while an operation is running is swallowed; otherwise it would start
        // a second loop inside the first.
        if (Busy()) return TRUE;
        MemoryCommands().busy = true;
        int done = Fill(dialog, Owners()[dialog]);
        MemoryCommands().busy = false;
        if (done) {
          // The history is saved while the dialog still exists, since it is read from the dialog's
          // pattern field.
          StoreFillHistory(dialog, 1);
          Owners().erase(dialog);
          EndMemoryDialog(dialog, 1);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        StoreFillHistory(dialog, 0);
        Owners().erase(dialog);
        EndMemoryDialog(dialog, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kFillHelp);
        return TRUE;
      }
      return FALSE;
    }
    // Covers a dialog destroyed without OK or Cancel. After either of those the entry is already
    // gone and erasing it again has no effect.
    case WM_DESTROY:
      Owners().erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

// Follows the same course as the fill dialog but keeps no history: its pattern field holds the
// destination address, which Move reads itself.
BOOL MOVEBLOCKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND window = static_cast<HWND>(lParam);
      Owners()[dialog] = window;
      MemoryCommands().dialogEnded = false;
      MemoryCommands().dialogOk = false;
      InitRangeFields(dialog, window, 1);
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK) {
        if (Busy()) return TRUE;
        MemoryCommands().busy = true;
        int done = Move(dialog);
        MemoryCommands().busy = false;
        if (done) {
          // The owner is fetched before its entry is erased, because it is still needed once the
          // dialog has ended.
          HWND owner = Owners()[dialog];
          Owners().erase(dialog);
          EndMemoryDialog(dialog, 1);
          // The owner may have been closed in the meantime, so it is checked before being asked to
          // repaint.
          if (owner && IsWindow(owner)) InvalidateRect(owner, nullptr, FALSE);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        Owners().erase(dialog);
        EndMemoryDialog(dialog, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kMoveHelp);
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

// Uses the "SearchMem" template, which FILLDLGPROC retitles. The frame is the dialog's parent,
// while the window whose caret and address space matter travels in the last argument. Returns 0 at
// once while an operation is running.
int OpenFillDialog(HWND window) {
  if (MemoryCommands().busy) return 0;
  return DialogBoxParam(shell::Frame().instance, "SearchMem", shell::Frame().frame, FILLDLGPROC,
                        static_cast<LPARAM>(window)) == 1;
}

// Returns 1 only when the dialog ended with result 1, which MOVEBLOCKDLGPROC gives after a
// completed move; Cancel gives 0.
int OpenMoveDialog(HWND window) {
  if (MemoryCommands().busy) return 0;
  return DialogBoxParam(shell::Frame().instance, "MoveBlock", shell::Frame().frame, MOVEBLOCKDLGPROC,
                        static_cast<LPARAM>(window)) == 1;
}

}  // namespace views
