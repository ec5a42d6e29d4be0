// The "Watch" dialog: a new watch (from the frame's command, the watch list's Insert key or a
// typed first character) or a changed one, sent to the active watch window or the first one
// found, or given to a new watch window as its first watch. Also the frame's command 535.
// Deliberately left out: the watch list itself (watch_window.cpp).
#include <cstdio>
#include <cstring>
#include <string>

#include "expr/expr.h"
#include "expr/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "views/list_windows.h"

namespace views {

using namespace platform;

namespace {

constexpr int kHelpButton = 998;
constexpr int kWatchHelp = 1072;
constexpr UINT kMsgCaretAfterFirst = WM_USER + 0x51;

WatchWindowsState g_watch;

void StoreHistory(HWND dialog, int addCurrent) {
  if (g_watch.history) GlobalFree(g_watch.history);
  g_watch.history = expr::SaveHistory(dialog, kWatchCombo, addCurrent);
}

// The active child when it is a watch window, else the first watch window.
HWND TargetWatchWindow() {
  HWND active = shell::GetActiveChild();
  if (active && shell::ClassIndexOfWindow(active) == shell::kClassWatch) return active;
  return shell::FindSiblingWindow(0, "Watch");
}

void OnOk(HWND dialog) {
  char text[130] = "";
  GetDlgItemText(dialog, kWatchCombo, text, 128);
  char checked[320] = "";
  expr::EvalToText(text, checked, 0);  // the check's result does not stop the watch
  HWND watch = TargetWatchWindow();
  if (watch) {
    SendMessage(watch, WM_COMMAND, g_watch.dialogAdds ? 693 : 694, reinterpret_cast<LPARAM>(text));
  } else if (text[0]) {
    shell::CreateChildWindow("Watch", shell::kChildNormalDefault, nullptr, reinterpret_cast<LPARAM>(text));
  }
  StoreHistory(dialog, 1);
  EndDialog(dialog, 1);
}

bool WatchCommand(HWND frame, WPARAM, LPARAM) {
  OpenWatchDialog(frame, 1);
  return true;
}

}  // namespace

WatchWindowsState& WatchWindows() { return g_watch; }

void ResetWatchWindows() {
  if (g_watch.history) GlobalFree(g_watch.history);
  g_watch = WatchWindowsState{};
}

BOOL WATCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      expr::LoadHistory(dialog, kWatchCombo, g_watch.history, 0);
      g_watch.history = 0;
      g_watch.firstFocus = true;
      if (g_watch.pendingFirst) {
        char first[2] = {g_watch.pendingFirst, 0};
        SetDlgItemText(dialog, kWatchCombo, first);
      } else if (HWND active = shell::GetActiveChild()) {
        char text[128] = "";
        if (SendMessage(active, WM_COMMAND, 663, reinterpret_cast<LPARAM>(text))) {
          text[127] = 0;
          SetDlgItemText(dialog, kWatchCombo, text);
        }
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == static_cast<UINT>(kWatchCombo) && CommandCode(wParam) == CBN_SETFOCUS) {
        if (g_watch.firstFocus && g_watch.pendingFirst) {
          // Typing goes on after the character that opened the dialog; the selection is set
          // once the focus change is over, since taking the focus selects the whole text.
          PostMessage(dialog, kMsgCaretAfterFirst, 0, 0);
          g_watch.pendingFirst = 0;
        }
        g_watch.firstFocus = false;
        return TRUE;
      }
      if (id == static_cast<UINT>(kWatchCombo) && CommandCode(wParam) == CBN_EDITCHANGE) {
        SendDlgItemMessage(dialog, kWatchCombo, CB_SHOWDROPDOWN, FALSE, 0);
        return TRUE;
      }
      if (id == IDOK) {
        OnOk(dialog);
        return TRUE;
      }
      if (id == IDCANCEL) {
        StoreHistory(dialog, 0);
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kWatchHelp);
        return TRUE;
      }
      return FALSE;
    }
    case kMsgCaretAfterFirst:
      SendDlgItemMessage(dialog, kWatchCombo, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(1, 1)));
      return TRUE;
    case WM_DESTROY:
      g_watch.pendingFirst = 0;
      return FALSE;
    default:
      return FALSE;
  }
}

int OpenWatchDialog(HWND, int add) {
  g_watch.dialogAdds = add ? 1 : 0;
  return DialogBoxParam(shell::Frame().instance, "Watch", shell::Frame().frame, WATCHDLGPROC, 0) == 1;
}

void InstallWatchCommand() { shell::SetFrameCommand(535, WatchCommand); }

}  // namespace views
