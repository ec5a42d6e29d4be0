// The window class table and its registration. The frame's procedure is the shell's own;
// the child classes start with the stand-in procedures until their views replace them
// here, entry by entry.
#include "shell/window_classes.h"

#include "dde/dde_server.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "platform/win.h"
#include "registers/register_window.h"
#include "shell/frame.h"
#include "shell/standin_views.h"
#include "target/board_kind.h"
#include "trace/trace_window.h"
#include "shell/command_window.h"
#include "views/list_windows.h"
#include "views/memory_window.h"
#include "views/program_window.h"
#include "views/source_window.h"

namespace shell {

using namespace platform;

namespace {

// The frame's default placement is wider and taller than the 550 x 313 of old, which cut
// the ribbon off after Step: at the 7 x 16 display font the ribbon needs 777 pixels, and a
// program window beside a register window (and the data and source windows below them)
// needs a client area of about 540 x 320. A saved placement still wins.
const WindowClassInfo kClasses[kClassCount] = {
    {"MdiFrame", FRAMEWNDPROC, 20, 20, 800, 480, 100, 7000},
    {"Data", views::MEMORYWNDPROC, 0, 140, 200, 55, 102, 7002},
    {"Registers", registers::SHOWREGSWNDPROC, 415, 2, 125, 135, 103, 7003},
    {"ShadowRam", views::SHADOWWNDPROC, 205, 140, 205, 55, 104, 7004},
    {"Source", views::SOURCEWNDPROC, 0, 200, 390, 112, 105, 7007},
    {"ServerDDE", dde::DDEWNDPROC, 415, 2, 105, 192, 0, 7003},
    {"Program", views::DASMWNDPROC, 0, 2, 415, 132, 101, 7001},
    {"Trace", trace::TRACEWNDPROC, 0, 2, 415, 132, 101, 7008},
    {"Watch", views::WATCHWNDPROC, 0, 2, 415, 50, 101, 7009},
    {"Stack", views::STACKWNDPROC, 434, 68, 177, 65, 101, 7010},
    {"Command", COMMANDWNDPROC, 0, 200, 540, 160, 101, 7011},
};

WindowClassState Defaults() {
  WindowClassState s;
  for (int i = 0; i < kClassCount; ++i) {
    s.classes[i].x = kClasses[i].x;
    s.classes[i].y = kClasses[i].y;
    s.classes[i].width = kClasses[i].width;
    s.classes[i].height = kClasses[i].height;
    s.classes[i].helpText = kClasses[i].helpText;
  }
  s.frameIcon = target::kBoardKind == target::kBoardBdmOnly ? 109 : 100;
  return s;
}

}  // namespace

const WindowClassInfo& ClassInfo(int index) { return kClasses[index]; }

WindowClassState& WindowClasses() {
  static WindowClassState state = Defaults();
  return state;
}

void ResetWindowClasses() {
  WindowClassState& s = WindowClasses();
  if (s.displayFont) DeleteObject(s.displayFont);
  for (ClassRuntime& c : s.classes) {
    if (c.caret) DeleteObject(c.caret);
  }
  s = Defaults();
}

int FindClassIndex(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < kClassCount; ++i) {
    if (strcasecmp(kClasses[i].name, name) == 0) return i;
  }
  return -1;
}

int ClassIndexOfWindow(HWND window) {
  char name[32];
  if (window == 0 || GetClassName(window, name, sizeof name) <= 0) return -1;
  return FindClassIndex(name);
}

HBITMAP ClassCaretBitmap(HWND window) {
  int index = ClassIndexOfWindow(window);
  return index > 0 ? WindowClasses().classes[index].caret : 0;
}

void SetClassCaretBitmap(HWND window, HBITMAP bitmap) {
  int index = ClassIndexOfWindow(window);
  if (index <= 0) return;
  ClassRuntime& c = WindowClasses().classes[index];
  if (c.caret && c.caret != bitmap) DeleteObject(c.caret);
  c.caret = bitmap;
}

void SetClassHelpText(HWND window, int textNumber) {
  int index = ClassIndexOfWindow(window);
  if (index > 0) WindowClasses().classes[index].helpText = textNumber;
}

int RegisterWindowClasses(HINSTANCE instance, const char* programFile) {
  WindowClassState& s = WindowClasses();
  LOGFONT lf{};
  lf.lfHeight = 16;
  lf.lfWidth = 7;
  lf.lfWeight = 400;
  lf.lfPitchAndFamily = FIXED_PITCH;
  std::strcpy(lf.lfFaceName, "System");
  s.displayFont = CreateFontIndirect(&lf);
  // The BDM-only program files carry their own frame icon.
  std::string file = programFile ? programFile : "";
  if (file.find("\\TOKA16") != std::string::npos || file.find("\\TOKA3") != std::string::npos ||
      file.find("/TOKA16") != std::string::npos || file.find("/TOKA3") != std::string::npos) {
    s.frameIcon = 109;
  }
  if (s.registered) return 1;
  for (int i = 0; i < kClassCount; ++i) {
    const WindowClassInfo& info = kClasses[i];
    int icon = i == kClassFrame ? s.frameIcon : info.icon;
    WNDCLASS wc{};
    wc.lpfnWndProc = info.proc;
    wc.hInstance = instance;
    wc.lpszClassName = info.name;
    if (icon != 0) {
      wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
      wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(icon));
      wc.hCursor = LoadCursor(0, IDC_ARROW);
    }
    if (!RegisterClass(&wc)) return 0;
  }
  s.registered = true;
  return 1;
}

}  // namespace shell
