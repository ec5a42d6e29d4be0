// The abort box and its nested message loop; see abort_box.h.
#include "shell/abort_box.h"

#include "platform/win.h"
#include "shell/frame.h"
#include "shell/string_table.h"
#include "shell/subsystem_hooks.h"

namespace shell {

using namespace platform;

// Keeps the program's one abort box in a single static state and lets a long operation pump
// messages while it works. OpenAbortBox clears the flag and creates a modeless dialog;
// PollUserAbort drains the queue so that a button press can reach ABORTDLGPROC, which sets the
// flag and leaves the window open; CloseAbortBox destroys it. The flag outlives closing, until the
// next open or a reset clears it.
AbortBoxState& AbortBox() {
  static AbortBoxState state;
  return state;
}

void ResetAbortBox() {
  CloseAbortBox();
  AbortBox() = AbortBoxState{};
}

BOOL ABORTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)dialog;
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (CommandId(wParam) == IDCANCEL || CommandId(wParam) == IDOK) {
        AbortBox().aborted = true;
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

HWND OpenAbortBox(int stringId, int variant) {
  AbortBoxState& a = AbortBox();
  if (a.box) CloseAbortBox();
  a.variant = variant ? 1 : 0;
  a.aborted = false;
  a.box = CreateDialogParam(Frame().instance, a.variant ? "UserAbort2" : "UserAbort", Frame().frame,
                            ABORTDLGPROC, 0);
  if (a.box == 0) return 0;
  SetDlgItemText(a.box, 1700, LoadStringText(stringId, 255).c_str());
  BringWindowToTop(a.box);
  ShowWindow(a.box, SW_SHOW);
  return a.box;
}

int PollUserAbort(const char* text) {
  AbortBoxState& a = AbortBox();
  if (a.box && text) SetDlgItemText(a.box, 1701, text);
  MSG msg;
  // The flag is tested before each PeekMessage, so messages behind the click that set it stay
  // queued for the caller's own loop.
  while (!a.aborted && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage has already removed WM_QUIT, so it is posted again with its exit code for the
      // outer loop; without the break this loop would fetch it once more.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (a.box && IsDialogMessage(a.box, &msg)) continue;
    if (a.variant == 0) {
      if (msg.message == WM_PAINT) DispatchMessage(&msg);
      continue;
    }
    FrameState& f = Frame();
    if (f.mdiClient && TranslateMDISysAccel(f.mdiClient, &msg)) continue;
    if (f.accelerators && f.frame && TranslateAccelerator(f.frame, f.accelerators, &msg)) continue;
    if (RibbonDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return a.aborted ? 1 : 0;
}

void CloseAbortBox() {
  AbortBoxState& a = AbortBox();
  // An owned dialog is destroyed together with its owner, so the handle may be stale by now.
  if (a.box && IsWindow(a.box)) DestroyWindow(a.box);
  a.box = 0;
  a.variant = 0;
}

void ResetUserAbort() { AbortBox().aborted = false; }

int AbortBoxDialogMessage(void* msg) {
  AbortBoxState& a = AbortBox();
  if (a.box == 0 || msg == nullptr) return 0;
  return IsDialogMessage(a.box, static_cast<MSG*>(msg)) ? 1 : 0;
}

}  // namespace shell
