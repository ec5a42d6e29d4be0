// The trace setup dialog (TRACESETUPDLGPROC, templates "TraceSetup" and "Trace_Setup"): the board switch and port, the measured
// memory sizes, the address lines, filter and data mode, counts and clock, the break and
// extended-recording boxes, the event/list selector with the list of the selected event,
// new and edited lines through the range dialogs, deleting lines and resetting tables, and
// OK with the checks in their order; the jumpers dialog from its button. Which of the two
// layouts opens follows the screen height, so the dialog is never taller than the screen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win.h"
#include "shell/frame.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "trace/trace_range_dialogs.h"
#include "trace/trace_setup.h"

namespace trace {

using namespace platform;

namespace {

// Shows the trace settings and changes them from three places. The event lists, masks and upper
// lines are edited directly in TraceSetup() while the dialog is open; the filter and data mode
// wait in g_dialog; the remaining fields stay in their controls until OK, when Store reads them.
// Fill runs first, on WM_INITDIALOG, and resets g_dialog, whose list number then decides which
// list is shown, edited, deleted from and saved. Cancel only closes the dialog, so lists already
// edited stay changed.
constexpr int kList = 2400, kListTitle = 2430, kPort = 2418, kSizes = 2449;
// The address-line buttons run against the wrap bits: the id is kLineLast - wrapBits, so 2411
// stands for 0 bits and 2406 for 5.
constexpr int kBoardYes = 2465, kBoardNo = 2466, kLineFirst = 2406, kLineLast = 2411;
constexpr int kNormal = 2420, kWindow = 2421, kOpcode = 2447, kData = 2448;
constexpr int kPost = 2444, kRepeat = 2445, kClock = 2450;
constexpr int kBreakTrig = 2451, kBreakStop = 2452, kExtended = 2457;
// Eight ids in list order, so id - kSelectFirst is the list number: 2425 gives list 3, the data
// list of event 1.
constexpr int kSelectFirst = 2422, kSelectLast = 2429;
constexpr int kHelpTopic = 3595;

// The two modes are held here until OK because Store compares them with TraceSetup() to decide
// what to write and whether to set setupChanged. A handler that changed the stored modes directly
// would hide the change from it.
struct DialogState {
  int list = 0;          // the selected list 0-7
  bool windowMode = false;
  bool dataMode = false;
};
// One instance for the whole file, so two setup dialogs open at once would share it.
DialogState g_dialog;

// Takes a list number 0-7; list 5, for example, is event 2 with the low bit set, so its data
// lines. The reference points into the live setup, and changes through it count at once.
std::vector<std::string>& ListLines(int list) {
  TraceEventSetup& ev = TraceSetup().events[list / 2];
  return (list & 1) ? ev.dataLines : ev.addressLines;
}

// Text beyond 255 characters is cut off; an empty field gives an empty string.
std::string Text(HWND dialog, int id) {
  char buf[256] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// Rebuilds the box from the vector in its order. DeleteLine and EditLine use the box's selection
// as an index into that vector, so the box must not sort its lines. Clearing the box also drops
// the selection.
void ShowList(HWND dialog) {
  const int list = g_dialog.list;
  SendDlgItemMessage(dialog, kList, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : ListLines(list))
    SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  char title[128];
  std::snprintf(title, sizeof title, "\"%s\" qualifier list for \"%s\".", (list & 1) ? "Data" : "Address",
                EventName(list / 2, g_dialog.windowMode));
  SetDlgItemText(dialog, kListTitle, title);
}

// The names go on every second selector button, 2422, 2424, 2426 and 2428, which select the
// address lists. They follow the mode picked in the dialog, not yet the stored one.
void ShowEventNames(HWND dialog) {
  for (int e = 0; e < 4; e++) SetDlgItemText(dialog, kSelectFirst + 2 * e, EventName(e, g_dialog.windowMode));
}

// Per event: its "Active?" pair, its data mask and its upper-address-line qualifier. The mask
// and the upper lines are set through the range dialogs and Reset, so they are shown again
// after each of those.
constexpr int kActiveFirst = 2477, kDataMaskFirst = 2458, kUpperFirst = 2473;

void ShowEventFields(HWND dialog, bool withActive) {
  for (int e = 0; e < 4; e++) {
    const TraceEventSetup& ev = TraceSetup().events[e];
    // ev.active keeps its old value until Store succeeds, so setting the pair again after an edit
    // or a reset would throw away what the user has clicked since the dialog opened.
    if (withActive)
      CheckRadioButton(dialog, kActiveFirst + 2 * e, kActiveFirst + 2 * e + 1, kActiveFirst + 2 * e + (ev.active ? 0 : 1));
    char mask[8];
    std::snprintf(mask, sizeof mask, "%04X", ev.dataMask);
    SetDlgItemText(dialog, kDataMaskFirst + e, mask);
    SetDlgItemText(dialog, kUpperFirst + e, FormatUpperLines(ev.upperCare, ev.upperValue).c_str());
  }
}

void Fill(HWND dialog) {
  const TraceSetupState& s = TraceSetup();
  g_dialog = DialogState{};
  g_dialog.windowMode = s.windowMode;
  g_dialog.dataMode = s.dataMode;
  CheckRadioButton(dialog, kBoardYes, kBoardNo, s.boardInstalled ? kBoardYes : kBoardNo);
  char buf[64];
  // Hexadecimal without a prefix, the form Store parses back with base 16: port 0x208 shows as
  // 208.
  std::snprintf(buf, sizeof buf, "%X", s.port);
  SetDlgItemText(dialog, kPort, buf);
  // Whole units of 1024 frames, rounded down: a depth of 524288 shows as "512 K", and 0 as "0 K".
  std::snprintf(buf, sizeof buf, "%ld K", long(s.frameDepth / 1024));
  SetDlgItemText(dialog, kSizes, buf);
  CheckRadioButton(dialog, kLineFirst, kLineLast, kLineLast - s.wrapBits);
  CheckRadioButton(dialog, kNormal, kWindow, s.windowMode ? kWindow : kNormal);
  CheckRadioButton(dialog, kOpcode, kData, s.dataMode ? kData : kOpcode);
  std::snprintf(buf, sizeof buf, "%ld", long(s.stopDelay));
  SetDlgItemText(dialog, kPost, buf);
  std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(s.trigCount));
  SetDlgItemText(dialog, kRepeat, buf);
  // The field is in MHz while the state keeps Hz: 16.0e6 shows as 16. Store multiplies by 1e6
  // again.
  std::snprintf(buf, sizeof buf, "%g", s.clockHz / 1e6);
  SetDlgItemText(dialog, kClock, buf);
  CheckDlgButton(dialog, kBreakTrig, s.breakOnTrigger);
  CheckDlgButton(dialog, kBreakStop, s.breakOnStop);
  CheckDlgButton(dialog, kExtended, s.extended);
  // The first selector button is list 0, matching the list number g_dialog was just reset to.
  CheckRadioButton(dialog, kSelectFirst, kSelectLast, kSelectFirst);
  ShowEventNames(dialog);
  ShowEventFields(dialog, true);
  ShowList(dialog);
}

void DeleteLine(HWND dialog) {
  std::vector<std::string>& lines = ListLines(g_dialog.list);
  int sel = int(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 when nothing is selected. With a single line there is no doubt which one
  // is meant, so it is taken without asking.
  if (sel < 0) {
    if (lines.size() > 1) {
      shell::MessageBoxCaption("Attention", "Which one you want to delete?");
      return;
    }
    sel = 0;
  }
  if (size_t(sel) >= lines.size()) return;
  lines.erase(lines.begin() + sel);
  saveTraceEventList(g_dialog.list);
  ShowList(dialog);
}

// New (or Edit of the selected line) through the range dialog of the list.
void EditLine(HWND dialog, bool edit) {
  RangeDialogRequest request;
  request.list = g_dialog.list;
  if (edit) {
    const int sel = int(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0));
    // An empty list has nothing to select, so Edit goes on there and passes editIndex -1 instead
    // of asking for a selection.
    if (sel < 0 && !ListLines(g_dialog.list).empty()) {
      MessageBox(dialog, "Please, select an item in the listbox.", "Nothing selected!", MB_OK);
      return;
    }
    request.editIndex = sel;
  }
  // Leaving the range dialog without OK skips the saving and the redrawing.
  if (OpenRangeDialog(dialog, request) != IDOK) return;
  saveTraceEventList(g_dialog.list);
  ShowEventFields(dialog, false);
  ShowList(dialog);
  // Must come after ShowList, which clears the box and its selection with it.
  SendDlgItemMessage(dialog, kList, LB_SETCURSEL, WPARAM(request.resultIndex), 0);
}

// Gives the event one data line covering 0 to FFFF, a full mask and no upper lines cared for. Only
// event 3 gets an address line back; the other three end with an empty address list. This changes
// memory only and leaves the active flag alone.
void ResetEvent(int e) {
  TraceEventSetup& ev = TraceSetup().events[e];
  ev.dataLines = {FormatListLine(1, "0", "FFFF", false, false)};
  ev.dataMask = 0xFFFF;
  ev.addressLines.clear();
  if (e == 3) {
    char end[16];
    // The highest address left after dropping the wrap bits from 24 address lines: 5 bits give
    // 7FFFF, 0 bits give FFFFFF.
    const uint32_t top = uint32_t(0xFFFFFFul >> TraceSetup().wrapBits);
    std::snprintf(end, sizeof end, "%lX", static_cast<unsigned long>(top));
    // The kind's name follows the mode picked in the dialog, to match the lines RenameListKinds
    // has already renamed.
    ev.addressLines = {FormatListLine(3, "0", end, true, g_dialog.dataMode, 0, top)};
  }
  ev.upperCare = ev.upperValue = 0;
}

// OK: the checks in their order; false keeps the dialog open (the failing field focused).
bool Store(HWND dialog) {
  TraceSetupState& s = TraceSetup();
  const bool installed = IsDlgButtonChecked(dialog, kBoardYes) != 0;
  const bool switchedOn = installed && !s.boardInstalled;
  if (installed != s.boardInstalled) shell::WriteIniSetting("Trace", "Board installed", installed ? "Yes" : "No");
  s.boardInstalled = installed;
  int wrap = s.wrapBits;
  // Starts from the stored value, so the wrap bits stay as they are if no button is checked.
  for (int id = kLineFirst; id <= kLineLast; id++)
    if (IsDlgButtonChecked(dialog, id)) wrap = kLineLast - id;
  const bool linesChanged = wrap != s.wrapBits;
  if (linesChanged) shell::WriteIniSetting("Trace", "Wrap Bits", std::to_string(wrap).c_str());
  s.wrapBits = wrap;
  if (g_dialog.windowMode != s.windowMode) shell::WriteIniSetting("Trace", "Window Mode", g_dialog.windowMode ? "Yes" : "No");
  if (g_dialog.dataMode != s.dataMode) shell::WriteIniSetting("Trace", "Data Mode", g_dialog.dataMode ? "Yes" : "No");
  // Has to be tested before the two assignments below, which make the stored and picked modes
  // equal.
  if (g_dialog.windowMode != s.windowMode || g_dialog.dataMode != s.dataMode) s.setupChanged = true;
  s.windowMode = g_dialog.windowMode;
  s.dataMode = g_dialog.dataMode;
  s.breakOnTrigger = IsDlgButtonChecked(dialog, kBreakTrig) != 0;
  s.breakOnStop = IsDlgButtonChecked(dialog, kBreakStop) != 0;
  s.extended = IsDlgButtonChecked(dialog, kExtended) != 0;
  saveTraceEventList(g_dialog.list);
  bool initialised = false;
  if (installed) {
    const std::string portText = Text(dialog, kPort);
    char* end = nullptr;
    const unsigned long port = std::strtoul(portText.c_str(), &end, 16);
    // The empty text needs its own test, as strtoul would read it as 0 with nothing left over. The
    // range is checked before the cast to 16 bits, so 10208 is refused instead of becoming 208.
    if (portText.empty() || *end != '\0' || port > 0xFFFF) {
      shell::MessageBoxCaption("Error", "Invalid Port Address!");
      SetFocus(GetDlgItem(dialog, kPort));
      return false;
    }
    if (port != s.port || switchedOn) {
      if (TracingActive() && shell::QuestionBox(4, "The trace is running!\nDo you want to stop it now?") == IDYES)
        stopTracing();
      // Asks again whether the trace is running: this catches both the answer No and a recording
      // still active after stopTracing.
      if (TracingActive()) {
        shell::MessageBoxCaption("Warning!", "It looks like the trace is busy.\nIt will not be initialized at this point!");
        return false;
      }
      if (port != s.port) shell::WriteIniSetting("Trace", "Port", portText.c_str());
      // InitialiseTraceBoard works with the current port and wrap bits, so both must be stored
      // before the call.
      s.port = uint16_t(port);
      if (InitialiseTraceBoard() != 0) {
        shell::ErrorBox("Could not initialize trace board\nat address %X", s.port);
        return false;
      }
      initialised = true;
    }
  }
  std::string message;
  uint32_t repeat = 0, post = 0;
  double mhz = 0;
  // The three texts are read and checked before any of the three values is stored, so a bad clock
  // rate leaves the old counts in place.
  const std::string repeatText = Text(dialog, kRepeat), postText = Text(dialog, kPost), clockText = Text(dialog, kClock);
  if (CheckRepeatCount(repeatText, &repeat, &message)) {
    shell::ErrorBox("%s", message.c_str());
    SetFocus(GetDlgItem(dialog, kRepeat));
    return false;
  }
  if (CheckStopDelay(postText, &post, &message)) {
    shell::ErrorBox("%s", message.c_str());
    SetFocus(GetDlgItem(dialog, kPost));
    return false;
  }
  if (CheckClockRate(clockText, &mhz, &message)) {
    shell::ErrorBox("%s", message.c_str());
    SetFocus(GetDlgItem(dialog, kClock));
    return false;
  }
  if (repeat != s.trigCount) shell::WriteIniSetting("Trace", "Trig count", repeatText.c_str());
  if (post != s.stopDelay) shell::WriteIniSetting("Trace", "Stop delay", postText.c_str());
  if (mhz * 1e6 != s.clockHz) shell::WriteIniSetting("Trace", "Clock rate", clockText.c_str());
  s.trigCount = repeat;
  s.stopDelay = post;
  // The stored rate has a floor of 100 Hz.
  s.clockHz = mhz * 1e6 < 100 ? 100 : mhz * 1e6;
  // New wrap bits alone also need the board initialised. When the port step has done it already,
  // the new bits were in place by then, and a second run is skipped.
  if (installed && linesChanged && !initialised && InitialiseTraceBoard() != 0) {
    shell::ErrorBox("Could not initialize trace board\nat address %X", s.port);
    return false;
  }
  // The four "Active" flags are taken last, with the address lists that carry them.
  for (int e = 0; e < 4; e++) s.events[e].active = IsDlgButtonChecked(dialog, kActiveFirst + 2 * e) != 0;
  for (int list = 0; list < 8; list += 2) saveTraceEventList(list);
  return true;
}

}  // namespace

BOOL TRACESETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Fill(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = int(CommandId(wParam));
      if (id >= kSelectFirst && id <= kSelectLast) {
        // Saves the list being left before g_dialog.list moves on, because saveTraceEventList is
        // given only the current list's number.
        saveTraceEventList(g_dialog.list);
        g_dialog.list = id - kSelectFirst;
        ShowList(dialog);
        return TRUE;
      }
      switch (id) {
        case kNormal:
        case kWindow:
          g_dialog.windowMode = id == kWindow;
          ShowEventNames(dialog);
          ShowList(dialog);
          return TRUE;
        case kOpcode:
        case kData:
          g_dialog.dataMode = id == kData;
          // The lines carry their kind as text, so they are renamed before ShowList draws them
          // again.
          RenameListKinds(g_dialog.dataMode);
          ShowList(dialog);
          return TRUE;
        case 2401:
        case 2402:
          EditLine(dialog, id == 2401);
          return TRUE;
        case kList:
          if (HIWORD(wParam) == LBN_DBLCLK) EditLine(dialog, true);
          return TRUE;
        case 2403:
          DeleteLine(dialog);
          return TRUE;
        case 2499:
          OpenJumpersDialog(dialog);
          return TRUE;
        case 2404:
          // Either list of an event leads to the same reset: 4 and 5 both give event 2.
          ResetEvent(g_dialog.list / 2);
          ShowEventFields(dialog, false);
          ShowList(dialog);
          return TRUE;
        case 2405:
          for (int e = 0; e < 4; e++) ResetEvent(e);
          for (int list = 0; list < 8; list++) saveTraceEventList(list);
          ShowEventFields(dialog, false);
          ShowList(dialog);
          return TRUE;
        case IDOK:
          // The dialog closes only when Store accepts everything; otherwise it stays open for the
          // failing field to be corrected.
          if (Store(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, kHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

const char* TraceSetupTemplateFor(int screenHeight, int cellHeight) {
  // The full layout's window: its template height in dialog units (8 per cell height), the
  // caption and the dialog frame. A screen too low for it gets the lower layout.
  const DialogTemplate* full = FindDialogTemplate("TraceSetup");
  if (!full) return "Trace_Setup";
  // A template 400 units high with a cell height of 16 needs 400 * 16 / 8 = 800 pixels, plus the
  // caption and the frame at top and bottom.
  const int height = full->cy * cellHeight / 8 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  return height <= screenHeight ? "TraceSetup" : "Trace_Setup";
}

int openTraceSetup(HWND parent) {
  // The high word of GetDialogBaseUnits is the height of the system font's cell. SM_CYFULLSCREEN
  // is the client height of a full-screen window, so somewhat less than the whole screen.
  const char* name = TraceSetupTemplateFor(GetSystemMetrics(SM_CYFULLSCREEN), HIWORD(GetDialogBaseUnits()));
  return DialogBoxParam(shell::Frame().instance, name, parent, TRACESETUPDLGPROC, 0);
}

void InstallTraceCommands() {
  shell::SetFrameCommand(595, [](HWND frame, WPARAM, LPARAM) {
    openTraceSetup(frame);
    return true;
  });
  shell::SetFrameCommand(672, [](HWND, WPARAM, LPARAM) {
    toggleTracing();
    return true;
  });
}

}  // namespace trace
