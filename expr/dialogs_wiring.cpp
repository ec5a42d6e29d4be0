// Where the expression dialogs meet the rest of the program: the frame's Evaluate (543)
// and Inspect (587) commands, run control's address dialog, the program window's address
// expressions, New-address dialog, Assemble dialog and C-preference switch, and the
// call-stack list's parameter values. Installed once at start-up.
// Left out: the dialogs themselves (dialogs.cpp).
#include "expr/dialogs.h"
#include "expr/display.h"
#include "expr/expr.h"
#include "expr/history.h"
#include "platform/globalmem.h"
#include "run/run_hooks.h"
#include "shell/frame_commands.h"
#include "symbols/frames.h"
#include "views/program_hooks.h"

namespace expr {

namespace {

bool EvaluateCommand(platform::HWND frame, platform::WPARAM, platform::LPARAM) {
  OpenEvaluate(frame);
  return true;
}

bool InspectCommand(platform::HWND frame, platform::WPARAM, platform::LPARAM) {
  OpenInspect(frame, "");
  return true;
}

int AskAddress(platform::HWND owner, int keepExpression, uint32_t* address, platform::HGLOBAL* expression) {
  AddressRequest request;
  request.keepText = keepExpression ? 1 : 0;
  if (expression) *expression = 0;
  if (!OpenAddress(owner, &request)) {
    if (request.text) platform::GlobalFree(request.text);
    return 0;
  }
  *address = request.address;
  if (expression) *expression = request.text;
  else if (request.text) platform::GlobalFree(request.text);
  return 1;
}

bool EvaluateAddressHook(const char* text, uint32_t* address) { return EvalAddress(text, address) == 1; }
int OpenAssembleHook(platform::HWND window, uint32_t address, char first) { return OpenAssemble(window, address, first); }
void SetCPreferenceHook(int on) { SetCPreference(on); }

}  // namespace

void InstallExpressionDialogs() {
  shell::SetFrameCommand(543, EvaluateCommand);
  shell::SetFrameCommand(587, InspectCommand);
  run::RunHookRegistry().askAddress = AskAddress;
  views::ProgramHooks& hooks = views::GetProgramHooks();
  hooks.evaluateAddress = EvaluateAddressHook;
  hooks.openAssemble = OpenAssembleHook;
  hooks.openNewAddress = OpenNewAddress;
  hooks.setCPreference = SetCPreferenceHook;
  symbols::SetParameterFormatter(FormatParameter);
}

}  // namespace expr
