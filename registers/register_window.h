// The CPU register window (class "Registers"): one row per shown CPU16 register with its
// value, the values changed at the last stop marked (and highlighted with the red
// component of the colours inverted), and the "EditRegister" dialog that takes a new value
// for the register at the caret row, opened by Enter, a double click, the local menu or a
// hexadecimal digit typed on the row.
// Deliberately left out: the peripheral register-group dialogs, and reading or writing the
// target other than through the register model.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "shell/text_window.h"

namespace registers {

// The window's private block: the text-window head (caret row = selected register, top =
// first shown register), then its own fields.
struct RegisterWindowState {
  shell::TextWindowState head;
  uint8_t valueWidth = 5;
  uint8_t highlight = 1;  // toggled by command 597
};

platform::LRESULT SHOWREGSWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam);

// "EditRegister": lParam = MAKELPARAM(shown-row index, first character or 0).
platform::BOOL EDITREGISTERDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);
// Runs the dialog for a shown row (only while the target is halted); the result of the
// dialog (IDOK, IDCANCEL), 0 when it was not opened.
int OpenEditRegister(platform::HWND owner, int shownRow, char first);

// The edit field's text for a register when no key was typed: "%lX" of the value, the
// digits of the value text for a binary row.
std::string EditFieldText(int tableRow);

// The colour of a changed value: the red component inverted.
inline constexpr platform::COLORREF InvertRed(platform::COLORREF c) { return c ^ 0xFF; }

}  // namespace registers
