// Works a modal dialog from a console command, the way a user would: a frame or window
// command opens it, and the work (typing fields, clicking buttons, reading what it shows)
// runs inside the dialog's own loop. The message boxes shown meanwhile are collected, and
// printed unless the batch run's echo has already put them on the same output.
// Left out: what is typed into which dialog (each command knows its own fields).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console/registry.h"
#include "platform/wintypes.h"

namespace console {

// Runs open (which sends the command that opens the dialog and returns when it has closed)
// with work done once inside the dialog's loop on the topmost modal dialog; with a caption,
// only on a dialog of that caption. The boxes shown meanwhile land in boxes (headless back
// end only). False when the dialog did not open.
bool DriveModalDialog(const char* caption, const std::function<void()>& open,
                      const std::function<void(platform::HWND dialog)>& work, std::vector<std::string>& boxes);
// The window's text (a dialog's caption, a field's contents).
std::string WindowTextOf(platform::HWND window);
// Clicks the dialog's button id, when it has one.
void ClickDialogButton(platform::HWND dialog, int id);
// Prints the boxes a driven dialog showed, unless the run's echo printed them already.
void PrintDialogBoxes(CommandContext& ctx, const std::vector<std::string>& boxes);

}  // namespace console
