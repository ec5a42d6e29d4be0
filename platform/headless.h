// The headless back end: no display. Message boxes and popup menus are logged and answered
// from queues of scripted answers (or with the box's default button, or cancelled); help
// calls and beeps are logged; a screenshot fails. Waiting for events runs the idle source
// (the console's next command, or a test's queued actions); with nothing scripted and a timer
// due later, the wait advances the virtual clock to it, bounded by maxIdleAdvanceMs of
// virtual time since the last input, after which no event can come and the waiting loop ends.
//
// A run without a display must always end, so nothing here waits for an answer that cannot
// come:
// - A message box with no scripted answer left gets its default button, except that a
//   default of Retry becomes Cancel (MB_RETRYCANCEL) or Abort (MB_ABORTRETRYIGNORE): nothing
//   changes between two unscripted answers, and "retry" in a loop would repeat forever. A
//   script that wants a retry says "answer retry" once per box.
// - The same unscripted box asked again and again (a question in a loop whose default
//   answer repeats the failure, such as "Emulator is NOT READY! ... RESET (Yes)" with a dead
//   board) gets its way out after kMaxRepeatedDefaults default answers in a row: Cancel,
//   else No, else Abort, where the box has one. So do boxes that take turns (a question and
//   the error its default answer causes, again and again): after kMaxUnscriptedRun default
//   answers with no input in between (a scripted answer, a command, a queued action) every
//   further box gets its way out until input comes.
// - A popup menu with no scripted choice is cancelled.
// - Once a wait has found nothing to do (exhausted), every later wait says so at once until
//   new input is scripted: each loop that waits ends in turn. A modal dialog then ends with
//   IDCANCEL (unless EndDialog was called) and posts no WM_QUIT, so the program's own loop is
//   not ended by a quit nobody asked for; it ends when it waits in its turn.
//
// Deliberately left out: any drawing (tests read surfaces directly).
#pragma once
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform::headless {

struct LogEntry {
  std::string kind;     // "msgbox", "popup", "help", "beep"
  std::string caption;  // message box caption
  std::string text;     // message box text; popup: its items; help: "file command data"
  UINT type = 0;        // MB_* of a box
  int answer = 0;       // the ID* given (or the popup's command)
  std::string line;     // as printed: "[Caption] text", "WinHelp(...)", ...
};

struct HeadlessState {
  std::deque<int> answers;            // message box answers, IDYES ...
  std::deque<UINT> popupAnswers;      // popup menu choices (0 = cancel)
  std::vector<LogEntry> log;
  std::ostream* echo = nullptr;       // each log line is also written here
  std::deque<std::function<void()>> idleActions;  // run one per wait, first in first out
  // Asked when no idle action is queued; returns false when there is nothing more to do.
  std::function<bool()> idleSource;
  int64_t maxIdleAdvanceMs = 600000;  // virtual time a wait may skip without any input
  int64_t idleAdvancedMs = 0;
  bool exhausted = false;             // set once a wait found nothing at all to do
  std::string lastUnscripted;         // caption and text of the last default-answered box
  int unscriptedRepeats = 0;          // how often in a row it was asked
  int unscriptedSinceInput = 0;       // default answers of any box since the last input
};

constexpr int kMaxRepeatedDefaults = 20;
constexpr int kMaxUnscriptedRun = 2 * kMaxRepeatedDefaults;

HeadlessState& Headless();
void ResetHeadless();  // empties queues and the log; keeps the echo stream
Backend& HeadlessBackend();

void QueueMessageBoxAnswer(int id);
void QueuePopupAnswer(UINT id);
void QueueIdleAction(std::function<void()> action);
void SetIdleSource(std::function<bool()> source);
void SetEcho(std::ostream* out);
// Input arrived that may change what the next box is answered (the console's next command).
void NoteInput();
// The log's printed lines since the last TakeLog, and clears them.
std::vector<std::string> TakeLog();

}  // namespace platform::headless
