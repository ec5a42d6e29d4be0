// The source window's procedure: creation and destruction of its block, showing an address
// (the module's file found and opened, the line brought on screen), following the PC, the
// keys within a line and the selection, clicks that toggle line breakpoints, activation
// (source-line stepping and the C preference), and the commands of its local menu.
// Deliberately left out: the paint (source_paint.cpp), the search (source_search.cpp) and the
// file reading (source_file.cpp).
#include "views/source_window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/globalmem.h"
#include "platform/win.h"
#include "run/run_control.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "views/clipboard_text.h"
#include "views/locked_window.h"
#include "views/memory_commands.h"
#include "views/program_hooks.h"

namespace views {

using namespace platform;

namespace {

// Handles every message of a source window. SOURCEWNDPROC lets the common child handler go first,
// then locks the window's state block and passes it to the handler for the message. Showing code
// goes through ShowAddress, which maps an address to a module and line, switches files when needed
// and places the line and caret. Commands that start from a module, function or expression first
// turn it into an address and send command 656 to the window. Breakpoint clicks only leave a
// request in the state, which the next paint carries out.
constexpr int kHelpText = 7007;
constexpr uint32_t kInitialLines = 1000;

// Shared by all source windows: which one is current, whether the next paint should move the caret
// to the PC line, and the search pattern.
SourceWindowsState g_source;

using Locked = LockedWindow<SourceWindowState, LockSourceWindow, UnlockSourceWindow>;

void Repaint(HWND window) { shell::InvalidateView(window); }

// File and index are dropped together, because the offsets are valid for this one file only.
// Calling it with no file open is allowed.
void CloseFile(SourceWindowState& st) {
  if (st.file) std::fclose(st.file);
  st.file = nullptr;
  CloseLineIndex(st.index);
}

bool LineShown(const SourceWindowState& st, uint32_t line) {
  return line >= static_cast<uint32_t>(st.head.top) && line < static_cast<uint32_t>(st.head.top) + st.head.rows;
}

// Opens the module's file for the window and names the caption after it.
void SwitchModule(HWND window, SourceWindowState& st, uint32_t module) {
  // The old file is closed first, since st.file and the index are about to be replaced.
  CloseFile(st);
  st.module = module;
  st.offset = 0;
  std::string name;
  st.file = FindModuleSource(module, &name);
  std::snprintf(st.fileName, sizeof st.fileName, "%s", name.c_str());
  if (st.file == nullptr) {
    char caption[180];
    std::snprintf(caption, sizeof caption, "*** Missing: %s", name.c_str());
    SetWindowText(window, caption);
    // A missing file leaves the window open with a range of one line; the caption tells which name
    // was tried last.
    st.head.end = 1;
    st.cFlag = 0;
    return;
  }
  // Cuts after the last separator of either kind; a name without one is used whole.
  size_t cut = name.find_last_of("\\/");
  SetWindowText(window, cut == std::string::npos ? name.c_str() : name.c_str() + cut + 1);
  // No line can be read without the index, so the file is given up and the window behaves as if it
  // had none.
  if (!OpenLineIndex(st.index)) {
    std::fclose(st.file);
    st.file = nullptr;
  }
  // A first estimate; the paint replaces it once it knows how far the file goes.
  st.head.end = static_cast<int32_t>(kInitialLines);
  // Any name containing ".c" qualifies, so ".cpp" does too, but the module must also have at least
  // one function.
  st.cFlag = name.find(".c") != std::string::npos && symbols::GetFirstFunction(module) != 0 ? 1 : 0;
  // The preference is global, so only the current window may set it here; other windows set theirs
  // when activated.
  if (g_source.current == window) GetProgramHooks().setCPreference(st.cFlag);
}

// Shows address A; pcLine: A's line becomes the PC line. False when A has no source line.
bool ShowAddress(HWND window, SourceWindowState& st, uint32_t address, bool pcLine) {
  symbols::ElementHandle module = 0;
  uint16_t line = symbols::FindLineForAddress(address, 0, 1, &module);
  // Returns before anything is changed, so a failed lookup leaves the view as it was.
  if (line == 0 || module == 0) return false;
  target::EnsureRegistersRead();
  symbols::ElementHandle pcModule = 0;
  uint16_t pcLineNow = symbols::FindLineForAddress(target::GetPC(), 0, 1, &pcModule);
  // The PC mark also moves when the address merely happens to lie on the line of the PC, even if
  // the caller did not ask for it.
  if (pcLine || (pcLineNow == line && pcModule == module)) st.pcLine = line;
  // A closed file counts as a change, which is how the window reopens its source after command
  // 658.
  bool changed = module != st.module || st.file == nullptr;
  if (changed) SwitchModule(window, st, module);
  if (!changed && LineShown(st, line)) {
    st.head.caretRow = static_cast<uint16_t>(line - static_cast<uint32_t>(st.head.top));
  } else {
    st.head.top = line;
    st.head.caretRow = 0;
  }
  st.head.caretColumn = kLineNumberColumns;
  st.offset = 0;
  if (GetFocus() == window) shell::PlaceCaret(st.head);
  shell::UpdateScrollBar(window, st.head);
  Repaint(window);
  return true;
}

// Command 668: follow an address (normally the PC).
void Follow(HWND window, SourceWindowState& st, uint32_t address) {
  // Set before the lookup; the next source window that paints its PC line moves its caret there
  // and clears the flag.
  g_source.follow = true;
  symbols::ElementHandle module = 0;
  uint16_t line = symbols::FindLineForAddress(address, 0, 1, &module);
  bool onScreen = line && module == st.module && LineShown(st, line);
  // A window that already shows the line takes over as the current one. If the line is not on
  // screen here, only the current window goes on to display it, so the other windows keep their
  // place.
  if (onScreen) g_source.current = window;
  if (onScreen || g_source.current == window) {
    ShowAddress(window, st, address, true);
  } else if (line == 0) {
    // The address has no source line, so the old PC mark is removed.
    st.pcLine = 0;
    Repaint(window);
  }
}

// With nextIfMissing a line without code may answer with a following line's address; without it
// the line needs an address of its own. The address counts only when *ok is true.
uint32_t CursorAddress(const SourceWindowState& st, bool nextIfMissing, bool* ok) {
  uint32_t address = 0;
  *ok = st.module && symbols::FindAddressForLine(st.module, static_cast<uint16_t>(SourceCursorLine(st)), &address,
                                                 nextIfMissing ? 1 : 0);
  return address;
}

void ViewAssembly(HWND window, const SourceWindowState& st) {
  bool ok = false;
  uint32_t address = CursorAddress(st, true, &ok);
  // Without an address for the caret line, the program window is opened at the PC.
  if (!ok) {
    target::EnsureRegistersRead();
    address = target::GetPC();
  }
  HWND program = shell::FindSiblingWindow(window, "Program");
  if (program) {
    SendMessage(shell::Frame().mdiClient, WM_MDIACTIVATE, program, 0);
    // Posted rather than sent, so the program window handles the address after this command has
    // finished.
    PostMessage(program, WM_COMMAND, 656, static_cast<LPARAM>(address));
    return;
  }
  // Large enough for "#", eight hexadecimal digits and the terminating zero. OnCreate in this file
  // reads the same form.
  char param[16];
  std::snprintf(param, sizeof param, "#%lX", static_cast<unsigned long>(address));
  shell::CreateChildWindow("Program", shell::kChildNormalDefault, nullptr, reinterpret_cast<LPARAM>(param));
}

// Command 663: the selection on the caret row, else the C expression under the caret.
LRESULT CurrentExpression(SourceWindowState& st, char* buffer) {
  if (buffer == nullptr) return 0;
  // Cleared first, so the caller finds an empty string even when the line cannot be read and 0 is
  // returned.
  buffer[0] = '\0';
  const uint32_t line = SourceCursorLine(st);
  std::string text;
  if (!ReadSourceLine(st.file, st.index, line, &text)) return 0;
  std::string expanded = ExpandTabs(text, kLineNumberColumns, kMaxRowText);
  std::string answer;
  if (st.selectionLine == line && st.selectionStart != st.selectionEnd) {
    // Selection columns include the number prefix and the expanded text does not: a selection from
    // 10 to 14 becomes 4 to 8.
    int a = std::min(st.selectionStart, st.selectionEnd) - kLineNumberColumns;
    int b = std::max(st.selectionStart, st.selectionEnd) - kLineNumberColumns;
    if (a < 0) a = 0;
    if (b > static_cast<int>(expanded.size())) b = static_cast<int>(expanded.size());
    if (b > a) answer = expanded.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
    // Leading blanks are dropped; a selection of nothing but blanks gives an empty answer.
    size_t blank = answer.find_first_not_of(' ');
    answer = blank == std::string::npos ? "" : answer.substr(blank);
  } else {
    int column = st.head.caretColumn + st.offset - kLineNumberColumns;
    answer = CExpressionAt(expanded, column);
  }
  // The caller's buffer must hold 128 bytes; longer text is cut to 127 characters. The result is 1
  // even when the answer is empty.
  std::snprintf(buffer, 128, "%s", answer.c_str());
  return 1;
}

LRESULT OnCreate(HWND window, LPARAM lParam) {
  HLOCAL block = LocalAlloc(LHND, sizeof(SourceWindowState));
  // Returning -1 from WM_CREATE makes the creation of the window fail.
  if (block == 0) return -1;
  auto* st = static_cast<SourceWindowState*>(LocalLock(block));
  *st = SourceWindowState{};
  // Lines count from 1, because entry 0 of the line index is unused.
  st->head.start = 1;
  st->head.end = static_cast<int32_t>(kInitialLines);
  st->head.top = 1;
  st->head.caretWidth = 1;
  st->head.caretColumn = kLineNumberColumns;
  LocalUnlock(block);
  // The block must be attached before the Locked object below, since LockSourceWindow finds it
  // through the window.
  shell::SetChildDataBlock(window, block);
  shell::SetClassHelpText(window, kHelpText);
  g_source.current = window;
  Locked locked(window);
  shell::TextLayout(window, locked.get()->head, 0);
  locked.get()->head.caretHeight = 2;
  // The program window's "View source" passes "#" and the address in hexadecimal.
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
  const char* param = mdi && mdi->lParam ? reinterpret_cast<const char*>(mdi->lParam) : nullptr;
  g_source.rereadPaths = true;
  if (param && param[0] == '#') {
    char* end = nullptr;
    unsigned long a = std::strtoul(param + 1, &end, 16);
    // At least one hexadecimal digit is required: "#1F40" shows address 8000, while "#" alone
    // falls through to the PC.
    if (end != param + 1) {
      ShowAddress(window, *locked.get(), static_cast<uint32_t>(a), false);
      return 0;
    }
  }
  if (target::TargetInBdm()) target::EnsureRegistersRead();
  ShowAddress(window, *locked.get(), target::GetPC(), true);
  return 0;
}

// The caller passes the block in, having fetched it before the common handler ran. The file and
// its index are closed while the block is still locked, and the block is unlocked before it is
// freed.
void OnDestroy(HWND window, HLOCAL block) {
  if (block) {
    if (auto* st = static_cast<SourceWindowState*>(LocalLock(block))) {
      CloseFile(*st);
      LocalUnlock(block);
    }
    LocalFree(block);
  }
  // With the slot cleared, LockSourceWindow returns null for messages that arrive afterwards.
  shell::SetChildDataBlock(window, 0);
  if (g_source.current == window) g_source.current = 0;
}

// The caret within the line: Home, End, Left, Right; Shift extends the selection.
bool LineKey(HWND window, SourceWindowState& st, UINT key) {
  // False hands the key on to the general text-window handler.
  if (key != VK_HOME && key != VK_END && key != VK_LEFT && key != VK_RIGHT) return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const uint32_t line = SourceCursorLine(st);
  int column = st.head.caretColumn + st.offset;
  int length = static_cast<int>(SourceLineRow(st, line).size());
  // The first shifted key sets the anchor at the caret. The value 2 marks a selection made by keys
  // and lasts until Shift is released, so further keys keep the anchor.
  if (shift && st.mouse != 2) {
    st.mouse = 2;
    st.selectionLine = line;
    st.selectionStart = st.selectionEnd = static_cast<uint16_t>(column);
  }
  switch (key) {
    case VK_HOME: column = kLineNumberColumns; break;
    // A line that is empty or unreadable puts the caret at column 6, just after the prefix.
    case VK_END: column = std::max(kLineNumberColumns, length); break;
    case VK_LEFT: if (column > kLineNumberColumns) --column; break;
    default: if (column < kMaxRowText) ++column; break;
  }
  // Left and Right scroll sideways at the window's edges.
  const int visible = st.head.columns > 0 ? st.head.columns : 1;
  // With 80 visible columns and offset 0, moving to column 80 makes the offset 1 and leaves the
  // caret in column 79.
  if (column - st.offset >= visible) st.offset = static_cast<uint16_t>(column - visible + 1);
  // With offset 20, column 25 is less than 26, so the offset becomes 19 and the caret stands in
  // column 6, clear of the area the number prefix takes when unscrolled.
  if (column < st.offset + kLineNumberColumns && st.offset > 0) {
    st.offset = static_cast<uint16_t>(std::max(0, column - kLineNumberColumns));
  }
  st.head.caretColumn = static_cast<uint16_t>(column - st.offset);
  // The selection covers a single line, so it grows only on the line that holds its anchor.
  if (shift && st.mouse == 2 && st.selectionLine == line) st.selectionEnd = static_cast<uint16_t>(column);
  if (GetFocus() == window) shell::PlaceCaret(st.head);
  Repaint(window);
  return true;
}

void OnLeftButton(HWND window, SourceWindowState& st, LPARAM lParam, bool doubleClick) {
  // Ctrl with a single click is passed to the frame as a command and moves neither caret nor
  // selection.
  if (!doubleClick && GetKeyState(VK_CONTROL) < 0) {
    PostMessage(shell::Frame().frame, WM_COMMAND, 587, 0);
    return;
  }
  // Both sizes are divisors below.
  if (st.head.lineHeight == 0 || st.head.charWidth == 0) return;
  // Mouse coordinates are signed 16-bit values; without the cast a negative one would turn into a
  // large positive number.
  int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
  int row = std::max(0, y / st.head.lineHeight);
  if (st.head.rows && row >= st.head.rows) row = st.head.rows - 1;
  int column = std::max(0, x / st.head.charWidth);
  st.head.caretRow = static_cast<uint16_t>(row);
  // The caret is kept out of the number prefix, but the unclamped column is still needed below to
  // recognise a click on the line number.
  st.head.caretColumn = static_cast<uint16_t>(std::max(column, kLineNumberColumns));
  if (GetFocus() == window) shell::PlaceCaret(st.head);
  if (!doubleClick) {
    // Capture keeps the drag going when the mouse leaves the window; WM_LBUTTONUP releases it.
    SetCapture(window);
    st.mouse = 1;
    st.selectionLine = SourceCursorLine(st);
    st.selectionStart = st.selectionEnd = static_cast<uint16_t>(st.head.caretColumn + st.offset);
  }
  // A double click anywhere or a click on the line number asks for a toggle. While one is waiting
  // for the paint, another is not accepted, as the state has room for one row only.
  if ((doubleClick || column < kLineNumberColumns) && !st.togglePending) {
    st.togglePending = 1;
    st.toggleRow = static_cast<uint16_t>(row);
    Repaint(window);
    // Command 651 makes source windows repaint, so their breakpoint marks follow the change.
    shell::BroadcastCommand(651, 0);
  } else {
    st.selectionEnd = st.selectionStart;
    Repaint(window);
  }
}

void OnMouseMove(HWND window, SourceWindowState& st, WPARAM wParam, LPARAM lParam) {
  if (st.mouse != 1 || !(wParam & MK_LBUTTON) || st.head.charWidth == 0) return;
  int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  // Only the column is followed: dragging to another row changes the end of the selection but not
  // its line. The left limit is six columns into the window plus the offset.
  int column = std::max(kLineNumberColumns, x / st.head.charWidth) + st.offset;
  if (column != st.selectionEnd) {
    st.selectionEnd = static_cast<uint16_t>(column);
    Repaint(window);
  }
}

void OnActivate(HWND window, SourceWindowState& st, WPARAM wParam, LPARAM lParam) {
  // In WM_MDIACTIVATE lParam is the window being activated and wParam the one being deactivated.
  if (static_cast<HWND>(lParam) == window) {
    g_source.current = window;
    GetProgramHooks().setSourceMode(1);
    GetProgramHooks().setCPreference(st.cFlag);
  } else if (static_cast<HWND>(wParam) == window) {
    // When the window loses activation with its PC line on screen and the caret elsewhere, the
    // next paint takes the caret back to the PC line.
    if (st.pcLine && LineShown(st, st.pcLine) && st.pcLine != SourceCursorLine(st)) {
      g_source.follow = true;
      Repaint(window);
    }
  }
}

LRESULT OnCommand(HWND window, SourceWindowState& st, WPARAM wParam, LPARAM lParam) {
  const UINT id = CommandId(wParam);
  switch (id) {
    case 100:
      // Only an offer is made here; the text is built when WM_RENDERFORMAT asks for it.
      shell::OfferClipboardText(window, CF_TEXT);
      return 0;
    case 517: case 767:
      OpenSourceSearchDialog(window);
      return 0;
    case 518: case 769:
      st.searchLine = SourceCursorLine(st);
      // Starts one column past the caret so that a match under it is not found again: from caret
      // column 10 the search begins at 11, and a failure puts the position back to 10.
      st.searchColumn = static_cast<uint16_t>(st.head.caretColumn + st.offset + 1);
      if (!SourceSearch(window, st, true) && st.searchColumn > 0) --st.searchColumn;
      return 0;
    case 519: case 765:
      st.searchLine = SourceCursorLine(st);
      // A backward match must end at or before this column, so one that starts at the caret is
      // passed over.
      st.searchColumn = static_cast<uint16_t>(st.head.caretColumn + st.offset);
      if (!SourceSearch(window, st, false)) ++st.searchColumn;
      return 0;
    case 531: case 768:
      ViewAssembly(window, st);
      return 0;
    case 538:
      OpenModuleDialog(window);
      return 0;
    case 539: case 761:
      OpenFunctionDialog(window, 0);
      return 0;
    case 553: {
      // Going to a line needs the target in BDM and the emulator idle; otherwise the command does
      // nothing.
      if (!target::TargetInBdm() || !run::EmulatorIdle()) return 0;
      bool ok = false;
      // The line must have an address of its own; the next line's is not taken instead.
      uint32_t address = CursorAddress(st, false, &ok);
      if (!ok) {
        shell::MessageBoxCaption("Attention", "No address given for this line.");
        return 0;
      }
      GetProgramHooks().goToAddress(address);
      return 0;
    }
    case 564: {
      target::EnsureRegistersRead();
      uint32_t pc = target::GetPC();
      // When the PC has no source line, the window shows the function main, provided the symbols
      // have one.
      if (symbols::FindLineForAddress(pc, 0, 1, nullptr)) {
        // The message re-enters this procedure while the block is locked; the nested lock works on
        // the same state.
        SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(pc));
      } else if (symbols::ElementHandle f = symbols::FindFunctionByName("main")) {
        SendMessage(window, WM_COMMAND, 662, static_cast<LPARAM>(f));
      }
      return 0;
    }
    case 640:
      if (GetProgramHooks().openNewAddress(window) && target::TargetInBdm()) Repaint(window);
      return 0;
    case 641: case 764:
      // Made current first, so Follow brings the PC line into this window even when it is off
      // screen or in another module.
      g_source.current = window;
      target::EnsureRegistersRead();
      Follow(window, st, target::GetPC());
      return 0;
    case 648: case 763: {
      bool ok = false;
      uint32_t address = CursorAddress(st, false, &ok);
      if (!ok) return 0;
      GetProgramHooks().setNewPc(address);
      // Command 650 makes source windows follow the new PC.
      shell::BroadcastCommand(650, 0);
      return 0;
    }
    case 650:
      if (!target::TargetInBdm()) return 0;
      target::EnsureRegistersRead();
      Follow(window, st, target::GetPC());
      return 0;
    case 668:
      Follow(window, st, static_cast<uint32_t>(lParam));
      return 0;
    case 656:
      // A minimised window is restored before the line is placed.
      if (IsIconic(window)) SendMessage(shell::Frame().mdiClient, WM_MDIRESTORE, window, 0);
      ShowAddress(window, st, static_cast<uint32_t>(lParam), false);
      return 0;
    case 651: case 657: case 766: case 653: case 654:
      Repaint(window);
      return 0;
    case 658:
      // The module stays recorded; with the file gone, the next ShowAddress opens it again.
      CloseFile(st);
      return 0;
    case 661: {
      // The first entry's own address: the exact line lookup finds its line there.
      uint16_t line = 0;
      uint32_t address = 0;
      if (lParam && symbols::GetFirstLine(static_cast<uint32_t>(lParam), &line, &address)) {
        SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(address));
      }
      return 0;
    }
    case 662: {
      uint16_t line = 0;
      uint32_t address = lParam ? symbols::GetFunctionFirstLine(static_cast<uint32_t>(lParam), &line) : 0;
      // Line stays 0 for a null function, and then nothing is shown.
      if (line) SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(address));
      return 0;
    }
    case 663:
      return CurrentExpression(st, reinterpret_cast<char*>(lParam));
    case 664: {
      uint32_t address = 0;
      // The sender learns from 0 or 1 whether the expression gave an address.
      if (!ShowAddressExpression(0, reinterpret_cast<const char*>(lParam), &address)) return 0;
      SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(address));
      return 1;
    }
    case 680:
      st.togglePending = 1;
      // Works like a click on the number of the caret's line: the paint does the toggling.
      st.toggleRow = st.head.caretRow;
      Repaint(window);
      shell::BroadcastCommand(651, 0);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

SourceWindowsState& SourceWindows() { return g_source; }
// Returns the shared state to its defaults, the search pattern included; the blocks of open
// windows are not touched.
void ResetSourceWindows() { g_source = SourceWindowsState{}; }

SourceWindowState* LockSourceWindow(HWND window) {
  // The class is checked before the block is used, because a window of another class keeps a
  // different structure there. Each non-null result must be paired with UnlockSourceWindow; a null
  // one holds no lock.
  if (shell::ClassIndexOfWindow(window) != shell::kClassSource) return nullptr;
  HLOCAL block = shell::GetChildDataBlock(window);
  return block ? static_cast<SourceWindowState*>(LocalLock(block)) : nullptr;
}

void UnlockSourceWindow(HWND window) {
  if (HLOCAL block = shell::GetChildDataBlock(window)) LocalUnlock(block);
}

uint32_t SourceCursorLine(const SourceWindowState& st) {
  return static_cast<uint32_t>(st.head.top) + st.head.caretRow;
}

LRESULT SOURCEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Fetched before the common handler runs, so that OnDestroy gets the block even if that handler
  // detaches it.
  HLOCAL destroyed = message == WM_DESTROY ? shell::GetChildDataBlock(window) : 0;
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  // The values -1 and -2 mean that processing goes on here; any other result is final.
  if (common != -1 && common != -2) return common;
  // Creation and destruction come before the lock, as the block does not exist yet or is about to
  // be freed.
  if (message == WM_CREATE) return OnCreate(window, lParam);
  if (message == WM_DESTROY) {
    OnDestroy(window, destroyed);
    return 0;
  }
  Locked locked(window);
  SourceWindowState* st = locked.get();
  // Covers messages that arrive before WM_CREATE has attached the block or after its removal.
  if (st == nullptr) return DefMDIChildProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      st->head.caretHeight = 2;
      // Falls through to DefMDIChildProc, which needs WM_SIZE for its own MDI handling.
      break;
    case WM_VSCROLL:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      Repaint(window);
      return 0;
    case WM_PAINT:
      PaintSourceWindow(window, *st);
      return 0;
    case WM_ERASEBKGND:
      InvalidateRect(window, nullptr, FALSE);
      // Reports the background as erased; the paint covers it with padded rows, which avoids
      // flicker.
      return 1;
    case WM_KEYDOWN:
      if (!LineKey(window, *st, static_cast<UINT>(wParam))) shell::TextWindowKey(window, st->head, static_cast<UINT>(wParam));
      return 0;
    case WM_KEYUP:
      // Ends a key selection, so the next shifted key sets a new anchor; the selected text stays
      // marked.
      if (wParam == VK_SHIFT && st->mouse == 2) st->mouse = 0;
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftButton(window, *st, lParam, false);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLeftButton(window, *st, lParam, true);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, *st, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (st->mouse == 1) {
        st->mouse = 0;
        ReleaseCapture();
      }
      return 0;
    case WM_MDIACTIVATE:
      OnActivate(window, *st, wParam, lParam);
      break;
    case WM_RENDERFORMAT:
      // SourceWindowText locks the block once more, which relies on local locks being counted.
      HandTextToClipboard(SourceWindowText(window));
      return 0;
    case WM_RENDERALLFORMATS:
      shell::ClearClipboard(window);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, *st, wParam, lParam);
    default: break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace views
