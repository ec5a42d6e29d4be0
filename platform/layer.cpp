// The layer as a whole: resetting every module (tests), the program's message filter and
// loop, and the pumps nested loops and back ends use.
//
// Deliberately left out: anything that belongs to one module.
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/msgbox.h"
#include "platform/timer.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
MessageFilter& Filter() {
  static MessageFilter f = nullptr;
  return f;
}
}  // namespace

void ResetWindowLayer() {
  ResetClipboard();
  ResetWindowStore();
  ResetMessageQueue();
  ResetTimers();
  ResetMenus();
  ResetAccels();
  ResetCaret();
  ResetPaint();
  ResetServices();
  ResetKeyState();
  ResetDialogs();
  ResetMessageBoxes();
  SetBackend(nullptr);
  headless::ResetHeadless();
  Filter() = nullptr;
}

void SetMessageFilter(MessageFilter filter) { Filter() = filter; }
MessageFilter GetMessageFilter() { return Filter(); }

void ProcessMessage(MSG* msg) {
  if (!msg) return;
  if (Filter() && Filter()(msg)) return;
  TranslateMessage(msg);
  DispatchMessage(msg);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) ProcessMessage(&msg);
  return static_cast<int>(msg.wParam);
}

int DispatchPendingMessages(int maxMessages) {
  int n = 0;
  MSG msg;
  while (n < maxMessages && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ProcessMessage(&msg);
    ++n;
  }
  return n;
}

void RunFor(uint32_t ms) {
  // The time passes here, not in the script: a back end's wait must not take the script's
  // next command while a command waits (headless or Qt, on wall time).
  struct PauseScript {
    std::function<bool()> idle = headless::Headless().idleSource;
    std::function<bool()> script = ScriptSource();
    PauseScript() {
      headless::SetIdleSource(nullptr);
      SetScriptSource(nullptr);
    }
    ~PauseScript() {
      headless::SetIdleSource(idle);
      SetScriptSource(script);
    }
  } pause;
  uint64_t target = ClockNanos() + static_cast<uint64_t>(ms) * 1000000u;
  for (;;) {
    DispatchPendingMessages();
    if (QuitPending()) return;
    uint64_t now = ClockNanos();
    if (now >= target) return;
    uint64_t remaining = target - now;
    int64_t next = MillisUntilNextTimer();
    uint64_t step = remaining;
    if (next >= 0) step = std::min<uint64_t>(remaining, std::max<uint64_t>(1, static_cast<uint64_t>(next)) * 1000000u);
    if (Clock().virtualMode) {
      AdvanceVirtualClock(step);
    } else {
      CurrentBackend().WaitForEvents(static_cast<int64_t>((step + 999999) / 1000000));
    }
  }
}

}  // namespace platform
