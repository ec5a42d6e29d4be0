// The headless back end: message boxes, popup menus and help calls are logged (and echoed to
// the console's output) and answered from scripts; waiting for events runs the next scripted
// action or moves the virtual clock to the next timer, within a bound, so a loop that nothing
// can end still ends. While a box is "shown" the messages that are not user input (paint,
// timers, posted messages) are dispatched, as a box's own message loop would.
//
// Deliberately left out: drawing of any kind.
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/help.h"
#include "platform/layer.h"
#include "platform/menu.h"
#include "platform/msgbox.h"

namespace platform::headless {

namespace {
void Log(LogEntry e) {
  HeadlessState& s = Headless();
  if (s.echo && !e.line.empty()) *s.echo << e.line << "\n" << std::flush;
  s.log.push_back(std::move(e));
}

void PumpNonInput() {
  static int depth = 0;
  if (depth > 4) return;
  ++depth;
  MSG msg;
  int n = 0;
  while (n < 1000) {
    bool got = PeekMessage(&msg, 0, 0, WM_KEYDOWN - 1, PM_REMOVE) ||
               PeekMessage(&msg, 0, WM_SYSCHAR + 1, WM_MOUSEMOVE - 1, PM_REMOVE) ||
               PeekMessage(&msg, 0, WM_MBUTTONUP + 2, 0xFFFF, PM_REMOVE);
    if (!got) break;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++n;
  }
  --depth;
}

std::string MenuText(HMENU menu) {
  std::string out;
  for (const MenuItemInfo& i : ReadMenu(menu)) {
    if (i.flags & MF_SEPARATOR) continue;
    if (!out.empty()) out += " | ";
    std::string t = i.text;
    size_t tab = t.find('\t');
    if (tab != std::string::npos) t = t.substr(0, tab);
    std::string clean;
    for (char c : t) {
      if (c != '&') clean += c;
    }
    out += clean;
    if (!(i.flags & MF_POPUP)) out += " (" + std::to_string(i.id) + ")";
  }
  return out;
}

// Nobody can put right what failed between two unscripted answers, so a Retry would only
// repeat the failure; a box whose default is Retry gives up instead.
int UnscriptedAnswer(UINT type) {
  int answer = MessageBoxDefault(type);
  if (answer != IDRETRY) return answer;
  return (type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE ? IDABORT : IDCANCEL;
}

// The answer that leaves a loop: Cancel, else No, else Abort, where the box has one.
int WayOut(UINT type, int fallback) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return fallback;
  }
}

class HeadlessImpl : public Backend {
 public:
  const char* Name() const override { return "headless"; }

  int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT type) override {
    PumpNonInput();
    HeadlessState& s = Headless();
    int answer = UnscriptedAnswer(type);
    if (!s.answers.empty()) {
      answer = s.answers.front();
      s.answers.pop_front();
      s.unscriptedRepeats = 0;
      s.unscriptedSinceInput = 0;
    } else {
      std::string key = caption + '\n' + text;
      s.unscriptedRepeats = key == s.lastUnscripted ? s.unscriptedRepeats + 1 : 1;
      s.lastUnscripted = std::move(key);
      ++s.unscriptedSinceInput;
      if (s.unscriptedRepeats > kMaxRepeatedDefaults || s.unscriptedSinceInput > kMaxUnscriptedRun) {
        answer = WayOut(type, answer);
      }
    }
    LogEntry e;
    e.kind = "msgbox";
    e.caption = caption;
    e.text = text;
    e.type = type;
    e.answer = answer;
    e.line = "[" + caption + "] " + text;
    Log(e);
    return answer;
  }

  UINT TrackPopup(HMENU menu, UINT, int x, int y, HWND) override {
    HeadlessState& s = Headless();
    UINT answer = 0;
    if (!s.popupAnswers.empty()) {
      answer = s.popupAnswers.front();
      s.popupAnswers.pop_front();
    }
    LogEntry e;
    e.kind = "popup";
    e.text = MenuText(menu);
    e.answer = static_cast<int>(answer);
    e.line = "[Popup " + std::to_string(x) + "," + std::to_string(y) + "] " + e.text +
             (answer ? " -> " + std::to_string(answer) : " -> cancelled");
    Log(e);
    return answer;
  }

  bool WaitForEvents(int64_t timeoutMs) override {
    HeadlessState& s = Headless();
    if (!s.idleActions.empty()) {
      auto action = std::move(s.idleActions.front());
      s.idleActions.pop_front();
      s.idleAdvancedMs = 0;
      s.unscriptedSinceInput = 0;  // before: the boxes the action shows count from here
      action();
      return true;
    }
    if (s.idleSource) {
      // A script that has run out ends the loops that wait for it at once.
      if (!s.exhausted) s.unscriptedSinceInput = 0;  // the next command's boxes count afresh
      if (!s.exhausted && s.idleSource()) {
        s.idleAdvancedMs = 0;
        return true;
      }
      s.exhausted = true;
      return false;
    }
    if (timeoutMs >= 0) {
      if (s.idleAdvancedMs + timeoutMs > s.maxIdleAdvanceMs) {
        s.exhausted = true;
        return false;
      }
      if (Clock().virtualMode) {
        AdvanceVirtualClock(static_cast<uint64_t>(timeoutMs) * 1000000u);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
      }
      s.idleAdvancedMs += timeoutMs;
      return true;
    }
    s.exhausted = true;
    return false;
  }

  void Beep(UINT type) override {
    LogEntry e;
    e.kind = "beep";
    e.type = type;
    Headless().log.push_back(e);
  }

  bool ShowHelp(HWND, const std::string& file, UINT command, uintptr_t data) override {
    LogEntry e;
    e.kind = "help";
    std::string what = command == HELP_CONTEXT ? "context " + std::to_string(data)
                       : command == HELP_QUIT  ? std::string("quit")
                       : command == HELP_INDEX ? std::string("index")
                       : command == HELP_HELPONHELP ? std::string("help on help")
                       : command == HELP_KEY && data ? "key " + std::string(reinterpret_cast<const char*>(data))
                                                     : "command " + std::to_string(command);
    e.text = file + " " + what;
    e.line = "[WinHelp] " + e.text;
    Log(e);
    return true;
  }

  bool SaveScreenshot(const std::string&, std::string* error) override {
    if (error) *error = "screenshots need the Qt back end; run the GUI with QT_QPA_PLATFORM=offscreen and --screenshot FILE";
    return false;
  }
};
}  // namespace

HeadlessState& Headless() {
  static HeadlessState s;
  return s;
}

void ResetHeadless() {
  HeadlessState& s = Headless();
  std::ostream* echo = s.echo;
  s = HeadlessState{};
  s.echo = echo;
}

Backend& HeadlessBackend() {
  static HeadlessImpl impl;
  return impl;
}

void QueueMessageBoxAnswer(int id) { Headless().answers.push_back(id); }
void QueuePopupAnswer(UINT id) { Headless().popupAnswers.push_back(id); }
void QueueIdleAction(std::function<void()> action) {
  Headless().idleActions.push_back(std::move(action));
  Headless().exhausted = false;
}
void SetIdleSource(std::function<bool()> source) {
  Headless().idleSource = std::move(source);
  Headless().exhausted = false;
}
void SetEcho(std::ostream* out) { Headless().echo = out; }

void NoteInput() { Headless().unscriptedSinceInput = 0; }

std::vector<std::string> TakeLog() {
  std::vector<std::string> lines;
  for (const LogEntry& e : Headless().log) {
    if (!e.line.empty()) lines.push_back(e.line);
  }
  Headless().log.clear();
  return lines;
}

}  // namespace platform::headless
