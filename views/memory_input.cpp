// The memory window's edit dialog ("Input"): the value for the unit under the caret, read
// in the window's display notation first and then as an expression, written with read-back
// and the chip-select retries, or queued as a run-time poke for a running target's shadow
// window. Also the shared input history of the dialog.
// Deliberately left out: the poke queue itself (reached through the hook of memory_window.h).
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "cpu16/asm_expr.h"
#include "expr/expr.h"
#include "expr/history.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "target/port_link.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "views/memory_format.h"
#include "views/memory_window.h"

namespace views {

using namespace platform;

namespace {

// Edits one memory unit through a modal dialog. Opening it takes a snapshot of the window's space,
// format and caret address, which the dialog procedure keeps in g_input under the dialog's handle
// until the dialog closes. OK turns the text into a value, then writes and verifies it on a halted
// target, or queues it for the shadow space of a running one. Text that cannot be read, or a write
// that fails its check, leaves the dialog open with the field selected. The history handle passes
// from one dialog to the next through g_input as well.
constexpr int kInputCombo = 1189;
constexpr int kCCheck = 1099;
constexpr int kHelpButton = 998;
constexpr int kInputHelp = 1022;
constexpr int kMaxWriteAttempts = 4;

struct InputRequest {
  HWND window = 0;
  // The key that opened the dialog, still to be typed into the field. 0 means none, and 13 (Enter)
  // asks for the unit's present value instead.
  char first = 0;
  uint8_t space = 1;
  uint8_t format = 5;
  uint32_t address = 0;
};

// The history handle is owned here between dialogs and is 0 while a dialog has taken the list
// over. The map gives later messages the request that arrived with WM_INITDIALOG.
struct InputState {
  HGLOBAL history = 0;
  std::map<HWND, InputRequest> open;
};
InputState g_input;

bool ReadUnit(uint8_t space, uint32_t address, int bytes, uint64_t* value) {
  switch (bytes) {
    case 1: {
      uint8_t b = 0;
      if (!target::ReadTargetByte(space, address, &b)) return false;
      *value = b;
      return true;
    }
    case 2: {
      uint16_t w = 0;
      if (!target::ReadTargetWord(space, address, &w)) return false;
      *value = w;
      return true;
    }
    case 4: {
      uint32_t l = 0;
      if (!target::ReadTargetLong(space, address, &l)) return false;
      *value = l;
      return true;
    }
    default: {
      uint32_t high = 0, low = 0;
      // An eight-byte unit is read as two longs, the high one at the lower address; if either
      // fails, *value stays unset.
      if (!target::ReadTargetLong(space, address, &high) || !target::ReadTargetLong(space, address + 4, &low)) return false;
      *value = (uint64_t{high} << 32) | low;
      return true;
    }
  }
}

bool WriteUnit(uint8_t space, uint32_t address, int bytes, uint64_t value) {
  switch (bytes) {
    case 1: return target::WriteTargetByte(space, address, static_cast<uint8_t>(value)) == 1;
    case 2: return target::WriteTargetWord(space, address, static_cast<uint16_t>(value)) == 1;
    case 4: {
      // Two words, the high one at the address: a long write would not be split alike by
      // every space.
      bool high = target::WriteTargetWord(space, address, static_cast<uint16_t>(value >> 16)) == 1;
      // The low word is written even if the high one failed, and success needs both. 0x12345678 at
      // 0x100 puts 0x1234 at 0x100 and 0x5678 at 0x102.
      bool low = target::WriteTargetWord(space, address + 2, static_cast<uint16_t>(value)) == 1;
      return high && low;
    }
    default: return false;
  }
}

std::string Trimmed(const std::string& text) {
  size_t a = text.find_first_not_of(' ');
  return a == std::string::npos ? "" : text.substr(a);
}

// The typed text as a value of the window's format: its own notation first, then an
// expression (C first when the C preference is on).
bool ValueOfText(int format, const std::string& text, uint64_t* value) {
  // The display notation has to win: in a hex format "10" means 16, whatever an expression would
  // make of it. Text such as "10+2" is not one plain value, so it falls through to the evaluators.
  if (ParseUnitText(format, text, value)) return true;
  const MemoryFormat& f = GetMemoryFormat(format);
  auto cForm = [&](double* v) {
    double r = expr::EvalExpression(0, text.c_str(), expr::kModeInteger, nullptr);
    // The result is a plain double with no room for an error, so failure has to be asked for
    // separately.
    if (expr::ExprFailed()) return false;
    *v = r;
    return true;
  };
  auto asmForm = [&](double* v) {
    uint32_t r = 0;
    if (cpu16::EvaluateAsmExpression(text.c_str(), 0, r) != 0) return false;
    *v = static_cast<double>(r);
    return true;
  };
  double v = 0;
  // The second evaluator runs only if the first one refused the text.
  bool ok = expr::GetCPreference() ? (cForm(&v) || asmForm(&v)) : (asmForm(&v) || cForm(&v));
  if (!ok) return false;
  if (format == kFormatFloat32) {
    // Narrowed to float before the bits are taken, since the unit holds a 32-bit pattern: 1.5
    // becomes 0x3FC00000.
    float x = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    *value = bits;
  } else if (format == kFormatFloat64) {
    std::memcpy(value, &v, sizeof v);
  } else {
    // Going through a signed integer gives negative results their two's complement bits; a direct
    // cast of a negative double to unsigned is undefined. 3.9 becomes 3, and -1 in a two-byte
    // format becomes 0xFFFF.
    uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(std::trunc(v)));
    *value = f.bytes >= 8 ? bits : bits & ((uint64_t{1} << (8 * f.bytes)) - 1);
  }
  return true;
}

void SelectField(HWND dialog) {
  SetFocus(GetDlgItem(dialog, kInputCombo));
  // Start 0 and end -1 (0xFFFF) select the whole text, so the next key typed replaces it.
  SendDlgItemMessage(dialog, kInputCombo, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
}

void StoreHistory(HWND dialog, int addCurrent) {
  // The old block is freed before its handle is overwritten, or it would leak.
  if (g_input.history) GlobalFree(g_input.history);
  g_input.history = expr::SaveHistory(dialog, kInputCombo, addCurrent);
}

void Close(HWND dialog, int result, int addCurrent) {
  // The list is taken from the dialog's combo box, so this has to come before the dialog is ended.
  StoreHistory(dialog, addCurrent);
  g_input.open.erase(dialog);
  EndDialog(dialog, result);
}

void TypeFirst(HWND dialog, char first) {
  HWND combo = GetDlgItem(dialog, kInputCombo);
  // With everything selected, the typed character replaces the text already in the field.
  SendMessage(combo, CB_SETEDITSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
  unsigned char ch = static_cast<unsigned char>(first);
  // Key messages carry a virtual key code, which for letters is the upper-case character, while
  // WM_CHAR carries the character itself: "a" sends 0x41 down, 0x61 as character, 0x41 up.
  WPARAM key = static_cast<WPARAM>(std::toupper(ch));
  SendMessage(combo, WM_KEYDOWN, key, 1);
  SendMessage(combo, WM_CHAR, ch, 1);
  // The two top bits mark a key that was down and is now released; the low word is a repeat count
  // of 1.
  SendMessage(combo, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void OnOk(HWND dialog, const InputRequest& request) {
  char buffer[84] = "";
  // The limit of 81 includes the terminating zero, so up to 80 characters are taken.
  GetDlgItemText(dialog, kInputCombo, buffer, 81);
  std::string text = buffer;
  expr::SetCPreference(IsDlgButtonChecked(dialog, kCCheck) ? 1 : 0);
  uint64_t value = 0;
  if (!ValueOfText(request.format, text, &value)) {
    shell::StringMessage(8000, 8107);
    SelectField(dialog);
    return;
  }
  const int bytes = GetMemoryFormat(request.format).bytes;
  if (target::TargetInBdm()) {
    if (!WriteUnitChecked(request.space, request.address, bytes, value)) {
      SelectField(dialog);
      return;
    }
  } else if (request.space == target::kSpaceShadow) {
    // The queue carries at most a long; it says itself whether pokes are enabled.
    if (bytes <= 4) QueuePokeThroughHook(request.address, static_cast<uint32_t>(value), bytes == 1 ? 0 : bytes == 2 ? 1 : 2);
  } else {
    return;  // a running target's data memory cannot be written; the text stays
  }
  shell::BroadcastCommand(657, 0);
  Close(dialog, 1, 1);
}

}  // namespace

// Returns 1 once a write is reported good and reads back equal, 0 after four failed attempts and a
// message. The value must already be cut to the unit's width: 0x1FF for one byte would read back
// as 0xFF at best and not compare equal.
int WriteUnitChecked(uint8_t space, uint32_t address, int bytes, uint64_t value) {
  if (bytes > 4) return 1;  // an 8-byte unit is shown, not written
  uint64_t read = 0;
  bool readOk = false;
  for (int attempt = 1; attempt <= kMaxWriteAttempts; ++attempt) {
    bool written = WriteUnit(space, address, bytes, value);
    // Cleared for each attempt, so the message cannot show a value left from an earlier read.
    read = 0;
    readOk = ReadUnit(space, address, bytes, &read);
    if (written && readOk && read == value) return 1;
    // Skipped after the last attempt, as no further write would profit from it.
    if (attempt < kMaxWriteAttempts) target::AskRestoreChipSelects(0);
  }
  // Equal values at this point mean that the memory holds the value although the write itself
  // reported failure, which gets a message of its own.
  if (readOk && read == value) {
    shell::StringMessage(8007, 8105, static_cast<unsigned long>(address));
  } else {
    shell::StringMessage(8008, 8106, static_cast<unsigned long>(value), static_cast<unsigned long>(read),
                         static_cast<unsigned long>(address));
  }
  return 0;
}

BOOL INPUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      InputRequest request = *reinterpret_cast<const InputRequest*>(lParam);
      expr::LoadHistory(dialog, kInputCombo, g_input.history, 0);
      // The handle is forgotten once the list is handed over, so StoreHistory does not free it a
      // second time.
      g_input.history = 0;
      CheckDlgButton(dialog, kCCheck, expr::GetCPreference());
      if (request.first == 13) {
        // Cleared so that the focus handler below does not type the Enter into the field.
        request.first = 0;
        uint64_t v = 0;
        const MemoryFormat& f = GetMemoryFormat(request.format);
        if (ReadUnit(request.space, request.address, f.bytes, &v)) {
          uint8_t bytes[8];
          // FormatUnit expects target byte order, so the value is spread out again, high byte
          // first: 0x1234 becomes 12 34.
          for (int i = 0; i < f.bytes; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * (f.bytes - 1 - i)));
          SetDlgItemText(dialog, kInputCombo, Trimmed(FormatUnit(request.format, bytes)).c_str());
        }
      }
      g_input.open[dialog] = request;
      return TRUE;
    }
    case WM_COMMAND: {
      auto it = g_input.open.find(dialog);
      // Notifications can arrive before the request is stored or after Close has erased it; they
      // are left unhandled.
      if (it == g_input.open.end()) return FALSE;
      const UINT id = CommandId(wParam);
      if (id == static_cast<UINT>(kInputCombo) && CommandCode(wParam) == CBN_SETFOCUS) {
        if (it->second.first) {
          char first = it->second.first;
          // Cleared before typing, so the character goes in once and not at every return of the
          // focus.
          it->second.first = 0;
          TypeFirst(dialog, first);
        }
        return TRUE;
      }
      if (id == static_cast<UINT>(kInputCombo) && CommandCode(wParam) == CBN_EDITCHANGE) {
        SendDlgItemMessage(dialog, kInputCombo, CB_SHOWDROPDOWN, FALSE, 0);
        return TRUE;
      }
      if (id == IDOK) {
        // A copy, because Close erases the map entry while OnOk is still running.
        InputRequest request = it->second;
        OnOk(dialog, request);
        return TRUE;
      }
      if (id == IDCANCEL) {
        Close(dialog, 0, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kInputHelp);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      // Covers a dialog destroyed without Close; erasing a missing entry does nothing.
      g_input.open.erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

int OpenInputDialog(HWND window, char first) {
  MemoryWindowState* st = LockMemoryWindow(window);
  if (st == nullptr) return 0;
  InputRequest request;
  request.window = window;
  request.first = first;
  request.space = st->space;
  request.format = st->format;
  request.address = MemoryCaretAddress(*st);
  const bool shadow = st->shadow != 0;
  // All that is needed has been copied by now, so the window state is not held locked while the
  // dialog runs.
  UnlockMemoryWindow(window);
  if (!shadow && !target::TargetInBdm()) return 0;
  // The call returns after the dialog has ended, so the pointer to the local request stays valid
  // for WM_INITDIALOG.
  return DialogBoxParam(shell::Frame().instance, "Input", shell::Frame().frame, INPUTDLGPROC,
                        reinterpret_cast<LPARAM>(&request)) == 1;
}

void ResetInputHistory() {
  if (g_input.history) GlobalFree(g_input.history);
  g_input = InputState{};
}

}  // namespace views
