// The error codes of the one-line assembler, its expression evaluator and the
// disassembler, with their texts. The texts are the system's own and are kept byte for
// byte, misspellings included, because other tools match on them.
// Leaves out: where a text is shown (callers report failures in their own words).
#pragma once

namespace cpu16 {

inline constexpr int kAsmInvalidCharacter = 1;
inline constexpr int kAsmInvalidDigit = 2;
inline constexpr int kAsmInvalidExpression = 5;
inline constexpr int kAsmMissingOperator = 7;        // two values without an operator
inline constexpr int kAsmNeedRightOperand = 10;
inline constexpr int kAsmTooManyOperands = 11;
inline constexpr int kAsmSystemError = 15;           // a radix prefix without digits
inline constexpr int kAsmOperandCount = 19;
inline constexpr int kAsmNeed4BitOffset = 22;
inline constexpr int kAsmTildeNotBinary = 30;
inline constexpr int kAsmNeedIndexRegister = 33;
inline constexpr int kAsmNeedOperands = 34;
inline constexpr int kAsmNeedByte = 45;
inline constexpr int kAsmInvalidOperator = 50;
inline constexpr int kAsmImmediateTooBig = 70;
inline constexpr int kAsmImmediateNegative = 71;
inline constexpr int kAsmNeedWord = 80;
inline constexpr int kAsmMaskNegative = 81;          // has no text of its own
inline constexpr int kAsmInvalidRegister = 100;
inline constexpr int kAsmNoValue = 199;
inline constexpr int kAsmInvalidInstruction = 300;
inline constexpr int kAsmInvalidOperand = 502;
inline constexpr int kAsmNeedHash = 507;

// The text of a code; "Undetermined error." for codes without a text of their own.
const char* AsmErrorText(int code);

}  // namespace cpu16
