// Row text and instruction walks of the program window; see program_rows.h. The code bytes
// are read from program memory for every row: nothing is cached between calls, so a
// planted breakpoint or a new load shows at the next paint.
#include "views/program_rows.h"

#include <cstdio>
#include <vector>

#include "cpu16/cpu_constants.h"
#include "cpu16/disasm.h"
#include "cpu16/hooks.h"
#include "target/register_model.h"
#include "target/target_memory.h"
#include "views/program_hooks.h"

namespace views {

namespace {

// Turns program memory into text rows of disassembled instructions and finds where rows begin.
// Instruction lengths vary, so a row's end is known only after decoding: FormatProgramRow hands on
// the following address in next, and ProgramRowsText feeds it to the following row. Forward walks
// repeat that decoding without keeping the text, while the backward scan tries several starts
// until one walk meets the top exactly. Name lookup is a setting shared through the hooks, so code
// here that switches it off puts it back.
constexpr uint32_t kAddressMask = 0xFFFFF;
constexpr int kScanBytes = 50;
constexpr int kScanRowLimit = 40;

// Switches name lookup off for its lifetime and back to what it was.
class NamesOff {
 public:
  // Remembers the value found rather than assuming lookup was on, so a walk inside a scope that
  // has it off leaves it off.
  NamesOff() : previous_(GetProgramHooks().setNameLookup(0)) {}
  ~NamesOff() { GetProgramHooks().setNameLookup(previous_); }
  NamesOff(const NamesOff&) = delete;
  NamesOff& operator=(const NamesOff&) = delete;

 private:
  int previous_;
};

void AppendHex(std::string& text, const uint8_t* bytes, int count) {
  char digits[3];
  for (int i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
}

}  // namespace

namespace {
uint32_t RegisterForDisassembler(const char* name) { return static_cast<uint32_t>(target::GetRegister(name)); }
}  // namespace

// Has to run before rows are formatted, as FormatProgramRow does not refresh the flags itself. A
// reader set elsewhere stays in place.
void RefreshProgramFlags() {
  // The disassembler predicts branches from the register model's CCR; the model is the one
  // source of register values, so its reader is what the hook gives when nobody set one.
  if (cpu16::GetSymbolHooks().getRegister == nullptr) cpu16::SetGetRegisterHook(RegisterForDisassembler);
  cpu16::RefreshDisasmFlags();
}

std::string ProgramPlaceholderRow(uint32_t address) {
  char text[40];
  std::snprintf(text, sizeof text, "%5lX:   *********** ", static_cast<unsigned long>(address));
  return text;
}

void FormatProgramRow(uint32_t address, bool firstRow, ProgramRow* row) {
  address &= kAddressMask;
  *row = ProgramRow{};
  row->address = address;
  uint8_t bytes[cpu16::MaxInstructionBytes()] = {};
  uint16_t count = target::ReadTargetBlock(target::kSpaceProgram, address, bytes, cpu16::MaxInstructionBytes());
  char head[16];
  std::snprintf(head, sizeof head, "%0*lX: ", cpu16::AddressDigits(), static_cast<unsigned long>(address));
  // Set before the early returns, so unreadable and invalid rows still lead on; with a step of 2,
  // 0xFFFFE wraps to 0.
  row->next = (address + cpu16::MinInstructionStep()) & kAddressMask;
  if (count == 0) {
    if (firstRow) row->text = head;
    return;
  }
  uint32_t next = address;
  std::string mnemonic;
  // Moves next past the instruction; length 0 means the bytes are no instruction.
  int length = cpu16::Disassemble(next, bytes, count, mnemonic);
  row->text = head;
  if (length == 0) {
    AppendHex(row->text, bytes, count < 2 ? count : 2);
    row->text += "  **** invalid instruction ****";
    return;
  }
  uint32_t hintAddress = 0;
  uint8_t hintKind = 0;
  row->hintValid = cpu16::GetOperandHint(hintAddress, hintKind);
  row->hintAddress = hintAddress;
  row->hintKind = hintKind;
  row->decoded = true;
  row->next = next;
  AppendHex(row->text, bytes, length);
  row->text += ' ';
  std::string label;
  if (cpu16::FindNameForAddress(address, label)) {
    row->text += label;
    row->text += ": ";
    if (row->text.size() > static_cast<size_t>(kProgramTextColumn)) row->text += ' ';
  }
  // Short rows are padded to column 20 and longer ones keep their full text: a 7-character head,
  // two code bytes and a blank fill 12 columns, so 8 blanks follow.
  if (row->text.size() < static_cast<size_t>(kProgramTextColumn)) row->text.resize(kProgramTextColumn, ' ');
  row->text += mnemonic;
}

uint32_t NextRowAddress(uint32_t address) {
  NamesOff off;
  address &= kAddressMask;
  uint8_t bytes[cpu16::MaxInstructionBytes()] = {};
  uint16_t count = target::ReadTargetBlock(target::kSpaceProgram, address, bytes, cpu16::MaxInstructionBytes());
  uint32_t next = address;
  std::string text;
  if (count == 0 || cpu16::Disassemble(next, bytes, count, text) == 0) {
    return (address + cpu16::MinInstructionStep()) & kAddressMask;
  }
  return next;
}

uint32_t WalkRowsForward(uint32_t address, int count) {
  for (int i = 0; i < count; ++i) address = NextRowAddress(address);
  return address;
}

// Decodes forward from each start until the walk reaches or passes top. For top 0x1000 the first
// start is 0xFCE; one that falls inside an instruction may miss top, and then the next start is
// tried.
uint32_t ScanRowsBackward(uint32_t top, int rowsBack) {
  top &= kAddressMask;
  if (top == 0) return 0;
  if (rowsBack < 1) rowsBack = 1;
  uint32_t start = top > static_cast<uint32_t>(kScanBytes) ? top - kScanBytes : 0;
  std::vector<uint32_t> recorded;
  for (; start < top; start += cpu16::MinInstructionStep()) {
    recorded.clear();
    uint32_t at = start;
    bool tooMany = false;
    while (at < top) {
      if (static_cast<int>(recorded.size()) >= kScanRowLimit) {
        tooMany = true;
        break;
      }
      recorded.push_back(at);
      uint32_t next = NextRowAddress(at);
      if (next <= at) break;  // wrapped at the top of the address space
      at = next;
    }
    // Needing a 41st row before top ends the whole scan, not just this start.
    if (tooMany) return top;
    if (at == top) {
      size_t n = recorded.size();
      // With 0xFF8, 0xFFA and 0xFFE recorded, rowsBack 2 gives 0xFFA; if fewer rows were recorded
      // than asked for, the first one is used.
      return n >= static_cast<size_t>(rowsBack) ? recorded[n - static_cast<size_t>(rowsBack)] : recorded.front();
    }
  }
  return recorded.empty() ? top : recorded.back();
}

std::string ProgramRowsText(uint32_t top, int rows, size_t limit, bool names) {
  // The value -1 marks that lookup was left alone, so nothing is restored at the end.
  int previous = names ? -1 : GetProgramHooks().setNameLookup(0);
  RefreshProgramFlags();
  std::string out;
  uint32_t address = top & kAddressMask;
  for (int i = 0; i < rows; ++i) {
    ProgramRow row;
    FormatProgramRow(address, i == 0, &row);
    std::string line = row.text + "\r\n";
    // The line break counts too, and a row that does not fit is left out whole.
    if (out.size() + line.size() > limit) break;
    out += line;
    address = row.next;
  }
  if (previous >= 0) GetProgramHooks().setNameLookup(previous);
  return out;
}

}  // namespace views
