// History lists of the combo-box input fields (the last 12 texts of a field, most recent
// first, kept for the run as a global block of NUL-terminated texts ended by an empty text),
// the lists this folder owns, and the shared C preference of the address fields.
// Left out: saving the lists between runs (they live as long as the program runs).
#pragma once
#include "platform/wintypes.h"

namespace expr {

inline constexpr int kHistoryTexts = 12;

// Fills the combo box from list (released afterwards); with showFirst the first text also
// becomes the field's text.
void LoadHistory(platform::HWND dialog, int comboId, platform::HGLOBAL list, int showFirst);
// A new list from the combo box (with addCurrent, the field's text is added first); 0 when
// the combo box holds no text.
platform::HGLOBAL SaveHistory(platform::HWND dialog, int comboId, int addCurrent);
// Puts text at the top (a text that begins with it goes; else a 13th text drops the last),
// makes it the field's text and focuses the field.
void AddToHistory(platform::HWND dialog, int comboId, const char* text);

// The history lists of the Inspect, Evaluate, New-address, Address and Assemble dialogs.
enum HistoryKind { kHistoryInspect, kHistoryEvaluate, kHistoryNewAddress, kHistoryAddress, kHistoryAssemble,
                   kHistoryKinds };
platform::HGLOBAL& HistoryList(int kind);
void ResetHistories();  // frees every list

// The C preference (address.cpp).
void SetCPreference(int checked);
int GetCPreference();
void ResetCPreference();

}  // namespace expr
