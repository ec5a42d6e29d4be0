// The shared text-window engine; see text_window.h. Positions are 32-bit and signed, the
// scroll bar is 16-bit: the scale divides the range so every scroll-bar value fits.
// Arithmetic that mixes positions and row counts is done in 64 bits so a range near the
// ends of the 32-bit space cannot wrap.
#include "shell/text_window.h"

#include <algorithm>

#include "platform/globalmem.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/subsystem_hooks.h"
#include "shell/window_classes.h"
#include "target/port_link.h"

namespace shell {

using namespace platform;

namespace {

// Keeps a window's visible rows, its top position and its cursor consistent while the window is
// sized, scrolled or driven by keys. A size message recomputes the cell metrics, which the scroll
// and key code then rely on. Keys first move the cursor inside the window and otherwise become
// scroll messages sent to the window itself; scrolling moves the cursor as far as it can and
// shifts top by the rest. The state lives in the window's private block, and caretWidth decides
// whether caretRow or cursorRow is the current row.
bool CaretMode(const TextWindowState& head) { return head.caretWidth != 0; }

int CurrentRow(const TextWindowState& head) { return CaretMode(head) ? head.caretRow : head.cursorRow; }

// In caret mode the system caret moves at once; in cursor mode the caller must repaint the rows
// concerned.
void StoreRow(TextWindowState& head, int row) {
  if (CaretMode(head)) {
    head.caretRow = static_cast<uint16_t>(row);
    PlaceCaret(head);
  } else {
    head.cursorRow = static_cast<uint16_t>(row);
  }
}

// Callers divide by this, and rowStep can become 0, for example when a unit layout has a unitStep
// of 0.
uint32_t RowStep(const TextWindowState& head) { return head.rowStep ? head.rowStep : 1; }

}  // namespace

void TextLayout(HWND window, TextWindowState& head, LPARAM size) {
  HDC dc = GetDC(window);
  HGDIOBJ old = 0;
  if (WindowClasses().displayFont) old = SelectObject(dc, WindowClasses().displayFont);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  head.lineHeight = static_cast<uint8_t>(tm.tmHeight + tm.tmExternalLeading);
  head.charWidth = static_cast<uint8_t>(tm.tmAveCharWidth);

  int width = LOWORD(static_cast<uintptr_t>(size));
  int height = HIWORD(static_cast<uintptr_t>(size));
  if (size == 0) {
    RECT r{};
    GetClientRect(window, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  // A zero line height or character width gives 0 cells instead of a division by zero.
  int rows = head.lineHeight ? height / head.lineHeight : 0;
  int columns = head.charWidth ? width / head.charWidth : 0;
  // The counts are held in bytes, so a client with room for 300 columns is treated as having 255,
  // and widthPixels follows the reduced count.
  head.rows = static_cast<uint8_t>(std::clamp(rows, 0, 255));
  head.columns = static_cast<uint8_t>(std::clamp(columns, 0, 255));
  head.widthPixels = static_cast<uint16_t>(head.columns * head.charWidth);
  head.heightPixels = static_cast<uint16_t>(head.rows * head.lineHeight);

  if (CaretMode(head) && head.caretColumn >= head.columns) {
    head.caretColumn = static_cast<uint16_t>(std::max(0, head.columns - head.caretWidth));
  }
  if (head.end >= 0) {
    int64_t excess = int64_t{head.top} + head.rows - head.end;
    if (excess > 0 && int64_t{head.top} - head.start > excess) head.top = static_cast<int32_t>(head.top - excess);
    if (head.top < head.start) head.top = head.start;
    int64_t lastRow = int64_t{head.end} - head.top;
    if (lastRow < 0) lastRow = 0;
    if (head.caretRow >= lastRow) head.caretRow = static_cast<uint16_t>(std::min<int64_t>(lastRow, 0xFFFF));
  }
  // Shrinking the window can leave the caret below the last whole row; with no whole row at all it
  // goes to row 0.
  if (head.caretRow >= head.rows) head.caretRow = static_cast<uint16_t>(head.rows ? head.rows - 1 : 0);

  if (head.unitLayout) {
    // The unit count is brought to 1, 2, 4, 8 or 16. An odd count above 1 is first raised by one:
    // 5 becomes 6 and then 4, while 13 becomes 14 and then 16, so a row can be laid out wider than
    // the client.
    int n = head.unitWidth ? (head.columns - head.firstUnitColumn) / head.unitWidth : 0;
    if (n > 1 && (n & 1)) ++n;
    if (n > 13) {
      n = 16;
    } else if (n > 7) {
      n = 8;
    } else if (n > 3) {
      n = 4;
    } else if (n < 1) {
      n = 1;
    }
    // With firstUnitColumn 10, unitWidth 3, unitStep 1 and n 16, a row ends at column 58 and
    // rowStep is 16.
    head.lineEndColumn = static_cast<uint16_t>(head.firstUnitColumn + n * head.unitWidth);
    head.rowStep = static_cast<uint8_t>(n * head.unitStep);
    // The caret may stand no further right than the first column of the last unit, since the
    // number of units may just have dropped.
    int lastUnit = head.lineEndColumn - head.unitWidth;
    if (head.caretColumn > lastUnit) head.caretColumn = static_cast<uint16_t>(std::max(0, lastUnit));
  }
  // Has to come last, because the scroll range depends on the rows, top and rowStep settled above.
  UpdateScrollBar(window, head);
}

uint32_t ScrollScale(const TextWindowState& head) {
  // Subtracting as unsigned keeps the distance right even when start and end are more than 2^31
  // apart.
  uint32_t total = (static_cast<uint32_t>(head.end) - static_cast<uint32_t>(head.start)) / RowStep(head);
  if (total >= head.rows) total -= head.rows;
  // For 100000 positions, rowStep 1 and 20 rows, total is 99980 and the scale 99980 / 32768 + 1 =
  // 4, which leaves 24995 scroll-bar steps.
  return total / 32768u + 1u;
}

void UpdateScrollBar(HWND window, const TextWindowState& head) {
  uint32_t total = (static_cast<uint32_t>(head.end) - static_cast<uint32_t>(head.start)) / RowStep(head);
  bool fits = true;
  if (total > head.rows) {
    total -= head.rows;
    fits = false;
  }
  int32_t pos = static_cast<int32_t>(static_cast<int64_t>(head.top) - head.start) / static_cast<int32_t>(RowStep(head));
  uint32_t scale = ScrollScale(head);
  if (scale > 1) {
    total /= scale;
    pos = static_cast<int32_t>(static_cast<uint32_t>(pos) / scale);
  }
  // Everything fits and the top is at the start, so the range becomes 0 to 0, which hides the bar.
  // If the top is further down the range stays, so that the user can scroll back.
  if (fits && pos == 0) total = 0;
  if (total != 0) {
    uint32_t p = static_cast<uint32_t>(pos) > total ? total : static_cast<uint32_t>(pos);
    SetScrollPos(window, SB_VERT, static_cast<uint16_t>(p), TRUE);
  }
  SetScrollRange(window, SB_VERT, 0, static_cast<uint16_t>(total), TRUE);
}

int32_t MoveCursorRows(TextWindowState& head, int32_t n) {
  int r = CurrentRow(head);
  int32_t moved = 0;
  bool atEnd = false;
  if (n > 0) {
    // A negative end turns into a very large unsigned distance, so with end -1 and top 0 the data
    // end is not taken to lie inside the window.
    uint32_t last = (static_cast<uint32_t>(head.end) - static_cast<uint32_t>(head.top)) / RowStep(head);
    int64_t limit;
    if (static_cast<int64_t>(head.rows) - 1 < static_cast<int64_t>(last)) {
      limit = head.rows - 1;
    } else {
      limit = last;
      atEnd = true;
    }
    // A cursor row already below the window stays put, and the whole of n is left to scrolling.
    if (r >= head.rows) return n;
    // With 20 rows, row 18 and n 5, the limit is 19: the cursor moves 1 and 4 remain to scroll.
    moved = static_cast<int32_t>(std::min<int64_t>(n, limit - r));
  } else {
    // Upwards the cursor stops at row 0: from row 2 with n -5 it moves -2 and leaves -3.
    moved = std::max<int32_t>(n, -r);
  }
  StoreRow(head, r + moved);
  return atEnd ? 0 : n - moved;
}

void TextWindowScroll(HWND window, TextWindowState& head, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    switch (wParam) {
      case SIZE_RESTORED: head.windowState = 2; break;
      case SIZE_MAXIMIZED: head.windowState = 4; break;
      // Returns before the layout, so an iconic window keeps the metrics and top position of its
      // last real size.
      case SIZE_MINIMIZED: head.windowState = 3; return;
      default: break;
    }
    TextLayout(window, head, lParam);
    InvalidateRect(window, nullptr, TRUE);
    return;
  }
  if (message != WM_VSCROLL) return;
  // Taken before the cursor moves, so that the row it leaves can be repainted if nothing scrolls.
  int oldRow = head.cursorRow;
  int64_t step = RowStep(head);
  int64_t delta = 0;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: delta = int64_t{MoveCursorRows(head, -1)} * step; break;
    case SB_LINEDOWN: delta = int64_t{MoveCursorRows(head, 1)} * step; break;
    case SB_PAGEUP: delta = int64_t{MoveCursorRows(head, -head.rows)} * step; break;
    case SB_PAGEDOWN: delta = int64_t{MoveCursorRows(head, head.rows)} * step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // Undoes the scaling of UpdateScrollBar: thumb 100 with scale 4 and step 16 lies 6400
      // positions after start.
      int64_t target = int64_t{head.start} + int64_t{HIWORD(wParam)} * ScrollScale(head) * step;
      // One thumb message moves the top by at most 0x10000000 positions either way.
      delta = std::clamp<int64_t>(target - head.top, -0x10000000, 0x10000000);
      break;
    }
    case SB_TOP:
      delta = int64_t{head.start} - head.top;
      StoreRow(head, 0);
      break;
    case SB_BOTTOM:
      delta = int64_t{head.end} - head.top;
      StoreRow(head, head.rows ? head.rows - 1 : 0);
      break;
    default: break;
  }
  if (head.end >= 0) {
    // The highest top that still puts end in the last row: end 100, 20 rows and step 1 give 81.
    // Data shorter than the window gives start.
    int64_t maxTop = int64_t{head.end} - (int64_t{head.rows} - 1) * step;
    if (maxTop < head.start) maxTop = head.start;
    if (delta > 0 && head.top <= maxTop && head.top + delta > maxTop) delta = maxTop - head.top;
    if (delta <= 0 && head.top + delta < head.start) delta = int64_t{head.start} - head.top;
  }
  if (delta != 0) {
    head.top = static_cast<int32_t>(head.top + delta);
    UpdateScrollBar(window, head);
    InvalidateRect(window, nullptr, FALSE);
  } else if (!CaretMode(head)) {
    InvalidateRow(window, head, oldRow);
    InvalidateRow(window, head, head.cursorRow);
  }
}

void TextWindowKey(HWND window, TextWindowState& head, UINT virtualKey) {
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int row = CurrentRow(head);
  int column = head.caretColumn;
  int newRow = row;
  int newColumn = column;
  UINT message = WM_VSCROLL;
  UINT code = 0;
  switch (virtualKey) {
    // Home and End work in two stages: the first press moves to the window's first or last row,
    // and a press when already there scrolls to the end of the range.
    case VK_HOME: code = SB_TOP; newRow = 0; break;
    case VK_END: code = SB_BOTTOM; newRow = head.rows ? head.rows - 1 : 0; break;
    case VK_PRIOR: code = ctrl ? SB_TOP : SB_PAGEUP; break;
    case VK_NEXT: code = ctrl ? SB_BOTTOM : SB_PAGEDOWN; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_LEFT:
      message = WM_HSCROLL;
      code = SB_PAGEUP;
      if (column > head.firstUnitColumn) newColumn = column - head.unitWidth;
      break;
    case VK_RIGHT:
      message = WM_HSCROLL;
      code = SB_PAGEDOWN;
      if (column < head.lineEndColumn - head.unitWidth) newColumn = column + head.unitWidth;
      break;
    default: return;
  }
  // Nothing moved inside the window, so the key becomes a scroll message. It goes through the
  // window's own procedure, which lets the view handle it, including the WM_HSCROLL that this
  // engine ignores.
  if (newRow == row && newColumn == column) {
    SendMessage(window, message, MAKEWPARAM(static_cast<WORD>(code), 0), 0);
    return;
  }
  if (CaretMode(head)) {
    head.caretRow = static_cast<uint16_t>(newRow);
    head.caretColumn = static_cast<uint16_t>(newColumn);
    PlaceCaret(head);
  } else {
    head.cursorRow = static_cast<uint16_t>(newRow);
    head.caretColumn = static_cast<uint16_t>(newColumn);
    InvalidateRect(window, nullptr, FALSE);
  }
}

void InvalidateRow(HWND window, const TextWindowState& head, int row) {
  RECT r{};
  r.left = 0;
  r.right = head.columns * head.charWidth;
  r.top = (row + head.headerRows) * head.lineHeight;
  r.bottom = (row + head.headerRows + 1) * head.lineHeight;
  InvalidateRect(window, &r, FALSE);
}

void PlaceCaret(const TextWindowState& head) {
  int y = head.lineHeight * head.caretRow;
  // With lineHeight 16, caretHeight 2 and row 3 the caret's top is at 48 + 14 = 62.
  if (CaretMode(head)) y += head.lineHeight - head.caretHeight;
  // A caret row outside the text area leaves the system caret where it was.
  if (y >= 0 && y < head.heightPixels) SetCaretPos(head.charWidth * head.caretColumn, y);
}

TextWindowState* LockTextWindow(HWND window) {
  HLOCAL block = GetChildDataBlock(window);
  return block ? static_cast<TextWindowState*>(LocalLock(block)) : nullptr;
}

void UnlockTextWindow(HWND window) {
  // The block is looked up again from the window, so the window must still hold the block that was
  // locked.
  if (HLOCAL block = GetChildDataBlock(window)) LocalUnlock(block);
}

void RecreateCaret(HWND window, HBITMAP bitmap) {
  TextWindowState* head = LockTextWindow(window);
  if (bitmap || (head && head->caretWidth)) {
    int width = head ? head->charWidth * head->caretWidth : 0;
    int height = head ? head->caretHeight : 0;
    CreateCaret(window, bitmap, width, height);
    // Needs the head still locked, and the caret already created for this window.
    if (head) PlaceCaret(*head);
    // A newly created caret is hidden until shown, so without this call it stays invisible.
    if (target::TargetInBdm()) ShowCaret(window);
  }
  if (head) UnlockTextWindow(window);
}

}  // namespace shell
