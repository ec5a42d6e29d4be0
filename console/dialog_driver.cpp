// The console's modal-dialog driver (dialog_driver.h). A modal dialog keeps the program in
// its own loop until it ends, so the work inside it is done by a message posted before the
// dialog opens: the dialog's loop takes posted messages before it waits for input, so the
// script's next command cannot slip into the dialog first, and this holds under any back
// end.
// Left out: dialogs opened by a dialog (the work runs once, on the first one).
#include "console/dialog_driver.h"

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"

namespace console {

using platform::HWND;

namespace {

constexpr platform::UINT kMsgDriveDialog = platform::WM_USER + 0x2E1;
constexpr const char* kDriverClass = "Korb16DialogDriver";

struct DialogRun {
  const char* caption = nullptr;                    // the dialog expected on top, if any
  int depth = 0;                                    // modal dialogs open before it
  const std::function<void(HWND dialog)>* work = nullptr;  // runs inside the dialog's loop
  bool done = false;
};

struct DriverState {
  DialogRun* run = nullptr;  // the run in progress; only while its command runs
};

DriverState& Driver() {
  static DriverState s;
  return s;
}

platform::LRESULT DriverProc(HWND hwnd, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message != kMsgDriveDialog) return platform::DefWindowProc(hwnd, message, wParam, lParam);
  DialogRun* run = Driver().run;
  if (!run || run->done || platform::ModalDialogDepth() <= run->depth) return 0;
  HWND dialog = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
  if (run->caption && WindowTextOf(dialog) != run->caption) return 0;
  run->done = true;
  (*run->work)(dialog);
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

}  // namespace

std::string WindowTextOf(HWND window) {
  int n = static_cast<int>(platform::SendMessage(window, platform::WM_GETTEXTLENGTH, 0, 0));
  std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 1, 0);
  platform::GetWindowText(window, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

bool DriveModalDialog(const char* caption, const std::function<void()>& open,
                      const std::function<void(HWND dialog)>& work, std::vector<std::string>& boxes) {
  HWND driver = CreateDriverWindow();
  if (!driver) return false;
  DialogRun run;
  run.caption = caption;
  run.depth = platform::ModalDialogDepth();
  run.work = &work;
  auto& log = platform::headless::Headless().log;
  size_t logStart = log.size();
  DialogRun* outer = Driver().run;
  Driver().run = &run;
  platform::PostMessage(driver, kMsgDriveDialog, 0, 0);
  open();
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

void ClickDialogButton(HWND dialog, int id) {
  if (HWND button = platform::GetDlgItem(dialog, id)) platform::SendMessage(button, platform::BM_CLICK, 0, 0);
}

void PrintDialogBoxes(CommandContext& ctx, const std::vector<std::string>& boxes) {
  if (platform::headless::Headless().echo == &ctx.out) return;  // already printed
  for (const std::string& line : boxes) ctx.out << line << '\n';
}

}  // namespace console
