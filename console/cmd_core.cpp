// The console's window commands: "menu ID" (the frame's menu command, through the menu path
// with WM_INITMENU and the item's state), "key KEYS" (keys and quoted text through the real
// accelerator, dialog and key handling), "windows" (one line per window), "screen
// [CLASS[:N]]" (a window's cell text with its children), "answer" (the next message box's
// button, on any back end), "screenshot FILE" (Qt only) and "quit".
//
// Deliberately left out: commands of other subsystems (their own cmd_*.cpp files).
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "console/runner.h"
#include "platform/win.h"
#include "platform/headless.h"

namespace console {
namespace {

using namespace platform;

std::string Lower(std::string s) {
  // The cast keeps characters above 127 from reaching tolower as negative values, for which it is
  // undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ClassOf(HWND hwnd) {
  char buf[128];
  GetClassName(hwnd, buf, sizeof buf);
  return buf;
}

std::string TextOf(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  // One extra byte makes room for the terminating zero that GetWindowText writes; the resize below
  // drops it again.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

void ForEachWindow(const std::function<void(HWND, int)>& fn) {
  // A named std::function lets the lambda call itself. Each window is reported before its
  // children, with depth 0 for top-level windows. The next sibling is looked up after the callback
  // returns, so the callback must not destroy windows.
  std::function<void(HWND, int)> walk = [&](HWND h, int depth) {
    fn(h, depth);
    for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) walk(k, depth + 1);
  };
  for (HWND t = GetTopWindow(0); t; t = GetWindow(t, GW_HWNDNEXT)) walk(t, 0);
}

void Settle() {
  // Pending messages run first because they may change or invalidate windows; the update of each
  // top-level window then paints the result before it is captured.
  DispatchPendingMessages();
  for (HWND t = GetTopWindow(0); t; t = GetWindow(t, GW_HWNDNEXT)) UpdateWindow(t);
}

bool CmdMenu(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: menu ID\n";
    return false;
  }
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: 0x21F means 543, and 010 means
  // 8. The test below also refuses trailing characters and anything outside 1 to FFFF.
  long id = std::strtol(args[0].c_str(), &end, 0);
  if (args[0].empty() || *end || id <= 0 || id > 0xFFFF) {
    ctx.err << "menu: not a command id: " << args[0] << "\n";
    return false;
  }
  HWND frame = FrameWindow();
  if (!frame) {
    ctx.err << "menu: there is no frame window\n";
    return false;
  }
  // Sending a command past an open modal dialog would do what a user cannot, so a frame disabled
  // during a dialog is refused. A frame that is still enabled gets the command.
  if (!IsWindowEnabled(frame) && ModalDialogDepth() > 0) {
    ctx.err << "menu: a dialog is open; close it first\n";
    return false;
  }
  if (!InvokeMenuCommand(frame, static_cast<UINT>(id))) {
    ctx.err << "menu: command " << id << " is grayed or disabled\n";
    return false;
  }
  return true;
}

bool CmdKey(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: key KEYS  (names such as F7, Ctrl+F2, Alt+X, Enter, Tab, Esc, or \"text\")\n";
    return false;
  }
  // Keys need a window to go to. The frame gets the focus only when no window has it, and not
  // while it is disabled.
  if (!GetFocus()) {
    if (HWND frame = FrameWindow(); frame && IsWindowEnabled(frame)) SetFocus(frame);
  }
  std::string error;
  // The raw command text is passed on, not the split arguments, so that quotes and blanks inside
  // quoted text survive; args serves only to detect an empty command.
  if (!InputKeyScript(CurrentCommandText(), &error)) {
    ctx.err << "key: " << error << "\n";
    return false;
  }
  return true;
}

std::string StateOf(HWND hwnd) {
  // Hidden is tested first, so a window that is both hidden and minimized shows as hidden.
  std::string s = !IsWindowVisible(hwnd) ? "hidden" : IsIconic(hwnd) ? "minimized" : IsZoomed(hwnd) ? "maximized" : "normal";
  if (!IsWindowEnabled(hwnd)) s += " disabled";
  if (GetActiveWindow() == hwnd) s += " active";
  // GetActiveWindow names a top-level window, so an MDI child's activation has to be asked of its
  // parent, the MDI client.
  if (IsMdiChild(hwnd) && static_cast<HWND>(SendMessage(GetParent(hwnd), WM_MDIGETACTIVE, 0, 0)) == hwnd) {
    s += " active";
  }
  if (GetFocus() == hwnd) s += " focus";
  return s;
}

bool CmdWindows(CommandContext& ctx, const std::vector<std::string>& args) {
  bool all = !args.empty() && args[0] == "all";
  if (!args.empty() && !all) {
    ctx.err << "usage: windows [all]\n";
    return false;
  }
  DispatchPendingMessages();
  ForEachWindow([&](HWND h, int depth) {
    // This return leaves only the callback, so the children of a skipped control are still
    // visited, and indentation follows the real depth in the tree.
    if (!all && GetControlKind(h) != ControlKind::None) return;
    ctx.out << std::string(static_cast<size_t>(depth) * 2, ' ') << ClassOf(h) << " \"" << TextOf(h) << "\" "
            << StateOf(h) << "\n";
  });
  return true;
}

bool CmdScreen(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() > 1) {
    ctx.err << "usage: screen [CLASS[:N]]\n";
    return false;
  }
  Settle();
  HWND target = 0;
  if (args.empty()) {
    int depth = ModalDialogDepth();
    // Without an argument the innermost modal dialog wins over the frame: with two open, index 1
    // is taken. The active window is the last resort.
    target = depth > 0 ? ModalDialogAt(depth - 1) : FrameWindow();
    if (!target) target = GetActiveWindow();
  } else {
    std::string which = args[0];
    int n = 1;
    size_t colon = which.find(':');
    if (colon != std::string::npos) {
      // N counts from 1 in the order of the walk, so edit:2 is the second edit window. Text that
      // is not a number gives 0, which matches nothing and ends in the error below.
      n = std::atoi(which.c_str() + colon + 1);
      which = which.substr(0, colon);
    }
    int seen = 0;
    ForEachWindow([&](HWND h, int) {
      // The walk cannot be stopped early, so once the target is found the remaining calls return
      // at once. Class names compare without regard to case.
      if (target || Lower(ClassOf(h)) != Lower(which)) return;
      if (++seen == n) target = h;
    });
  }
  if (!target) {
    ctx.err << "screen: no such window" << (args.empty() ? "" : ": " + args[0]) << "\n";
    return false;
  }
  ctx.out << WindowScreenText(target);
  return true;
}

bool CmdAnswer(CommandContext& ctx, const std::vector<std::string>& args) {
  static const std::pair<const char*, int> answers[] = {{"yes", IDYES},     {"no", IDNO},       {"cancel", IDCANCEL},
                                                        {"retry", IDRETRY}, {"ok", IDOK},       {"abort", IDABORT},
                                                        {"ignore", IDIGNORE}};
  if (args.size() != 1) {
    ctx.err << "usage: answer yes|no|cancel|retry|ok\n";
    return false;
  }
  for (const auto& [name, id] : answers) {
    // The first match queues the answer and returns. It must be given before the command that
    // brings up the box, since it applies to a box still to come.
    if (Lower(args[0]) == name) {
      // The headless back end answers (and logs) its boxes itself; another back end's box
      // is answered before it is shown.
      if (HeadlessBackendActive()) {
        headless::QueueMessageBoxAnswer(id);
      } else {
        QueueScriptedAnswer(id);
      }
      return true;
    }
  }
  ctx.err << "answer: not an answer: " << args[0] << "\n";
  return false;
}

bool CmdScreenshot(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: screenshot FILE\n";
    return false;
  }
  // Settling first gets outstanding repaints into the picture.
  Settle();
  std::string error;
  if (!CurrentBackend().SaveScreenshot(args[0], &error)) {
    ctx.err << "screenshot: " << error << "\n";
    return false;
  }
  return true;
}

bool CmdQuit(CommandContext&, const std::vector<std::string>&) {
  // This only posts the quit request, so the command itself still returns success and the message
  // loop ends later.
  PostQuitMessage(0);
  return true;
}

}  // namespace

void RegisterCoreCommands() {
  RegisterCommand({"menu", "menu ID", CmdMenu});
  RegisterCommand({"key", "key KEYS", CmdKey});
  RegisterCommand({"windows", "windows [all]", CmdWindows});
  RegisterCommand({"screen", "screen [CLASS[:N]]", CmdScreen});
  RegisterCommand({"answer", "answer yes|no|cancel|retry|ok", CmdAnswer});
  RegisterCommand({"screenshot", "screenshot FILE", CmdScreenshot});
  RegisterCommand({"quit", "quit", CmdQuit});
}

}  // namespace console
