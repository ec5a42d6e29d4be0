// The settings dialogs as frame commands.
#include "shell/settings_commands.h"

#include "platform/win.h"
#include "shell/colours.h"
#include "shell/frame_commands.h"
#include "shell/paths.h"
#include "shell/projects.h"
#include "shell/view_helpers.h"

namespace shell {

using namespace platform;

namespace {

// The dialog's result is dropped, so the command returns true whether or not anything was changed.
bool PathsCommand(HWND frame, WPARAM, LPARAM) {
  PathsDialog(frame);
  return true;
}

bool ProjectsCommand(HWND frame, WPARAM, LPARAM) {
  ProjectsDialog(frame);
  return true;
}

// Only a dialog ended with IDOK sends the broadcast; after any other result the windows are not
// told. The command returns true either way.
bool ColourCommand(HWND frame, WPARAM, LPARAM) {
  if (ColourDialog(frame) == IDOK) BroadcastCommand(657, 0);
  return true;
}

}  // namespace

void InstallSettingsCommands() {
  SetFrameCommand(589, PathsCommand);
  SetFrameCommand(592, ProjectsCommand);
  SetFrameCommand(598, ColourCommand);
}

}  // namespace shell
