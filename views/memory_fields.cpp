// The fields the memory dialogs share: address expressions shown in a window, the start and
// end-or-length range, the byte pattern (an instruction's code, or hexadecimal bytes and
// words), the hexadecimal value fields of the hardware dialogs, the range fields' opening
// values and the pattern history. Every error says what is wrong and leaves the focus on
// the field at fault, so the dialog can be corrected.
// Deliberately left out: the dialogs that own the fields.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu16/asm.h"
#include "expr/expr.h"
#include "expr/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "shell/messages.h"
#include "views/memory_commands.h"
#include "views/memory_window.h"

namespace views {

using namespace platform;

namespace {

// Turns what is typed in the memory dialogs into checked numbers and bytes. The readers fetch a
// field's text through one helper, parse it and return 0 on failure, mostly by way of FieldError,
// so a caller can simply stop and leave its dialog open. ReadRange and ReadHexField write their
// results only after the last check, while ReadPattern fills the caller's buffer as it goes.
// Nothing is kept here between calls; the pattern history belongs to the caller.
std::string FieldText(HWND dialog, int id) {
  char buffer[260] = "";
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// Selects the whole text so that typing replaces it. Both messages are sent because the field may
// be a plain edit control or a combo box, and each kind has its own selection message.
void FocusField(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  if (field == 0) return;
  SetFocus(field);
  SendMessage(field, EM_SETSEL, 0, 0xFFFF);
  SendMessage(field, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
}

// Always returns 0, so that a reader can report and fail in one statement. The text goes through
// "%s" so that a percent sign in it is not taken as a format.
int FieldError(HWND dialog, int id, const char* text) {
  shell::ErrorBox("%s", text);
  FocusField(dialog, id);
  return 0;
}

// One hexadecimal number and nothing after it.
bool OneHex(const std::string& token, unsigned long* value) {
  // The extra character catches trailing text: "1A" converts one item and passes, "1G" converts
  // two and fails.
  char extra = 0;
  return std::sscanf(token.c_str(), "%lx%c", value, &extra) == 1;
}

}  // namespace

int ShowAddressExpression(HWND window, const char* text, uint32_t* address) {
  uint32_t value = 0;
  // A failed evaluation sends nothing and leaves *address unchanged. Callers such as Move pass
  // window 0 and an address to get the value alone.
  if (!expr::EvalAddress(text, &value)) return 0;
  if (address) {
    *address = value;
  } else if (window) {
    SendMessage(window, WM_COMMAND, 656, static_cast<LPARAM>(value));
  }
  return 1;
}

int ReadRange(HWND dialog, int startField, uint32_t* start, uint32_t* end) {
  uint32_t first = 0;
  if (!expr::EvalAddress(FieldText(dialog, startField).c_str(), &first)) {
    FocusField(dialog, startField);
    MessageBeep(0);
    return 0;
  }
  // Kept in 64 bits so that a range running past the top of memory shows up instead of wrapping:
  // start FFFFFFF0 with length 20 gives 10000000F, which the last check refuses.
  uint64_t last = 0;
  std::string second = FieldText(dialog, kRangeEnd);
  if (IsDlgButtonChecked(dialog, kRangeLengthRadio)) {
    unsigned long length = 0;
    if (std::sscanf(second.c_str(), "%lx", &length) != 1) return FieldError(dialog, kRangeEnd, "Invalid 'Length'");
    // The end is inclusive: start 1000 with length 10 gives 100F. A length of 0 would put the end
    // before the start, so it is refused before this value is used.
    last = uint64_t{first} + (length & 0xFFFFFFFFu) - 1;
    if (length == 0) return FieldError(dialog, kRangeEnd, "Too large range.");
  } else {
    uint32_t e = 0;
    if (!expr::EvalAddress(second.c_str(), &e)) return FieldError(dialog, kRangeEnd, "Invalid end address.");
    last = e;
  }
  if (last < first || last > 0xFFFFFFFFu) return FieldError(dialog, kRangeEnd, "Too large range.");
  *start = first;
  *end = static_cast<uint32_t>(last);
  return 1;
}

int ReadPattern(HWND dialog, int field, uint8_t* buffer, int maxBytes) {
  std::string text = FieldText(dialog, field);
  std::string hex;
  if (cpu16::Assemble(0, text, hex)) {
    // The instruction's code, written as the byte list a user would type.
    text.clear();
    // Splitting the code into pairs makes the loop below read it as single bytes: "0A1B" becomes
    // "0A,1B".
    for (size_t i = 0; i < hex.size(); i += 2) {
      if (i) text += ',';
      text += hex.substr(i, 2);
    }
  }
  int count = 0;
  bool any = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t endToken = text.find_first_of(", \t", at);
    if (endToken == std::string::npos) endToken = text.size();
    std::string token = text.substr(at, endToken - at);
    at = endToken + 1;
    // Two separators in a row, as in "1A, 9F", give an empty token, which is skipped.
    if (token.empty()) continue;
    unsigned long value = 0;
    if (!OneHex(token, &value)) {
      return FieldError(dialog, field,
                        "Invalid hex pattern\n(Should be bytes or words, separated by 'comma')\nExample: 1A,9F");
    }
    any = true;
    // The number of digits typed decides the size, not the value: "1A" is one byte, "001A" is the
    // two bytes 00 and 1A. Words are stored high byte first. When the buffer is full, reading
    // stops and the bytes so far are the pattern; a word is never split to fill the last place.
    if (token.size() <= 2) {
      if (count + 1 <= maxBytes) buffer[count++] = static_cast<uint8_t>(value);
      else break;
    } else {
      if (count + 2 <= maxBytes) {
        buffer[count++] = static_cast<uint8_t>(value >> 8);
        buffer[count++] = static_cast<uint8_t>(value);
      } else {
        break;
      }
    }
  }
  if (!any || count == 0) return FieldError(dialog, field, "No pattern .");
  return count;
}

int ReadHexField(HWND dialog, int field, int bytes, uint32_t* value) {
  std::string text = FieldText(dialog, field);
  size_t at = text.find_first_not_of(" \t");
  std::string digits = at == std::string::npos ? "" : text.substr(at);
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
  unsigned long v = 0;
  // The scan itself would accept a sign and turn "-1" into a huge value, so signs are refused
  // separately.
  bool ok = std::sscanf(digits.c_str(), "%lx", &v) == 1 && digits[0] != '-' && digits[0] != '+';
  // One byte allows values below 100 hexadecimal and two bytes below 10000. Four bytes are
  // compared with the largest value instead, since shifting by 32 is undefined where unsigned long
  // has 32 bits.
  if (ok && bytes < 4) ok = v < (1ul << (8 * bytes));
  if (ok && bytes >= 4) ok = v <= 0xFFFFFFFFul;
  if (!ok) {
    shell::ErrorBox("Invalid format.\n(%d hex byte%s expected)", bytes, bytes == 2 || bytes == 4 ? "s" : "");
    FocusField(dialog, field);
    return 0;
  }
  *value = static_cast<uint32_t>(v);
  return 1;
}

void InitRangeFields(HWND dialog, HWND window, uint32_t length) {
  char text[16];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(WindowCaretAddress(window)));
  SetDlgItemText(dialog, kRangeStart, text);
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(length));
  SetDlgItemText(dialog, kRangeEnd, text);
  // With the length button checked, ReadRange takes the second field as a length, so the fill and
  // move dialogs, which pass 1, open on the single byte at the caret.
  CheckRadioButton(dialog, kRangeEndRadio, kRangeLengthRadio, kRangeLengthRadio);
}

// The old handle is freed before it is replaced. It may be 0, as it is after the fill dialog has
// loaded its list.
void StorePatternHistory(HWND dialog, HGLOBAL& list, int addCurrent) {
  if (list) GlobalFree(list);
  list = expr::SaveHistory(dialog, kPatternField, addCurrent);
}

}  // namespace views
