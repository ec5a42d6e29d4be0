// The expression dialogs: Inspect (a value line by line, nested on members and elements),
// Evaluate (one line, assignments allowed), New address (moves the active window), Address
// (returns an address to its caller) and Assemble (one instruction at the program window's
// cursor), and their wiring into the frame commands, run control, the program window and
// the call-stack list.
// Left out: the value display (display.h) and the evaluator (expr.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace expr {

inline constexpr int kExprCombo = 1397;
inline constexpr int kExprValue = 1398;
inline constexpr int kNewAddressCombo = 1190;
inline constexpr int kAddressCombo = 1191;
inline constexpr int kAssembleCombo = 1166;
inline constexpr int kCCheck = 1099;
inline constexpr int kHelpButton = 998;

struct AddressRequest {
  uint32_t address = 0;
  uint16_t keepText = 0;
  platform::HGLOBAL text = 0;  // a copy of the text entered; the old copy is freed first
};

struct InspectRequest {
  std::string text;  // up to 127 characters; empty: ask the active window
};

struct AssembleRequest {
  platform::HWND window = 0;  // the program window
  uint32_t address = 0;
  char first = 0;             // a first character the user typed, or 0
};

platform::BOOL INSPECTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                              platform::LPARAM lParam);
platform::BOOL EVALUATEDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);
platform::BOOL NEWADDRESSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
platform::BOOL ADDRESSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                              platform::LPARAM lParam);
platform::BOOL ASSEMBLEDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

// Opening them: the dialog result (1 after a confirmed New address, Address or Assemble).
int OpenInspect(platform::HWND owner, const std::string& text);
int OpenEvaluate(platform::HWND owner);
int OpenNewAddress(platform::HWND window);
int OpenAddress(platform::HWND owner, AddressRequest* request);
int OpenAssemble(platform::HWND window, uint32_t address, char first);

// What the Assemble dialog's OK does with the assembled bytes: writes them at the address in
// the space, offering the chip-select restore when the write fails (three tries at most),
// and tells the windows (651). 1 when the bytes were written. The console's "asm" uses it.
int WriteAssembledBytes(platform::HWND owner, uint8_t space, uint32_t address, const uint8_t* bytes, uint16_t count);

// Frame commands 543 (Evaluate) and 587 (Inspect), run control's address dialog, the
// program window's hooks and the call-stack parameter display.
void InstallExpressionDialogs();

}  // namespace expr
