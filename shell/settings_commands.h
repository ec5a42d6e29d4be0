// The frame commands of the settings dialogs: 589 "Paths ..", 592 "Project name .." and
// 598 "Color .." (which repaints every window through a 657 broadcast after a change).
// Deliberately left out: the dialogs themselves (paths.h, projects.h, colours.h).
#pragma once

namespace shell {

// Installs the three commands into the frame's command table (frame_commands.h).
void InstallSettingsCommands();

}  // namespace shell
