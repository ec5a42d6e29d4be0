// Help: F1 and Shift+F1 (help mode with its cursor), the Help menu commands, the frame's
// context help for the current help-line text, and the help file's name. Every window and
// dialog of the program passes its messages through HelpFilter first.
// Deliberately left out: showing a topic (the windowing layer's help viewer) and the help
// text itself (help_text.h reads it for the console).
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace shell {

struct HelpState {
  bool helpMode = false;
  platform::HCURSOR helpCursor = 0;
  int lastContext = 0;
  platform::HWND helpOwner = 0;  // the window that last opened the viewer
  bool f1DialogSent = false;  // the Help request went to the dialog for this F1 press
  std::string helpFile;       // the program's file name with the extension "HLP"
};
HelpState& Help();
void ResetHelp();

// Loads the "HelpCursor" resource and builds the help file name.
void SetupHelp(platform::HINSTANCE instance, const std::string& programFile);

// -1 consumed, >= 0 a value for the window procedure to return, -2 not handled.
platform::LRESULT HelpFilter(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
void ShowHelp(platform::HWND window, int context);
// The topic whose context number is the frame's current help-line text number.
void ContextHelp();

}  // namespace shell
