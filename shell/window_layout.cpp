// Writing the window layout records; see window_layout.h.
#include "shell/window_layout.h"

#include <algorithm>
#include <cstdio>

#include "platform/profile.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "shell/window_classes.h"

namespace shell {

using namespace platform;

namespace {
// The restore code keeps its own copy of this name; the two must stay equal or saved records are
// not found at start-up.
const char kSection[] = "WindowLayout";
}

int WindowState(HWND window) {
  if (IsIconic(window)) return 3;
  if (IsZoomed(window)) return 4;
  return 2;
}

// These names are what the record parser matches; state 1 leaves the field empty, which reads back
// as Normal.
const char* WindowStateName(int state) {
  switch (state) {
    case 0: return "Hidden";
    case 2: return "Normal";
    case 3: return "Icon";
    case 4: return "Zoomed";
    default: return "";
  }
}

// Position is held at 0 or more and size at 32 or more: -5, 10, 20, 200 in state 2 gives
// "0,10,32,200,Normal". The expressions must bring their own leading comma, and are appended
// outside the fixed buffer so their length cannot cut the record.
std::string LayoutRecord(int x, int y, int width, int height, int state, const std::string& expressions) {
  char text[96];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%s", std::max(x, 0), std::max(y, 0), std::max(width, 32),
                std::max(height, 32), WindowStateName(state));
  return text + expressions;
}

// The window's rectangle relative to the MDI client.
RECT ChildRectInClient(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT tl{r.left, r.top};
  POINT br{r.right, r.bottom};
  // Without an MDI client the rectangle stays in screen coordinates.
  if (Frame().mdiClient) {
    ScreenToClient(Frame().mdiClient, &tl);
    ScreenToClient(Frame().mdiClient, &br);
  }
  return RECT{tl.x, tl.y, br.x, br.y};
}

namespace {

// Each set expression adds its own comma, as in ",addr=1000,fmt=3"; unset ones add nothing.
std::string ExpressionsOf(HWND window) {
  std::string out;
  char buffer[256];
  for (int which = 0; which < 4; ++which) {
    if (GetWindowExpression(window, which, buffer, sizeof buffer)) {
      out += ",";
      out += ExpressionName(which);
      out += "=";
      out += buffer;
    }
  }
  return out;
}

}  // namespace

void SaveWindowLayout(HWND window, const char* key, int state, bool firstOfClass, bool closingProgram) {
  (void)firstOfClass;
  const std::string& file = Startup().settingsFile;
  const ChildData* d = FindChildData(window);
  RECT r = d && d->hasCloseRect ? d->closeRect : ChildRectInClient(window);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  if (closingProgram) {
    // Iconic and hidden windows are recorded without expressions.
    std::string expr = state == 2 || state == 4 ? ExpressionsOf(window) : std::string();
    std::string record = LayoutRecord(r.left, r.top, width, height, state, expr);
    WritePrivateProfileString(kSection, key, record.c_str(), file.c_str());
    return;
  }
  // Only a normal window's rectangle becomes the class default, so an icon's or a maximized size
  // is not passed on to new windows.
  if (state == 2) {
    int index = ClassIndexOfWindow(window);
    if (index > 0) {
      ClassRuntime& cls = WindowClasses().classes[index];
      cls.x = std::max<int>(r.left, 0);
      cls.y = std::max<int>(r.top, 0);
      cls.width = width;
      cls.height = height;
    }
  }
  // A null value deletes the key, so the next start does not reopen this window.
  WritePrivateProfileString(kSection, key, nullptr, file.c_str());
}

void SaveFramePlacement(HWND frame, const RECT& outer) {
  // An iconic frame leaves its earlier record untouched.
  if (IsIconic(frame)) return;
  std::string record = LayoutRecord(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                                    WindowState(frame), std::string());
  WritePrivateProfileString(kSection, "MdiFrame", record.c_str(), Startup().settingsFile.c_str());
}

void SaveCurrentLayout(HWND frame) {
  HWND client = Frame().mdiClient;
  if (client) {
    for (HWND w = GetWindow(client, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
      ChildData* d = FindChildData(w);
      if (d == nullptr) continue;
      // Passing true for closingProgram writes records without changing the class defaults.
      SaveWindowLayout(w, LayoutKey(d->classIndex, d->number).c_str(), WindowState(w), d->number == 1, true);
    }
  }
  SaveFramePlacement(frame, Frame().placement);
}

}  // namespace shell
