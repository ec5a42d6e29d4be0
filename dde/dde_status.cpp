// The "DDE_Links" status dialog: one line per link in the combo box, the count of links, the
// sampling interval, and the flags and counters of the selected link. It is modeless, so it
// can stay open while the links work; each sampling tick rewrites only the fields whose
// value changed, and rebuilds the list only when links came or went.
#include <cstdio>

#include "dde/dde_server.h"
#include "platform/atoms.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "target/misc_setup.h"

namespace dde {

using namespace platform;

namespace {
constexpr int kList = 1260;
constexpr int kDefer = 1261;
constexpr int kAck = 1262;
constexpr int kSent = 1263;
constexpr int kAcks = 1264;
constexpr int kRequests = 1265;
constexpr int kLastValue = 1266;
constexpr int kCount = 1267;
constexpr int kInterval = 1268;

void SetNumber(HWND dialog, int id, const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, id, text);
}

void ShowSelected(HWND dialog, StatusShown& s, bool force) {
  const auto& links = Dde().links;
  const int sel = static_cast<int>(SendDlgItemMessage(dialog, kList, CB_GETCURSEL, 0, 0));
  if (sel < 0 || sel >= static_cast<int>(links.size())) {
    if (force || s.selected != -1) {
      for (int id : {kSent, kAcks, kRequests, kLastValue}) SetDlgItemText(dialog, id, "");
      CheckDlgButton(dialog, kDefer, 0);
      CheckDlgButton(dialog, kAck, 0);
    }
    s.selected = -1;
    return;
  }
  const Link& l = links[static_cast<size_t>(sel)];
  force = force || s.selected != sel;
  s.selected = sel;
  if (force || s.defer != l.deferUpd) CheckDlgButton(dialog, kDefer, l.deferUpd ? 1 : 0);
  if (force || s.ack != l.ackReq) CheckDlgButton(dialog, kAck, l.ackReq ? 1 : 0);
  const long value = static_cast<long>(static_cast<int32_t>(l.lastValue));
  if (force || s.lastValue != value) SetNumber(dialog, kLastValue, "%6ld", value);
  if (force || s.acks != l.acksReceived) SetNumber(dialog, kAcks, "%5ld", static_cast<long>(l.acksReceived));
  if (force || s.requests != l.requestsReceived)
    SetNumber(dialog, kRequests, "%5ld", static_cast<long>(l.requestsReceived));
  if (force || s.sent != l.dataSent) SetNumber(dialog, kSent, "%5ld", static_cast<long>(l.dataSent));
  s.defer = l.deferUpd;
  s.ack = l.ackReq;
  s.lastValue = value;
  s.acks = l.acksReceived;
  s.requests = l.requestsReceived;
  s.sent = l.dataSent;
}

void Refresh(HWND dialog, bool force) {
  DdeState& d = Dde();
  StatusShown& s = d.shown;
  const int count = static_cast<int>(d.links.size());
  if (force || d.listsChanged || s.linkCount != count) {
    int sel = static_cast<int>(SendDlgItemMessage(dialog, kList, CB_GETCURSEL, 0, 0));
    SendDlgItemMessage(dialog, kList, CB_RESETCONTENT, 0, 0);
    for (const std::string& line : LinkListLines())
      SendDlgItemMessage(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (sel < 0 && count > 0) sel = 0;
    if (sel >= count) sel = count - 1;
    SendDlgItemMessage(dialog, kList, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    d.listsChanged = false;
    force = true;
  }
  if (force || s.linkCount != count) SetNumber(dialog, kCount, "%2ld Active Links", count);
  s.linkCount = count;
  const int interval = d.interval > 0 ? d.interval : target::DdeInterval();
  if (force || s.interval != interval) SetNumber(dialog, kInterval, "%ld", interval);
  s.interval = interval;
  ShowSelected(dialog, s, force);
}
}  // namespace

std::vector<std::string> LinkListLines() {
  std::vector<std::string> lines;
  for (const Link& l : Dde().links) {
    char caption[128] = "";
    GetWindowText(l.client, caption, sizeof caption);
    char item[256] = "";
    GlobalGetAtomName(l.item, item, sizeof item);
    char line[512];
    std::snprintf(line, sizeof line, "%-28s  %-10s  %10s", caption, "shadow", item);
    lines.push_back(line);
  }
  return lines;
}

void RefreshDdeStatus() {
  DdeState& d = Dde();
  if (d.statusDialog && IsWindow(d.statusDialog)) Refresh(d.statusDialog, false);
}

BOOL DDE_STATUSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  DdeState& d = Dde();
  switch (message) {
    case WM_INITDIALOG:
      d.statusDialog = dialog;
      d.shown = StatusShown{};
      Refresh(dialog, true);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case kList:
          if (CommandCode(wParam) == CBN_SELCHANGE) ShowSelected(dialog, d.shown, true);
          return TRUE;
        case kDefer:
        case kAck:
          ShowSelected(dialog, d.shown, true);  // the boxes show the link's flags; they set nothing
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, 1012);
          return TRUE;
        case 1:
        case 2:
          DestroyWindow(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      if (d.statusDialog == dialog) d.statusDialog = 0;
      return FALSE;
    default:
      return FALSE;
  }
}

HWND OpenDdeStatusDialog(HWND frame) {
  DdeState& d = Dde();
  if (d.statusDialog && IsWindow(d.statusDialog)) {
    ShowWindow(d.statusDialog, SW_SHOW);
    SetFocus(d.statusDialog);
    return d.statusDialog;
  }
  d.statusDialog = CreateDialogParam(shell::Frame().instance, "DDE_Links", frame, DDE_STATUSDLGPROC, 0);
  if (d.statusDialog) ShowWindow(d.statusDialog, SW_SHOW);
  return d.statusDialog;
}

}  // namespace dde
