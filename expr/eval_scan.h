// The evaluator's scanner state and the steps its files share: the token stack of one
// parenthesis-aware expression (operands and pending operators), the first-error rule, and
// the operand forms (constants, names, postfix selectors) and operators that the scanner
// hands to.
// Left out: the public entry points (expr.h).
#pragma once
#include <string>
#include <vector>

#include "expr/eval_internal.h"

namespace expr {

inline constexpr int kStackLimit = 64;

struct Token {
  char kind = 'o';  // 'o' operand, 'p' operator, '(' parenthesis
  char code = 0;
  Item item;
};

struct Scan {
  std::string text;
  size_t pos = 0;
  int mode = 0;
  std::vector<Token> tokens;
  bool expectOperand = true;
};

// The first error of an evaluation; later ones do not replace it.
void SetExprError(int code);
bool ExprErrorSet();

// Evaluates a whole text as an expression of its own (indexes, "?:" branches and the
// entry points) and gives its result item after the mode's result rules.
bool EvaluateText(const std::string& text, int mode, Item* result);

// Operand forms (eval_operands.cpp): reads one operand at s.pos into item; false on error.
bool ReadOperand(Scan& s, Item* item);
// The selectors ".", "->" and "[ ]" that follow an operand.
void ApplyPostfix(Scan& s, Item& item);
bool SelectMember(Item& item, const std::string& name, bool arrow);

// Operators (eval_ops.cpp).
int Precedence(char code);
bool IsUnaryCode(char code);
bool ApplyUnary(char code, Item& item, int mode);
bool ApplyBinary(char code, Item& left, const Item& right, int mode);
bool ApplyIncDec(Item& item, int delta, bool prefix, int mode);
bool IsSimpleClass(int cls);

}  // namespace expr
