// The "Breakpoints" dialog (template "BREAKPOINTS") and the breakpoint menu commands:
// 680 toggle at the cursor line (carried out by the program and source windows through
// ToggleBreakpointCommand), 681 "At ..", 682 "&Setup ..", 683 "D&isable all" and
// 684 "&Delete all". Every change broadcasts 657 so the windows repaint their marks.
// Left out: the table itself (breakpoints.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace run {

inline constexpr int kBreakList = 1160;
inline constexpr int kBreakNew = 1161;
inline constexpr int kBreakDelete = 1163;
inline constexpr int kBreakToggle = 1164;
inline constexpr int kBreakHelpTopic = 1008;
inline constexpr int kBreakLineLimit = 128;

// The dialog's list line of a used entry: "#%d: %08lX  ", the expression text, then
// "     ACTIVE" or "   INACTIVE". Empty for a free entry.
std::string BreakpointLine(int index);
// Every used entry's line in index order, as the dialog lists them on opening.
std::vector<std::string> BreakpointLines();

// ToggleBreakpoint with the windows' error box "No more breakpoints available!" and the
// repaint broadcast; the entry index or -1. An expression the table did not take is freed.
int ToggleBreakpointCommand(uint32_t address, int toggle, platform::HGLOBAL expression);

platform::BOOL BREAKCONDDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);
int OpenBreakpointDialog(platform::HWND owner);

// Commands 681-684: true when handled.
bool BreakpointMenuCommand(platform::HWND frame, unsigned id);

}  // namespace run
