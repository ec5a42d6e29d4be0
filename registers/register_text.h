// The CPU registers as the register window shows them: the shown rows of the register
// model's descriptor table, each register's value text (binary rows with a blank before
// every fourth digit, hexadecimal rows, "*" for a digit of an unknown value), the painted
// line and the copied line, and the checks of a new value typed for a register.
// Used by the register window, its edit dialog and the console.
// Deliberately left out: painting, dialogs and writing to the target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace registers {

inline constexpr int kValueFieldWidth = 5;

// The descriptor-table rows shown as rows (flag bit 1), in table order.
const std::vector<int>& ShownRegisterRows();
int ShownRegisterCount();
// The descriptor-table row of a shown-row index, -1 outside.
int TableRowOfShown(int shown);

// The changed-state of a register (0 unknown, 1 valid, 2 changed): a register split over
// two rows is unknown when either row is, changed when either row changed.
int RegisterRowState(int tableRow);
// The value text; with showAlways off a register of unknown value shows "*" digits.
std::string RegisterValueText(int tableRow, bool showAlways);
// "%*s%c%5s": the value right-aligned in the value field, ":" or "*" (changed), the name.
std::string RegisterLine(int tableRow);
// "%*s:%5s" for the clipboard.
std::string RegisterCopyLine(int tableRow);
// Every shown register's line, in order (the console prints them).
std::vector<std::string> RegisterWindowLines();

// The bits a register's value may have: the first row's mask moved down to bit 0, the
// masks of its further rows placed above it.
uint32_t CombinedRegisterMask(int tableRow);

// Checks the text typed for a register. Binary rows take "0" and "1" only (an empty text
// is read as hexadecimal); other rows one hexadecimal number and nothing after it. On
// failure the message to show is returned in message.
bool ParseRegisterInput(int tableRow, const std::string& text, uint32_t* value, std::string* message);

}  // namespace registers
