// The memory window (class "Data") and the shadow-RAM window (class "ShadowRam"): rows of
// target memory in one of thirteen display formats with a block caret over the units, the
// edit of the unit under the caret, the format popup, the memory-space choice, the clipboard
// copy and the layout keys addr/space/fmt. The shadow window is the same window bound to
// the pod bus (space 6), which can be read while the target runs.
// Deliberately left out: the fill, search and move commands and the address expressions
// (memory_commands.h), and the run-time poke queue itself, reached through a hook.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "shell/text_window.h"

namespace views {

inline constexpr int kMemoryAddressColumn = 8;  // six address digits, ":" and a blank

// The window's private block: the text-window head first (its top is the top address, its
// row step the bytes per row, its line-end column the end column), then its own fields.
struct MemoryWindowState {
  shell::TextWindowState head;
  uint32_t originalAddress = 0;  // the address command 656 last moved the window to
  uint8_t space = 1;
  uint8_t format = 5;
  uint8_t shadow = 0;            // a shadow-RAM window
};

platform::LRESULT MEMORYWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
platform::LRESULT SHADOWWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

// The run-time poke of the shadow window (address, value, size 0 byte / 1 word / 2 long):
// 1 when queued. Until the setup installs its queue, nothing is queued (0).
using QueuePokeFn = int (*)(uint32_t address, uint32_t value, int size);
void SetQueuePokeHook(QueuePokeFn fn);
int QueuePokeThroughHook(uint32_t address, uint32_t value, int size);

// Units per row of a window (the text-window base lays them out: 1, 2, 4, 8 or 16).
int MemoryUnitsPerRow(const MemoryWindowState& st);

// The address of the unit under the caret.
uint32_t MemoryCaretAddress(const MemoryWindowState& st);
// The caret (or cursor) address of any child window: a memory window's caret, a program
// window's cursor row; 0 for other windows.
uint32_t WindowCaretAddress(platform::HWND window);
// The memory space a window works in: its own for a memory window, else data memory.
uint8_t WindowSpace(platform::HWND window);

// The rows shown, formatted as painted, each followed by "\r\n", stopping before 65510 bytes.
std::string MemoryWindowText(platform::HWND window);
// One row as painted (without the padding), for the console.
std::string MemoryWindowRow(platform::HWND window, int row);

// The edit dialog ("Input"): the value for the unit at the caret, the first character typed
// (13 for Enter: the current unit is shown). 1 when a value was written or queued.
int OpenInputDialog(platform::HWND window, char first);
platform::BOOL INPUTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                            platform::LPARAM lParam);
// The write of a value at an address by unit size with read-back and the chip-select retries;
// 1 when it holds, else the failure box has been shown.
int WriteUnitChecked(uint8_t space, uint32_t address, int bytes, uint64_t value);

// The "Spaces" dialog for a memory window; 1 after OK.
int OpenSpacesDialog(platform::HWND window);
platform::BOOL SPACESDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);

// The paint (memory_paint.cpp), with the state locked.
void PaintMemoryWindow(platform::HWND window, MemoryWindowState& st);
// The rows of the window from its top, as painted (not padded).
std::vector<std::string> MemoryRows(const MemoryWindowState& st, int rows);

// The window's block locked for one message; null for a window of another class.
MemoryWindowState* LockMemoryWindow(platform::HWND window);
void UnlockMemoryWindow(platform::HWND window);

void ResetInputHistory();
void ResetMemoryWindows();  // the poke hook back to "not queued", the input history emptied

}  // namespace views
