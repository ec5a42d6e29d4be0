// The paint of the memory and shadow-RAM windows and the texts made from the same rows:
// the clipboard copy and the console's dump. A paint reads the whole visible block with one
// block read, so a running target's pod bus is sampled once per paint.
// Deliberately left out: the layout and the caret (memory_window.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win.h"
#include "shell/colours.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "target/port_link.h"
#include "target/target_memory.h"
#include "views/memory_format.h"
#include "views/memory_window.h"

namespace views {

using namespace platform;

namespace {

// Builds the text rows of a memory window and delivers them as a painted window, as one text for
// copying, or as a single row. MemoryRows is the common source: one block read covers all rows
// asked for, and each row is then cut from that buffer by its offset. A running target's data
// window gets placeholder rows without a read. The paint is handed its window state, while the two
// text functions lock it themselves and release it once the rows are made.
constexpr size_t kCopyLimit = 65510;

void Text(HDC dc, const MemoryWindowState& st, int row, const std::string& text) {
  TextOut(dc, 0, row * st.head.lineHeight, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

std::vector<std::string> MemoryRows(const MemoryWindowState& st, int rows) {
  std::vector<std::string> out;
  if (rows <= 0) return out;
  const uint32_t top = static_cast<uint32_t>(st.head.top);
  const int bytesPerRow = st.head.rowStep ? st.head.rowStep : 1;
  if (!st.shadow && !target::TargetInBdm()) {
    for (int r = 0; r < rows; ++r) out.push_back(MemoryPlaceholderRow(top + static_cast<uint32_t>(r * bytesPerRow)));
    return out;
  }
  const int units = MemoryUnitsPerRow(st);
  // The block read takes a 16-bit count, hence the cap.
  const int total = std::min(rows * bytesPerRow, 0xFFFF);
  std::vector<uint8_t> buffer(static_cast<size_t>(total), 0);
  int valid = target::ReadTargetBlock(st.space, top, buffer.data(), static_cast<uint16_t>(total));
  for (int r = 0; r < rows; ++r) {
    int offset = r * bytesPerRow;
    // With 20 valid bytes and 16 per row, the rows get 16, 4 and then 0, and a row with 0 shows
    // asterisks.
    int rowValid = std::clamp(valid - offset, 0, bytesPerRow);
    // A row beyond the cap has no valid bytes, so the buffer start merely serves as a pointer
    // within bounds.
    const uint8_t* bytes = offset < total ? buffer.data() + offset : buffer.data();
    out.push_back(MemoryRowText(top + static_cast<uint32_t>(offset), st.format, units, bytes, rowValid));
  }
  return out;
}

void PaintMemoryWindow(HWND window, MemoryWindowState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (shell::HiddenByZoomedChild(window)) {
    // Even a hidden window must finish the BeginPaint and EndPaint pair, or Windows would keep
    // sending WM_PAINT.
    EndPaint(window, &ps);
    return;
  }
  shell::SetClassColours(dc, st.shadow ? shell::kClassShadowRam : shell::kClassData);
  // Opaque text together with the padding below overwrites whatever the previous paint left in the
  // row.
  SetBkMode(dc, OPAQUE);
  const int width = st.head.columns + 1;
  std::vector<std::string> rows = MemoryRows(st, st.head.rows);
  int r = 0;
  for (std::string& row : rows) {
    shell::PadWithBlanks(row, width);
    Text(dc, st, r++, row);
  }
  Text(dc, st, r, std::string(static_cast<size_t>(std::min(width, 127)), ' '));
  shell::UpdateScrollBar(window, st.head);
  EndPaint(window, &ps);
}

std::string MemoryWindowText(HWND window) {
  MemoryWindowState* st = LockMemoryWindow(window);
  if (st == nullptr) return "";
  std::string text;
  for (const std::string& row : MemoryRows(*st, st->head.rows)) {
    // Room is needed for the row and its line end; a row that does not fit is dropped whole.
    if (text.size() + row.size() + 2 > kCopyLimit) break;
    text += row;
    text += "\r\n";
  }
  UnlockMemoryWindow(window);
  return text;
}

std::string MemoryWindowRow(HWND window, int row) {
  MemoryWindowState* st = LockMemoryWindow(window);
  if (st == nullptr || row < 0) {
    // A negative row can arrive with the state already locked, which must be released here too.
    if (st) UnlockMemoryWindow(window);
    return "";
  }
  std::vector<std::string> rows = MemoryRows(*st, row + 1);
  UnlockMemoryWindow(window);
  return rows.empty() ? "" : rows.back();
}

}  // namespace views
