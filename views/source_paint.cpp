// The paint of the source window: each visible line read from the file and drawn from the
// horizontal offset, a pending breakpoint toggle carried out on its row, breakpoint lines
// drawn inverted, the selection inverted, the caret moved to the PC line when following,
// and the PC arrow. Also the texts made from the same rows (clipboard, console).
// Deliberately left out: commands, keys and the mouse (source_window.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win.h"
#include "run/breakpoints.h"
#include "shell/colours.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "symbols/lines.h"
#include "views/program_hooks.h"
#include "views/source_window.h"

namespace views {

using namespace platform;

namespace {

// Turns lines of the open file into painted rows and into plain text. SourceLineRow reads and
// formats one line, extending the line index as a side effect; PaintSourceWindow asks it for each
// visible row, clips the row with Visible, draws it with Text and afterwards corrects the scroll
// range from what the index has learned. The paint works on a state its caller has locked, while
// SourceRowMarks and SourceWindowText take a window handle and lock the block themselves.
constexpr size_t kCopyLimit = 65510;
// With the six-character prefix and the line end, a full row of up to four line digits takes 6 +
// 251 + 2 = 259 bytes.
constexpr size_t kCopyLineText = 251;

void Text(HDC dc, const SourceWindowState& st, int column, int row, const std::string& text) {
  if (text.empty()) return;
  TextOut(dc, column * st.head.charWidth, row * st.head.lineHeight, text.c_str(), static_cast<int>(text.size()));
}

// The row is cut to width after padding, so blanks overwrite leftovers of a longer row painted
// before. The selection drawing takes substrings up to width and relies on the padding.
std::string Visible(const std::string& row, int offset, int width) {
  std::string out = static_cast<size_t>(offset) < row.size() ? row.substr(static_cast<size_t>(offset)) : "";
  shell::PadWithBlanks(out, width);
  if (out.size() > static_cast<size_t>(width)) out.resize(static_cast<size_t>(width));
  return out;
}

// The lines known so far bound the scroll range: 1000 until the end of the file is seen.
void UpdateLimit(HWND window, SourceWindowState& st) {
  // An empty file still gets the range 1. Before the end is seen, the unused entry 0 is taken off:
  // 1501 known entries give 1500.
  int32_t end = st.index.eof ? static_cast<int32_t>(std::max<uint32_t>(st.index.lines, 1))
                             : std::max<int32_t>(1000, static_cast<int32_t>(st.index.indexed) - 1);
  if (st.file == nullptr) end = 1;
  if (end != st.head.end) {
    st.head.end = end;
    shell::UpdateScrollBar(window, st.head);
  }
}

}  // namespace

// An empty result means that the line could not be read. A blank line still yields its number
// prefix, and the paint uses this difference to keep marks off rows past the end of the file.
std::string SourceLineRow(SourceWindowState& st, uint32_t line) {
  std::string text;
  if (!ReadSourceLine(st.file, st.index, line, &text)) return "";
  return SourceRowText(line, text);
}

bool SourceLineAddress(const SourceWindowState& st, uint32_t line, uint32_t* address) {
  if (st.module == 0 || line == 0 || line > 0xFFFF) return false;
  return symbols::FindAddressForLine(st.module, static_cast<uint16_t>(line), address, 0) != 0;
}

void PaintSourceWindow(HWND window, SourceWindowState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // EndPaint is needed even when nothing is drawn, because BeginPaint has already been called.
  if (shell::HiddenByZoomedChild(window)) {
    EndPaint(window, &ps);
    return;
  }
  shell::SetClassColours(dc, shell::kClassSource);
  SetBkMode(dc, OPAQUE);
  // Read back after the class colours are set, so that every inversion below swaps exactly this
  // pair.
  const COLORREF background = GetBkColor(dc);
  const COLORREF foreground = GetTextColor(dc);
  const int width = st.head.columns + 1;
  SourceWindowsState& g = SourceWindows();
  int pcRow = -1;
  const uint32_t top = static_cast<uint32_t>(st.head.top);
  for (int r = 0; r < st.head.rows; ++r) {
    const uint32_t line = top + static_cast<uint32_t>(r);
    std::string row = SourceLineRow(st, line);
    if (st.togglePending && st.toggleRow == r) {
      // Cleared before the hook and the error box run, so a nested paint cannot toggle a second
      // time. The toggle also precedes the breakpoint query below, which makes this row show the
      // new state.
      st.togglePending = 0;
      uint32_t address = 0;
      if (st.module && line <= 0xFFFF && symbols::FindAddressForLine(st.module, static_cast<uint16_t>(line), &address, 1)) {
        if (GetProgramHooks().toggleBreakpoint(address) == -1) shell::ErrorBox("No more breakpoints available!");
      }
    }
    bool isPcRow = line == st.pcLine && !row.empty();
    if (isPcRow) {
      pcRow = r;
      // The request is shared by the source windows and used up by the first one that paints its
      // PC line; that window becomes the current one.
      if (g.follow) {
        g.follow = false;
        st.head.caretRow = static_cast<uint16_t>(r);
        g.current = window;
      }
    }
    uint32_t own = 0;
    const bool breakpoint = !row.empty() && SourceLineAddress(st, line, &own) && GetProgramHooks().isBreakpointAt(own);
    std::string shown = Visible(row, st.offset, width);
    SetTextColor(dc, breakpoint ? background : foreground);
    SetBkColor(dc, breakpoint ? foreground : background);
    Text(dc, st, 0, r, shown);
    if (isPcRow && breakpoint && st.offset == 0) {
      // The arrow is drawn in the text colour: its cell keeps the plain colours so that it
      // shows on an inverted breakpoint row too.
      SetTextColor(dc, foreground);
      SetBkColor(dc, background);
      Text(dc, st, kLineNumberColumns - 1, r, " ");
    }
    if (st.selectionLine == line && st.selectionStart != st.selectionEnd) {
      // Selection columns count in the whole row, so the offset comes off first: columns 10 to 20
      // at offset 12 give -2 to 8, clipped to 0 to 8.
      int a = std::min(st.selectionStart, st.selectionEnd) - st.offset;
      int b = std::max(st.selectionStart, st.selectionEnd) - st.offset;
      a = std::max(a, 0);
      b = std::min(b, width);
      if (b > a) {
        // On a breakpoint row the selection returns to the plain colours, since inverting it again
        // is what makes it stand out.
        SetTextColor(dc, breakpoint ? foreground : background);
        SetBkColor(dc, breakpoint ? background : foreground);
        Text(dc, st, a, r, shown.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
      }
    }
  }
  SetTextColor(dc, foreground);
  SetBkColor(dc, background);
  // One blank row below the last counted one clears the strip at the bottom edge.
  Text(dc, st, 0, st.head.rows, std::string(static_cast<size_t>(width), ' '));
  st.lastTop = top;
  // Runs after the rows, because reading them may have extended the index or reached the end of
  // the file.
  UpdateLimit(window, st);
  shell::UpdateScrollBar(window, st.head);
  if (GetFocus() == window) shell::PlaceCaret(st.head);
  // The arrow sits in column 5, the blank after the colon of the prefix, which is out of view once
  // the window is scrolled sideways.
  if (pcRow >= 0 && st.offset == 0) {
    HBITMAP arrow = LoadBitmap(static_cast<HINSTANCE>(GetWindowLong(window, GWL_HINSTANCE)),
                               st.head.lineHeight < 14 ? "PC_EGA" : "PC_VGA");
    if (arrow) {
      DrawBitmap(dc, (kLineNumberColumns - 1) * st.head.charWidth, pcRow * st.head.lineHeight, arrow);
      DeleteObject(arrow);
    }
  }
  EndPaint(window, &ps);
}

// The result has two characters in each case: the PC mark, then the breakpoint mark. A window that
// is not a source window gives two blanks.
std::string SourceRowMarks(HWND window, uint32_t line) {
  SourceWindowState* st = LockSourceWindow(window);
  if (st == nullptr) return "  ";
  std::string marks = line == st->pcLine ? ">" : " ";
  uint32_t address = 0;
  marks += SourceLineAddress(*st, line, &address) && GetProgramHooks().isBreakpointAt(address) ? "B" : " ";
  UnlockSourceWindow(window);
  return marks;
}

std::string SourceWindowText(HWND window) {
  SourceWindowState* st = LockSourceWindow(window);
  if (st == nullptr) return "";
  std::string text;
  for (int r = 0; r < st->head.rows; ++r) {
    const uint32_t line = static_cast<uint32_t>(st->head.top) + static_cast<uint32_t>(r);
    std::string raw;
    // The copy is made from the raw line, so tabs stay tabs here, and it ends at the first line
    // that cannot be read.
    if (!ReadSourceLine(st->file, st->index, line, &raw)) break;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%4d: ", static_cast<int>(line));
    std::string row = prefix + raw.substr(0, kCopyLineText) + "\r\n";
    // Only whole rows are added; the row that would pass the limit ends the text.
    if (text.size() + row.size() > kCopyLimit) break;
    text += row;
  }
  UnlockSourceWindow(window);
  return text;
}

}  // namespace views
