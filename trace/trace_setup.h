// What the user sets for the trace board: whether a board is there and where, the traced
// address lines, filter and data mode, the four events with their address and data lists
// (kept as the list lines the setup dialog shows), counts and the clock rate; reading and
// writing them in the INI file's "Trace" and "TraceEvent#n" sections; the effective events
// startTrace takes; starting, stopping and toggling the recording; and the checks of the
// setup dialog's count and rate fields. Left out: the dialogs' windows themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "trace/trace_driver.h"

namespace trace {

struct TraceEventSetup {
  bool active = false;
  std::vector<std::string> addressLines;
  std::vector<std::string> dataLines;
  uint16_t dataMask = 0xFFFF;
  uint8_t upperCare = 0;   // over address bits 23-16 (A23-A19 in bits 7-3)
  uint8_t upperValue = 0;
};

struct TraceSetupState {
  bool boardInstalled = false;
  uint16_t port = 0x208;
  int wrapBits = 5;
  uint32_t trigCount = 1;     // 1-65536
  uint32_t stopDelay = 0;     // 0-16777215
  double clockHz = 16.0e6;
  bool windowMode = false;
  bool dataMode = false;      // false: opcode mode
  uint8_t jumpers = 0;
  std::string jumperText[8];
  TraceEventSetup events[4];
  // Not saved.
  bool breakOnTrigger = false;
  bool breakOnStop = false;
  bool extended = false;
  bool setupChanged = true;
  // The board.
  bool boardReady = false;    // initialised
  bool done = false;          // the recording finished by itself
  uint32_t frameDepth = 0;
  uint32_t qualifierSize = 0;
};

TraceSetupState& TraceSetup();
void ResetTraceSetup();

// At start-up: the settings, the board initialised when installed. Returns 0, or 1 when
// an installed board could not be initialised (the caller opens the setup dialog).
int loadTraceSettings();
void saveTraceEventList(int list);  // list 0-7: event list / 2, data lists odd
int InitialiseTraceBoard();         // with the current port and wrap bits; 0 or 1

// 1 when recording started. Errors show "Trace init error." boxes when showErrors is set.
int startTracing(int showErrors);
void stopTracing();
void toggleTracing();
int TracingActive();
// The polling tick: a recording that finished by itself is stopped and marked done.
void PollTracing();

// The event names of the filter mode ("Trig event 1" ... "Filter").
const char* EventName(int event, bool windowMode);
// The name of a range kind for address lists in the data mode given.
const char* KindName(int kind, bool dataMode);
// The kind a list line's label gives (text before ':').
int KindOfLine(const std::string& line);
// A list line: "%12s: %s" with start and end as typed (three blanks between); address
// lines add "\t  (%lX-%lX)" with the evaluated start and end.
std::string FormatListLine(int kind, const std::string& start, const std::string& end, bool address,
                           bool dataMode, uint32_t startValue = 0, uint32_t endValue = 0);
// Parses a line back into a range (start and end evaluated as address expressions; end
// inclusive). False when an expression does not evaluate.
bool ParseListLine(const std::string& line, TraceRange* range);
// An event's upper-address-line qualifier as five characters, A23 first: "*" ignored, else
// "1" or "0" (saved as "Upper lines" in the event's address-list section). Parsing refuses
// any other text and more than two lines cared for, leaving the outputs unchanged.
std::string FormatUpperLines(uint8_t care, uint8_t value);
bool ParseUpperLines(const std::string& text, uint8_t* care, uint8_t* value);

// Renames the kinds of every address line for the other data mode.
void RenameListKinds(bool dataMode);

// The "TraceSetup" dialog (IDOK or IDCANCEL), its procedure, and the frame commands of the
// trace (595 the dialog, 672 toggle), installed at start-up.
int openTraceSetup(platform::HWND parent);
// The layout openTraceSetup uses: "TraceSetup" when its window fits a screen of this height
// (pixels) at this cell height, else the lower "Trace_Setup" with the same controls.
const char* TraceSetupTemplateFor(int screenHeight, int cellHeight);
platform::BOOL TRACESETUPDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
void InstallTraceCommands();

// The effective events of the current setup, as startTrace takes them.
void BuildEffectiveEvents(TraceEventQualifier out[4]);

// Field checks of the setup dialog: 0 and the value, or 1 with the message to show.
int CheckRepeatCount(const std::string& text, uint32_t* value, std::string* message);
int CheckStopDelay(const std::string& text, uint32_t* value, std::string* message);
int CheckClockRate(const std::string& text, double* mhz, std::string* message);

}  // namespace trace
