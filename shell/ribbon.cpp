// The status ribbon's dialog procedure and its update. A click guard keeps a second click
// that arrives while a button's operation still runs (through a message pump inside it)
// from starting the operation again.
#include "shell/ribbon.h"

#include <string_view>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/paint.h"
#include "platform/window.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "target/hardware_config.h"
#include "target/port_link.h"

namespace shell {

using namespace platform;

namespace {

RibbonState g_ribbon;

const char* const kKeyLabels[] = {"F1", "^F2", "F7", "F9", "F10"};

// Runs on every paint, so it writes a label only when the shown text differs and spares the
// controls a needless text change each time.
void SetKeyLabels(HWND dialog) {
  for (int i = 0; i < 5; ++i) {
    char text[8] = "";
    GetDlgItemText(dialog, kRibbonKeyFirst + i, text, sizeof text);
    if (std::string_view(text) != kKeyLabels[i]) SetDlgItemText(dialog, kRibbonKeyFirst + i, kKeyLabels[i]);
  }
}

// Callback for EnumChildWindows; returning TRUE keeps the enumeration going to the next child.
BOOL EnableChild(HWND child, LPARAM enable) {
  EnableWindow(child, static_cast<BOOL>(enable));
  return TRUE;
}

void PaintRibbon(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  UpdateRibbon(dialog, 1);
  SetKeyLabels(dialog);
  RECT r{};
  GetClientRect(dialog, &r);
  // Draws the dividing line inside the client area, whose bottom coordinate is exclusive: with a
  // height of 30 and a border of 1 the line is at 29, the last row.
  const int y = r.bottom - GetSystemMetrics(SM_CYBORDER);
  MoveTo(dc, 0, y);
  LineTo(dc, r.right, y);
  EndPaint(dialog, &ps);
}

void Clicked(HWND dialog, unsigned id) {
  // The guard is tested before it is raised. The first click takes it from 0 to 2 and goes on; one
  // arriving during the operation takes it from 2 to 4 and returns. UpdateRibbon takes one off per
  // call.
  const bool busy = g_ribbon.clickGuard > 0;
  g_ribbon.clickGuard = static_cast<uint8_t>(g_ribbon.clickGuard + 2);
  if (busy) return;
  HWND frame = GetParent(dialog);
  switch (id) {
    case kRibbonHelp:
      // Posted, so the command runs after this click has finished and the guard is cleared. The
      // trace command below is sent instead and runs while the guard is still up.
      if (frame) PostMessage(frame, WM_COMMAND, 900, 0);
      break;
    case kRibbonReset:
      run::ResetChip(target::BgndEnabled() ? 0 : 1, 0);
      break;
    case kRibbonStep:
      if (target::TargetInBdm()) run::StepInto(1, 0);
      break;
    case kRibbonGo:
      if (target::TargetInBdm() || target::BgndEnabled()) run::Go();
      // Brings the button text up to date at once instead of waiting for the next update command.
      UpdateRibbon(dialog, 0);
      break;
    case kRibbonTrace:
      if (frame) SendMessage(frame, WM_COMMAND, 672, 0);
      break;
    default:
      break;
  }
  g_ribbon.clickGuard = 0;
  // The operation may have pumped messages, so the frame is checked again before it gets the
  // focus.
  if (frame && IsWindow(frame)) SetFocus(frame);
}

}  // namespace

RibbonState& Ribbon() { return g_ribbon; }
void ResetRibbon() { g_ribbon = RibbonState{}; }

// Compares the run state with what the labels last showed and writes only on a change, unless
// force is set. The trace label follows its own flag and ignores force.
void UpdateRibbon(HWND ribbon, int force) {
  const run::RunControlState& rc = run::RunControl();
  if (ribbon && IsWindow(ribbon)) {
    if (force || rc.state != g_ribbon.shownState || rc.animating != g_ribbon.shownAnimate) {
      SetDlgItemText(ribbon, kRibbonState, rc.state == run::kStateReady ? " READY " : "       ");
      SetDlgItemText(ribbon, kRibbonGo, rc.state == run::kStateRunning || rc.animating ? "Break" : "  Go ");
      g_ribbon.shownState = rc.state;
      g_ribbon.shownAnimate = rc.animating;
    }
    const bool tracing = run::TracingActiveHook() != 0;
    if (tracing && !g_ribbon.traceEndShown) {
      SetDlgItemText(ribbon, kRibbonTrace, "Trace End");
      g_ribbon.traceEndShown = true;
    } else if (!tracing && g_ribbon.traceEndShown) {
      SetDlgItemText(ribbon, kRibbonTrace, "Trace Beg");
      g_ribbon.traceEndShown = false;
    }
  }
  // Outside the window test, so the guard also counts down when there is no ribbon window.
  if (g_ribbon.clickGuard > 0) --g_ribbon.clickGuard;
}

BOOL RIBBONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // A result of -2 means the help filter did not take the message; anything else ends the handling
  // here.
  if (HelpFilter(dialog, message, wParam, lParam) != -2) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_ENABLE:
      // Passes the ribbon's own enabled state on to its child controls, so the buttons follow it.
      EnumChildWindows(dialog, EnableChild, static_cast<LPARAM>(wParam ? TRUE : FALSE));
      return TRUE;
    case WM_PAINT:
      PaintRibbon(dialog);
      return TRUE;
    case WM_SHOWWINDOW:
    case WM_NCPAINT:
      SetKeyLabels(dialog);
      UpdateRibbon(dialog, 1);
      // FALSE leaves the default handling of showing and frame painting in place after the labels
      // are refreshed.
      return FALSE;
    case WM_COMMAND: {
      const unsigned id = CommandId(wParam);
      if (id == 650) {
        UpdateRibbon(dialog, 0);
        return TRUE;
      }
      // The range test relies on the button ids from kRibbonHelp to kRibbonTrace lying together;
      // Clicked ignores an id between them that it does not know.
      if (id >= kRibbonHelp && id <= kRibbonTrace && CommandCode(wParam) == BN_CLICKED) {
        Clicked(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

HWND CreateStatusRibbon(HWND frame) {
  HINSTANCE instance = frame ? static_cast<HINSTANCE>(GetWindowLong(frame, GWL_HINSTANCE)) : 0;
  g_ribbon.window = CreateDialogParam(instance, "StatusRibbon", frame, RIBBONDLGPROC, 0);
  if (g_ribbon.window) {
    g_ribbon.shownState = 0xFF;
    ShowWindow(g_ribbon.window, SW_SHOW);
    UpdateRibbon(g_ribbon.window, 1);
  }
  return g_ribbon.window;
}

// For the message loop: 1 means the dialog manager has processed the message, which must then not
// be translated or dispatched again. msg has to point to a MSG.
int RibbonDialogMessage(void* msg) {
  if (g_ribbon.window == 0 || !IsWindow(g_ribbon.window) || msg == nullptr) return 0;
  return IsDialogMessage(g_ribbon.window, static_cast<MSG*>(msg)) ? 1 : 0;
}

}  // namespace shell
