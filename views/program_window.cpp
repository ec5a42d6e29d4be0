// The program window's procedure: creation and destruction of its block, sizing and the
// scroll walks over instructions, keys, typed characters, clicks, MDI activation, the
// clipboard copy and the commands of its local menu and the broadcasts.
// Deliberately left out: the paint (program_paint.cpp) and the row text (program_rows.cpp).
#include "views/program_window.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/globalmem.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "target/detect_hooks.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "views/clipboard_text.h"
#include "views/program_hooks.h"
#include "views/program_rows.h"

namespace views {

using namespace platform;

namespace {

// Runs the program window from creation to destruction. The window procedure offers each message
// to the shell's common handling first, then locks the window's state block and passes the message
// to a handler. Handlers mostly change the state and ask for a repaint: rescan, follow and
// togglePending are orders for the next paint, while savedTop, lastRowAddress, pcRow and lastRow
// describe the last one. The current window recorded here is shared by the program windows and
// decides which of them follows the PC. Commands that need the target are dropped unless it is in
// BDM.
ProgramWindowsState g_windows;

constexpr int kHelpText = 7001;

// The highest even address inside the memory: a size of 0x10000 gives 0xFFFE, and a size of 0
// gives 0 instead of wrapping.
int32_t ScrollLimit(uint32_t memoryEnd) {
  uint32_t last = memoryEnd ? memoryEnd - 1 : 0;
  return static_cast<int32_t>(last & ~1u);
}

// Locks the window's block for one message.
class Locked {
 public:
  // A window without a block leaves the state null, and the destructor then unlocks nothing. A
  // handler that sends its own window a message re-enters the procedure and locks the same block
  // again, so both levels see and change one state.
  explicit Locked(HWND window) : window_(window), block_(shell::GetChildDataBlock(window)) {
    st_ = block_ ? static_cast<ProgramWindowState*>(LocalLock(block_)) : nullptr;
  }
  ~Locked() {
    if (st_) LocalUnlock(block_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ProgramWindowState* get() const { return st_; }

 private:
  HWND window_;
  HLOCAL block_;
  ProgramWindowState* st_;
};

void Repaint(HWND window) { shell::InvalidateView(window); }

// Clearing the lowest bit keeps the top even, so 0x1235 becomes 0x1234. The cursor goes to the top
// row with it, and rescan makes the next paint start from the new address.
void MoveTo(HWND window, ProgramWindowState& st, uint32_t address) {
  st.topAddress = address & ~1u;
  st.cursorAddress = st.topAddress;
  st.head.cursorRow = 0;
  st.rescan = 1;
  Repaint(window);
}

// The walk after a scroll moved the position by d address units (2 per row).
void WalkAfterScroll(ProgramWindowState& st, int32_t d) {
  // Longest distance still walked instruction by instruction, in address units: with 20 rows it is
  // 50 units, or 25 rows. Longer moves jump by address, which avoids decoding everything in
  // between.
  int32_t window = st.head.rows * 2 + 10;
  uint32_t top;
  if (d > 0) {
    if (d > window) {
      // Estimates the new top from the last painted row: with 20 rows, lastRowAddress 0x1050 and d
      // 0x100 give 0x1128. The 64-bit sum cannot overflow before it is limited to the end of
      // memory.
      int64_t jump = int64_t{st.lastRowAddress} + d - st.head.rows * 2;
      if (st.head.end >= 0 && jump > st.head.end) jump = st.head.end;
      top = static_cast<uint32_t>(jump);
    } else {
      // Starts at the top of the last paint and goes one instruction forward for every 2 units.
      top = WalkRowsForward(st.savedTop, d / 2);
    }
  } else {
    if (-d > window) {
      // A long move upwards takes the scroll position itself as the address, with no search for an
      // instruction start.
      top = st.head.top > 0 ? static_cast<uint32_t>(st.head.top) : 0;
    } else {
      top = ScanRowsBackward(st.savedTop, -d / 2);
    }
  }
  st.topAddress = top & ~1u;
  st.rescan = 1;
}

// The value of "addr" in a layout expression list, or "".
std::string LayoutAddress(const char* list) {
  std::string text = list;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(at, end - at);
    // The length test rejects an empty value, so ",addr=main+4,fmt=1" gives "main+4" but "addr=,"
    // gives "".
    if (pair.size() > 5 && strncasecmp(pair.c_str(), "addr=", 5) == 0) return pair.substr(5);
    at = end + 1;
  }
  return "";
}

LRESULT OnCreate(HWND window, LPARAM lParam) {
  HLOCAL block = LocalAlloc(LHND, sizeof(ProgramWindowState));
  // Returning -1 from WM_CREATE makes Windows abandon the window.
  if (block == 0) return -1;
  auto* st = static_cast<ProgramWindowState*>(LocalLock(block));
  *st = ProgramWindowState{};
  st->head.rowStep = 2;
  st->head.start = 0;
  st->head.end = ScrollLimit(target::ReportedMemoryBytes());
  if (target::TargetInBdm()) target::EnsureRegistersRead();
  st->topAddress = target::GetPC() & ~1u;
  st->followedAddress = target::GetPC();
  st->rescan = 1;
  LocalUnlock(block);
  shell::SetChildDataBlock(window, block);
  {
    // The layout gets its own short lock, which ends before the commands sent below lock the block
    // again.
    Locked locked(window);
    shell::TextLayout(window, locked.get()->head, 0);
  }
  g_windows.current = window;
  shell::SetClassHelpText(window, kHelpText);
  // The creation data is the saved layout's expression list (",addr=...,fmt=..."); its
  // "addr" reaches the window as command 664.
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  // For an MDI child, lpCreateParams points to the MDICREATESTRUCT, whose lParam carries the
  // caller's own parameter.
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams) : nullptr;
  // The source window's "View assembly" passes "#" and the address in hexadecimal.
  const char* param = mdi && mdi->lParam ? reinterpret_cast<const char*>(mdi->lParam) : nullptr;
  // "#1F40" opens at 0x1F40; a "#" without a hexadecimal digit after it is read as a layout list
  // instead.
  if (param && param[0] == '#' && std::isxdigit(static_cast<unsigned char>(param[1]))) {
    SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(std::strtoul(param + 1, nullptr, 16)));
  } else if (param) {
    std::string addr = LayoutAddress(param);
    // Sent rather than posted, because the command carries a pointer into a local string that must
    // still exist when it is handled.
    if (!addr.empty()) SendMessage(window, WM_COMMAND, 664, reinterpret_cast<LPARAM>(addr.c_str()));
  }
  return 0;
}

void OnDestroy(HWND window, HLOCAL block) {
  if (block) LocalFree(block);
  // No other window takes over here; the role stays empty until a program window is activated or
  // created.
  if (g_windows.current == window) g_windows.current = 0;
}

void ViewSource(HWND window, uint32_t address) {
  HWND source = shell::FindSiblingWindow(window, "Source");
  if (source) {
    SendMessage(shell::Frame().mdiClient, WM_MDIACTIVATE, source, 0);
    // Posted after the activation was sent, so the source window handles the address once it has
    // been activated.
    PostMessage(source, WM_COMMAND, 656, static_cast<LPARAM>(address));
    return;
  }
  char param[16];
  std::snprintf(param, sizeof param, "#%lX", static_cast<unsigned long>(address));
  shell::CreateChildWindow("Source", shell::kChildNormalDefault, nullptr, reinterpret_cast<LPARAM>(param));
}

// The active window moves to the address and puts its cursor there. Any other one records it as
// the followed address, but only the current window is brought to it; the rest just repaint with
// the new mark.
void Command656(HWND window, ProgramWindowState& st, uint32_t address) {
  if (IsIconic(window)) SendMessage(shell::Frame().mdiClient, WM_MDIRESTORE, window, 0);
  if (shell::GetActiveChild() == window) {
    MoveTo(window, st, address);
    return;
  }
  st.followedAddress = address;
  st.follow = 1;
  if (g_windows.current == window) {
    FollowAddress(window, st, address);
  } else {
    st.follow = 0;
    Repaint(window);
  }
}

LRESULT OnCommand(HWND window, ProgramWindowState& st, WPARAM wParam, LPARAM lParam) {
  const UINT id = CommandId(wParam);
  ProgramHooks& hooks = GetProgramHooks();
  // These commands work in any target state; the ones after the BDM test do nothing while the
  // target is not in BDM.
  switch (id) {
    case 651: case 657: case 766:
      Repaint(window);
      return 0;
    case 659:
      st.head.end = ScrollLimit(static_cast<uint32_t>(lParam));
      shell::UpdateScrollBar(window, st.head);
      return 0;
    case 100:
      // Only offers the format; the text is built when WM_RENDERFORMAT asks for it.
      shell::OfferClipboardText(window, CF_TEXT);
      return 0;
    default: break;
  }
  if (!target::TargetInBdm()) return 0;
  switch (id) {
    case 517: case 767: hooks.openSearch(window); break;
    case 518: case 769: hooks.repeatSearch(window, st.cursorAddress, 1); break;
    case 519: case 765: hooks.repeatSearch(window, st.cursorAddress, 0); break;
    case 531: case 768: ViewSource(window, st.cursorAddress); break;
    case 538: hooks.openModuleDialog(window); break;
    case 539: case 761: hooks.openFunctionDialog(window); break;
    case 553: hooks.goToAddress(st.cursorAddress); break;
    case 640:
      if (hooks.openNewAddress(window)) Repaint(window);
      break;
    case 641: case 764:
      target::EnsureRegistersRead();
      MoveTo(window, st, target::GetPC());
      break;
    case 648: case 763:
      hooks.setNewPc(st.cursorAddress);
      // Announces the new PC, which program windows handle as command 650 below.
      shell::BroadcastCommand(650, 0);
      break;
    case 650: {
      target::EnsureRegistersRead();
      uint32_t pc = target::GetPC();
      // Recorded in every program window that gets the command, even though only the current one
      // moves to it.
      st.followedAddress = pc;
      if (g_windows.current == window) {
        st.follow = 1;
        FollowAddress(window, st, pc);
      } else {
        Repaint(window);
      }
      break;
    }
    case 656: Command656(window, st, static_cast<uint32_t>(lParam)); break;
    case 661: {
      uint32_t address = 0;
      const char* name = reinterpret_cast<const char*>(lParam);
      if (name && hooks.findFunctionByName(name, &address)) Command656(window, st, address);
      break;
    }
    case 662: SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(hooks.getFunctionStart(static_cast<uint32_t>(lParam)))); break;
    case 664: {
      uint32_t address = 0;
      if (!hooks.evaluateAddress(reinterpret_cast<const char*>(lParam), &address)) return 0;
      SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(address));
      // The result 1 tells the sender that the expression was evaluated; a failed evaluation
      // returns 0.
      return 1;
    }
    case 680:
      // The paint does the toggling, at the cursor row; here it is only requested.
      st.togglePending = 1;
      Repaint(window);
      shell::BroadcastCommand(651, 0);
      break;
    default: break;
  }
  return 0;
}

void OnChar(HWND window, ProgramWindowState& st, WPARAM wParam) {
  if (!target::TargetInBdm()) return;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return;
  int ch = static_cast<int>(wParam & 0xFF);
  // Lets through codes from "A" to "z", including the six punctuation characters that lie between
  // "Z" and "a".
  if (ch < 65 || ch > 122) return;
  if (GetKeyState(VK_SHIFT) < 0) ch = std::toupper(ch);
  if (GetProgramHooks().openAssemble(window, st.cursorAddress, static_cast<char>(ch)) == 1) {
    // A result of 1 moves the cursor down as the Down key would, ready for the next instruction to
    // be typed.
    shell::TextWindowKey(window, st.head, VK_DOWN);
  }
}

void OnLeftButton(HWND window, ProgramWindowState& st, LPARAM lParam) {
  // A zero line height or character width would make the divisions below fail.
  if (!target::TargetInBdm() || st.head.lineHeight == 0 || st.head.charWidth == 0) return;
  // The casts keep the sign of the 16-bit coordinates, so a negative position gives row 0 and not
  // a huge one.
  int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
  // Before any paint lastRow is -1, and the row count stands in for it.
  int last = st.lastRow >= 0 ? st.lastRow : (st.head.rows ? st.head.rows - 1 : 0);
  int row = y / st.head.lineHeight;
  if (row > last) row = last;
  if (row < 0) row = 0;
  int column = x / st.head.charWidth;
  // With a rescan pending, the rows on screen no longer match the state, so the click is ignored.
  if (st.rescan) return;
  // A click on the cursor row or in the six address columns toggles a breakpoint; elsewhere it
  // only moves the cursor.
  if (row == st.head.cursorRow || column < kProgramAddressColumns) {
    st.togglePending = 1;
    st.head.cursorRow = static_cast<uint16_t>(row);
    Repaint(window);
    shell::BroadcastCommand(651, 0);
  } else {
    st.head.cursorRow = static_cast<uint16_t>(row);
    Repaint(window);
  }
}

void OnActivate(HWND window, ProgramWindowState& st, WPARAM wParam, LPARAM lParam) {
  if (static_cast<HWND>(lParam) == window) {
    g_windows.current = window;
    GetProgramHooks().setSourceMode(0);
    GetProgramHooks().setCPreference(0);
  } else if (static_cast<HWND>(wParam) == window) {
    // When the window loses activation, the cursor returns to the PC row if that row was in the
    // last paint.
    if (st.pcRow >= 0 && st.pcRow != st.head.cursorRow) {
      st.follow = 1;
      Repaint(window);
    }
  }
}

void RenderCopy(const ProgramWindowState& st) {
  std::string text;
  if (target::TargetInBdm()) {
    // Copies from the painted top, so the text matches the screen even when topAddress has already
    // moved on.
    text = ProgramRowsText(st.savedTop, st.head.rows);
  } else {
    text = ProgramPlaceholderRow(st.savedTop) + "\r\n";
  }
  HandTextToClipboard(text);
}

}  // namespace

ProgramWindowsState& ProgramWindows() { return g_windows; }
void ResetProgramWindows() { g_windows = ProgramWindowsState{}; }

LRESULT DASMWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Fetched before the common handling runs, so OnDestroy can free the block whatever that
  // handling does to the window's data.
  HLOCAL destroyed = message == WM_DESTROY ? shell::GetChildDataBlock(window) : 0;
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  // Both -1 and -2 let the message go on to the code below; any other value is the final result.
  if (common != -1 && common != -2) return common;
  if (message == WM_CREATE) return OnCreate(window, lParam);
  if (message == WM_DESTROY) {
    OnDestroy(window, destroyed);
    return 0;
  }
  Locked locked(window);
  ProgramWindowState* st = locked.get();
  if (st == nullptr) return DefMDIChildProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      // Posted, so the repaint command is handled after the sizing has finished.
      PostMessage(window, WM_COMMAND, 657, 0);
      break;
    case WM_VSCROLL: {
      int32_t before = st->head.top;
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      // The change in position is the only measure of the scroll; the walk turns it into rows.
      int32_t d = st->head.top - before;
      if (d != 0) WalkAfterScroll(*st, d);
      // Paints at once, because the next scroll walks from the savedTop that the paint records.
      UpdateWindow(window);
      return 0;
    }
    case WM_HSCROLL:
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      return 0;
    case WM_PAINT:
      PaintProgramWindow(window, *st);
      return 0;
    case WM_ERASEBKGND:
      InvalidateRect(window, nullptr, FALSE);
      return 1;
    case WM_KEYDOWN:
      shell::TextWindowKey(window, st->head, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      OnChar(window, *st, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftButton(window, *st, lParam);
      return 0;
    case WM_MDIACTIVATE:
      OnActivate(window, *st, wParam, lParam);
      break;
    case WM_RENDERFORMAT:
      RenderCopy(*st);
      return 0;
    case WM_RENDERALLFORMATS:
      shell::ClearClipboard(window);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, *st, wParam, lParam);
    default: break;
  }
  // WM_SIZE and WM_MDIACTIVATE also end up here, since the MDI default procedure has to see them.
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace views
