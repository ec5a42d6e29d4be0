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
#include "console/registry.h"
#include "console/runner.h"
#include "expr/dialogs.h"
#include "expr/expr.h"
#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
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

// A modal dialog keeps the program in its own loop until it ends, so the work inside it is
// done by a message posted before the dialog opens: the dialog's loop takes posted messages
// before it waits for input, so the script's next command cannot slip into the dialog first,
// and this holds under any back end.
constexpr platform::UINT kMsgDriveDialog = platform::WM_USER + 0x2E1;
constexpr const char* kDriverClass = "Korb16DialogDriver";

struct DialogRun {
  const char* caption = "";                 // the dialog expected on top
  int depth = 0;                            // modal dialogs open before it
  std::function<void(HWND dialog)> work;    // runs inside the dialog's loop
  bool done = false;
};

struct DriverState {
  DialogRun* run = nullptr;  // the run in progress; only while its command runs
};

DriverState& Driver() {
  static DriverState s;
  return s;
}

std::string WindowText(HWND hwnd) {
  int n = static_cast<int>(platform::SendMessage(hwnd, platform::WM_GETTEXTLENGTH, 0, 0));
  std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 1, 0);
  platform::GetWindowText(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

platform::LRESULT DriverProc(HWND hwnd, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message != kMsgDriveDialog) return platform::DefWindowProc(hwnd, message, wParam, lParam);
  DialogRun* run = Driver().run;
  if (!run || run->done || platform::ModalDialogDepth() <= run->depth) return 0;
  HWND dialog = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
  if (WindowText(dialog) != run->caption) return 0;
  run->done = true;
  run->work(dialog);
  return 0;
}

HWND CreateDriverWindow() {
  platform::WNDCLASS wc;
  if (!platform::GetClassInfo(shell::Frame().instance, kDriverClass, &wc)) {
    wc = platform::WNDCLASS{};
    wc.lpfnWndProc = DriverProc;
    wc.hInstance = shell::Frame().instance;
    wc.lpszClassName = kDriverClass;
    if (!platform::RegisterClass(&wc)) return 0;
  }
  return platform::CreateWindow(kDriverClass, "", platform::WS_POPUP, 0, 0, 0, 0, 0, 0, shell::Frame().instance,
                                nullptr);
}

void Click(HWND dialog, int id) {
  if (HWND button = platform::GetDlgItem(dialog, id)) platform::SendMessage(button, platform::BM_CLICK, 0, 0);
}

// Opens the dialog through frame command `command`, types text into its input field,
// clicks OK, lets `read` take what the dialog shows, and clicks Cancel. The boxes shown
// meanwhile land in boxes (headless back end only). False when the dialog did not open.
bool WorkDialog(unsigned command, const char* caption, const std::string& text,
                const std::function<void(HWND dialog)>& read, std::vector<std::string>& boxes) {
  HWND frame = shell::Frame().frame;
  if (!frame || !platform::IsWindow(frame)) return false;
  HWND driver = CreateDriverWindow();
  if (!driver) return false;
  DialogRun run;
  run.caption = caption;
  run.depth = platform::ModalDialogDepth();
  auto& log = platform::headless::Headless().log;
  size_t logStart = log.size();
  run.work = [&](HWND dialog) {
    platform::SetDlgItemText(dialog, expr::kExprCombo, text.c_str());
    Click(dialog, platform::IDOK);
    read(dialog);
    Click(dialog, platform::IDCANCEL);
  };
  DialogRun* outer = Driver().run;
  Driver().run = &run;
  platform::PostMessage(driver, kMsgDriveDialog, 0, 0);
  platform::SendMessage(frame, platform::WM_COMMAND, command, 0);
  Driver().run = outer;
  platform::MSG stale;
  while (platform::PeekMessage(&stale, driver, kMsgDriveDialog, kMsgDriveDialog, platform::PM_REMOVE)) {
  }
  platform::DestroyWindow(driver);
  if (platform::HeadlessBackendActive()) {
    for (size_t i = logStart; i < log.size(); ++i)
      if (log[i].kind == "msgbox") boxes.push_back(log[i].line);
  }
  return run.done;
}

void PrintBoxes(CommandContext& ctx, const std::vector<std::string>& boxes) {
  if (platform::headless::Headless().echo == &ctx.out) return;  // already printed
  for (const std::string& line : boxes) ctx.out << line << '\n';
}

bool CmdEval(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) {
    ctx.err << "usage: eval EXPR\n";
    return false;
  }
  std::string value;
  std::vector<std::string> boxes;
  auto read = [&](HWND dialog) {
    value = WindowText(platform::GetDlgItem(dialog, expr::kExprValue));
  };
  if (!WorkDialog(543, "Evaluate", Joined(args), read, boxes)) {
    ctx.err << "eval: the Evaluate dialog cannot be opened now\n";
    return false;
  }
  // A failed evaluation leaves this in the value field and says why in its error box.
  bool ok = value != "not available";
  if (ok) ctx.out << value << '\n';
  PrintBoxes(ctx, boxes);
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
  PrintBoxes(ctx, boxes);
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
