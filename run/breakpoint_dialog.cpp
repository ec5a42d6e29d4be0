// The Breakpoints dialog and the breakpoint menu commands. The list shows one line per
// used entry; the entry index is read back from the line's "#n:" prefix, so the list and
// the table never need a second index. Left out: the address expression's evaluation (the
// address dialog reads it).
#include "run/breakpoint_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "run/breakpoints.h"
#include "run/run_hooks.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"

namespace run {

using namespace platform;

namespace {

// Copies the text out and leaves the handle with its owner. The scan stops at the block's size, so
// a missing terminator cannot carry it past the end.
std::string ExpressionText(HGLOBAL h) {
  if (!h) return {};
  std::string text;
  if (const char* p = static_cast<const char*>(GlobalLock(h))) {
    text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return text;
}

// The entry index of a list line, -1 when the line does not start with "#n:".
int LineIndex(HWND dialog, int line) {
  char text[kBreakLineLimit + 16] = "";
  // LB_GETTEXT takes no buffer size, so the length is checked first. The reported length excludes
  // the terminator, hence >=. An invalid line reports LB_ERR, passes this test and is caught by
  // the next call.
  if (SendDlgItemMessage(dialog, kBreakList, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0) >= static_cast<LRESULT>(sizeof text))
    return -1;
  if (SendDlgItemMessage(dialog, kBreakList, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text)) == LB_ERR)
    return -1;
  int index = -1;
  if (std::sscanf(text, "#%d:", &index) != 1) return -1;
  return index;
}

int FindLine(HWND dialog, int index) {
  const int count = static_cast<int>(SendDlgItemMessage(dialog, kBreakList, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (LineIndex(dialog, i) == index) return i;
  }
  return -1;
}

// Puts the entry's line at its place in index order (replacing its old line) and selects it.
void ShowLine(HWND dialog, int index) {
  const std::string text = BreakpointLine(index);
  int line = FindLine(dialog, index);
  if (line >= 0) {
    SendDlgItemMessage(dialog, kBreakList, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  } else {
    const int count = static_cast<int>(SendDlgItemMessage(dialog, kBreakList, LB_GETCOUNT, 0, 0));
    line = 0;
    while (line < count && LineIndex(dialog, line) < index) ++line;
  }
  SendDlgItemMessage(dialog, kBreakList, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessage(dialog, kBreakList, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

void NewBreakpoint(HWND dialog) {
  uint32_t address = 0;
  HGLOBAL expression = 0;
  if (!AskAddress(dialog, 1, &address, &expression)) return;
  // Hands the expression over, so it must not be freed here. With toggle 0 an address already in
  // the table keeps its entry, which is activated if it was inactive. The returned index may
  // therefore already have a line, which ShowLine replaces.
  const int index = ToggleBreakpointCommand(address, 0, expression);
  if (index >= 0) ShowLine(dialog, index);
}

void DeleteSelected(HWND dialog) {
  const int line = static_cast<int>(SendDlgItemMessage(dialog, kBreakList, LB_GETCURSEL, 0, 0));
  if (line < 0) return;
  const int index = LineIndex(dialog, line);
  // FreeBreakpoint refuses an entry whose opcode is still planted in the target; the line then
  // stays, matching the table.
  if (index < 0 || !FreeBreakpoint(index)) return;
  SendDlgItemMessage(dialog, kBreakList, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  // Selects the line above the deleted one, or the new first line, so that repeated deletes need
  // no new click.
  SendDlgItemMessage(dialog, kBreakList, LB_SETCURSEL, static_cast<WPARAM>(line > 0 ? line - 1 : 0), 0);
  shell::BroadcastCommand(657, 0);
}

void ToggleSelected(HWND dialog) {
  const int line = static_cast<int>(SendDlgItemMessage(dialog, kBreakList, LB_GETCURSEL, 0, 0));
  if (line < 0) return;
  const int index = LineIndex(dialog, line);
  if (index < 0 || !FlipBreakpoint(index)) return;
  // The status is part of the line's text, so the line has to be rebuilt to show the new state.
  ShowLine(dialog, index);
  shell::BroadcastCommand(657, 0);
}

}  // namespace

std::string BreakpointLine(int index) {
  BreakpointEntry e;
  if (!GetBreakpointEntry(index, &e)) return {};
  char prefix[32];
  // Index 3 at 0x1F00 gives "#3: 00001F00  ". LineIndex parses the "#3:" part back, so a change to
  // this format must be made there too.
  std::snprintf(prefix, sizeof prefix, "#%d: %08lX  ", index, static_cast<unsigned long>(e.address));
  const char* status = e.state == kBpActive ? "     ACTIVE" : "   INACTIVE";
  std::string line = prefix;
  std::string expression = ExpressionText(e.expression);
  // Only the expression is shortened, so the status always stays visible. For a one-digit index
  // the prefix takes 14 characters and either status 11, leaving 127 - 14 - 11 = 102. The limit
  // also keeps lines within LineIndex's buffer.
  const size_t room = kBreakLineLimit - 1 - line.size() - std::strlen(status);
  if (expression.size() > room) expression.resize(room);
  line += expression;
  line += status;
  return line;
}

std::vector<std::string> BreakpointLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kBreakpointCapacity; ++i) {
    std::string line = BreakpointLine(i);
    // Free entries are skipped, so a line's position in the list can differ from its entry index.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

int ToggleBreakpointCommand(uint32_t address, int toggle, HGLOBAL expression) {
  const int index = ToggleBreakpoint(address, toggle, expression);
  BreakpointEntry e;
  // The table took the block only if the entry now holds this very handle. When the address
  // already had an entry, that entry keeps its old text and the new block is freed here, as it is
  // when no slot was left.
  if (expression && (index < 0 || !GetBreakpointEntry(index, &e) || e.expression != expression)) {
    GlobalFree(expression);
  }
  if (index < 0) {
    shell::ErrorBox("No more breakpoints available!");
    return -1;
  }
  shell::BroadcastCommand(657, 0);
  return index;
}

BOOL BREAKCONDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      for (const std::string& line : BreakpointLines()) {
        // Lines are added in index order, which the search for an insertion place in ShowLine
        // depends on.
        SendDlgItemMessage(dialog, kBreakList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      SendDlgItemMessage(dialog, kBreakList, LB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case kBreakNew:
          NewBreakpoint(dialog);
          return TRUE;
        case kBreakDelete:
          DeleteSelected(dialog);
          return TRUE;
        case kBreakToggle:
          ToggleSelected(dialog);
          return TRUE;
        case kBreakList:
          // A double click acts like the toggle button; other list notifications are accepted
          // without effect.
          if (CommandCode(wParam) == LBN_DBLCLK) ToggleSelected(dialog);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // Changes reach the table as they are made, so Cancel has nothing to undo and closes
          // like OK.
          EndDialog(dialog, IDOK);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, kBreakHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int OpenBreakpointDialog(HWND owner) {
  return DialogBoxParam(shell::Frame().instance, "BREAKPOINTS", owner, BREAKCONDDLGPROC, 0);
}

// A recognised command returns true even when the user cancels its dialog or it fails, since the
// result only tells whether the id belongs here.
bool BreakpointMenuCommand(HWND frame, unsigned id) {
  switch (id) {
    case 681: {
      uint32_t address = 0;
      HGLOBAL expression = 0;
      if (AskAddress(frame, 1, &address, &expression)) ToggleBreakpointCommand(address, 0, expression);
      return true;
    }
    case 682:
      OpenBreakpointDialog(frame);
      return true;
    case 683:
      // The id is passed on so that the menu item can be checked while breakpoints are disabled.
      ToggleBreakpointsEnabled(683);
      return true;
    case 684:
      DeleteAllBreakpoints();
      return true;
    default:
      return false;
  }
}

}  // namespace run
