// What the evaluator's files share: the operand as it lives on the stack (the descriptor
// with its value, its register or string text and its storage class), and the loading and
// storing of values in target memory and registers.
// Left out: scanning and reduction (eval.cpp) and the display (display.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "expr/expr.h"

namespace expr {

struct Item {
  ExprOperand op;
  double value = 0;      // the address for an lvalue, else the value
  std::string text;      // register name (code 3) or string constant (code 2), escapes resolved
  int symClass = 0;      // the symbol's storage class, 0 when none
};

// The value of an lvalue by its type (data space while halted, pod bus while running); a
// non-lvalue gives its value. Sets *error (first one only) for a bit field beyond 32 bits.
double LoadValue(const Item& item, int* error);
// Stores value (or the string, for a string constant on the right) into the lvalue left;
// 0 or an error code. Writes go to data memory.
int StoreValue(const Item& left, double value, const Item* stringRight);

// Bit-field geometry of a class-12 type: shift of the field's low bit in its 32-bit word,
// width, and the MSB-first position of its low bit. false when beyond 32 bits.
bool BitFieldGeometry(uint32_t type, int* shift, int* width, int* position);
uint32_t BitFieldWordOffset(uint32_t type);

// Element type and size for a pointer (pointed-to type) or array (element type).
uint32_t TargetTypeOf(const Item& item);
uint32_t ElementSizeOf(uint32_t type);
int PointerSize(uint32_t type);

// The last complete result with its value (for the display and the enumerator names).
const Item& LastResultItem();

// Display of the evaluator's result in modes 1, 2 and 3 (display.cpp).
void DisplayResult(platform::HWND window, const Item& result, int mode, char* output);

}  // namespace expr
