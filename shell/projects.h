// Projects: a project is a second settings file that, while it is open, takes every
// setting except the list of projects ("Projects" in the INI file: one key per project,
// "*" for the current one, " " for the others). This file builds project file names, opens
// and deletes projects, keeps the frame caption's " (Proj: name)" suffix, and runs the
// "Projects" dialog.
//
// A project name is only a name: any directory part in it is dropped, so a typed name can
// never make the program write outside its settings directory.
// Deliberately left out: which settings a project holds (each part reads its own).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

struct ProjectsState {
  std::string name;  // the open project as it was given, "" when none is open
};
ProjectsState& Projects();
void ResetProjects();

// The settings directory, the name upper-cased without its extension and cut to 8
// characters, then ".PRO" ("test.xyz" gives .../TEST.PRO). "" when nothing usable is left.
std::string ProjectFileName(const char* name);
// The caption with any text from "(Proj" on replaced by " (Proj: name)"; with no name the
// suffix is only removed.
std::string ProjectCaption(const std::string& caption, const char* name);
// The project name a text gives: its first word (separators blank and comma), leading
// blanks skipped.
std::string ProjectNameOf(const std::string& text);

// Opens the project: with copy set, the new project file starts as a copy of the active
// settings file (empty when that cannot be read). The project file becomes active and the
// frame caption names it. With no name the INI file becomes active again and the caption
// loses its suffix. Returns 1, or 0 when the name gives no file name.
int OpenProject(platform::HWND frame, const char* name, int copy);
void CloseProjectCaption(platform::HWND frame);
// Deletes the project's file; when it is the open project the INI file becomes active again.
// Returns 1 when the file was removed.
int DeleteProjectFile(const char* name);
// At frame creation: opens the project marked "*" in the project list (without copying).
void RestoreCurrentProject(platform::HWND frame);

// What the dialog's OK does with a chosen name (the console's "project" command uses it
// too): the project list is rewritten with the chosen project marked "*" (a new name is
// added), then a new project is opened as a copy of the current settings, another existing
// project is opened after the frame saved its layout (and the frame placement is read
// again), and the current project changes nothing. Returns 1 when a project is open
// afterwards under that name, 0 when the name was empty or unusable.
int ChooseProject(platform::HWND frame, const std::string& text);

// The "Projects" dialog (template "PROJECTS").
platform::BOOL PROJECTSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);
int ProjectsDialog(platform::HWND frame);

}  // namespace shell
