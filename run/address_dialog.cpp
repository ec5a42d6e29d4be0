// The stand-in "Address" dialog: reads a hexadecimal address, refuses anything else with a
// message and stays open, so a typing error loses nothing.
#include "run/address_dialog.h"

#include <cctype>
#include <cstring>

#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"

namespace run {

using namespace platform;

namespace {

struct AddressRequest {
  int keepExpression = 0;
  uint32_t address = 0;
  HGLOBAL expression = 0;
};

// Points at a local of AskHexAddress, so it is valid only while DialogBoxParam runs; the dialog
// procedure leaves its results through it.
AddressRequest* g_request = nullptr;  // the request of the open dialog (one at a time)

// Returns 0 when the allocation fails. GHND zeroes the block, so if only the lock fails the caller
// still gets a valid, empty string. The extra byte holds the terminator.
HGLOBAL CopyToGlobal(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
  if (!h) return 0;
  if (char* p = static_cast<char*>(GlobalLock(h))) {
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
  }
  return h;
}

}  // namespace

int ParseHexAddress(const std::string& text, uint32_t* address) {
  size_t i = 0;
  size_t end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (i < end && text[i] == '$') ++i;
  // Rejects empty input and a lone "$". Counting after the prefix, at most 8 digits of 4 bits each
  // fit the 32-bit value exactly; leading zeros count too, so "000001F00" is refused.
  if (i == end || end - i > 8) return 0;
  uint32_t value = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 << 4 | 15 = 0x1F.
    // Both letter cases are accepted.
    value = value << 4 | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
  }
  *address = value;
  return 1;
}

BOOL ADDRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          char text[128] = "";
          GetDlgItemText(dialog, kAddressField, text, sizeof text);
          uint32_t address = 0;
          if (!ParseHexAddress(text, &address)) {
            shell::ErrorBox("\"%s\" is not a hexadecimal address", text);
            return TRUE;
          }
          if (g_request) {
            g_request->address = address;
            // Keeps the text as typed, with its blanks and "$". A failed copy leaves 0 here, and
            // the dialog still confirms with the address alone.
            if (g_request->keepExpression) g_request->expression = CopyToGlobal(text);
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, kAddressHelpTopic);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int AskHexAddress(HWND owner, int keepExpression, uint32_t* address, HGLOBAL* expression) {
  if (expression) *expression = 0;
  // A nested call gets the same 0 as a cancelled dialog, and *expression has already been cleared,
  // so the caller has nothing to free.
  if (g_request) return 0;  // one address dialog at a time
  AddressRequest request;
  request.keepExpression = keepExpression;
  g_request = &request;
  const int result = DialogBoxParam(shell::Frame().instance, "Address", owner, ADDRESSDLGPROC, 0);
  // Cleared before the local request goes out of scope; otherwise the pointer would dangle and
  // every later call would be refused.
  g_request = nullptr;
  if (result != IDOK) {
    if (request.expression) GlobalFree(request.expression);
    return 0;
  }
  if (address) *address = request.address;
  if (expression) {
    *expression = request.expression;
  } else if (request.expression) {
    // The caller gave no place for the handle, so nobody else could free the block.
    GlobalFree(request.expression);
  }
  return 1;
}

}  // namespace run
