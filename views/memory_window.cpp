// The memory and shadow-RAM windows' procedure: creation and destruction of the block, the
// unit layout and the caret geometry of a format, show-address with the growth of the
// scroll limit, keys, clicks, the commands of the local menu and the broadcasts, the format
// popup and the layout keys.
// Deliberately left out: the paint and row texts (memory_paint.cpp), the edit and spaces
// dialogs (memory_input.cpp, memory_spaces.cpp) and the memory commands
// (memory_commands.h), which this file only starts.
#include "views/memory_window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/globalmem.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/frame.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "target/detect_hooks.h"
#include "target/port_link.h"
#include "target/target_memory.h"
#include "views/clipboard_text.h"
#include "views/locked_window.h"
#include "views/memory_commands.h"
#include "views/memory_format.h"
#include "views/program_hooks.h"
#include "views/program_window.h"

namespace views {

using namespace platform;

namespace {

constexpr int kHelpMemory = 7002;
constexpr int kHelpShadow = 7004;

struct MemoryWindowsState {
  // One hook serves all memory windows; null means that no queue is installed.
  QueuePokeFn queuePoke = nullptr;
};
MemoryWindowsState g_memory;

using Locked = LockedWindow<MemoryWindowState, LockMemoryWindow, UnlockMemoryWindow>;

// The caret and unit geometry of the window's format; the layout follows from it.
void ApplyFormat(HWND window, MemoryWindowState& st, int format) {
  // The unit fields are set first because TextLayout works on the head they belong to. Callers
  // that need the old caret address must read it before this call, since the format and the caret
  // column both change here.
  const MemoryFormat& f = GetMemoryFormat(format);
  st.format = static_cast<uint8_t>(format);
  st.head.unitLayout = 1;
  st.head.firstUnitColumn = kMemoryAddressColumn;
  st.head.unitWidth = static_cast<uint8_t>(f.characters);
  st.head.unitStep = static_cast<uint8_t>(f.bytes);
  st.head.caretWidth = static_cast<uint16_t>(f.characters);
  // The caret column stays on a unit boundary of the new width.
  int unit = st.head.caretColumn > kMemoryAddressColumn ? (st.head.caretColumn - kMemoryAddressColumn) / f.characters : 0;
  st.head.caretColumn = static_cast<uint16_t>(kMemoryAddressColumn + unit * f.characters);
  shell::TextLayout(window, st.head, 0);
  // Copied after the layout so that the caret takes the line height the layout leaves.
  st.head.caretHeight = st.head.lineHeight;
}

void Repaint(HWND window) { shell::InvalidateView(window); }

// A system caret keeps the size it was created with, so a new unit width needs a new caret. Only
// the window with the focus may do this, because the caret is shared by the windows of a thread.
void RecreateCaretIfFocused(HWND window) {
  if (GetFocus() != window) return;
  HideCaret(window);
  DestroyCaret();
  shell::RecreateCaret(window, 0);
}

// Returns the old end when it already covers the address; otherwise the limit starts at 0xFFFF and
// doubles until it does. For address 0x12345 the even address is 0x12344, and 0xFFFF grows to
// 0x1FFFF. A negative end counts as too small, and the 64-bit limit is capped to what the signed
// field can hold.
int32_t GrownLimit(int32_t end, uint32_t address) {
  uint32_t even = address & ~1u;
  if (end >= 0 && even <= static_cast<uint32_t>(end)) return end;
  uint64_t limit = 0xFFFF;
  while (limit < even) limit = limit * 2 + 1;
  return static_cast<int32_t>(limit > 0x7FFFFFFF ? 0x7FFFFFFF : limit);
}

// Command 656: the caret moves when the address is on screen and on a unit boundary, else
// the window starts at the even address below it.
void ShowAddress(HWND window, MemoryWindowState& st, uint32_t address) {
  // Addresses are kept to 24 bits, which fits the six digits of the address column.
  address &= 0xFFFFFF;
  const uint32_t top = static_cast<uint32_t>(st.head.top);
  const int bytesPerUnit = GetMemoryFormat(st.format).bytes;
  const uint32_t shown = static_cast<uint32_t>(st.head.rows) * st.head.rowStep;
  // Both tests are needed: an address inside the rows but in the middle of a unit has no caret
  // position, so it takes the other branch and becomes the top. The check for address >= top comes
  // first because the subtraction is unsigned.
  if (address >= top && address - top < shown && (address - top) % static_cast<uint32_t>(bytesPerUnit) == 0) {
    uint32_t offset = address - top;
    // This is the inverse of MemoryCaretAddress. With top 0x1000, 16 bytes per row and units of 2
    // bytes and 5 characters, address 0x1024 has offset 36, so the caret goes to row 2, unit 2,
    // column 8 + 2 * 5 = 18.
    st.head.caretRow = static_cast<uint16_t>(offset / st.head.rowStep);
    uint32_t unit = (offset % st.head.rowStep) / static_cast<uint32_t>(bytesPerUnit);
    st.head.caretColumn = static_cast<uint16_t>(kMemoryAddressColumn + unit * st.head.unitWidth);
  } else {
    // Recorded only when the window really moves; a caret step within the visible rows leaves the
    // original address alone.
    st.originalAddress = address;
    // The limit grows before the scroll bar is updated, so the new top lies within its range.
    st.head.end = GrownLimit(st.head.end, address);
    // Rows start at even addresses: 0x1025 puts 0x1024 at the top.
    st.head.top = static_cast<int32_t>(address & ~1u);
    st.head.caretRow = 0;
    st.head.caretColumn = kMemoryAddressColumn;
  }
  if (GetFocus() == window) shell::PlaceCaret(st.head);
  shell::UpdateScrollBar(window, st.head);
  Repaint(window);
}

void SetFormat(HWND window, MemoryWindowState& st, int format) {
  if (format < 0 || format >= kFormatCount) return;
  // Read before ApplyFormat, because the address is computed from the old format's unit size and
  // the old caret column. ShowAddress then finds the same address again in the new layout.
  uint32_t caret = MemoryCaretAddress(st);
  ApplyFormat(window, st, format);
  ShowAddress(window, st, caret);
  char text[8];
  std::snprintf(text, sizeof text, "%d", format);
  // The number is stored as text in the window's format expression, the same decimal form that
  // command 667 parses.
  shell::SetWindowExpression(window, shell::kExprFmt, text);
  RecreateCaretIfFocused(window);
}

// Command 512: the format popup at the last right click, else near the frame's corner.
void FormatPopup(HWND window, const MemoryWindowState& st) {
  HMENU bar = LoadMenu(shell::Frame().instance, "MemoryFormats");
  // The popup belongs to the loaded menu, so destroying bar at the end also releases it.
  HMENU popup = bar ? GetSubMenu(bar, 0) : 0;
  if (popup == 0) {
    if (bar) DestroyMenu(bar);
    return;
  }
  for (int f = 0; f < kFormatCount; ++f) {
    CheckMenuItem(popup, static_cast<UINT>(kFormatMenuBase + f), MF_BYCOMMAND | (f == st.format ? MF_CHECKED : MF_UNCHECKED));
  }
  POINT at{};
  if (!shell::LastPopupPosition(&at)) {
    RECT frame{};
    GetWindowRect(shell::Frame().frame, &frame);
    at = POINT{frame.left + 340, frame.top + 40};
  }
  // The choice is not returned here: it arrives as a WM_COMMAND with kFormatMenuBase plus the
  // format, which the default case of OnCommand turns back into a number.
  TrackPopupMenu(popup, TPM_LEFTALIGN, at.x, at.y, 0, window, nullptr);
  DestroyMenu(bar);
}

LRESULT OnCreate(HWND window, bool shadow) {
  HLOCAL block = LocalAlloc(LHND, sizeof(MemoryWindowState));
  // Answering -1 to WM_CREATE makes the window creation fail.
  if (block == 0) return -1;
  auto* st = static_cast<MemoryWindowState*>(LocalLock(block));
  *st = MemoryWindowState{};
  st->shadow = shadow ? 1 : 0;
  st->space = shadow ? target::kSpaceShadow : target::kSpaceData;
  st->head.start = 0;
  uint32_t end = target::ReportedMemoryBytes();
  // The byte count becomes the last even address: 0x10000 bytes give 0xFFFE. A count of zero gives
  // 0 instead of wrapping around.
  st->head.end = static_cast<int32_t>((end ? end - 1 : 0) & ~1u);
  st->head.caretColumn = kMemoryAddressColumn;
  LocalUnlock(block);
  // The block must be attached before the lock below, because LockMemoryWindow finds the state
  // through the window.
  shell::SetChildDataBlock(window, block);
  {
    Locked locked(window);
    ApplyFormat(window, *locked.get(), kFormatHex16);
  }
  shell::SetClassHelpText(window, shadow ? kHelpShadow : kHelpMemory);
  return 0;
}

void OnLeftButton(HWND window, MemoryWindowState& st, LPARAM lParam) {
  // These three are divisors below and can be zero before a layout has been made.
  if (st.head.lineHeight == 0 || st.head.charWidth == 0 || st.head.unitWidth == 0) return;
  // The halves of lParam are signed; without the cast a position left of or above the client area
  // would become a large positive number.
  int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
  int row = y / st.head.lineHeight;
  if (row < 0) row = 0;
  if (st.head.rows && row >= st.head.rows) row = st.head.rows - 1;
  int column = x / st.head.charWidth - kMemoryAddressColumn;
  if (column < 0) column = 0;
  // Rounds down to the first character of the unit. With 8-pixel characters and units of 5, x =
  // 130 is column 16, less 8 is 8, and 8 - 8 % 5 gives 5, the second unit.
  column -= column % st.head.unitWidth;
  // The start of the last unit in the row, so a click to the right of the data lands on that unit.
  int last = st.head.lineEndColumn - st.head.unitWidth - kMemoryAddressColumn;
  if (column > last) column = last < 0 ? 0 : last;
  st.head.caretRow = static_cast<uint16_t>(row);
  st.head.caretColumn = static_cast<uint16_t>(kMemoryAddressColumn + column);
  if (GetFocus() == window) shell::PlaceCaret(st.head);
}

// A typed Enter or hexadecimal digit opens the edit dialog with it; 1 when it did.
bool EditKey(HWND window, int ch) {
  // With Ctrl down the key is left to others; Ctrl+M, for example, also produces character 13.
  if (GetKeyState(VK_CONTROL) < 0) return false;
  if (ch != 13 && !std::isxdigit(ch)) return false;
  // Key codes from WM_KEYDOWN name letters in upper case, so the Shift state decides the case
  // passed on.
  if (ch != 13 && GetKeyState(VK_SHIFT) >= 0) ch = std::tolower(ch);
  OpenInputDialog(window, static_cast<char>(ch));
  return true;
}

// The commands fall into two groups: the first switch runs in any target state, the second only
// for a shadow window or a target in BDM. lParam is an address for 656, a limit for 660 and a text
// pointer for 664, 665 and 667.
LRESULT OnCommand(HWND window, MemoryWindowState& st, WPARAM wParam, LPARAM lParam) {
  const UINT id = CommandId(wParam);
  const bool shadow = st.shadow != 0;
  switch (id) {
    case 657: case 766: case 653: case 654:
      Repaint(window);
      return 0;
    default: break;
  }
  // A memory window ignores everything below while the target is not in BDM; the query 721 then
  // also answers 0.
  if (!shadow && !target::TargetInBdm()) return 0;
  switch (id) {
    case 650: case 651: case 652:
      Repaint(window);
      return 0;
    case 100:
      // Only the offer is made here; the text is built when WM_RENDERFORMAT asks for it.
      shell::OfferClipboardText(window, CF_TEXT);
      return 0;
    case 101:
      // 13 stands for Enter, so the edit dialog opens on the current unit.
      if (!shadow) OpenInputDialog(window, 13);
      return 0;
    case 510: case 761:
      if (!shadow) OpenFillDialog(window);
      return 0;
    case 512:
      FormatPopup(window, st);
      return 0;
    case 517: case 767:
      OpenSearchDialog(window);
      return 0;
    case 518: case 769:
      SearchAgain(window, id, MemoryCaretAddress(st));
      return 0;
    case 519: case 765:
      SearchAgain(window, id, MemoryCaretAddress(st));
      return 0;
    case 520: case 760:
      if (!shadow) OpenMoveDialog(window);
      return 0;
    case 640:
      if (GetProgramHooks().openNewAddress(window)) Repaint(window);
      return 0;
    case 641: case 764: {
      if (shadow && id == 764) return 0;
      char text[128] = "";
      if (shell::GetWindowExpression(window, shell::kExprAddr, text, sizeof text)) {
        ShowAddressExpression(window, text, nullptr);
      }
      return 0;
    }
    case 656:
      ShowAddress(window, st, static_cast<uint32_t>(lParam));
      return 0;
    case 660: {
      uint32_t limit = static_cast<uint32_t>(lParam);
      // A non-zero even limit is lowered to the odd address before it: 0x10000 becomes 0xFFFF.
      // Zero is kept, since it would wrap around.
      if (limit && !(limit & 1)) --limit;
      st.head.end = static_cast<int32_t>(limit > 0x7FFFFFFF ? 0x7FFFFFFF : limit);
      ApplyFormat(window, st, st.format);
      Repaint(window);
      return 0;
    }
    case 664:
      return ShowAddressExpression(window, reinterpret_cast<const char*>(lParam), nullptr);
    case 665: {
      // A shadow window stays bound to its own space.
      if (shadow || lParam == 0) return 0;
      uint8_t code = 0;
      // An unknown name leaves the space and the caption as they were.
      if (!target::FindSpaceByName(reinterpret_cast<const char*>(lParam), &code)) return 0;
      const char* name = nullptr;
      target::GetSpaceName(code, &name);
      st.space = code;
      // The caption takes the target layer's own name for the code; the caller's text is used only
      // when there is none.
      SetWindowText(window, name ? name : reinterpret_cast<const char*>(lParam));
      Repaint(window);
      return 1;
    }
    case 667: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (text == nullptr) return 0;
      char* end = nullptr;
      long n = std::strtol(text, &end, 10);
      // The whole text must be a number in range: an empty text fails on end == text, "5x" on the
      // remaining character, and "-1" on the sign.
      if (end == text || *end != '\0' || n < 0 || n >= kFormatCount) return 0;
      SetFormat(window, st, static_cast<int>(n));
      return 1;
    }
    case 720:
      if (!shadow && OpenSpacesDialog(window)) Repaint(window);
      return 0;
    case 721:
      // The Spaces dialog asks this to preselect its entry.
      return shadow ? 0 : st.space;
    default:
      if (id >= kFormatMenuBase && id < static_cast<UINT>(kFormatMenuBase + kFormatCount)) {
        SetFormat(window, st, static_cast<int>(id) - kFormatMenuBase);
      }
      return 0;
  }
}

LRESULT MemoryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool shadow) {
  // Fetched before the shared handler runs, so the block can still be freed below whatever that
  // handler does with the window's data.
  HLOCAL destroyed = message == WM_DESTROY ? shell::GetChildDataBlock(window) : 0;
  // Only an address expression that works becomes the saved one ("Original address" and the
  // layout): the shared handler stores every text, so a failing one is taken back.
  if (message == WM_COMMAND && CommandId(wParam) == 664) {
    // The previous text must be copied before ChildWindowCommon, which overwrites it.
    char before[128] = "";
    int had = shell::GetWindowExpression(window, shell::kExprAddr, before, sizeof before);
    shell::ChildWindowCommon(window, message, wParam, lParam);
    Locked locked(window);
    if (locked.get() == nullptr) return 0;
    LRESULT shown = OnCommand(window, *locked.get(), wParam, lParam);
    // Also reached when OnCommand refuses the command because the target is not in BDM.
    if (!shown) shell::SetWindowExpression(window, shell::kExprAddr, had ? before : "");
    return shown;
  }
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  // Only -1 and -2 let the message continue to this window; another value is the final answer.
  if (common != -1 && common != -2) return common;
  if (message == WM_CREATE) return OnCreate(window, shadow);
  if (message == WM_DESTROY) {
    if (destroyed) LocalFree(destroyed);
    // Clearing the handle after the free makes later messages, such as WM_NCDESTROY, find no state
    // instead of a freed block.
    shell::SetChildDataBlock(window, 0);
    return 0;
  }
  Locked locked(window);
  MemoryWindowState* st = locked.get();
  // Windows sends some messages before WM_CREATE has made the block, and they need the default
  // handling.
  if (st == nullptr) return DefMDIChildProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      st->head.caretHeight = st->head.lineHeight;
      if (GetFocus() == window) shell::PlaceCaret(st->head);
      // WM_SIZE must go on to DefMDIChildProc, which keeps the MDI frame's handling of maximized
      // children working.
      break;
    case WM_VSCROLL:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      return 0;
    case WM_HSCROLL:
      return 0;
    case WM_PAINT:
      PaintMemoryWindow(window, *st);
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased, which avoids flicker; the whole window is marked for the paint instead.
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case WM_KEYDOWN:
      // The shadow window takes its edit keys here and ignores WM_CHAR, while the memory window
      // does the reverse, so one key press cannot open the dialog twice. When EditKey declines,
      // the key goes on to the caret movement.
      if (shadow && (wParam == 13 || (wParam >= '0' && wParam <= '9') || (wParam >= 'A' && wParam <= 'F'))) {
        if (EditKey(window, static_cast<int>(wParam))) return 0;
      }
      shell::TextWindowKey(window, st->head, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      if (!shadow && target::TargetInBdm()) EditKey(window, static_cast<int>(wParam & 0xFF));
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftButton(window, *st, lParam);
      return 0;
    case WM_RENDERFORMAT:
      if (shadow || target::TargetInBdm()) HandTextToClipboard(MemoryWindowText(window));
      return 0;
    case WM_RENDERALLFORMATS:
      // Sent when the window goes away while still owing the offered text, so the offer is
      // withdrawn.
      shell::ClearClipboard(window);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, *st, wParam, lParam);
    default: break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace

MemoryWindowState* LockMemoryWindow(HWND window) {
  int index = shell::ClassIndexOfWindow(window);
  // The class test keeps another window's private block from being read as a MemoryWindowState.
  if (index != shell::kClassData && index != shell::kClassShadowRam) return nullptr;
  HLOCAL block = shell::GetChildDataBlock(window);
  return block ? static_cast<MemoryWindowState*>(LocalLock(block)) : nullptr;
}

// Does not test the class, so it must be called only after a successful LockMemoryWindow; each
// lock needs one unlock.
void UnlockMemoryWindow(HWND window) {
  if (HLOCAL block = shell::GetChildDataBlock(window)) LocalUnlock(block);
}

int MemoryUnitsPerRow(const MemoryWindowState& st) {
  if (st.head.unitWidth == 0) return 1;
  // With the line ending at column 48 and units of 5 characters this is (48 - 8) / 5 = 8. The
  // result is never below 1.
  int n = (st.head.lineEndColumn - kMemoryAddressColumn) / st.head.unitWidth;
  return n < 1 ? 1 : n;
}

uint32_t MemoryCaretAddress(const MemoryWindowState& st) {
  const MemoryFormat& f = GetMemoryFormat(st.format);
  int unit = st.head.caretColumn > kMemoryAddressColumn ? (st.head.caretColumn - kMemoryAddressColumn) / f.characters : 0;
  // With top 0x1000, 16 bytes per row, caret row 2 and unit 2 of 2 bytes, this gives 0x1000 + 0x20
  // + 4 = 0x1024.
  return static_cast<uint32_t>(st.head.top) + static_cast<uint32_t>(st.head.caretRow) * st.head.rowStep +
         static_cast<uint32_t>(unit * f.bytes);
}

uint32_t WindowCaretAddress(HWND window) {
  if (MemoryWindowState* st = LockMemoryWindow(window)) {
    uint32_t address = MemoryCaretAddress(*st);
    UnlockMemoryWindow(window);
    return address;
  }
  if (shell::ClassIndexOfWindow(window) == shell::kClassProgram) {
    if (HLOCAL block = shell::GetChildDataBlock(window)) {
      auto* p = static_cast<const ProgramWindowState*>(LocalLock(block));
      // The painting of the program window stores this address, so it is the cursor row as last
      // drawn.
      uint32_t address = p ? p->cursorAddress : 0;
      LocalUnlock(block);
      return address;
    }
  }
  return 0;
}

uint8_t WindowSpace(HWND window) {
  if (MemoryWindowState* st = LockMemoryWindow(window)) {
    uint8_t space = st->space;
    UnlockMemoryWindow(window);
    return space;
  }
  return target::kSpaceData;
}

void SetQueuePokeHook(QueuePokeFn fn) { g_memory.queuePoke = fn; }

int QueuePokeThroughHook(uint32_t address, uint32_t value, int size) {
  return g_memory.queuePoke ? g_memory.queuePoke(address, value, size) : 0;
}

void ResetMemoryWindows() {
  g_memory = MemoryWindowsState{};
  ResetInputHistory();
}

LRESULT MEMORYWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MemoryProc(window, message, wParam, lParam, false);
}

LRESULT SHADOWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MemoryProc(window, message, wParam, lParam, true);
}

}  // namespace views
