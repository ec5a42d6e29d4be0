// The program window (class "Program"): target code as disassembled CPU16 instructions,
// one a row, following the PC after every stop, with a cursor row, breakpoint marks,
// operand comments and the PC arrow; scrolling walks over instructions of variable length.
// The most recently activated program window is the current one and alone follows the PC.
// Deliberately left out: the breakpoint table, run control, the assembler's dialog, the
// memory search and the module/function dialogs, reached through program_hooks.h.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"
#include "shell/text_window.h"

namespace views {

// The window's private block: the text-window head first, then its own fields.
struct ProgramWindowState {
  shell::TextWindowState head;
  uint32_t topAddress = 0;      // first row to paint; kept even
  uint32_t savedTop = 0;        // the top address of the last paint
  uint32_t lastRowAddress = 0;  // address of the last row of the last paint
  uint32_t nextAddress = 0;     // the address after the row being formatted
  uint32_t cursorAddress = 0;   // address of the row at the cursor row
  uint32_t followedAddress = 0; // marked as the PC row, normally the PC
  int32_t pcRow = -1;           // row of the followed address in the last paint
  int32_t lastRow = -1;         // index of the last painted row
  uint8_t rescan = 0;           // the next paint starts at the top address
  uint8_t togglePending = 0;    // the next paint toggles a breakpoint at the cursor row
  uint8_t follow = 0;           // the next paint moves the cursor row to the followed row
  uint8_t space = 0;            // program memory
};

struct ProgramWindowsState {
  platform::HWND current = 0;   // the current program window
};
ProgramWindowsState& ProgramWindows();
void ResetProgramWindows();

platform::LRESULT DASMWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                              platform::LPARAM lParam);

// Paint of the window (program_paint.cpp), with the state locked.
void PaintProgramWindow(platform::HWND window, ProgramWindowState& st);
// Moves the window to show address as the followed (PC) row, re-topping it when the
// address is not on screen.
void FollowAddress(platform::HWND window, ProgramWindowState& st, uint32_t address);

// Colours of the cursor highlight.
inline constexpr platform::COLORREF kProgramHighlight = 0x640000;

}  // namespace views
