// The range dialogs of the trace setup: "AddressRange" (start and end as address
// expressions, the cycle kind, the full range, the upper address lines) and "TraceData"
// (mask, low and high or a pattern, binary or hexadecimal entry), with every check and
// message, adding or replacing one line of the event's list; and "TraceJumpers", the
// board's eight jumpers with their descriptions.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/expr.h"
#include "platform/win.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "trace/trace_range_dialogs.h"
#include "trace/trace_setup.h"

namespace trace {

using namespace platform;

namespace {

// Fills a dialog from the trace settings, checks the entries when OK is pressed, and turns them
// into one text line of an event's qualifier list. The request arrives with WM_INITDIALOG and
// stays reachable through g_request, so that filling, checking and storing all work on the same
// list of the shared setup state. A check that fails returns false, which keeps the dialog open
// for a correction. The jumpers dialog takes no request: it compares its controls with the stored
// jumpers and writes only what differs.
constexpr int kStart = 2412, kEnd = 2413, kKindFirst = 2414, kFull = 2426, kNote = 2488;
constexpr int kLineRadios = 2445;  // + 3 x line: ignore, "1", "0"
constexpr int kMask = 2478, kLow = 2476, kHigh = 2477, kLowLabel = 2486;
constexpr int kRange = 2480, kPattern = 2481, kMaskBin = 2482, kMaskHex = 2483, kValBin = 2484, kValHex = 2485;

// Points at the caller's object, which outlives the modal dialog. There is just one such pointer,
// so two range dialogs must not run at the same time.
RangeDialogRequest* g_request = nullptr;

std::string Text(HWND dialog, int id) {
  char buf[260] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// The highest traceable address: 24 bits less the wrapped ones, so wrapBits 0 gives FFFFFF and 5
// gives 7FFFF.
uint32_t Top() { return uint32_t(0xFFFFFFul >> TraceSetup().wrapBits); }

// The low bit of the list number picks data or address and the rest is the event: list 5 is the
// data list of event 2. The reference leads into the live setup, so changes take effect there at
// once.
std::vector<std::string>& Lines(const RangeDialogRequest& r) {
  TraceEventSetup& ev = TraceSetup().events[r.list / 2];
  return (r.list & 1) ? ev.dataLines : ev.addressLines;
}

// Adds the line (or selects an equal one that exists), or replaces the edited one.
void PutLine(const std::string& line) {
  RangeDialogRequest& r = *g_request;
  std::vector<std::string>& lines = Lines(r);
  if (r.editIndex >= 0 && size_t(r.editIndex) < lines.size()) {
    lines[size_t(r.editIndex)] = line;
    r.resultIndex = r.editIndex;
    return;
  }
  // Equality means identical text, so the same range spelled with another expression is added as a
  // separate line.
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] == line) {
      r.resultIndex = int(i);
      return;
    }
  }
  lines.push_back(line);
  r.resultIndex = int(lines.size() - 1);
}

bool ListFull(int limit) {
  const RangeDialogRequest& r = *g_request;
  // An edit passes whatever the length, since replacing a line does not lengthen the list.
  if (r.editIndex >= 0 || int(Lines(r).size()) < limit - 1) return false;
  MessageBox(0, ("Max number of ranges (" + std::to_string(limit) + ") exceeded").c_str(), "Attention!", MB_OK);
  return true;
}

void FillAddress(HWND dialog) {
  const RangeDialogRequest& r = *g_request;
  const TraceSetupState& s = TraceSetup();
  char buf[160];
  std::snprintf(buf, sizeof buf, "Address qualifier for \"%s\"", EventName(r.list / 2, s.windowMode));
  SetWindowText(dialog, buf);
  std::snprintf(buf, sizeof buf, "Address range: (up to %lX)", static_cast<unsigned long>(Top()));
  SetDlgItemText(dialog, kNote, buf);
  // Only kinds 1 and 2 are relabelled, because kinds 0 and 3 have the same name in both data
  // modes.
  for (int k = 1; k <= 2; k++) SetDlgItemText(dialog, kKindFirst + k, KindName(k, s.dataMode));
  const TraceEventSetup& ev = s.events[r.list / 2];
  for (int line = 0; line < 5; line++) {
    const uint8_t bit = uint8_t(0x80 >> line);
    const int choice = !(ev.upperCare & bit) ? 0 : (ev.upperValue & bit) ? 1 : 2;
    CheckRadioButton(dialog, kLineRadios + 3 * line, kLineRadios + 3 * line + 2, kLineRadios + 3 * line + choice);
    for (int i = 0; i < 3; i++) EnableWindow(GetDlgItem(dialog, kLineRadios + 3 * line + i), line < s.wrapBits);
  }
  if (r.editIndex >= 0 && size_t(r.editIndex) < Lines(r).size()) {
    const std::string& line = Lines(r)[size_t(r.editIndex)];
    char a[128] = {}, b[128] = {};
    const size_t colon = line.find(':');
    // Reads the two words after the label. The evaluated range in parentheses behind them is not
    // read, as it is worked out again when the line is stored.
    if (colon != std::string::npos) std::sscanf(line.c_str() + colon + 1, "%127s %127s", a, b);
    // Start goes in before end, because a change of the start field can make the dialog procedure
    // copy it into the end field; the end set afterwards wins.
    SetDlgItemText(dialog, kStart, a);
    SetDlgItemText(dialog, kEnd, b);
    const int kind = KindOfLine(line);
    CheckRadioButton(dialog, kKindFirst, kKindFirst + 3, kKindFirst + kind);
  }
}

// Nothing is written to the setup until all checks have passed, so a refused entry leaves the
// event as it was.
bool StoreAddress(HWND dialog) {
  TraceSetupState& s = TraceSetup();
  uint8_t care = 0, value = 0;
  int lines = 0;
  for (int line = 0; line < 5; line++) {
    const uint8_t bit = uint8_t(0x80 >> line);
    if (IsDlgButtonChecked(dialog, kLineRadios + 3 * line + 1)) {
      care |= bit;
      value |= bit;
      lines++;
    } else if (IsDlgButtonChecked(dialog, kLineRadios + 3 * line + 2)) {
      care |= bit;
      lines++;
    }
  }
  // ParseUpperLines refuses a text with more than two cared-for lines, so a third one would be
  // lost, together with the other two, when the settings are next loaded.
  if (lines > 2) {
    shell::ErrorBox("Only 2 address bits may be active!\nPlease, select 'ignore bit' instead.");
    return false;
  }
  if (ListFull(20)) return false;
  const std::string startText = Text(dialog, kStart);
  std::string endText = Text(dialog, kEnd);
  uint32_t start = 0, end = 0;
  if (!expr::EvalAddress(startText.c_str(), &start)) {
    shell::ErrorBox("Invalid start value:\n\"%s\"!", startText.c_str());
    return false;
  }
  if (!expr::EvalAddress(endText.c_str(), &end)) {
    shell::ErrorBox("Invalid 'stop' value");
    return false;
  }
  if (end < start) {
    shell::ErrorBox("'Stop' value less than 'start' value!");
    return false;
  }
  if (end > Top()) {
    // The size is shown in K: with wrapBits 5, Top() + 1 is 80000 hex, which gives 512.
    if (shell::QuestionBox(4, "Address exceeds your specified range (%ldK)!\nIs it OK to truncate it?",
                           long((Top() + 1) / 1024)) != IDYES)
      return false;
    // The text must change along with the number, because ParseListLine evaluates the text of the
    // line again and ignores the numbers in parentheses.
    end = Top();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(end));
    endText = buf;
  }
  // The radio's offset from kKindFirst is the kind number itself; -1 remains when none of the four
  // is checked.
  int kind = -1;
  for (int k = 0; k < 4; k++)
    if (IsDlgButtonChecked(dialog, kKindFirst + k)) kind = k;
  if (kind < 0) {
    MessageBox(dialog, "Please choose a cycle type!", "Incomplete input!", MB_OK);
    return false;
  }
  TraceEventSetup& ev = s.events[g_request->list / 2];
  // The upper lines belong to the event and not to the single range, so storing one range sets
  // them for all ranges of that list.
  ev.upperCare = care;
  ev.upperValue = value;
  // The expressions are kept as typed, with their present values appended for the reader.
  PutLine(FormatListLine(kind, startText, endText, true, s.dataMode, start, end));
  return true;
}

// A 16-bit value typed in binary (up to 32 characters of 0 and 1, blanks skipped) or in
// hexadecimal. False with *message set when it is not one.
bool ParseValue(const std::string& text, bool binary, uint32_t* value, std::string* message) {
  uint32_t v = 0;
  if (binary) {
    int digits = 0;
    for (char c : text) {
      if (c == ' ') continue;
      // The limit of 32 digits keeps the shift below from pushing bits out of v unnoticed. "1010
      // 0001" gives A1.
      if ((c != '0' && c != '1') || ++digits > 32) return *message = text, false;
      v = v << 1 | uint32_t(c - '0');
    }
    // Leading zeros may make the text longer than 16 digits, so the value is checked and not the
    // length.
    if (digits == 0 || v > 0xFFFF) return *message = text, false;
  } else {
    char* end = nullptr;
    const unsigned long x = std::strtoul(text.c_str(), &end, 16);
    // An empty text has to be tested by itself, since strtoul then stops at the terminator just as
    // it does after a good number. In "12G" it stops at the G, and the value is refused.
    if (text.empty() || *end != '\0' || x > 0xFFFF) {
      *message = "Expected a 16-bit hex value\n\"" + text + "\"!";
      return false;
    }
    v = uint32_t(x);
  }
  *value = v;
  return true;
}

// A pattern is a single value typed into the low field; StoreData uses it for both ends, so the
// high field is disabled.
void ShowDataMode(HWND dialog) {
  const bool pattern = IsDlgButtonChecked(dialog, kPattern) != 0;
  EnableWindow(GetDlgItem(dialog, kHigh), !pattern);
  SetDlgItemText(dialog, kLowLabel, pattern ? "Pattern:" : "Low:");
}

void FillData(HWND dialog) {
  const RangeDialogRequest& r = *g_request;
  const TraceSetupState& s = TraceSetup();
  char buf[160];
  std::snprintf(buf, sizeof buf, "Data bus qualifier for \"%s\"", EventName(r.list / 2, s.windowMode));
  SetWindowText(dialog, buf);
  std::snprintf(buf, sizeof buf, "%04X", s.events[r.list / 2].dataMask);
  SetDlgItemText(dialog, kMask, buf);
  CheckRadioButton(dialog, kRange, kPattern, kRange);
  // The mask was just written in hexadecimal, so its radio must say so, or StoreData would parse
  // the digits as binary.
  CheckRadioButton(dialog, kMaskBin, kMaskHex, kMaskHex);
  CheckRadioButton(dialog, kValBin, kValHex, kValHex);
  ShowDataMode(dialog);
}

bool StoreData(HWND dialog) {
  if (ListFull(10)) return false;
  std::string message;
  uint32_t mask = 0, low = 0, high = 0;
  if (!ParseValue(Text(dialog, kMask), IsDlgButtonChecked(dialog, kMaskBin) != 0, &mask, &message)) {
    shell::ErrorBox("Invalid 'mask', please retry.\n%s", message.c_str());
    return false;
  }
  const bool binary = IsDlgButtonChecked(dialog, kValBin) != 0;
  const bool pattern = IsDlgButtonChecked(dialog, kPattern) != 0;
  if (!ParseValue(Text(dialog, kLow), binary, &low, &message) ||
      (!pattern && !ParseValue(Text(dialog, kHigh), binary, &high, &message))) {
    shell::ErrorBox("Invalid value");
    return false;
  }
  if (pattern) high = low;
  if (high < low) {
    shell::ErrorBox("'high' value less than 'low' value!");
    return false;
  }
  // Mask 0F with high 12 becomes 1F. Returning false leaves the dialog open with the new mask on
  // view; the next OK passes this test, because a mask that contains all bits of high cannot be
  // less than high.
  if (mask != 0 && mask < high) {
    shell::MessageBoxCaption("Warning", "The mask will be adjusted to cover the entire range.");
    mask |= high;
    char buf[12];
    std::snprintf(buf, sizeof buf, "%04X", mask);
    SetDlgItemText(dialog, kMask, buf);
    CheckRadioButton(dialog, kMaskBin, kMaskHex, kMaskHex);
    return false;
  }
  // With a mask of 0 and a high value above 0, the typed range is replaced by 0-FFFF, and FFFF is
  // stored as the mask.
  if (mask == 0 && high > mask) {
    low = 0;
    high = 0xFFFF;
  }
  // There is one mask per event, so it applies to the other lines of this data list too.
  TraceSetup().events[g_request->list / 2].dataMask = uint16_t(mask ? mask : 0xFFFF);
  char l[12], h[12];
  std::snprintf(l, sizeof l, "%X", low);
  std::snprintf(h, sizeof h, "%X", high);
  PutLine(FormatListLine(1, l, h, false, false));
  return true;
}

BOOL Common(HWND dialog, int id, bool address) {
  switch (id) {
    case IDOK:
      // The dialog closes only when the line was stored, which is what makes IDOK a reliable
      // result of OpenRangeDialog.
      if (address ? StoreAddress(dialog) : StoreData(dialog)) EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case 998:
      shell::ShowHelp(dialog, 3595);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL ADDRESSRANGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_request = reinterpret_cast<RangeDialogRequest*>(lParam);
      FillAddress(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = int(CommandId(wParam));
      if (id == kFull) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(Top()));
        // The end is written last, so that it overrides anything the change of the start field
        // copies into it.
        SetDlgItemText(dialog, kStart, "");
        SetDlgItemText(dialog, kEnd, buf);
        return TRUE;
      }
      if (id == kStart && HIWORD(wParam) == EN_CHANGE) {
        // A start typed goes into an empty end, or one below it.
        uint32_t start = 0, end = 0;
        // While 1, 10, 100 is typed into an empty pair, the end follows each step, being empty
        // first and then lower than the start. If either text does not evaluate, the end stays
        // alone.
        const std::string endText = Text(dialog, kEnd);
        if (expr::EvalAddress(Text(dialog, kStart).c_str(), &start) &&
            (endText.empty() || (expr::EvalAddress(endText.c_str(), &end) && end < start)))
          SetDlgItemText(dialog, kEnd, Text(dialog, kStart).c_str());
        return TRUE;
      }
      return Common(dialog, id, true);
    }
    default:
      return FALSE;
  }
}

BOOL DATARANGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_request = reinterpret_cast<RangeDialogRequest*>(lParam);
      FillData(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = int(CommandId(wParam));
      if (id == kRange || id == kPattern) {
        ShowDataMode(dialog);
        return TRUE;
      }
      return Common(dialog, id, false);
    }
    default:
      return FALSE;
  }
}

// Jumper n has its two radios at 2472 + 2n and the next; its description field is at
// 2490 + n (the numbering 2473 + n would fall on the radios of jumpers 0-3).
BOOL TRACESETUPJUMPERSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  TraceSetupState& s = TraceSetup();
  switch (message) {
    case WM_INITDIALOG:
      for (int n = 0; n < 8; n++) {
        // A set bit selects the second radio of the pair: jumpers 05 does so for jumpers 0 and 2.
        CheckRadioButton(dialog, 2472 + 2 * n, 2473 + 2 * n, (s.jumpers >> n & 1) ? 2473 + 2 * n : 2472 + 2 * n);
        SetDlgItemText(dialog, 2490 + n, s.jumperText[n].c_str());
      }
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          // The mask is rebuilt from the second radios alone: with jumpers 1 and 3 set it is 0A,
          // stored as "A". It is written in hexadecimal because loadTraceSettings reads it in base
          // 16.
          uint8_t mask = 0;
          for (int n = 0; n < 8; n++) {
            if (IsDlgButtonChecked(dialog, 2473 + 2 * n)) mask = uint8_t(mask | 1 << n);
            const std::string text = Text(dialog, 2490 + n);
            if (text != s.jumperText[n]) {
              s.jumperText[n] = text;
              shell::WriteIniSetting("Trace", ("JP" + std::to_string(n)).c_str(), text.c_str());
            }
          }
          if (mask != s.jumpers) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%X", mask);
            shell::WriteIniSetting("Trace", "Jumpers", buf);
            s.jumpers = mask;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, 3595);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int OpenJumpersDialog(HWND parent) {
  return DialogBoxParam(shell::Frame().instance, "TraceJumpers", parent, TRACESETUPJUMPERSDLGPROC, 0);
}

int OpenRangeDialog(HWND parent, RangeDialogRequest& request) {
  // The low bit of the list selects the template and the procedure together; they must match, as
  // each procedure addresses the controls of its own template.
  return DialogBoxParam(shell::Frame().instance, (request.list & 1) ? "TraceData" : "AddressRange", parent,
                        (request.list & 1) ? DATARANGEDLGPROC : ADDRESSRANGEDLGPROC,
                        reinterpret_cast<LPARAM>(&request));
}

}  // namespace trace
