// The trace settings, the qualifier list lines, the effective events, and starting and
// stopping the recording (see trace_setup.h). With the simulated port bus the simulated
// trace board sits at the trace port, so the board counts as installed unless the
// setting says otherwise; with real ports the setting decides, as it always did.
#include "trace/trace_setup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "expr/expr.h"
#include "platform/portbus.h"
#include "run/run_hooks.h"
#include "platform/win.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "sim/trace/trace_board.h"

namespace trace {

namespace {
// Holds the one set of trace settings, loads and saves it, and turns it into the events and
// options that startTrace takes. Qualifiers are kept as display text: the range dialogs add lines,
// saveTraceEventList stores them, and BuildEffectiveEvents parses them anew at each start. The
// setupChanged flag ties this together: loading, saving a list or initialising the board sets it,
// and a successful start clears it. A recording runs from startTracing to stopTracing, with
// PollTracing calling the latter once the driver reports the end.
TraceSetupState g_setup;

// Lists are numbered as in RangeDialogRequest, so an event has two sections: event 1 uses
// TraceEvent#2 for addresses and TraceEvent#3 for data.
std::string Section(int list) { return "TraceEvent#" + std::to_string(list); }

// Only the exact text "Yes" counts; any other spelling reads as no.
bool YesNo(const char* section, const char* key, const char* def) {
  return shell::ReadIniSettingText(section, key, def) == "Yes";
}

void LoadList(int list) {
  TraceEventSetup& ev = g_setup.events[list / 2];
  std::vector<std::string>& lines = (list & 1) ? ev.dataLines : ev.addressLines;
  lines.clear();
  const std::string section = Section(list);
  // Keys count from 1 and the first missing one, seen as the default "^", ends the list, so ranges
  // after a gap are not loaded.
  for (int i = 1;; i++) {
    const std::string key = "Range#" + std::to_string(i);
    std::string v = shell::ReadIniSettingText(section.c_str(), key.c_str(), "^");
    if (v == "^") break;
    lines.push_back(v);
  }
  if (list & 1) {
    std::string mask = shell::ReadIniSettingText(section.c_str(), "Data mask", "FFFF");
    // Text that is not hexadecimal gives 0, which BuildEffectiveEvents treats as no data
    // restriction.
    ev.dataMask = uint16_t(std::strtoul(mask.c_str(), nullptr, 16));
  } else {
    // The active flag and the upper lines apply to the whole event and are kept in the section of
    // its address list only.
    ev.active = YesNo(section.c_str(), "Active", "No");
    // Files written before the key existed have none: no upper line cared for.
    const std::string upper = shell::ReadIniSettingText(section.c_str(), "Upper lines", "*****");
    // ParseUpperLines leaves its outputs alone on failure, so both are cleared here; otherwise
    // values from an earlier load would stay.
    if (!ParseUpperLines(upper, &ev.upperCare, &ev.upperValue)) ev.upperCare = ev.upperValue = 0;
  }
}

}  // namespace

TraceSetupState& TraceSetup() { return g_setup; }
void ResetTraceSetup() { g_setup = TraceSetupState{}; }

const char* EventName(int event, bool windowMode) {
  static const char* const kNormal[4] = {"Trig event 1", "Trig event 2", "Trig event 3", "Filter"};
  static const char* const kWindow[4] = {"Enable recording", "Disable recording", "Trig event", "Filter"};
  if (event < 0 || event > 3) return "";
  return windowMode ? kWindow[event] : kNormal[event];
}

// KindOfLine recognises these names in stored lines, so a changed name must be changed there as
// well.
const char* KindName(int kind, bool dataMode) {
  switch (kind) {
    case 0: return "exclude";
    case 1: return dataMode ? "read data" : "data R/W";
    case 2: return dataMode ? "write data" : "opcode";
    default: return "include all";
  }
}

// Turns a label back into its kind number, accepting the names of both data modes. Only the text
// before the colon is searched, so an expression cannot be mistaken for a label. "include all" has
// to be tested before the bare "include" of the data lists, which would otherwise claim it as kind
// 1.
int KindOfLine(const std::string& line) {
  const std::string label = line.substr(0, line.find(':'));
  if (label.find("include all") != std::string::npos && label.find("exclude") == std::string::npos) return 3;
  if (label.find("write data") != std::string::npos || label.find("opcode") != std::string::npos) return 2;
  if (label.find("read data") != std::string::npos || label.find("data R/W") != std::string::npos) return 1;
  if (label.find("exclude") != std::string::npos) return 0;
  if (label.find("include") != std::string::npos) return 1;
  return 3;
}

// Kind 1 with 1000 and 1FFF gives "    data R/W: 1000   1FFF", then a tab and "(1000-1FFF)". The
// colon and the tab are the marks ParseListLine cuts at, so both must stay.
std::string FormatListLine(int kind, const std::string& start, const std::string& end, bool address,
                           bool dataMode, uint32_t startValue, uint32_t endValue) {
  const char* name = address ? KindName(kind, dataMode) : (kind ? "include" : "exclude");
  std::string body = start + "   " + end;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%12s: %s", name, body.c_str());
  std::string line = buf;
  if (address) {
    std::snprintf(buf, sizeof buf, "\t  (%lX-%lX)", static_cast<unsigned long>(startValue),
                  static_cast<unsigned long>(endValue));
    line += buf;
  }
  return line;
}

bool ParseListLine(const std::string& line, TraceRange* range) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  std::string rest = line.substr(colon + 1);
  const size_t tab = rest.find('\t');
  if (tab != std::string::npos) rest = rest.substr(0, tab);
  char first[128] = {}, second[128] = {};
  if (std::sscanf(rest.c_str(), "%127s %127s", first, second) != 2) return false;
  uint32_t a = 0, b = 0;
  // The expressions are evaluated afresh, so the range follows their present values and not the
  // ones displayed in the line. On failure the range is left untouched.
  if (!expr::EvalAddress(first, &a) || !expr::EvalAddress(second, &b) || b < a) return false;
  range->kind = uint8_t(KindOfLine(line));
  range->start = a;
  // Both ends are included: 1000 to 1FFF has length 1000 hex, and equal ends give 1.
  range->length = b - a + 1;
  return true;
}

std::string FormatUpperLines(uint8_t care, uint8_t value) {
  std::string text;
  for (int line = 0; line < 5; line++) {
    const uint8_t bit = uint8_t(0x80 >> line);
    // Care C0 with value 80 gives "10***".
    text += !(care & bit) ? '*' : (value & bit) ? '1' : '0';
  }
  return text;
}

// The reverse of FormatUpperLines: "1*0**" gives care A0 and value 80. The outputs are written
// only when the whole text is accepted.
bool ParseUpperLines(const std::string& text, uint8_t* care, uint8_t* value) {
  if (text.size() != 5) return false;
  uint8_t c = 0, v = 0;
  int cared = 0;
  for (int line = 0; line < 5; line++) {
    const uint8_t bit = uint8_t(0x80 >> line);
    if (text[size_t(line)] == '1') v |= bit;
    else if (text[size_t(line)] != '0' && text[size_t(line)] != '*') return false;
    if (text[size_t(line)] != '*') {
      c |= bit;
      cared++;
    }
  }
  // The board compares at most two of these lines.
  if (cared > 2) return false;
  *care = c;
  *value = v;
  return true;
}

// Rewrites the address labels after a change of the data mode, so "opcode" becomes "write data"
// and back. The kind number stays the same, and everything from the colon on is kept. Data lists
// need no change, as their labels do not depend on the mode.
void RenameListKinds(bool dataMode) {
  for (TraceEventSetup& ev : g_setup.events) {
    for (std::string& line : ev.addressLines) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%12s", KindName(KindOfLine(line), dataMode));
      line = buf + line.substr(colon);
    }
  }
}

void saveTraceEventList(int list) {
  if (list < 0 || list > 7) return;
  const TraceEventSetup& ev = g_setup.events[list / 2];
  const std::vector<std::string>& lines = (list & 1) ? ev.dataLines : ev.addressLines;
  const std::string section = Section(list);
  // The list is rewritten as a whole: a missing key ends it.
  shell::WriteIniSetting(section.c_str(), nullptr, nullptr);
  for (size_t i = 0; i < lines.size(); i++) {
    // Numbered from 1 without gaps, as LoadList expects.
    const std::string key = "Range#" + std::to_string(i + 1);
    shell::WriteIniSetting(section.c_str(), key.c_str(), lines[i].c_str());
  }
  if (list & 1) {
    char mask[8];
    std::snprintf(mask, sizeof mask, "%04X", ev.dataMask);
    shell::WriteIniSetting(section.c_str(), "Data mask", mask);
  } else {
    // These keys share the section with the ranges, so they are written again after it has been
    // cleared.
    shell::WriteIniSetting(section.c_str(), "Active", ev.active ? "Yes" : "No");
    shell::WriteIniSetting(section.c_str(), "Upper lines", FormatUpperLines(ev.upperCare, ev.upperValue).c_str());
  }
  g_setup.setupChanged = true;
}

int InitialiseTraceBoard() {
  TraceSetupState& s = g_setup;
  // Cleared first, so that every early return leaves the board marked as not ready.
  s.boardReady = false;
  if (!s.boardInstalled) return 1;
  // The simulated board has to sit at the port before initTraceBoard looks for one there.
  if (platform::CurrentPortBackend() == platform::PortBackend::Simulated) sim::AttachSimulatedTraceBoard(s.port);
  if (initTraceBoard(s.port, s.wrapBits, &s.frameDepth, &s.qualifierSize) != 0) return 1;
  s.boardReady = true;
  // Makes the next start hand over the setup as changed, even if the same settings were used
  // before the board was initialised.
  s.setupChanged = true;
  return 0;
}

int loadTraceSettings() {
  TraceSetupState& s = g_setup;
  const bool simulated = platform::CurrentPortBackend() == platform::PortBackend::Simulated;
  s.boardInstalled = YesNo("Trace", "Board installed", simulated ? "Yes" : "No");
  s.port = uint16_t(std::strtoul(shell::ReadIniSettingText("Trace", "Port", "208").c_str(), nullptr, 16));
  s.wrapBits = std::atoi(shell::ReadIniSettingText("Trace", "Wrap Bits", "5").c_str());
  // There are five upper lines, so other values fall back to 5; Top() and BuildEffectiveEvents
  // also use this number as a shift count.
  if (s.wrapBits < 0 || s.wrapBits > 5) s.wrapBits = 5;
  s.trigCount = uint32_t(std::strtoul(shell::ReadIniSettingText("Trace", "Trig count", "1").c_str(), nullptr, 10));
  // Text that is not a number parses to 0 as well and ends up as 65536, the largest count
  // CheckRepeatCount accepts.
  if (s.trigCount == 0) s.trigCount = 65536;  // stored as 0
  s.stopDelay = uint32_t(std::strtoul(shell::ReadIniSettingText("Trace", "Stop delay", "0").c_str(), nullptr, 10));
  double mhz = std::atof(shell::ReadIniSettingText("Trace", "Clock rate", "16.0").c_str());
  s.clockHz = mhz * 1000000.0;
  // A rate that cannot be read parses to 0; the lower limit of 100 Hz keeps it positive.
  if (s.clockHz < 100) s.clockHz = 100;
  s.windowMode = YesNo("Trace", "Window Mode", "No");
  s.dataMode = YesNo("Trace", "Data Mode", "No");
  s.jumpers = uint8_t(std::strtoul(shell::ReadIniSettingText("Trace", "Jumpers", "0").c_str(), nullptr, 16));
  for (int i = 0; i < 8; i++) {
    const std::string key = "JP" + std::to_string(i);
    s.jumperText[i] = shell::ReadIniSettingText("Trace", key.c_str(), "");
  }
  for (int list = 0; list < 8; list++) LoadList(list);
  s.setupChanged = true;
  // A board that is not installed is no error here; 1 is returned only when an installed one fails
  // to initialise.
  if (s.boardInstalled && InitialiseTraceBoard() != 0) return 1;
  return 0;
}

int TracingActive() { return TraceDriver().recording ? 1 : 0; }

// Works out what each event really qualifies. Lines that do not parse are skipped, so an event
// whose address lines all fail counts as having none.
void BuildEffectiveEvents(TraceEventQualifier out[4]) {
  const TraceSetupState& s = g_setup;
  for (int e = 0; e < 4; e++) {
    const TraceEventSetup& ev = s.events[e];
    TraceEventQualifier& q = out[e];
    q = TraceEventQualifier{};
    for (const std::string& line : ev.addressLines) {
      TraceRange r;
      if (ParseListLine(line, &r)) q.address.push_back(r);
    }
    // The filter is always on; an empty filter list takes the whole traced space.
    if (e == 3 && q.address.empty()) q.address.push_back(TraceRange{3, 0, uint32_t(0x1000000u >> s.wrapBits)});
    // Events 0 to 2 need both the active flag and at least one usable address range. For the
    // filter, an empty list has just been filled: with wrapBits 5 it covers 80000 hex addresses
    // from 0.
    const bool active = e == 3 || (ev.active && !q.address.empty());
    if (!active) {
      q.address.clear();
      continue;
    }
    for (const std::string& line : ev.dataLines) {
      TraceRange r;
      if (ParseListLine(line, &r)) q.data.push_back(r);
    }
    q.dataMask = ev.dataMask;
    // Without a mask or without data ranges, any data value must pass, hence the full mask and the
    // one range from 0 to FFFF.
    if (q.dataMask == 0 || q.data.empty()) {
      q.dataMask = 0xFFFF;
      q.data = {TraceRange{1, 0, 0x10000}};
    }
    q.upperCare = ev.upperCare;
    q.upperValue = ev.upperValue;
  }
}

// Returns 1 only when this call started a recording; an already running one gives 0 without a
// message.
int startTracing(int showErrors) {
  TraceSetupState& s = g_setup;
  TraceDriverState& d = TraceDriver();
  if (d.recording) return 0;
  // A board that failed at start-up gets another try at each start.
  if (!s.boardReady && InitialiseTraceBoard() != 0) {
    if (showErrors) shell::ErrorBox("Could not initialize trace board\nat address %X", s.port);
    return 0;
  }
  s.done = false;
  useTraceImage(nullptr);
  // The two arguments complement each other: bits 01 and 40 each appear in exactly one of them.
  // With only breakOnTrigger set they are 01 and 40.
  setControl(uint8_t((s.breakOnTrigger ? 0x01 : 0) | (s.breakOnStop ? 0x40 : 0)),
             uint8_t((s.breakOnTrigger ? 0 : 0x01) | (s.breakOnStop ? 0 : 0x40)));
  TraceEventQualifier events[4];
  BuildEffectiveEvents(events);
  TraceStartOptions o;
  o.repeatCount = s.trigCount;
  o.postCount = s.stopDelay;
  o.windowMode = s.windowMode;
  o.dataMode = s.dataMode;
  o.extended = s.extended;
  o.unchanged = !s.setupChanged;
  const int code = startTrace(events, o);
  // On failure setupChanged keeps its value, so a setup not yet accepted is passed as changed
  // again next time.
  if (code != 0) {
    if (showErrors) shell::MessageBoxCaption("Trace init error.", "code: %d\n%s", code, TraceErrorText(code));
    return 0;
  }
  s.setupChanged = false;
  shell::BroadcastCommand(575, 0);
  return 1;
}

void stopTracing() {
  TraceDriverState& d = TraceDriver();
  if (!d.recording) return;
  stopTrace();
  setControl(0, 0x41);
  shell::BroadcastCommand(575, 0);
}

void toggleTracing() {
  if (TracingActive())
    stopTracing();
  else
    startTracing(1);
}

void PollTracing() {
  if (!TracingActive()) return;
  if (traceStatus().finished) {
    // Set before stopTracing, whose broadcast goes out with the flag already in place. A stop by
    // the user does not set it, and startTracing clears it.
    g_setup.done = true;
    stopTracing();
    return;
  }
  // The trace windows' captions follow the recording (each rewrites only on a change).
  if (platform::HWND client = shell::Frame().mdiClient) {
    // Walks the child windows of the MDI client and sends command 652 only to those of class
    // "Trace".
    for (platform::HWND w = platform::GetWindow(client, platform::GW_CHILD); w != 0;
         w = platform::GetWindow(w, platform::GW_HWNDNEXT)) {
      char cls[32] = {};
      platform::GetClassName(w, cls, sizeof cls);
      if (std::strcmp(cls, "Trace") == 0) platform::SendMessage(w, platform::WM_COMMAND, 652, 0);
    }
  }
}

namespace {

// "%ld%c": a whole number with nothing after it.
bool WholeNumber(const std::string& text, long* value) {
  char extra = 0;
  // Exactly one conversion means a number and nothing else: "12" gives 1, while "12k" and even "12
  // " give 2 and are refused.
  return std::sscanf(text.c_str(), "%ld%c", value, &extra) == 1;
}

}  // namespace

// Returns 0 and sets the value, or returns 1 with a message and leaves the value as it was; the
// two checks below work the same way.
int CheckRepeatCount(const std::string& text, uint32_t* value, std::string* message) {
  long v = 0;
  if (!WholeNumber(text, &v) || v < 1 || v > 65536) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Invalid Loop Count!\n(Should be 1 - %lu)", 65536ul);
    *message = buf;
    return 1;
  }
  *value = uint32_t(v);
  return 0;
}

int CheckStopDelay(const std::string& text, uint32_t* value, std::string* message) {
  long v = 0;
  // The upper limit is the largest 24-bit number, FFFFFF.
  if (!WholeNumber(text, &v) || v < 0 || v > 16777215) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Invalid Trig Delay!\n%s\n(Should be 0 - %ld.)", text.c_str(), 16777215l);
    *message = buf;
    return 1;
  }
  *value = uint32_t(v);
  return 0;
}

int CheckClockRate(const std::string& text, double* mhz, std::string* message) {
  float v = 0;
  char extra = 0;
  // The text must be a bare number in MHz, so "16.0 MHz" is refused. The size is not checked here;
  // loadTraceSettings applies its lower limit when it reads a stored rate.
  if (std::sscanf(text.c_str(), "%f%c", &v, &extra) != 1) {
    *message = "Invalid Clock rate!\n" + text;
    return 1;
  }
  *mhz = v;
  return 0;
}

}  // namespace trace

namespace shell {

// The start-up hook: the trace settings and the board. A board that is installed but does
// not answer opens the setup dialog.
void LoadTraceSettings() {
  trace::InstallTraceCommands();
  run::RunHooks& hooks = run::RunHookRegistry();
  // The hooks are set before the board is tried, so they are in place even if it fails;
  // startTracing then repeats the initialisation.
  hooks.startTracing = trace::startTracing;
  hooks.stopTracing = trace::stopTracing;
  hooks.tracingActive = trace::TracingActive;
  if (trace::loadTraceSettings() != 0) {
    ErrorBox("Could not initialize trace board\nat address %X", trace::TraceSetup().port);
  }
}

}  // namespace shell
