// The command window; see command_window.h. The pane is a read-only multi-line edit field
// and the line editor a single-line one; the window lays them out on every size change and
// subclasses the editor for Enter, Up and Down.
#include "shell/command_window.h"

#include <cstdio>

#include "platform/controls.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "shell/view_helpers.h"

namespace shell {

using namespace platform;

namespace {

// History lines are stored here as "Line1" (the newest) up to "Line50".
const char kHistorySection[] = "CommandHistory";

CommandWindowHooks g_hooks;
CommandWindowState g_state;

// Loads the history on first use. Every reader or writer of the list goes through here first, and
// historyRead keeps a later call from replacing the lines in memory. An empty history also counts
// as read.
void ReadHistory() {
  CommandWindowState& s = g_state;
  if (s.historyRead) return;
  s.historyRead = true;
  s.history.clear();
  for (size_t i = 1; i <= kCommandHistoryLimit; ++i) {
    const std::string key = "Line" + std::to_string(i);
    std::string line = ReadSettingText(kHistorySection, key.c_str(), "");
    // The first empty slot ends the list, so with "Line1", "Line2" and "Line4" stored, only two
    // lines are loaded.
    if (line.empty()) break;
    s.history.push_back(line);
  }
}

// Rewrites all the slots, not just the changed one, because a new line at the front moves every
// older line down by one. Slots past the end of the list are passed as null.
void WriteHistory() {
  const std::vector<std::string>& h = g_state.history;
  for (size_t i = 0; i < kCommandHistoryLimit; ++i) {
    const std::string key = "Line" + std::to_string(i + 1);
    WriteSetting(kHistorySection, key.c_str(), i < h.size() ? h[i].c_str() : nullptr);
  }
}

void Remember(const std::string& line) {
  // The stored lines must be in memory before the insert, or WriteHistory would replace them with
  // a list holding just the new line.
  ReadHistory();
  std::vector<std::string>& h = g_state.history;
  // Only a repeat of the newest line is dropped; the same line further back stays and is added
  // again.
  if (!h.empty() && h.front() == line) return;
  h.insert(h.begin(), line);
  if (h.size() > kCommandHistoryLimit) h.resize(kCommandHistoryLimit);
  WriteHistory();
}

std::string TextOf(HWND control) {
  const int n = GetWindowTextLength(control);
  // One extra character leaves room for the terminating null that GetWindowText writes; the second
  // resize takes it off again.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(control, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Adds text to the pane (line ends as the edit field wants them), keeping its last
// kCommandOutputLimit characters, and moves the caret to the end so the newest line shows.
void Append(HWND window, const std::string& text) {
  HWND pane = GetDlgItem(window, kCommandOutputId);
  if (!pane) return;
  std::string all = TextOf(pane);
  for (char c : text) {
    if (c == '\n') all += "\r\n";
    else if (c != '\r') all += c;
  }
  if (all.size() > kCommandOutputLimit) {
    // Cuts at a line start where possible, so the pane does not begin in the middle of a line.
    // With 24100 characters the search starts at 100; a line end found at 130 removes 132
    // characters and leaves 23968. With no line end to be found, the cut is made at exactly the
    // limit.
    size_t cut = all.find("\r\n", all.size() - kCommandOutputLimit);
    all.erase(0, cut == std::string::npos ? all.size() - kCommandOutputLimit : cut + 2);
  }
  SetWindowText(pane, all.c_str());
  const auto end = static_cast<LPARAM>(all.size());
  SendMessage(pane, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessage(pane, EM_SCROLLCARET, 0, 0);
}

// Moves through the history by step: 1 is towards older lines, -1 towards newer ones. Position -1
// stands for the empty line below the newest entry.
void Recall(HWND input, int step) {
  ReadHistory();
  CommandWindowState& s = g_state;
  const int n = static_cast<int>(s.history.size());
  int at = s.recalled + step;
  if (at < -1) at = -1;
  // This clamp comes second so that an empty history works: with n = 0, Up gives 0, which becomes
  // -1 and shows an empty line. With three lines, Up at index 2 stays at 2.
  if (at >= n) at = n - 1;
  s.recalled = at;
  const std::string text = at < 0 ? std::string() : s.history[static_cast<size_t>(at)];
  SetWindowText(input, text.c_str());
  // Puts the caret behind the recalled text so that typing goes on from its end.
  const auto end = static_cast<LPARAM>(text.size());
  SendMessage(input, EM_SETSEL, static_cast<WPARAM>(end), end);
}

LRESULT InputProc(HWND input, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = GetParent(input);
  if (message == WM_KEYDOWN) {
    switch (wParam) {
      case VK_RETURN: {
        // The text is copied before the field is cleared, and the field is cleared before the
        // command runs, since a command may show a dialog while the window is still visible.
        const std::string line = TextOf(input);
        SetWindowText(input, "");
        // The next Up starts again at the newest line.
        g_state.recalled = -1;
        RunCommandLine(window, line);
        return 0;
      }
      case VK_UP: Recall(input, 1); return 0;
      case VK_DOWN: Recall(input, -1); return 0;
      default: break;
    }
  }
  // Enter's character would only beep in a single-line field.
  if (message == WM_CHAR && (wParam == '\r' || wParam == '\n')) return 0;
  return g_state.inputProc ? CallWindowProc(g_state.inputProc, input, message, wParam, lParam)
                           : DefWindowProc(input, message, wParam, lParam);
}

// Gives the editor the bottom 20 pixels and the pane the rest: a client height of 300 puts the
// pane at 0 to 280 and the editor at 280. Below 20 the pane's height is 0 rather than negative.
void Layout(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  const int lineHeight = 20;
  const int paneHeight = r.bottom > lineHeight ? r.bottom - lineHeight : 0;
  if (HWND pane = GetDlgItem(window, kCommandOutputId)) MoveWindow(pane, 0, 0, r.right, paneHeight, TRUE);
  if (HWND input = GetDlgItem(window, kCommandInputId)) MoveWindow(input, 0, paneHeight, r.right, lineHeight, TRUE);
}

void OnCreate(HWND window) {
  const HINSTANCE instance = Frame().instance;
  CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0,
               window, static_cast<HMENU>(kCommandOutputId), instance, nullptr);
  HWND input = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0, window,
                            static_cast<HMENU>(kCommandInputId), instance, nullptr);
  if (input) {
    SendMessage(input, EM_LIMITTEXT, 1000, 0);
    WNDPROC old = SubclassWindow(input, InputProc);
    // InputProc must not be stored as its own predecessor, or CallWindowProc would call it without
    // end.
    if (old != InputProc) g_state.inputProc = old;
  }
  // The controls were created with zero size and get their real places here.
  Layout(window);
}

}  // namespace

CommandWindowHooks& GetCommandWindowHooks() { return g_hooks; }
CommandWindowState& CommandWindow() { return g_state; }
void ResetCommandWindow() {
  // An editor that is still open remains subclassed and needs its former procedure, so this field
  // survives the reset.
  const WNDPROC proc = g_state.inputProc;
  g_state = CommandWindowState{};
  g_state.inputProc = proc;
}

LRESULT COMMANDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT common = ChildWindowCommon(window, message, wParam, lParam);
  // Both -1 and -2 let the message go on to the switch below; any other result is final.
  if (common != -1 && common != -2) return common;
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_SIZE:
      // Breaks instead of returning because DefMDIChildProc has to see WM_SIZE too.
      Layout(window);
      break;
    case WM_SETFOCUS:
      // The line editor takes the keys whenever the window is active.
      if (HWND input = GetDlgItem(window, kCommandInputId)) SetFocus(input);
      return 0;
    case WM_MDIACTIVATE:
      // The message arrives on losing activation as well; lParam names the window being activated.
      if (static_cast<HWND>(lParam) == window) {
        if (HWND input = GetDlgItem(window, kCommandInputId)) SetFocus(input);
      }
      break;
    case WM_COMMAND:
      // Broadcasts (650 and the like) and the controls' notifications: nothing to do.
      return 0;
    default:
      break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

HWND OpenCommandWindow() {
  if (HWND open = FindSiblingWindow(0, "Command")) {
    if (Frame().mdiClient) SendMessage(Frame().mdiClient, WM_MDIACTIVATE, open, 0);
    return open;
  }
  return CreateChildWindow("Command", kChildNormalDefault, nullptr, 0);
}

bool RunCommandLine(HWND window, const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  // A blank line counts as success and leaves no trace in the pane or the history.
  if (first == std::string::npos) return true;
  if (g_state.running) return false;  // a command is still running (its dialog or wait)
  // The history and the echo get the line without its leading blanks, while the hook receives it
  // as typed. Both are done before the run, so a failing command can still be recalled.
  Remember(line.substr(first));
  Append(window, "> " + line.substr(first) + "\n");
  if (!g_hooks.run) {
    Append(window, "commands cannot be run here\n");
    return false;
  }
  g_state.running = true;
  std::string output;
  const bool ok = g_hooks.run(line, &output);
  g_state.running = false;
  // The command may have closed this window while it ran.
  if (IsWindow(window)) Append(window, output);
  return ok;
}

std::string CommandOutputText(HWND window) {
  HWND pane = GetDlgItem(window, kCommandOutputId);
  std::string text = pane ? TextOf(pane) : std::string();
  std::string plain;
  for (char c : text) {
    // Drops the carriage returns Append put in, so callers see "\n" line ends.
    if (c != '\r') plain += c;
  }
  return plain;
}

const std::vector<std::string>& CommandHistory() {
  ReadHistory();
  return g_state.history;
}

bool CommandInputKeepsKey(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return false;
  if (msg->wParam != VK_DELETE && msg->wParam != VK_INSERT) return false;
  // With Ctrl or Alt held, the key is left to the frame's accelerators.
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  // Other windows may use the same control id, so the parent's class is compared as well.
  if (GetDlgCtrlID(msg->hwnd) != kCommandInputId) return false;
  char cls[32] = "";
  GetClassName(GetParent(msg->hwnd), cls, sizeof cls);
  return std::string(cls) == "Command";
}

}  // namespace shell
