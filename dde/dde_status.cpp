// The "DDE_Links" status dialog (command 542): one line per link, the number of links, the
// sampling interval, and the selected link's flags and counters. Each sampling tick
// rewrites only the fields whose text changed and rebuilds the list when links came or
// went, so an open dialog does not flicker.
//
// Left out: the links themselves (dde_server.cpp).
#include <cstdio>
#include <string>

#include "dde/dde_server.h"
#include "platform/controls.h"
#include "platform/dde_transport.h"
#include "platform/timer.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/help.h"

namespace dde {

using namespace platform;

namespace {

// The linkGeneration the list box was last filled from. ~0u stands for "not filled yet", so the
// first Refresh of a new dialog rebuilds the list.
unsigned g_shownGeneration = ~0u;

// Compares with the text the control holds now, not with a remembered copy. The comparison sees at
// most 127 characters, so texts passed here have to stay shorter than that.
void SetIfChanged(HWND dialog, int id, const std::string& text) {
  char old[128] = "";
  GetDlgItemText(dialog, id, old, sizeof old);
  if (text != old) SetDlgItemText(dialog, id, text.c_str());
}

// The format must consume exactly one long; int arguments are widened by the parameter type.
// Output beyond 31 characters is cut.
std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The selection is read before the reset, which drops it, and is kept by index, not by link. When
// links have gone, the same index can therefore stand for another link.
void FillList(HWND dialog) {
  const DdeState& s = Dde();
  LRESULT selected = SendDlgItemMessage(dialog, 1260, CB_GETCURSEL, 0, 0);
  SendDlgItemMessage(dialog, 1260, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < s.linkCount; ++i) {
    char caption[64] = "";
    GetWindowText(s.links[i].client, caption, sizeof caption);
    char line[128];
    std::snprintf(line, sizeof line, "%-28s  %-10s  %10s", caption, "shadow", s.links[i].itemName.c_str());
    SendDlgItemMessage(dialog, 1260, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  // With index 2 selected and two links left, the selection falls back to 0; with no links it
  // becomes -1, which clears it.
  if (selected < 0 || selected >= s.linkCount) selected = s.linkCount ? 0 : -1;
  SendDlgItemMessage(dialog, 1260, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  g_shownGeneration = s.linkGeneration;
}

void Refresh(HWND dialog) {
  const DdeState& s = Dde();
  // The list comes first because the selection read below must index the current links, not those
  // of an older generation.
  if (g_shownGeneration != s.linkGeneration) FillList(dialog);
  SetIfChanged(dialog, 1267, Format("%2ld Active Links", s.linkCount));
  SetIfChanged(dialog, 1268, Format("%ld", s.intervalMs));
  const LRESULT sel = SendDlgItemMessage(dialog, 1260, CB_GETCURSEL, 0, 0);
  if (sel < 0 || sel >= s.linkCount) {
    // Nothing is selected, so the counters are blanked rather than left showing a link that has
    // gone.
    for (int id : {1263, 1264, 1265, 1266}) SetIfChanged(dialog, id, "");
    return;
  }
  const Link& l = s.links[sel];
  CheckDlgButton(dialog, 1261, l.deferUpd ? 1 : 0);
  CheckDlgButton(dialog, 1262, l.ackReq ? 1 : 0);
  // Going through int32_t makes 0xFFFFFFFF show as -1 even where long has 64 bits.
  SetIfChanged(dialog, 1266, Format("%6ld", static_cast<long>(static_cast<int32_t>(l.lastValue))));
  SetIfChanged(dialog, 1264, Format("%5ld", l.acksReceived));
  SetIfChanged(dialog, 1265, Format("%5ld", l.requests));
  SetIfChanged(dialog, 1263, Format("%5ld", l.dataSent));
}

bool StatusCommand(HWND frame, WPARAM, LPARAM) {
  StatusDialog(frame);
  return true;
}

}  // namespace

BOOL DDE_STATUSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Dde().statusDialog = dialog;
      // The new dialog's list box starts empty even if the links are the same as when the last
      // dialog closed, so the generation is forgotten to make Refresh fill it.
      g_shownGeneration = ~0u;
      Refresh(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case 1260:
          if (CommandCode(wParam) == CBN_SELCHANGE) Refresh(dialog);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          // Cleared before the dialog ends, so a sampling tick that comes later finds no dialog to
          // refresh.
          Dde().statusDialog = 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        case 998: shell::ShowHelp(dialog, 1012); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int StatusDialog(HWND frame) { return DialogBoxParam(shell::Frame().instance, "DDE_Links", frame, DDE_STATUSDLGPROC, 0); }

// The IsWindow test covers a dialog destroyed without OK or Cancel, which leaves its handle in the
// state.
void RefreshStatusDialog() {
  if (Dde().statusDialog && IsWindow(Dde().statusDialog)) Refresh(Dde().statusDialog);
}

void InstallDdeServer() { shell::SetFrameCommand(542, StatusCommand); }

namespace {
void PollSocket(HWND, UINT, UINT, DWORD) { PollDdeTransport(); }
constexpr UINT kSocketTimer = 0xDDF;
}  // namespace

bool StartDdeSocket(HWND frame, const std::string& path, std::string* error) {
  // When the transport fails to start, neither the initiate target nor the 20 ms poll timer is set
  // up.
  if (!StartDdeTransport(path, error)) return false;
  SetDdeInitiateTarget(frame);
  SetTimer(0, kSocketTimer, 20, PollSocket);
  return true;
}

void StopDdeSocket() {
  if (!DdeTransportRunning()) return;
  KillTimer(0, kSocketTimer);
  StopDdeTransport();
}

}  // namespace dde
