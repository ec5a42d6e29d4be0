// The module and function selection dialogs that position the program and source windows.
// Deliberately left out: what the windows do with the chosen record (their 661 and 662).
#include <map>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/window_classes.h"
#include "symbols/element_store.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "views/memory_commands.h"

namespace views {

using namespace platform;

namespace {

constexpr int kFunctionsHelp = 1040;
constexpr int kModulesHelp = 1042;
constexpr int kHelpButton = 998;
constexpr int kFunctionExtent = 500;

// What an opener asks for: the window that receives the choice, and the module whose functions are
// listed, with 0 meaning all modules. It sits on the opener's stack, so WM_INITDIALOG copies it.
struct SelectRequest {
  HWND window = 0;
  uint32_t module = 0;
};

// The requests of the open dialogs, keyed by dialog handle. A single slot would not do: the
// function dialog can run on top of the module dialog, each with its own request. WM_DESTROY
// removes an entry that no button has removed; erasing twice is harmless.
std::map<HWND, SelectRequest>& Open() {
  static std::map<HWND, SelectRequest> open;
  return open;
}

// Pads the function name to 20 characters so that the module parts line up in a fixed-width font:
// "main" gets 16 spaces before " (module: ". A longer name is kept whole and pushes its module
// part to the right.
std::string FunctionLine(symbols::ElementHandle function, symbols::ElementHandle module) {
  char name[80] = "";
  char moduleName[80] = "";
  symbols::GetFunctionName(function, name, sizeof name);
  symbols::GetModuleName(module, moduleName, sizeof moduleName);
  std::string line = name;
  if (line.size() < 20) line.resize(20, ' ');
  return line + " (module: " + moduleName + ")";
}

// The program window takes 661 as a function's name, not a module: it is sent the module's
// first function instead, so the handle is never read as text.
void SendModule(HWND window, symbols::ElementHandle module) {
  if (window == 0 || module == 0) return;
  if (shell::ClassIndexOfWindow(window) == shell::kClassProgram) {
    if (symbols::ElementHandle f = symbols::GetFirstFunction(module)) {
      SendMessage(window, WM_COMMAND, 662, static_cast<LPARAM>(f));
    }
    return;
  }
  SendMessage(window, WM_COMMAND, 661, static_cast<LPARAM>(module));
}

// Sends the handle stored with the selected line as 662, then ends the dialog with 1. Without a
// selection the dialog stays open.
void ChooseFunction(HWND dialog) {
  LRESULT index = SendDlgItemMessage(dialog, kFunctionList, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  LRESULT function = SendDlgItemMessage(dialog, kFunctionList, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  // Read before the erase: a lookup afterwards would make operator[] insert a fresh entry whose
  // window is 0.
  HWND window = Open()[dialog].window;
  Open().erase(dialog);
  if (window && function) SendMessage(window, WM_COMMAND, 662, function);
  EndDialog(dialog, 1);
}

void ChooseModule(HWND dialog) {
  LRESULT index = SendDlgItemMessage(dialog, kModuleCombo, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  LRESULT module = SendDlgItemMessage(dialog, kModuleCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  HWND window = Open()[dialog].window;
  Open().erase(dialog);
  SendModule(window, static_cast<symbols::ElementHandle>(module));
  EndDialog(dialog, 1);
}

// Cancel and Help for both dialogs; true when the id was one of them. Cancel ends with 0, which
// the openers report as nothing chosen.
bool CommonButtons(HWND dialog, UINT id, int help) {
  if (id == IDCANCEL) {
    Open().erase(dialog);
    EndDialog(dialog, 0);
    return true;
  }
  if (id == static_cast<UINT>(kHelpButton)) {
    shell::ShowHelp(dialog, help);
    return true;
  }
  return false;
}

}  // namespace

BOOL FUNCTIONSELECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SelectRequest request = *reinterpret_cast<const SelectRequest*>(lParam);
      Open()[dialog] = request;
      HWND list = GetDlgItem(dialog, kFunctionList);
      if (HFONT font = shell::WindowClasses().displayFont) SendMessage(list, WM_SETFONT, font, 0);
      SendMessage(list, LB_SETHORIZONTALEXTENT, kFunctionExtent, 0);
      // A given module makes the outer loop run once; with 0 it starts at the first module and
      // follows NextElement to the last.
      symbols::ElementHandle first = request.module ? request.module : symbols::GetFirstModule();
      for (symbols::ElementHandle m = first; m; m = request.module ? 0 : symbols::NextElement(m)) {
        for (symbols::ElementHandle f = symbols::GetFirstFunction(m); f; f = symbols::NextElement(f)) {
          std::string line = FunctionLine(f, m);
          // A sorting list box may place the line anywhere, so the handle is attached at the
          // returned index, where ChooseFunction reads it back.
          LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
          if (at < 0) break;
          SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(f));
        }
      }
      SendMessage(list, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK || (id == static_cast<UINT>(kFunctionList) && CommandCode(wParam) == LBN_DBLCLK)) {
        ChooseFunction(dialog);
        return TRUE;
      }
      return CommonButtons(dialog, id, kFunctionsHelp) ? TRUE : FALSE;
    }
    case WM_DESTROY:
      Open().erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL MODULESELECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Open()[dialog] = *reinterpret_cast<const SelectRequest*>(lParam);
      SetWindowText(dialog, "Module");
      for (symbols::ElementHandle m = symbols::GetFirstModule(); m; m = symbols::NextElement(m)) {
        char name[80] = "";
        symbols::GetModuleName(m, name, sizeof name);
        LRESULT at = SendDlgItemMessage(dialog, kModuleCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (at < 0) break;
        SendDlgItemMessage(dialog, kModuleCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(m));
      }
      SendDlgItemMessage(dialog, kModuleCombo, CB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK || (id == static_cast<UINT>(kModuleCombo) && CommandCode(wParam) == CBN_DBLCLK)) {
        ChooseModule(dialog);
        return TRUE;
      }
      // Without a selection module is 0, so the function dialog lists all modules. A function
      // chosen there has already been sent to the window, so this dialog ends as well; after a
      // Cancel there, this one stays open for another choice.
      if (id == static_cast<UINT>(kModuleFunctions)) {
        LRESULT index = SendDlgItemMessage(dialog, kModuleCombo, CB_GETCURSEL, 0, 0);
        LRESULT module = index < 0 ? 0 : SendDlgItemMessage(dialog, kModuleCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
        HWND window = Open()[dialog].window;
        if (OpenFunctionDialog(window, static_cast<uint32_t>(module))) {
          Open().erase(dialog);
          EndDialog(dialog, 1);
        }
        return TRUE;
      }
      return CommonButtons(dialog, id, kModulesHelp) ? TRUE : FALSE;
    }
    case WM_DESTROY:
      Open().erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

// The dialog is modal, so the local request outlives its use. Returns 1 when a function was
// chosen, and 0 both on Cancel and when the dialog could not be created.
int OpenFunctionDialog(HWND window, uint32_t module) {
  SelectRequest request{window, module};
  return DialogBoxParam(shell::Frame().instance, "Functions", shell::Frame().frame, FUNCTIONSELECTDLGPROC,
                        reinterpret_cast<LPARAM>(&request)) == 1;
}

int OpenModuleDialog(HWND window) {
  SelectRequest request{window, 0};
  return DialogBoxParam(shell::Frame().instance, "Modules", shell::Frame().frame, MODULESELECTDLGPROC,
                        reinterpret_cast<LPARAM>(&request)) == 1;
}

}  // namespace views
