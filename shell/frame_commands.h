// The frame's command table: what each menu and accelerator id does. Commands of parts of
// the program that are not built yet show "not implemented"; the subsystems fill their
// entries in as they land (SetFrameCommand). While background mode is disabled only a
// fixed set of commands is carried out; the others go to the default frame processing.
// Deliberately left out: the commands the active child handles itself (they are forwarded).
#pragma once
#include "platform/wintypes.h"

namespace shell {

// Returns true when the command was handled (false: forward it to the active child).
using FrameCommandFn = bool (*)(platform::HWND frame, platform::WPARAM id, platform::LPARAM param);

// Installs or replaces the handler of one id (nullptr removes it, so the id is forwarded).
void SetFrameCommand(unsigned id, FrameCommandFn fn);
FrameCommandFn GetFrameCommand(unsigned id);
void ResetFrameCommands();  // the built-in table

// 1 when the id is carried out while background mode is disabled.
int AllowedWithBdmDisabled(unsigned id);

// WM_COMMAND on the frame. Returns the result for the window procedure.
platform::LRESULT FrameCommand(platform::HWND frame, platform::WPARAM wParam, platform::LPARAM lParam);

// Command 910: closes every unowned child (restored first if iconic, asked with the
// end-session query, then destroyed).
void CloseAllChildren(platform::HWND mdiClient);

}  // namespace shell
