// The window classes of the program (the frame, the nine kinds of child window of old and
// the command window),
// their default placements, icons and help-line texts, and what the shell keeps per class
// while the program runs (open-window count, the caret bitmap the class's windows share).
// Deliberately left out: the window procedures of the views (each view's own files); until
// a view is built its class runs the stand-in text window of standin_views.h.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace shell {

using WindowProc = platform::LRESULT (*)(platform::HWND, platform::UINT, platform::WPARAM,
                                         platform::LPARAM);

// The ten classes of old, and the command window's class after them. Colour schemes keep
// one word for each of the ten (kSchemeClassCount); the command window has system colours.
constexpr int kClassCount = 11;
constexpr int kSchemeClassCount = 10;
enum ClassIndex {
  kClassFrame = 0, kClassData, kClassRegisters, kClassShadowRam, kClassSource, kClassServerDde,
  kClassProgram, kClassTrace, kClassWatch, kClassStack, kClassCommand
};

struct WindowClassInfo {
  const char* name;
  WindowProc proc;
  int x, y, width, height;  // default placement of new windows
  int icon;                 // icon resource number, 0 = none
  int helpText;             // help-line text shown while a window of the class is active
};

// The fixed table; entry 0's icon becomes 109 on the BDM-only program files.
const WindowClassInfo& ClassInfo(int index);

struct ClassRuntime {
  int x = 0, y = 0, width = 0, height = 0;  // default placement (updated by closing)
  uint16_t colour = 0xFFFF;                 // background (high byte) and text palette index
  int openCount = 0;
  int helpText = 0;
  platform::HBITMAP caret = 0;
};

struct WindowClassState {
  ClassRuntime classes[kClassCount];
  bool registered = false;
  int frameIcon = 100;
  platform::HFONT displayFont = 0;
};
WindowClassState& WindowClasses();
void ResetWindowClasses();  // back to the table's defaults, nothing registered

// Case-insensitive lookup; -1 when the name is no class of ours.
int FindClassIndex(const char* name);
// The class index of a window (by its class name), or -1.
int ClassIndexOfWindow(platform::HWND window);

// The caret bitmap the windows of a window's class share (created by the view, deleted by
// the shell when the class's last window closes), and the class's help-line text.
platform::HBITMAP ClassCaretBitmap(platform::HWND window);
void SetClassCaretBitmap(platform::HWND window, platform::HBITMAP bitmap);
void SetClassHelpText(platform::HWND window, int textNumber);

// Creates the display font, chooses the frame icon from the program's file name and
// registers the ten classes. Returns 0 on the first failure.
int RegisterWindowClasses(platform::HINSTANCE instance, const char* programFile);

}  // namespace shell
