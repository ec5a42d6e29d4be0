// The edit-field helpers the setup, hardware and register dialogs share (dialog_fields.h).
// Left out: combo-box fields (they select through their own message).
#include "shell/dialog_fields.h"

#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace shell {

using namespace platform;

std::string FieldText(HWND dialog, int id, int size) {
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), '\0');
  GetDlgItemText(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

void SelectField(HWND dialog, int id) {
  SetFocus(GetDlgItem(dialog, id));
  SendDlgItemMessage(dialog, id, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
}

}  // namespace shell
