// The one-line CPU16 assembler: one line of text (LDAA $10,X, BNE loop, PSHM D,X,CCR)
// into the bytes of one instruction at a given address, from the same instruction table
// the disassembler prints from. Operands are assembler expressions (cpu16/asm_expr.h).
//
// Leaves out: writing the bytes anywhere (callers do), labels, directives and more than
// one line, and any message: a failed line keeps its first error code (cpu16/asm_errors.h)
// and callers report it in their own words.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cpu16 {

// Per-line state: "*" (instruction address + 6, also the base of branch displacements),
// the failure flag and the first error code.
struct AsmState {
  uint32_t star = 6;
  bool failed = false;
  int error = 0;
};
AsmState& GetAsmState();
void ResetAsm();

// Assembles text for the instruction at address. On success returns true with hexOut set
// to uppercase hexadecimal digit pairs in target order ("37B51234") and the error code 0;
// on failure returns false, leaves hexOut empty and keeps the first error code. An empty
// line fails with error code 0.
bool Assemble(uint32_t address, std::string_view text, std::string& hexOut);

// The first error code of the last line (0 = none).
int GetAsmError();

// Sets "*" to address + 6 without assembling (for expression fields).
void SetAsmLocation(uint32_t address);
// Error state helpers shared with the expression evaluator: Clear resets flag and code,
// Record keeps only the first code of a line.
void ClearAsmError();
void RecordAsmError(int code);

// The line split into the mnemonic and its operand tokens, as the assembler sees it:
// the mnemonic ends at the first blank, tab or comma; operands are separated by commas,
// and by blanks or tabs except next to an operator character (+ - * / % & | ^ ~ !);
// separators inside parentheses or a character constant do not split. Returns false for
// an empty line.
bool SplitAsmLine(std::string_view text, std::string& mnemonic, std::vector<std::string>& operands);

// The bytes of a hex text from Assemble ("37B5" -> {0x37, 0xB5}).
std::vector<uint8_t> AsmHexToBytes(std::string_view hex);

}  // namespace cpu16
