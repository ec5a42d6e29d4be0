// The rows of the program window as text: one disassembled instruction a row with its
// address, code bytes and label, the invalid-instruction and unreadable rows, the walks
// over instructions of variable length that a scroll turns into (forwards, and the
// backward scan that finds the instruction before the top), and the copy of a window's
// rows. Used by the window's paint, its clipboard copy, the console and the benchmark.
// Deliberately left out: colours, highlights, comments and the PC arrow (program_paint).
#pragma once
#include <cstdint>
#include <string>

namespace views {

struct ProgramRow {
  std::string text;          // as the window shows it, without padding or comment
  uint32_t address = 0;
  uint32_t next = 0;         // the address of the following row
  bool decoded = false;      // an instruction (not an invalid or unreadable row)
  bool hintValid = false;    // the disassembler's operand hint for this row
  uint32_t hintAddress = 0;
  uint8_t hintKind = 0;
};

inline constexpr int kProgramTextColumn = 20;    // where the instruction text starts
inline constexpr int kProgramAddressColumns = 6; // address column width, the PC arrow's column
inline constexpr size_t kProgramCopyLimit = 65510;

// Formats the row at address. An unreadable address shows the address and ": " on the
// first row of a window (firstRow) and an empty row anywhere else.
void FormatProgramRow(uint32_t address, bool firstRow, ProgramRow* row);
// "%5lX:   *********** ": the row shown while the target runs or the PC is unreadable.
std::string ProgramPlaceholderRow(uint32_t address);

// The address after the row at address (2 bytes on for an invalid or unreadable row), with
// the symbol database's name lookup switched off around the decoding.
uint32_t NextRowAddress(uint32_t address);
// count rows forward from address, name lookup off.
uint32_t WalkRowsForward(uint32_t address, int count);
// The address rowsBack instructions before top found by the backward scan (starts from 50
// bytes above top, 2 bytes later each attempt, the lowest start that lands on top wins);
// top - 2 when no start lands. Name lookup off.
uint32_t ScanRowsBackward(uint32_t top, int rowsBack);

// Refreshes the disassembler's CCR copy from the register model (before a paint or copy).
void RefreshProgramFlags();

// rows rows from top, each followed by "\r\n", stopping before the text would exceed limit
// bytes. With names off, no labels or symbol names are looked up.
std::string ProgramRowsText(uint32_t top, int rows, size_t limit = kProgramCopyLimit, bool names = true);

}  // namespace views
