// The paint of the program window: every visible row is disassembled afresh, the cursor
// row highlighted, breakpoints marked in the address column, the operand of the PC and
// cursor rows commented with its current value or the jump direction, and the PC arrow
// drawn. Also where the window's cursor follows the PC.
// Deliberately left out: scrolling and commands (program_window.cpp).
#include <cstdio>
#include <string>

#include "cpu16/disasm.h"
#include "platform/win.h"
#include "shell/colours.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_memory.h"
#include "views/program_hooks.h"
#include "views/program_rows.h"
#include "views/program_window.h"

namespace views {

using namespace platform;

namespace {

// The highlight begins behind the address digits, so it and the breakpoint mark never cover each
// other.
constexpr int kHighlightColumn = 7;
constexpr int kAddressDigits = 5;

void Text(HDC dc, const ProgramWindowState& st, int column, int row, const std::string& text) {
  TextOut(dc, column * st.head.charWidth, row * st.head.lineHeight, text.c_str(), static_cast<int>(text.size()));
}

// The operand comment of a row; empty when there is none or the operand cannot be read.
std::string OperandComment(const ProgramRow& row, int* offset) {
  if (!row.hintValid) return "";
  char text[32];
  if (row.hintKind == cpu16::kHintByte) {
    // All ones means that the operand has no address to read.
    if (row.hintAddress == 0xFFFFFFFFu) return "";
    uint8_t byte = 0;
    if (!target::ReadTargetByte(target::kSpaceData, row.hintAddress, &byte)) return "";
    // offset is the number of blanks the caller puts between the row text and this comment.
    std::snprintf(text, sizeof text, "; [%02x]   ", byte);
    *offset = 5;
    return text;
  }
  if (row.hintKind == cpu16::kHintWord) {
    uint16_t word = 0;
    if (!target::ReadTargetWord(target::kSpaceData, row.hintAddress, &word)) return "";
    std::snprintf(text, sizeof text, "; [%04x]   ", word);
    *offset = 5;
    return text;
  }
  *offset = 3;
  // The arrow shows where the jump goes: "^" for a target at a lower address, "v" otherwise,
  // including a jump to the row itself.
  return row.hintAddress < row.address ? "^" : "v";
}

}  // namespace

void PaintProgramWindow(HWND window, ProgramWindowState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // Even when nothing is drawn, BeginPaint must be matched by EndPaint, or the area is never
  // validated and WM_PAINT keeps coming.
  if (shell::HiddenByZoomedChild(window)) {
    EndPaint(window, &ps);
    return;
  }
  shell::SetClassColours(dc, shell::kClassProgram);
  // Opaque text overwrites the old pixels, so padding the rows with blanks replaces a separate
  // erase.
  SetBkMode(dc, OPAQUE);
  const COLORREF background = GetBkColor(dc);
  const COLORREF foreground = GetTextColor(dc);
  const int width = st.head.columns + 1;

  uint32_t start = st.savedTop;
  // topAddress is the wanted top, savedTop the one last painted. A wanted address already among
  // the painted rows does not scroll: with savedTop 0x400 and lastRowAddress 0x420, 0x410 keeps
  // 0x400, while 0x420 becomes the new top. rescan forces the move.
  if (st.rescan || st.topAddress < st.savedTop || st.topAddress >= st.lastRowAddress) {
    start = st.topAddress;
    st.savedTop = st.topAddress;
  }
  st.rescan = 0;

  RECT client{};
  GetClientRect(window, &client);
  const int lineHeight = st.head.lineHeight ? st.head.lineHeight : 16;
  // The added pixel lets a last row that is one pixel short count as whole: 319 pixels at 16 per
  // line give 20 rows.
  const int rows = (client.bottom - client.top + 1) / lineHeight;

  // This exit leaves follow and togglePending set, so they are carried out by the next paint that
  // can show the rows.
  if (!target::TargetInBdm() || start == GetProgramHooks().unreadablePcAddress()) {
    std::string first = ProgramPlaceholderRow(start);
    shell::PadWithBlanks(first, width);
    Text(dc, st, 0, 0, first);
    std::string blank(static_cast<size_t>(width > 100 ? width : 100), ' ');
    // Runs to rows inclusive, to clear the partly visible line at the bottom too.
    for (int r = 1; r <= rows; ++r) Text(dc, st, 0, r, blank);
    EndPaint(window, &ps);
    return;
  }

  target::EnsureRegistersRead();
  // -1 means that no visible row holds the followed address, and no arrow is drawn.
  st.pcRow = -1;
  RefreshProgramFlags();
  uint32_t address = start;
  uint32_t lastAddress = start;
  for (int r = 0; r < rows; ++r) {
    ProgramRow row;
    FormatProgramRow(address, r == 0, &row);
    // After the last row this is the address just below the window.
    st.nextAddress = row.next;
    bool highlighted = false;
    // While a follow is pending the old cursor row is not highlighted, because the cursor is about
    // to move to the followed address.
    if (r == st.head.cursorRow && !st.follow) {
      st.cursorAddress = row.address;
      highlighted = true;
      if (st.togglePending) {
        // The toggle waits for the paint because the row's address is known only here. The flag is
        // cleared before the call, so a paint that runs while the error box is open does not
        // toggle again.
        st.togglePending = 0;
        if (GetProgramHooks().toggleBreakpoint(st.cursorAddress) == -1) {
          shell::ErrorBox("No more breakpoints available!");
        }
      }
    }
    // The cursor joins this row only when a follow was requested; otherwise just the arrow row is
    // noted.
    if (row.address == st.followedAddress) {
      st.pcRow = r;
      if (st.follow) {
        st.follow = 0;
        st.head.cursorRow = static_cast<uint16_t>(r);
        st.cursorAddress = row.address;
        highlighted = true;
      }
    }
    std::string line = row.text;
    int comment = 0;
    std::string note;
    if (highlighted || r == st.pcRow) note = OperandComment(row, &comment);
    if (!note.empty()) {
      line.resize(row.text.size() + static_cast<size_t>(comment), ' ');
      line += note;
    }
    shell::PadWithBlanks(line, width);

    // Set again for every row, since the highlight and the breakpoint mark below change both
    // colours.
    SetTextColor(dc, foreground);
    SetBkColor(dc, background);
    Text(dc, st, 0, r, line);
    if (highlighted && line.size() > static_cast<size_t>(kHighlightColumn)) {
      SetBkColor(dc, kProgramHighlight);
      // The exclusive or inverts each colour component, giving the complement of the highlight as
      // text colour.
      SetTextColor(dc, kProgramHighlight ^ 0xFFFFFF);
      Text(dc, st, kHighlightColumn, r, line.substr(kHighlightColumn));
    }
    // Asked after the pending toggle, so a breakpoint just set or removed shows correctly in the
    // same paint.
    if (GetProgramHooks().isBreakpointAt(row.address)) {
      SetTextColor(dc, background);
      SetBkColor(dc, background ^ 0xFFFFFF);
      Text(dc, st, 0, r, line.substr(0, kAddressDigits));
    }
    lastAddress = row.address;
    address = row.next;
  }
  SetTextColor(dc, foreground);
  SetBkColor(dc, background);
  Text(dc, st, 0, rows, std::string(100, ' '));

  // The start of the last row, not its end. Since the tests for scrolling use >=, an address on
  // the last row counts as outside and moves the window.
  st.lastRowAddress = lastAddress;
  st.topAddress = st.savedTop;
  st.lastRow = rows - 1;
  st.togglePending = 0;
  st.follow = 0;
  st.head.top = static_cast<int32_t>(st.topAddress);
  shell::UpdateScrollBar(window, st.head);

  if (st.pcRow >= 0) {
    HBITMAP arrow = LoadBitmap(static_cast<HINSTANCE>(GetWindowLong(window, GWL_HINSTANCE)), lineHeight < 14 ? "PC_EGA" : "PC_VGA");
    if (arrow) {
      // Drawn after the rows, because their opaque text would cover it.
      DrawBitmap(dc, kProgramAddressColumns * st.head.charWidth, st.pcRow * lineHeight, arrow);
      DeleteObject(arrow);
    }
  }
  EndPaint(window, &ps);
}

// Only prepares the state and asks for a repaint; PaintProgramWindow finds the row and moves the
// cursor if follow is set, which this function leaves to its caller. The limits compared are those
// of the last paint.
void FollowAddress(HWND window, ProgramWindowState& st, uint32_t address) {
  st.followedAddress = address;
  if (address < st.savedTop || address >= st.lastRowAddress) {
    // The top must be even: 0x1235 starts the window at 0x1234.
    st.topAddress = address & ~1u;
    st.rescan = 1;
  } else if (address != st.cursorAddress) {
    // The address is already visible, so the painted top is kept and the rows do not jump.
    st.topAddress = st.savedTop;
  }
  shell::InvalidateView(window);
}

}  // namespace views
