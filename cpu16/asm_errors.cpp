// Texts of the assembler and disassembler error codes (see cpu16/asm_errors.h).
#include "cpu16/asm_errors.h"

namespace cpu16 {

namespace {
// Maps error codes to fixed texts by a linear search through one constant table. Rows may
// therefore stand in any order, but of two rows with the same code only the first would be found.
// A code without a row falls to one shared default text.
struct ErrorText {
  int code;
  const char* text;
};

// The rows 1000, 1002 and 1003 serve the codes that DecodeInstruction stores in its result.
const ErrorText kErrorTexts[] = {
    {1, "Invalid character in expression."},
    {2, "Invalid digit for current radix"},
    {5, "Invalid expression."},
    {10, "Need an right operand in expression."},
    {11, "Too much operands."},
    {15, "System error."},
    {19, "Incorrect number of operand."},
    {22, "Need 4 bit offset."},
    {30, "~ operator only for unary operation."},
    {33, "Must be X, Y, Z registers."},
    {34, "Need operand(s)."},
    {45, "Need a byte or 8 bit offset."},
    {46, "Invalid offset, should be X(^)."},
    {50, "Invalid operator in expression."},
    {70, "Immidiate data excceded 16 bit."},
    {71, "Negative value for immidiate data."},
    {80, "Need a word or 16 bit offset."},
    {90, "Mask value excceded 16 bit."},
    {91, "Negative value for mask data."},
    {92, "Need 8 bit mask."},
    {100, "Invalid register name."},
    {300, "Invalid instruction."},
    {502, "Invalid operand."},
    {507, "Need # for immediate data."},
    {1000, "Need more code to complete the diassembling."},
    {1001, "Invalid 20 bit extension."},
    {1002, "Invalid operand code."},
    {1003, "Invalid operator code."},
};
}  // namespace

// Code 0 also yields the default text, so check for success before asking. The result points to a
// string literal, which the caller must not free.
const char* AsmErrorText(int code) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.code == code) return e.text;
  }
  return "Undetermined error.";
}

}  // namespace cpu16
