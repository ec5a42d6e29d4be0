// Console commands of the expression evaluator: "eval EXPR" does what the Evaluate
// dialog's OK does (assignments allowed; the windows are told to repaint) and prints the
// value field, or the error box text; "inspect EXPR" prints the lines of the Inspect list;
// "addr EXPR" prints the address expression's value in hexadecimal, or "invalid".
// Left out: the dialogs' history lists, which belong to the dialogs.
#include <cstdio>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "console/runner.h"
#include "expr/expr.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"

namespace console {
namespace {

// The expression as typed (quotes and blanks kept, as C needs them); the words joined when
// the command is called without a script line.
std::string Joined(const std::vector<std::string>& args) {
  std::string text = CurrentCommandText();
  if (!text.empty()) return text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  return text;
}

bool CmdEval(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: eval EXPR\n";
    return false;
  }
  char value[256] = "";
  expr::EvalExpression(0, Joined(args).c_str(), expr::kModeEvaluate, value);
  if (expr::ExprFailed()) {
    char text[128];
    ctx.out << expr::GetExprErrorText(text) << '\n';
    return false;
  }
  shell::BroadcastCommand(657, 0);
  ctx.out << value << '\n';
  return true;
}

bool CmdInspect(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: inspect EXPR\n";
    return false;
  }
  platform::HWND list = platform::CreateWindow("LISTBOX", "", platform::LBS_USETABSTOPS, 0, 0, 200, 100,
                                               shell::Frame().frame, 0, 0, nullptr);
  expr::EvalExpression(list, Joined(args).c_str(), expr::kModeInspect, nullptr);
  bool ok = !expr::ExprFailed();
  if (!ok) {
    char text[128];
    ctx.out << expr::GetExprErrorText(text) << '\n';
  } else {
    platform::LRESULT n = platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0);
    for (platform::LRESULT i = 0; i < n; ++i) {
      char line[300] = "";
      platform::SendMessage(list, platform::LB_GETTEXT, static_cast<platform::WPARAM>(i),
                            reinterpret_cast<platform::LPARAM>(line));
      ctx.out << line << '\n';
    }
  }
  if (list) platform::DestroyWindow(list);
  return ok;
}

bool CmdAddr(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: addr EXPR\n";
    return false;
  }
  uint32_t address = 0;
  if (!expr::EvalAddress(Joined(args).c_str(), &address)) {
    ctx.out << "invalid\n";
    return false;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(address));
  ctx.out << text << '\n';
  return true;
}

}  // namespace

void RegisterExprCommands() {
  RegisterCommand({"eval", "eval EXPR", CmdEval});
  RegisterCommand({"inspect", "inspect EXPR", CmdInspect});
  RegisterCommand({"addr", "addr EXPR", CmdAddr});
}

}  // namespace console
