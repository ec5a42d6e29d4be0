// The message queue: SendMessage (a direct, re-entrant call of the window procedure),
// PostMessage, the retrieval order of GetMessage/PeekMessage (posted and input messages,
// WM_QUIT, WM_PAINT, WM_TIMER), TranslateMessage and DispatchMessage. When nothing is waiting,
// GetMessage asks the back end to wait for events until the next timer it can take is due;
// when the back end says nothing can come, GetMessage ends its loop without posting WM_QUIT.
//
// Deliberately left out: message hooks, WM_QUIT priority tricks beyond "after posted messages".
#include <deque>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/layer.h"
#include "platform/timer.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
struct QueueState {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  bool noMoreEvents = false;  // the last 0 from GetMessage came from the back end, not WM_QUIT
  MSG current;
};

QueueState& Queue() {
  static QueueState q;
  return q;
}

bool InRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool ForWindow(HWND target, HWND filter) {
  if (!filter) return true;
  return target == filter || IsChild(filter, target);
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }
}  // namespace

namespace detail {
void ResetMessageQueue() { Queue() = QueueState{}; }

void QueueWindowGone(HWND hwnd) {
  auto& p = Queue().posted;
  for (auto it = p.begin(); it != p.end();) {
    if (it->hwnd == hwnd) {
      // A key released over a window that went away (Ctrl+F4 closing it) is still released:
      // without this the key state would keep Ctrl down and turn the next F5 into Ctrl+F5.
      if (it->message == WM_KEYUP || it->message == WM_SYSKEYUP) UpdateKeyStateFromMessage(*it);
      it = p.erase(it);
    } else {
      ++it;
    }
  }
}

HWND FindInvalidIn(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return 0;
  if (w->invalid) return hwnd;
  for (HWND k : w->children) {
    if (HWND h = FindInvalidIn(k)) return h;
  }
  return 0;
}

HWND FindInvalidWindow(HWND filter) {
  if (filter) return IsWindowVisible(filter) ? FindInvalidIn(filter) : 0;
  for (HWND t : Store().topLevel) {
    if (HWND h = FindInvalidIn(t)) return h;
  }
  return 0;
}
}  // namespace detail

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  WNDPROC proc = w->proc;
  WindowStore& s = Store();
  ++s.sendDepth;
  LRESULT r = proc(hwnd, msg, wParam, lParam);
  --s.sendDepth;
  return r;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Find(hwnd)) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  Queue().posted.push_back(m);
  CurrentBackend().MessagePosted();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  QueueState& q = Queue();
  q.quit = true;
  q.quitCode = exitCode;
  CurrentBackend().MessagePosted();
}

bool QuitPending() { return Queue().quit; }
bool NoMoreEvents() { return Queue().noMoreEvents; }
int QuitCode() { return Queue().quitCode; }
void ClearQuit() { Queue().quit = false; }

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  QueueState& q = Queue();
  // A command that pumps with PeekMessage (the abort box, PumpMessages) never waits, so the
  // back end gets a chance here to turn the user's input into messages.
  if (q.posted.empty()) CurrentBackend().PollEvents();
  bool take = (remove & PM_REMOVE) != 0;
  MSG found;
  bool have = false;
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!InRange(it->message, first, last) || !ForWindow(it->hwnd, hwnd)) continue;
    found = *it;
    if (take) q.posted.erase(it);
    have = true;
    break;
  }
  if (!have && q.quit && InRange(WM_QUIT, first, last)) {
    found.message = WM_QUIT;
    found.wParam = static_cast<WPARAM>(q.quitCode);
    found.time = GetTickCount();
    if (take) q.quit = false;
    have = true;
  }
  if (!have && InRange(WM_PAINT, first, last)) {
    if (HWND h = FindInvalidWindow(hwnd)) {
      found.hwnd = h;
      found.message = WM_PAINT;
      found.time = GetTickCount();
      have = true;
    }
  }
  if (!have && InRange(WM_TIMER, first, last)) {
    have = TakeDueTimer(hwnd, &found, take);
  }
  if (!have) return FALSE;
  if (take) {
    q.current = found;
    if (IsKeyMessage(found.message)) UpdateKeyStateFromMessage(found);
  }
  if (msg) *msg = found;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  QueueState& q = Queue();
  for (;;) {
    MSG m;
    if (PeekMessage(&m, hwnd, first, last, PM_REMOVE)) {
      if (msg) *msg = m;
      if (m.message != WM_QUIT) return TRUE;
      q.noMoreEvents = false;
      return FALSE;
    }
    if (QuitPending() && hwnd) {
      // A window-filtered loop must not sleep through a quit it cannot take.
      if (msg) *msg = MSG{};
      q.noMoreEvents = false;
      return FALSE;
    }
    // Only the timers this loop can take bound its wait: a due timer it filters out would
    // otherwise make every wait return at once, and the loop would spin without end.
    int64_t timeout = InRange(WM_TIMER, first, last) ? MillisUntilTimerFor(hwnd) : -1;
    if (!CurrentBackend().WaitForEvents(timeout)) {
      if (PeekMessage(&m, hwnd, first, last, PM_NOREMOVE)) continue;
      // Nothing can come: this loop ends, and so does each one outside it when it waits
      // again (the back end keeps saying so), without a posted quit that a loop which goes
      // on afterwards (the program's own, after a modal dialog) would take for the user's.
      m = MSG{};
      m.message = WM_QUIT;
      m.time = GetTickCount();
      if (msg) *msg = m;
      q.noMoreEvents = true;
      return FALSE;
    }
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  UINT vk = static_cast<UINT>(msg->wParam);
  char ch = static_cast<char>((msg->lParam >> 16) & 0xFF);
  bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
  bool ctrl = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  if (!ch) ch = KeyCharacter(vk, shift, msg->message == WM_SYSKEYDOWN ? false : ctrl);
  if (!ch) return FALSE;
  MSG c = *msg;
  c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  c.wParam = static_cast<unsigned char>(ch);
  Queue().posted.push_front(c);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), GetTickCount());
    return 0;
  }
  if (!Find(msg->hwnd)) return 0;
  uint64_t paints = Store().beginPaintCount;
  LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT && paints == Store().beginPaintCount) {
    // A procedure that neither painted nor validated would get WM_PAINT forever.
    if (Window* w = Find(msg->hwnd); w && w->invalid) ValidateRect(msg->hwnd, nullptr);
  }
  return r;
}

DWORD GetMessageTime() { return Queue().current.time; }
LONG GetMessagePos() {
  const MSG& m = Queue().current;
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}
BOOL GetInputState() { return Queue().posted.empty() ? FALSE : TRUE; }
BOOL InSendMessage() { return FALSE; }

}  // namespace platform
