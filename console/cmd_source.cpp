// Console commands over the source, watch and stack windows. "source [MODULE] [FIRST [N]]"
// shows MODULE (or the current source) in a Source window (the first one open, else a new
// one), scrolls it to line FIRST and prints N rows from FIRST as the window paints them, each
// after two marks: ">" on
// the PC line and "B" on a breakpoint line. "watch EXPR" adds a watch to the watch window
// (a new one when none is open) and prints its line; "watches" prints the watch window's
// lines; "stack" prints the stack window's call-stack list.
// Left out: the search and selection, which are keys and dialogs of the window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "console/runner.h"
#include "platform/controls.h"
#include "platform/layer.h"
#include "platform/scrollbar.h"
#include "platform/win.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "symbols/modules.h"
#include "views/list_windows.h"
#include "views/source_window.h"

namespace console {
namespace {

using platform::HWND;

constexpr unsigned long kDefaultRows = 10;
constexpr unsigned long kMaxRows = 4096;

HWND OpenOrFind(const char* cls, platform::LPARAM param = 0) {
  HWND client = shell::Frame().mdiClient;
  if (client == 0) return 0;
  HWND w = shell::FindSiblingWindow(0, cls);
  if (!w) w = shell::CreateChildWindow(cls, shell::kChildNormalDefault, nullptr, param);
  platform::DispatchPendingMessages();
  return w;
}

bool Number(const std::string& text, unsigned long* value) {
  char* end = nullptr;
  *value = std::strtoul(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

bool CmdSource(CommandContext& ctx, const std::vector<std::string>& args) {
  size_t at = 0;
  symbols::ElementHandle module = 0;
  unsigned long value = 0;
  if (at < args.size() && !Number(args[at], &value)) {
    module = symbols::FindModule(args[at].c_str());
    if (!module) {
      ctx.err << "source: no module " << args[at] << '\n';
      return false;
    }
    ++at;
  }
  unsigned long first = 0, rows = kDefaultRows;
  if (at < args.size()) {
    if (!Number(args[at], &first) || first == 0 || first > 0xFFFF) {
      ctx.err << "usage: source [MODULE] [FIRST [N]] (FIRST a line number from 1)\n";
      return false;
    }
    ++at;
  }
  if (at < args.size()) {
    if (!Number(args[at], &rows) || rows == 0 || rows > kMaxRows) {
      ctx.err << "source: not a row count: " << args[at] << '\n';
      return false;
    }
    ++at;
  }
  if (at != args.size()) {
    ctx.err << "usage: source [MODULE] [FIRST [N]]\n";
    return false;
  }
  HWND w = OpenOrFind("Source");
  if (!w) {
    ctx.err << "source: no Source window can be opened\n";
    return false;
  }
  platform::SendMessage(shell::Frame().mdiClient, platform::WM_MDIACTIVATE, w, 0);
  if (module) platform::SendMessage(w, platform::WM_COMMAND, 661, static_cast<platform::LPARAM>(module));
  if (first) {
    // The scroll bar's thumb, as a user drags it: one unit a line from line 1.
    platform::SendMessage(w, platform::WM_VSCROLL,
                          platform::MAKEWPARAM(platform::SB_THUMBPOSITION, static_cast<platform::WORD>(first - 1)), 0);
  }
  platform::DispatchPendingMessages();
  views::SourceWindowState* st = views::LockSourceWindow(w);
  if (!st) return false;
  const bool shown = st->file != nullptr;
  const uint32_t top = static_cast<uint32_t>(st->head.top);
  const std::string name = st->fileName;
  views::UnlockSourceWindow(w);
  if (!shown) {
    ctx.err << "source: no source file shown" << (name.empty() ? "" : " (missing: " + name + ")") << '\n';
    return false;
  }
  // From FIRST even where the window cannot scroll that far (a short file's last lines).
  const uint32_t from = first ? static_cast<uint32_t>(first) : top;
  st = views::LockSourceWindow(w);
  if (!st) return false;
  for (uint32_t line = from; line < from + rows; ++line) {
    std::string row = views::SourceLineRow(*st, line);
    if (row.empty()) break;
    views::UnlockSourceWindow(w);
    ctx.out << views::SourceRowMarks(w, line) << ' ' << row << '\n';
    st = views::LockSourceWindow(w);
    if (!st) return false;
  }
  views::UnlockSourceWindow(w);
  return true;
}

bool CmdWatch(CommandContext& ctx, const std::vector<std::string>& args) {
  std::string text = CurrentCommandText();
  if (text.empty()) {
    for (size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
  }
  size_t a = text.find_first_not_of(' ');
  text = a == std::string::npos ? "" : text.substr(a);
  if (text.empty()) {
    ctx.err << "usage: watch EXPR\n";
    return false;
  }
  HWND w = shell::FindSiblingWindow(0, "Watch");
  if (w) {
    platform::SendMessage(w, platform::WM_COMMAND, 693, reinterpret_cast<platform::LPARAM>(text.c_str()));
  } else {
    w = OpenOrFind("Watch", reinterpret_cast<platform::LPARAM>(text.c_str()));
  }
  if (!w) {
    ctx.err << "watch: no Watch window can be opened\n";
    return false;
  }
  platform::DispatchPendingMessages();
  ctx.out << views::WatchLineText(text) << '\n';
  return true;
}

bool CmdWatches(CommandContext& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) {
    ctx.err << "usage: watches\n";
    return false;
  }
  HWND w = shell::FindSiblingWindow(0, "Watch");
  if (!w) {
    ctx.err << "watches: no Watch window is open\n";
    return false;
  }
  platform::SendMessage(w, platform::WM_COMMAND, 657, 0);
  std::vector<std::string> lines = views::ListLines(views::ListOfWindow(w));
  if (!lines.empty()) lines.pop_back();  // the empty line that starts a new watch
  for (const std::string& line : lines) ctx.out << line << '\n';
  return true;
}

bool CmdStack(CommandContext& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) {
    ctx.err << "usage: stack\n";
    return false;
  }
  HWND w = OpenOrFind("Stack");
  if (!w) {
    ctx.err << "stack: no Stack window can be opened\n";
    return false;
  }
  platform::SendMessage(w, platform::WM_COMMAND, 650, 0);
  for (const std::string& line : views::ListLines(views::ListOfWindow(w))) ctx.out << line << '\n';
  return true;
}

}  // namespace

void RegisterSourceCommands() {
  RegisterCommand({"source", "source [MODULE] [FIRST [N]]", CmdSource});
  RegisterCommand({"watch", "watch EXPR", CmdWatch});
  RegisterCommand({"watches", "watches", CmdWatches});
  RegisterCommand({"stack", "stack", CmdStack});
}

}  // namespace console
