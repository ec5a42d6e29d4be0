// The "EditRegister" dialog: the register's name as the label, its value (or the key the
// user typed on the row) in the edit field, and on OK the checks of the new value, the
// write through the register model and the broadcast that repaints the windows.
// Deliberately left out: the peripheral register editor ("EditReg"), a separate dialog.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/win.h"
#include "registers/register_text.h"
#include "registers/register_window.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "target/port_link.h"
#include "target/register_model.h"

namespace registers {

using namespace platform;

namespace {

// Lets the user change one register in a modal dialog. OpenEditRegister packs the shown row and an
// optional first key into the dialog parameter; the dialog procedure keeps that parameter in the
// window's user data, so OK can find the register again. Accept then parses the text, writes the
// register and tells the other windows, and its result decides whether the dialog closes.
constexpr int kLabel = 1150;
constexpr int kField = 1151;
constexpr int kHelpButton = 998;
constexpr int kHelpContext = 1014;

int TableRowOf(HWND dialog) {
  LPARAM param = static_cast<LPARAM>(GetWindowLongPtr(dialog, DWL_USER));
  return TableRowOfShown(LOWORD(static_cast<uintptr_t>(param)));
}

// OK: false keeps the dialog open after the message.
bool Accept(HWND dialog) {
  int tableRow = TableRowOf(dialog);
  // A row that no longer maps to a register has nothing to write, so the dialog just closes.
  if (tableRow < 0) return true;
  char text[128] = "";
  GetDlgItemText(dialog, kField, text, sizeof text);
  uint32_t value = 0;
  std::string message;
  if (!ParseRegisterInput(tableRow, text, &value, &message)) {
    shell::ErrorBox("%s", message.c_str());
    return false;
  }
  const char* name = target::GetRegisterTable()[tableRow].name;
  if (target::TargetInBdm()) {
    // The value goes out as two halves: 0x12345 is passed as low word 0x2345 and high word 0x0001.
    target::SetRegister(name, static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16), 0);
    // The refresh comes before the broadcast, so that windows repainting on the command find the
    // new value.
    target::RefreshRegisters();
    shell::BroadcastCommand(strcasecmp(name, "PC") == 0 ? 657 : 650, 0);
  } else {
    shell::ErrorBox("Can only write when emulator is READY");
  }
  // Reached after the READY message too: the dialog then closes and the typed value is dropped.
  // Only a parse error keeps it open.
  return true;
}

}  // namespace

std::string EditFieldText(int tableRow) {
  const target::RegisterDescriptor& d = target::GetRegisterTable()[tableRow];
  if (d.flags & target::kRegFlagBinary) {
    std::string digits;
    // The grouping blanks are for display; the edit field gets the bare digits.
    for (char c : RegisterValueText(tableRow, true)) {
      if (c != ' ') digits += c;
    }
    return digits;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(static_cast<uint32_t>(target::GetRegister(d.name))));
  return text;
}

BOOL EDITREGISTERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dialog, DWL_USER, lParam);
      int tableRow = TableRowOfShown(LOWORD(static_cast<uintptr_t>(lParam)));
      char first = static_cast<char>(HIWORD(static_cast<uintptr_t>(lParam)) & 0xFF);
      if (tableRow < 0) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      char label[16];
      std::snprintf(label, sizeof label, "%.10s:", target::GetRegisterTable()[tableRow].name);
      SetDlgItemText(dialog, kLabel, label);
      HWND field = GetDlgItem(dialog, kField);
      SetFocus(field);
      if (first) {
        SetDlgItemText(dialog, kField, "");
        // The key goes through the field as a typed character into empty text, so it replaces the
        // old value and typing carries on after it.
        SendMessage(field, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(first)), 1);
      } else {
        SetDlgItemText(dialog, kField, EditFieldText(tableRow).c_str());
        SendMessage(field, EM_SETSEL, 0, -1);
      }
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK:
          if (Accept(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kHelpButton:
          shell::ShowHelp(dialog, kHelpContext);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int OpenEditRegister(HWND owner, int shownRow, char first) {
  if (!target::TargetInBdm() || TableRowOfShown(shownRow) < 0) return 0;
  // The cast to unsigned char stops a key of 0x80 or above from being sign-extended into the high
  // word.
  LPARAM param = MAKELPARAM(static_cast<WORD>(shownRow), static_cast<WORD>(static_cast<unsigned char>(first)));
  HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLong(owner, GWL_HINSTANCE));
  return DialogBoxParam(instance, "EditRegister", owner, EDITREGISTERDLGPROC, param);
}

}  // namespace registers
