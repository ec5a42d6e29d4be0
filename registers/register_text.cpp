// See register_text.h. Values come from the register model by name, so a register split
// over two table rows (Z, Y, X with their bank nibbles) is one value here.
#include "registers/register_text.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "target/register_model.h"

namespace registers {

namespace {

// Turns rows of the CPU register table into display text and checks values typed for them. A
// window row passes through TableRowOfShown to become a table row, which the other functions take
// and use as an index without a range check, so its -1 must be stopped by the caller. A register
// may fill consecutive rows of the same name: its state and mask are merged over those rows, while
// its value is fetched once by name. RegisterLine and RegisterCopyLine both build on
// RegisterValueText.
bool SameNameNext(const target::RegisterDescriptor* rows, int row) {
  return row + 1 < target::kRegisterRows && !(rows[row].flags & target::kRegFlagLast) &&
         std::strcmp(rows[row].name, rows[row + 1].name) == 0;
}

}  // namespace

const std::vector<int>& ShownRegisterRows() {
  // Built on the first call and kept, so later changes to the table's flags would not be seen.
  static const std::vector<int> shown = [] {
    std::vector<int> out;
    const target::RegisterDescriptor* rows = target::GetRegisterTable();
    for (int i = 0; i < target::kRegisterRows; ++i) {
      if (rows[i].flags & target::kRegFlagListed) out.push_back(i);
      // Tested after the listing test, so the last row itself can still be shown.
      if (rows[i].flags & target::kRegFlagLast) break;
    }
    return out;
  }();
  return shown;
}

int ShownRegisterCount() { return static_cast<int>(ShownRegisterRows().size()); }

int TableRowOfShown(int shown) {
  const std::vector<int>& rows = ShownRegisterRows();
  return shown >= 0 && shown < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(shown)] : -1;
}

int RegisterRowState(int tableRow) {
  const target::RegisterDescriptor* rows = target::GetRegisterTable();
  int state = rows[tableRow].state;
  if (SameNameNext(rows, tableRow)) {
    int second = rows[tableRow + 1].state;
    // Unknown outranks changed: a changed row beside an unknown one gives unknown, a valid row
    // beside a changed one gives changed.
    if (state == target::kRegStateInvalid || second == target::kRegStateInvalid) return target::kRegStateInvalid;
    if (second == target::kRegStateChanged) state = target::kRegStateChanged;
  }
  return state;
}

std::string RegisterValueText(int tableRow, bool showAlways) {
  const target::RegisterDescriptor& d = target::GetRegisterTable()[tableRow];
  uint32_t value = static_cast<uint32_t>(target::GetRegister(d.name));
  bool unknown = RegisterRowState(tableRow) == target::kRegStateInvalid && !showAlways;
  std::string text;
  if (d.flags & target::kRegFlagBinary) {
    for (int bit = d.width - 1; bit >= 0; --bit) {
      // The blank comes before bits 15, 11, 7 and 3, so a 16-bit row starts with a blank and takes
      // 20 characters.
      if (bit == 3 || bit == 7 || bit == 11 || bit == 15) text += ' ';
      text += unknown ? '*' : ((value >> bit) & 1 ? '1' : '0');
    }
    return text;
  }
  // Highest digit first: a width of 20 gives 5 digits, which just fills kValueFieldWidth.
  for (int nibble = d.width / 4 - 1; nibble >= 0; --nibble) {
    char digit[4];
    std::snprintf(digit, sizeof digit, "%X", static_cast<unsigned>((value >> (nibble * 4)) & 0xF));
    text += unknown ? '*' : digit[0];
  }
  return text;
}

std::string RegisterLine(int tableRow) {
  const target::RegisterDescriptor& d = target::GetRegisterTable()[tableRow];
  char separator = RegisterRowState(tableRow) == target::kRegStateChanged ? '*' : ':';
  char line[64];
  // The field width only pads; a longer binary text is not cut but moves the name to the right.
  std::snprintf(line, sizeof line, "%*s%c%5s", kValueFieldWidth, RegisterValueText(tableRow, false).c_str(), separator,
                d.name);
  return line;
}

std::string RegisterCopyLine(int tableRow) {
  const target::RegisterDescriptor& d = target::GetRegisterTable()[tableRow];
  char line[64];
  // The colon is fixed, so the mark of a changed value does not reach the clipboard.
  std::snprintf(line, sizeof line, "%*s:%5s", kValueFieldWidth, RegisterValueText(tableRow, false).c_str(), d.name);
  return line;
}

std::vector<std::string> RegisterWindowLines() {
  std::vector<std::string> out;
  for (int row : ShownRegisterRows()) out.push_back(RegisterLine(row));
  return out;
}

uint32_t CombinedRegisterMask(int tableRow) {
  const target::RegisterDescriptor* rows = target::GetRegisterTable();
  uint32_t mask = rows[tableRow].mask;
  // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so zero
  // is handled first here and in the loop.
  if (mask == 0) return 0;
  mask >>= std::countr_zero(mask);
  for (int row = tableRow; SameNameNext(rows, row); ++row) {
    uint32_t more = rows[row + 1].mask;
    if (more == 0) continue;
    // Each further mask is moved to bit 0 and then up until it overlaps nothing: 0xFFFF followed
    // by 0xF gives 0xF0000 and together 0xFFFFF. The row with the low bits must therefore come
    // first.
    more >>= std::countr_zero(more);
    while (more & mask) more <<= 1;
    mask |= more;
  }
  return mask;
}

bool ParseRegisterInput(int tableRow, const std::string& text, uint32_t* value, std::string* message) {
  const target::RegisterDescriptor& d = target::GetRegisterTable()[tableRow];
  const char* kBadFormat = "Invalid format.\nToo many characters?)";
  uint64_t v = 0;
  bool parsed = false;
  if ((d.flags & target::kRegFlagBinary) && !text.empty()) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '0' && text[i] != '1') {
        char buffer[300];
        std::snprintf(buffer, sizeof buffer, "Invalid input \"%.250s\" (%d)", text.c_str(), static_cast<int>(i));
        *message = buffer;
        return false;
      }
      // Shifts in one digit at a time: "101" gives 1, 2, 5. Checking the limit after each digit
      // keeps v from overflowing its 64 bits.
      v = (v << 1) | static_cast<uint64_t>(text[i] - '0');
      if (v > 0xFFFFFFFFull) {
        *message = kBadFormat;
        return false;
      }
    }
    parsed = true;
  } else {
    // One hexadecimal number and nothing after it: what "%lx%c" accepts with one conversion.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped only when a hexadecimal digit follows. A bare "0x" is read as 0 and
    // then fails on the x.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      i += 2;
    }
    size_t digits = 0;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
      int c = std::tolower(static_cast<unsigned char>(text[i]));
      v = (v << 4) | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
      // Leaves i on the digit that overflowed, so the end-of-text test below fails and the value
      // is refused.
      if (v > 0xFFFFFFFFull) break;
      ++i;
      ++digits;
    }
    parsed = digits > 0 && i == text.size();
  }
  // Any bit outside the mask refuses the value: 0x100000 fails against 0xFFFFF. The output value
  // is left untouched on failure.
  if (!parsed || (v & ~static_cast<uint64_t>(CombinedRegisterMask(tableRow))) != 0) {
    *message = kBadFormat;
    return false;
  }
  *value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace registers
