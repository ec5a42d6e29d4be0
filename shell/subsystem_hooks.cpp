// The stand-in bodies of the entry points in subsystem_hooks.h. Each answers so that the
// program starts and runs normally without its subsystem: nothing to configure, nothing to
// restore, the target treated as ready.
#include "shell/subsystem_hooks.h"

#include "platform/win.h"

namespace shell {

using namespace platform;

int InitBoardHardware() { return 0; }
void ExitBoardHardware() {}

void LoadColourSettings() {}
void RestoreCurrentProject(HWND) {}
int ReadFramePlacement(RECT*) { return 0; }
int PathsNeverConfigured() { return 0; }
void RestoreWindowLayout(int) {}

int AllocBreakpointTable() { return 1; }

int LoadHardwareConfiguration() { return 1; }
int OpenHardwareDialog(HWND) { return 1; }

int ResetChipAtStartup() { return 1; }

void LoadTraceSettings() {}

int TargetHaltedForStartup() { return 1; }
int ResetChipForStartup(HWND, unsigned) { return 1; }

void RecreateCaret(HWND, HBITMAP) {}

void StartPolling() {}
void StopPolling() {}

namespace {
// Until the ribbon's own procedure lands, the strip shows its template and its buttons
// only give the focus back to the frame.
BOOL RibbonStandInProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) {
    if (HWND frame = GetParent(dialog)) SetFocus(frame);
    return TRUE;
  }
  return FALSE;
}
HWND g_ribbon = 0;
}  // namespace

HWND CreateStatusRibbon(HWND frame) {
  g_ribbon = CreateDialogParam(static_cast<HINSTANCE>(GetWindowLong(frame, GWL_HINSTANCE)), "StatusRibbon", frame,
                               RibbonStandInProc, 0);
  if (g_ribbon) ShowWindow(g_ribbon, SW_SHOW);
  return g_ribbon;
}

int RibbonDialogMessage(void* msg) {
  if (g_ribbon == 0 || !IsWindow(g_ribbon) || msg == nullptr) return 0;
  return IsDialogMessage(g_ribbon, static_cast<MSG*>(msg)) ? 1 : 0;
}

LRESULT DdeConnectRequest(HWND, WPARAM, LPARAM) { return 0; }
void ShutdownDdeServer() {}

void EmptySymbolDatabase() {}

}  // namespace shell
