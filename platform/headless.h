// The headless back end: no display. Message boxes and popup menus are logged and answered
// from queues of scripted answers (or with the box's default button, or cancelled); help
// calls and beeps are logged; a screenshot fails. Waiting for events runs the idle source
// (the console's next command, or a test's queued actions); with nothing scripted and a timer
// due later, the wait advances the virtual clock to it, bounded by maxIdleAdvanceMs of
// virtual time since the last input, after which no event can come and the waiting loop ends.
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
};

HeadlessState& Headless();
void ResetHeadless();  // empties queues and the log; keeps the echo stream
Backend& HeadlessBackend();

void QueueMessageBoxAnswer(int id);
void QueuePopupAnswer(UINT id);
void QueueIdleAction(std::function<void()> action);
void SetIdleSource(std::function<bool()> source);
void SetEcho(std::ostream* out);
// The log's printed lines since the last TakeLog, and clears them.
std::vector<std::string> TakeLog();

}  // namespace platform::headless
