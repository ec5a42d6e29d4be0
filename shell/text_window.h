// The engine every text window shares (program, memory, source, register and trace
// windows): the row and column metrics of the display font, the mapping of a 32-bit
// position range onto a 16-bit vertical scroll bar, sizing and vertical scrolling, the
// navigation keys, a cursor row or a caret, and the invalidation of single rows. A view's
// private block begins with a TextWindowState; the view decides what a row shows, the base
// only moves the top position and the cursor.
// Deliberately left out: painting rows (each view paints its own) and horizontal
// scrolling (the base ignores WM_HSCROLL; the views that want it handle it themselves).
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace shell {

struct TextWindowState {
  uint8_t rows = 0;              // whole text rows that fit the client height
  uint8_t columns = 0;           // whole character cells that fit the client width
  int32_t top = 0;               // position shown in the first row
  int32_t start = 0;             // lowest position of the range
  int32_t end = 0;               // highest position; negative: unbounded (no clamping)
  uint16_t lineEndColumn = 0;    // column just after the last unit of a row
  uint16_t widthPixels = 0;      // columns x character width
  uint16_t heightPixels = 0;     // rows x line height
  uint8_t lineHeight = 0;        // font height plus external leading
  uint8_t charWidth = 0;         // average character width
  uint8_t rowStep = 1;           // position increment from one row to the next
  uint8_t unitWidth = 0;         // columns of one unit of a row
  uint8_t firstUnitColumn = 0;   // column of the first unit (after the address column)
  uint8_t unitStep = 0;          // position increment of one unit
  uint8_t unitLayout = 0;        // set: the units per row follow from the width
  int8_t headerRows = 0;         // rows painted above the first text row
  uint16_t caretRow = 0;         // caret cell; the caret row is the cursor row in caret mode
  uint16_t caretColumn = 0;
  uint16_t caretWidth = 0;       // in cells; 0: no caret, a cursor row instead
  uint16_t caretHeight = 0;      // pixels
  uint16_t cursorRow = 0;        // the highlighted row of a window without caret
  uint8_t windowState = 2;       // 2 normal, 3 iconic, 4 zoomed
};

// Recomputes the metrics for a client size (width in the low half, height in the high
// half; 0 = the current client rectangle), then updates the scroll bar.
void TextLayout(platform::HWND window, TextWindowState& head, platform::LPARAM size);
// Positions per scroll-bar unit (at least 1); keeps every scroll-bar value within 0..32767.
uint32_t ScrollScale(const TextWindowState& head);
// Sets the vertical scroll bar's range and position from top, start, end and rows.
void UpdateScrollBar(platform::HWND window, const TextWindowState& head);
// Moves the cursor (or caret) row by n inside the window; returns the part of n that must
// be scrolled (0 when the data end lies inside the window).
int32_t MoveCursorRows(TextWindowState& head, int32_t n);
// WM_SIZE and WM_VSCROLL (wParam, lParam as the message carries them); other messages are
// ignored. Views compare head.top before and after.
void TextWindowScroll(platform::HWND window, TextWindowState& head, platform::UINT message,
                      platform::WPARAM wParam, platform::LPARAM lParam);
// The navigation keys of a key-down message (Home, End, Page Up/Down, Up, Down, Left,
// Right); other keys are ignored.
void TextWindowKey(platform::HWND window, TextWindowState& head, platform::UINT virtualKey);
// Invalidates one text row without erasing.
void InvalidateRow(platform::HWND window, const TextWindowState& head, int row);
// Moves the caret to the caret cell (the caret sits at the bottom of its cell).
void PlaceCaret(const TextWindowState& head);

// The head at the start of a window's private block, locked for one message; null when the
// window has no block. Every LockTextWindow is paired with UnlockTextWindow.
TextWindowState* LockTextWindow(platform::HWND window);
void UnlockTextWindow(platform::HWND window);

// RecreateCaret (window, bitmap) is declared with the shell's start-up hooks
// (subsystem_hooks.h) and defined with this engine: on receiving the focus it creates the
// window's caret again and shows it only while the target is halted in background mode.

}  // namespace shell
