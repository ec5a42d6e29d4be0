// The "Spaces" dialog of a memory window: every memory space by name, the window's own
// selected; OK or a double click makes the chosen space the window's and names its caption.
// Deliberately left out: the spaces themselves (the target layer enumerates them).
#include <map>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/window_classes.h"
#include "target/target_memory.h"
#include "views/memory_window.h"

namespace views {

using namespace platform;

namespace {

constexpr int kSpaceCombo = 1244;
constexpr int kHelpButton = 998;
constexpr int kSpacesHelp = 1024;

// The dialog procedure receives its memory window only once, with WM_INITDIALOG, so the pair is
// kept here until OK, Cancel or WM_DESTROY removes it.
std::map<HWND, HWND>& OpenSpaces() {
  static std::map<HWND, HWND> open;  // dialog -> its memory window
  return open;
}

void Choose(HWND dialog) {
  HWND window = OpenSpaces()[dialog];
  LRESULT index = SendDlgItemMessage(dialog, kSpaceCombo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers CB_ERR (-1) when nothing is selected; the dialog then stays open.
  if (index < 0) return;
  char name[64] = "";
  SendDlgItemMessage(dialog, kSpaceCombo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
  // Command 665 takes the name, not the code: the window looks the space up itself and sets its
  // own caption.
  if (window) SendMessage(window, WM_COMMAND, 665, reinterpret_cast<LPARAM>(name));
  OpenSpaces().erase(dialog);
  EndDialog(dialog, 1);
}

}  // namespace

BOOL SPACESDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND window = static_cast<HWND>(lParam);
      OpenSpaces()[dialog] = window;
      if (HFONT font = shell::WindowClasses().displayFont) SendDlgItemMessage(dialog, kSpaceCombo, WM_SETFONT, font, 0);
      // Command 721 returns the code of the window's present space, which is compared with each
      // enumerated code below.
      uint8_t current = static_cast<uint8_t>(SendMessage(window, WM_COMMAND, 721, 0));
      uint8_t code = 0;
      const char* name = nullptr;
      int index = 0;
      // Entry 0 stays selected when no code matches.
      int selected = 0;
      // index must equal the entry's position in the combo, so the names have to stay in the order
      // they are added; a sorted combo would select the wrong one.
      for (int more = target::GetDefaultSpace(&code, &name); more; more = target::NextSpace(&code, &name), ++index) {
        SendDlgItemMessage(dialog, kSpaceCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (code == current) selected = index;
      }
      SendDlgItemMessage(dialog, kSpaceCombo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK || (id == static_cast<UINT>(kSpaceCombo) && CommandCode(wParam) == CBN_DBLCLK)) {
        Choose(dialog);
        return TRUE;
      }
      if (id == IDCANCEL) {
        OpenSpaces().erase(dialog);
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kSpacesHelp);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      // After OK or Cancel the entry is already gone and this erase does nothing; it matters when
      // the dialog is destroyed in another way.
      OpenSpaces().erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

// The dialog is modal, and its result is the value given to EndDialog. Comparing with 1 makes both
// Cancel (0) and a failed creation count as no choice.
int OpenSpacesDialog(HWND window) {
  return DialogBoxParam(shell::Frame().instance, "Spaces", shell::Frame().frame, SPACESDLGPROC,
                        static_cast<LPARAM>(window)) == 1;
}

}  // namespace views
