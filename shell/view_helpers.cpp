// Helpers shared by the child windows; see view_helpers.h.
#include "shell/view_helpers.h"

#include <cstring>
#include <vector>

#include "platform/win.h"
#include "shell/abort_box.h"
#include "shell/frame.h"
#include "shell/subsystem_hooks.h"
#include "shell/window_classes.h"
#include "target/port_link.h"

namespace shell {

using namespace platform;

namespace {

// The MDI client's direct children in z-order (the layer keeps them topmost first).
std::vector<HWND> MdiChildren() {
  // Reaches the MDI children as a group and supplies small services their painting and command
  // code needs. Broadcasts and sibling searches work on a snapshot of the child list, taken afresh
  // at each call, and PostToSibling builds on the search. The active child, asked of the MDI
  // client, decides both whom a broadcast skips and whether repainting a view is worthwhile.
  // PumpMessages passes queued messages through the same kind of filters as a main loop.
  std::vector<HWND> out;
  HWND client = Frame().mdiClient;
  if (client == 0) return out;
  for (HWND w = GetWindow(client, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    out.push_back(w);
  }
  return out;
}

bool IsClass(HWND w, const char* name) {
  char cls[32];
  return GetClassName(w, cls, sizeof cls) > 0 && strcasecmp(cls, name) == 0;
}

}  // namespace

void BroadcastCommand(WPARAM id, LPARAM param) {
  HWND active = GetActiveChild();
  // Collected first: a window may close or open others while it handles the command.
  for (HWND w : MdiChildren()) {
    // An earlier recipient may have destroyed this window since the list was taken.
    if (!IsWindow(w) || GetWindow(w, GW_OWNER) != 0) continue;
    // The active child was read before the loop, so the one skipped is the one active when the
    // broadcast began, even if a handler activates another.
    if (id == 651 && w == active) continue;
    if (id == 652 && !IsClass(w, "ShadowRam") && !IsClass(w, "Trace")) continue;
    SendMessage(w, WM_COMMAND, id, param);
  }
}

HWND FindSiblingWindow(HWND window, const char* className) {
  std::vector<HWND> list = MdiChildren();
  int at = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == window) at = static_cast<int>(i);
  }
  // A window that is not an MDI child has no place in the order, so the topmost match is taken.
  if (at < 0) {
    for (HWND w : list) {
      if (IsClass(w, className)) return w;
    }
    return 0;
  }
  int n = static_cast<int>(list.size());
  // Searches outwards for the nearest match in z-order, the window above winning a tie: from index
  // 3 it tries 2, 4, 1, 5. The window itself is never returned.
  for (int d = 1; d < n; ++d) {
    if (at - d >= 0 && IsClass(list[at - d], className)) return list[at - d];
    if (at + d < n && IsClass(list[at + d], className)) return list[at + d];
  }
  return 0;
}

BOOL PostToSibling(HWND window, const char* className, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND w = FindSiblingWindow(window, className);
  return w ? PostMessage(w, message, wParam, lParam) : FALSE;
}

HWND GetActiveChild(bool* maximized) {
  BOOL max = FALSE;
  HWND client = Frame().mdiClient;
  HWND w = client ? static_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max))) : 0;
  if (maximized) *maximized = w != 0 && max;
  return w;
}

int HiddenByZoomedChild(HWND window) {
  bool maximized = false;
  HWND active = GetActiveChild(&maximized);
  return active != 0 && active != window && maximized && IsWindowVisible(active) ? 1 : 0;
}

void InvalidateView(HWND window) {
  // A view covered by another maximized child is not invalidated.
  if (HiddenByZoomedChild(window)) return;
  InvalidateRect(window, nullptr, target::TargetInBdm() ? FALSE : TRUE);
}

int PadWithBlanks(char* text, int width) {
  int n = static_cast<int>(std::strlen(text));
  // The buffer needs room for width + 1 characters. The result is the length before padding: "AB"
  // padded to 5 returns 2.
  for (int i = n; i < width; ++i) text[i] = ' ';
  if (width > n) text[width] = '\0';
  return n;
}

int PadWithBlanks(std::string& text, int width) {
  int n = static_cast<int>(text.size());
  if (width > n) text.append(static_cast<size_t>(width - n), ' ');
  return n;
}

void MeasureClient(HWND window, HDC dc, ClientMetrics* metrics) {
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT r{};
  GetClientRect(window, &r);
  metrics->fontHeight = tm.tmHeight;
  metrics->charWidth = tm.tmAveCharWidth;
  // The added pixel lets a client one pixel short count its last row: height 159 with font height
  // 16 gives 10 rows.
  metrics->rows = tm.tmHeight > 0 ? (r.bottom - r.top + 1) / tm.tmHeight : 0;
  metrics->columns = tm.tmAveCharWidth > 0 ? (r.right - r.left) / tm.tmAveCharWidth : 0;
}

void PumpMessages() {
  MSG msg;
  FrameState& f = Frame();
  // Runs until the queue is empty, and handlers run inside this call, so a caller must expect
  // windows and shared state to have changed when it returns.
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave it for the main loop, which ends the program.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // The first filter that takes the message ends its handling; a message must not also be
    // dispatched, or it would act twice.
    if (AbortBoxDialogMessage(&msg)) continue;
    if (f.mdiClient && TranslateMDISysAccel(f.mdiClient, &msg)) continue;
    if (f.accelerators && f.frame && TranslateAccelerator(f.frame, f.accelerators, &msg)) continue;
    if (RibbonDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace shell
