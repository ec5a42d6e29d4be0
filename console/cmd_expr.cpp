// Console commands of the expression evaluator. "eval EXPR" and "inspect EXPR" work the real
// Evaluate and Inspect dialogs, so every rule of those dialogs holds from the console too
// (the cut of the input field, the length refusal, the history, the error box): the frame
// command opens the dialog, the text goes into its input field, its OK button is clicked,
// the value field (Evaluate) or the list's lines (Inspect) are printed, then Cancel closes
// it. The boxes that came up meanwhile are printed as "[Caption] text", unless the batch
// run's echo has already put them on the same output. "addr EXPR" prints the address
// expression's value in hexadecimal, or "invalid".
// Left out: boxes under a back end with a display, where the user sees them; there the
// command only tells the failure by its status.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/dialog_driver.h"
#include "console/registry.h"
#include "console/runner.h"
#include "expr/dialogs.h"
#include "expr/expr.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"

namespace console {
namespace {

using platform::HWND;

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

// Opens the dialog through frame command `command`, types text into its input field,
// clicks OK, lets `read` take what the dialog shows, and clicks Cancel. The boxes shown
// meanwhile land in boxes (headless back end only). False when the dialog did not open.
bool WorkDialog(unsigned command, const char* caption, const std::string& text,
                const std::function<void(HWND dialog)>& read, std::vector<std::string>& boxes) {
  HWND frame = shell::Frame().frame;
  if (!frame || !platform::IsWindow(frame)) return false;
  return DriveModalDialog(
      caption, [&] { platform::SendMessage(frame, platform::WM_COMMAND, command, 0); },
      [&](HWND dialog) {
        platform::SetDlgItemText(dialog, expr::kExprCombo, text.c_str());
        ClickDialogButton(dialog, platform::IDOK);
        read(dialog);
        ClickDialogButton(dialog, platform::IDCANCEL);
      },
      boxes);
}

bool CmdEval(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: eval EXPR\n";
    return false;
  }
  std::string value;
  std::vector<std::string> boxes;
  auto read = [&](HWND dialog) {
    value = WindowTextOf(platform::GetDlgItem(dialog, expr::kExprValue));
  };
  if (!WorkDialog(543, "Evaluate", Joined(args), read, boxes)) {
    ctx.err << "eval: the Evaluate dialog cannot be opened now\n";
    return false;
  }
  // A failed evaluation leaves this in the value field and says why in its error box.
  bool ok = value != "not available";
  if (ok) ctx.out << value << '\n';
  PrintDialogBoxes(ctx, boxes);
  return ok && boxes.empty();
}

bool CmdInspect(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: inspect EXPR\n";
    return false;
  }
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  auto read = [&](HWND dialog) {
    HWND list = platform::GetDlgItem(dialog, expr::kExprValue);
    platform::LRESULT n = platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0);
    for (platform::LRESULT i = 0; i < n; ++i) {
      platform::LRESULT length =
          platform::SendMessage(list, platform::LB_GETTEXTLEN, static_cast<platform::WPARAM>(i), 0);
      std::vector<char> line(static_cast<size_t>(length > 0 ? length : 0) + 1, 0);
      platform::SendMessage(list, platform::LB_GETTEXT, static_cast<platform::WPARAM>(i),
                            reinterpret_cast<platform::LPARAM>(line.data()));
      lines.push_back(line.data());
    }
  };
  if (!WorkDialog(587, "Inspect", Joined(args), read, boxes)) {
    ctx.err << "inspect: the Inspect dialog cannot be opened now\n";
    return false;
  }
  for (const std::string& line : lines) ctx.out << line << '\n';
  PrintDialogBoxes(ctx, boxes);
  // The list opens empty and a failed evaluation leaves it so.
  return !lines.empty() && boxes.empty();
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
