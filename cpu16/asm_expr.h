// Assembler expressions: the integer expressions of assembler operands and of the
// memory and address fields. Hexadecimal by default, radix prefixes "$" (hex), "%"
// (binary), "&" (decimal), "@" (octal), character constants in single quotes, "*" for
// the instruction address + 6, names through the LookupName hook (cpu16/hooks.h), and the
// operators * / % (tightest), + -, & ^ | (loosest) with unary + - ~ ! and parentheses.
// An expression ends at the end of the text or at a comma.
//
// Leaves out: C expressions (expr/), which have their own evaluator and rules.
#pragma once
#include <cstdint>
#include <string_view>

namespace cpu16 {

// Evaluates text; on success returns 0 and sets value (32 bits, two's complement), else
// returns the error code (1, 2, 5, 7, 10, 15, 30, 50 or 199) and leaves value alone.
// star is the value of "*". Division or remainder by zero and the most negative value
// divided by -1 are error 5. Pure: records nothing.
int EvaluateAsmExpression(std::string_view text, uint32_t star, uint32_t& value);

// The public form: 1 when text is a valid expression, else 0 with the error recorded as
// the assembler's error (GetAsmError, cpu16/asm.h). "*" is the location of the last
// Assemble call (SetAsmLocation).
int EvalAsmExpression(std::string_view text, uint32_t& value);

}  // namespace cpu16
