// Timers on the program clock. Each timer keeps its next due time; a due timer is taken by
// GetMessage/PeekMessage as one WM_TIMER when nothing else waits, and is rearmed one period
// after that moment, so a slow handler never builds up a backlog of ticks.
//
// Deliberately left out: coalescing of several timers into one message.
#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
struct TimerRec {
  HWND hwnd = 0;
  UINT id = 0;
  UINT elapse = 0;
  uint64_t due = 0;  // milliseconds on the program clock
  TIMERPROC proc = nullptr;
};

struct TimerState {
  std::vector<TimerRec> timers;
  UINT nextId = 0x100;
};

TimerState& Timers() {
  static TimerState t;
  return t;
}

uint64_t NowMs() { return ClockNanos() / 1000000; }
}  // namespace

namespace detail {
void ResetTimers() { Timers() = TimerState{}; }

void TimersWindowGone(HWND hwnd) {
  auto& v = Timers().timers;
  v.erase(std::remove_if(v.begin(), v.end(), [hwnd](const TimerRec& t) { return t.hwnd == hwnd; }), v.end());
}

bool TakeDueTimer(HWND filter, MSG* msg, bool remove) {
  uint64_t now = NowMs();
  TimerRec* best = nullptr;
  for (TimerRec& t : Timers().timers) {
    if (t.due > now) continue;
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  msg->hwnd = best->hwnd;
  msg->message = WM_TIMER;
  msg->wParam = best->id;
  msg->lParam = reinterpret_cast<LPARAM>(best->proc);
  msg->time = static_cast<DWORD>(now);
  if (remove) best->due = now + std::max<UINT>(1, best->elapse);
  return true;
}
}  // namespace detail

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd && !Find(hwnd)) return 0;
  TimerState& s = Timers();
  if (!hwnd) {
    id = s.nextId++;
  } else if (id == 0) {
    id = s.nextId++;
  }
  uint64_t due = NowMs() + std::max<UINT>(1, elapseMs);
  for (TimerRec& t : s.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapseMs;
      t.due = due;
      t.proc = proc;
      return id;
    }
  }
  s.timers.push_back(TimerRec{hwnd, id, elapseMs, due, proc});
  CurrentBackend().MessagePosted();
  return id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto& v = Timers().timers;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      v.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

namespace detail {
int64_t MillisUntilTimerFor(HWND filter) {
  uint64_t best = UINT64_MAX;
  for (const TimerRec& t : Timers().timers) {
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    best = std::min(best, t.due);
  }
  if (best == UINT64_MAX) return -1;
  uint64_t now = NowMs();
  return best <= now ? 0 : static_cast<int64_t>(best - now);
}
}  // namespace detail

int64_t MillisUntilNextTimer() { return MillisUntilTimerFor(0); }

int ActiveTimerCount() { return static_cast<int>(Timers().timers.size()); }

}  // namespace platform
