// The evaluator's scanner and reducer and its public entry points. The text is read left
// to right into a stack of operands and pending operators; pending operators are reduced
// when a ")" closes their level, when "?" needs its condition and at the end, always the one
// of highest precedence first, so C's precedence and grouping come out without a grammar.
// "?:" evaluates its two branches as expressions of their own: the branch not taken only as
// a check, so nothing is written by it.
// Left out: the operand forms (eval_operands.cpp), the operators (eval_ops.cpp) and the
// display of results (display.cpp).
#include <cctype>
#include <cmath>
#include <cstring>

#include "expr/eval_scan.h"
#include "expr/double_cast.h"
#include "symbols/types.h"

namespace expr {

namespace {

// Evaluates a C-like expression given as text and keeps the outcome for later queries.
// EvalExpression clears the shared error and calls EvaluateText, where ScanText pushes operands
// and operators as tokens and ReduceLevel folds them until one Item is left. The branches of "?:"
// come back through EvaluateText with a Scan of their own, yet share the single ExprState, so an
// error inside them stops the outer scan too. The first error stays until the next EvalExpression
// or ResetExpr, so callers must ask ExprFailed before they rely on a value.
struct ExprState {
  int error = 0;
  Item last;
  Item checked;
  CxxHooks cxx;
};

ExprState& State() {
  static ExprState state;
  return state;
}

// The test of c comes first because strchr also finds the terminating NUL.
bool IsOperatorChar(char c) { return c && std::strchr("+-*/%<>=!~&^|,?:[]", c) != nullptr; }

// The operator at text[pos] (longest first) and its length; 0 when none.
int ReadOperatorText(const std::string& t, size_t pos, std::string* op) {
  static const char* kThree[] = {"<<=", ">>="};
  static const char* kTwo[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "++", "--", "*=",
                               "/=", "%=", "+=", "-=", "&=", "^=", "|="};
  for (const char* o : kThree)
    if (t.compare(pos, 3, o) == 0) return *op = o, 3;
  for (const char* o : kTwo)
    if (t.compare(pos, 2, o) == 0) return *op = o, 2;
  // "?", ":", "[" and "]" are not in this set, so a stray ":" gives length 0 and ScanOperator
  // reports 100.
  if (std::strchr("+-*/%<>=!~&^|,", t[pos])) return *op = std::string(1, t[pos]), 1;
  return 0;
}

// A token holds one char for its operator. ReduceLevel tells unary from binary by that code alone,
// so a code added here must not collide with the unary ones ScanOperator pushes: A, B, 9, 0, !, ~,
// P and M. The compound assignments must stay within a to j for IsAssignCode.
char BinaryCode(const std::string& op) {
  static const struct {
    const char* text;
    char code;
  } kCodes[] = {{"*", '*'},  {"/", '/'},  {"%", '%'},  {"+", '+'},  {"-", '-'},  {"<<", '1'}, {">>", '2'},
                {"<", '<'},  {"<=", '3'}, {">", '>'},  {">=", '4'}, {"==", '7'}, {"!=", '8'}, {"&", '&'},
                {"^", '^'},  {"|", 'I'},  {"&&", '5'}, {"||", '6'}, {"=", '='},  {"*=", 'a'}, {"/=", 'b'},
                {"%=", 'c'}, {"+=", 'd'}, {"-=", 'e'}, {"&=", 'f'}, {"^=", 'g'}, {"|=", 'h'}, {"<<=", 'i'},
                {">>=", 'j'}, {",", ','}};
  for (const auto& c : kCodes)
    if (op == c.text) return c.code;
  return 0;
}

bool IsAssignCode(char code) { return code == '=' || (code >= 'a' && code <= 'j'); }

// Gives the index just after the innermost open "(", which is at least 1; ScanText can therefore
// take 0 as a ")" without its "(".
size_t LevelStart(const Scan& s) {
  for (size_t i = s.tokens.size(); i > 0; --i)
    if (s.tokens[i - 1].kind == '(') return i;
  return 0;
}

// An open "(" counts as a pending operator, so both share one limit in PushOperator.
int CountKind(const Scan& s, char kind) {
  int n = 0;
  for (const Token& t : s.tokens) n += (t.kind == kind || (kind == 'p' && t.kind == '(')) ? 1 : 0;
  return n;
}

// Reduces the operators from index start to the end of the stack to one operand.
bool ReduceLevel(Scan& s, size_t start) {
  // Each round folds one operator. On equal precedence the leftmost stays chosen, except at levels
  // 18 and -1, where the rightmost wins: "8-4-2" folds its first "-" to give "4-2", then 2.
  while (!ExprErrorSet()) {
    int best = -1, bestPrec = -100;
    for (size_t i = start; i < s.tokens.size(); ++i) {
      if (s.tokens[i].kind != 'p') continue;
      int p = Precedence(s.tokens[i].code);
      bool rightToLeft = p == 18 || p == -1;
      if (p > bestPrec || (p == bestPrec && rightToLeft)) best = static_cast<int>(i), bestPrec = p;
    }
    if (best < 0) break;
    size_t i = static_cast<size_t>(best);
    char code = s.tokens[i].code;
    if (IsUnaryCode(code)) {
      if (i + 1 >= s.tokens.size() || s.tokens[i + 1].kind != 'o') return SetExprError(110), false;
      Item item = s.tokens[i + 1].item;
      if (!ApplyUnary(code, item, s.mode)) return false;
      s.tokens[i + 1].item = item;
      s.tokens.erase(s.tokens.begin() + best);
      continue;
    }
    // Both neighbours must be operands of this level; at i == start the left one would lie outside
    // it.
    if (i == start || i + 1 >= s.tokens.size() || s.tokens[i - 1].kind != 'o' || s.tokens[i + 1].kind != 'o')
      return SetExprError(110), false;
    Item left = s.tokens[i - 1].item;
    if (!ApplyBinary(code, left, s.tokens[i + 1].item, s.mode)) return false;
    s.tokens[i - 1].item = left;
    s.tokens.erase(s.tokens.begin() + best, s.tokens.begin() + best + 2);
  }
  return !ExprErrorSet();
}

void PushOperator(Scan& s, char code) {
  if (CountKind(s, 'p') >= kStackLimit) return SetExprError(3);
  Token t;
  t.kind = code == '(' ? '(' : 'p';
  t.code = code;
  s.tokens.push_back(t);
}

void ScanOperator(Scan& s) {
  std::string op;
  int len = ReadOperatorText(s.text, s.pos, &op);
  if (len == 0) return SetExprError(100);
  s.pos += static_cast<size_t>(len);
  if (s.expectOperand) {
    if (op == "+") return PushOperator(s, 'A');
    if (op == "-") return PushOperator(s, 'B');
    if (op == "*") return PushOperator(s, '9');
    if (op == "&") return PushOperator(s, '0');
    // The longest-first match reads "&&" as one operator, so before an operand it is split into
    // two prefix "&".
    if (op == "&&") return PushOperator(s, '0'), PushOperator(s, '0');
    if (op == "!" || op == "~") return PushOperator(s, op[0]);
    if (op == "++" || op == "--") {
      if (s.mode == kModeWatch) return SetExprError(790);
      return PushOperator(s, op == "++" ? 'P' : 'M');
    }
    return SetExprError(503);
  }
  if (op == "!" || op == "~") return SetExprError(500);
  if (op == "++" || op == "--") {
    if (s.mode == kModeWatch) return SetExprError(790);
    if (s.tokens.empty() || s.tokens.back().kind != 'o') return SetExprError(505);
    // A postfix "++" acts at once on the top operand, ahead of pending prefix operators: in "-x++"
    // x is stepped before "-" is reduced. expectOperand stays false, as a binary operator may
    // follow.
    ApplyIncDec(s.tokens.back().item, op == "++" ? 1 : -1, false, s.mode);
    return;
  }
  char code = BinaryCode(op);
  if (IsAssignCode(code) && s.mode != kModeInspect && s.mode != kModeEvaluate) return SetExprError(790);
  PushOperator(s, code);
  s.expectOperand = true;
}

// Skips a quoted constant starting at pos; returns the position after it.
size_t SkipQuoted(const std::string& t, size_t pos) {
  char q = t[pos++];
  while (pos < t.size() && t[pos] != q) pos += (t[pos] == '\\') ? 2 : 1;
  return pos < t.size() ? pos + 1 : t.size();
}

void ScanConditional(Scan& s) {
  // Everything scanned so far at this level becomes the condition, so "1+1 ? 5 : 6" tests 2.
  size_t start = LevelStart(s);
  if (!ReduceLevel(s, start)) return;
  if (s.tokens.size() <= start) return SetExprError(60);
  Item& condition = s.tokens.back().item;
  if (condition.op.type == kTypeString) return SetExprError(125);
  int err = 0;
  double c = LoadValue(condition, &err);
  if (err) return SetExprError(err);
  // The matching ":" and the end of the false branch.
  size_t colon = std::string::npos, end = s.text.size();
  int depth = 0, nested = 0;
  for (size_t i = s.pos + 1; i < s.text.size();) {
    char ch = s.text[i];
    if (ch == '\'' || ch == '"') {
      i = SkipQuoted(s.text, i);
      continue;
    }
    if (ch == '(') ++depth;
    if (ch == ')') {
      if (depth == 0) {
        end = i;
        break;
      }
      --depth;
    }
    if (depth == 0 && colon == std::string::npos) {
      if (ch == '?') ++nested;
      // Each nested "?" claims one ":" first. In "a ? b ? 1 : 2 : 3" the first ":" only brings
      // nested from 1 to 0, and the second one is the match.
      if (ch == ':' && nested-- == 0) colon = i;
    }
    ++i;
  }
  if (colon == std::string::npos || colon > end) return SetExprError(6);
  std::string whenTrue = s.text.substr(s.pos + 1, colon - s.pos - 1);
  std::string whenFalse = s.text.substr(colon + 1, end - colon - 1);
  Item result;
  // The branch not taken is still scanned, so an error in it fails the whole expression. It runs
  // first because both calls fill result and the taken branch must be the last to do so.
  if (!EvaluateText(c != 0 ? whenFalse : whenTrue, kModeCheck, &result)) return;
  if (!EvaluateText(c != 0 ? whenTrue : whenFalse, kModeBranch, &result)) return;
  condition = result;
  // A closing ")" is left for ScanText: in "(1 ? 2 : 3)" the scan goes on at index 10, the ")"
  // itself.
  s.pos = end;
  s.expectOperand = false;
}

// Scans and reduces the whole text into one operand.
bool ScanText(Scan& s, Item* result) {
  while (!ExprErrorSet()) {
    while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
    if (s.pos >= s.text.size()) break;
    char c = s.text[s.pos];
    if (c == '(') {
      if (!s.expectOperand) return SetExprError(502), false;
      PushOperator(s, '(');
      ++s.pos;
      continue;
    }
    if (c == ')') {
      if (!s.tokens.empty() && s.tokens.back().kind == '(') return SetExprError(4), false;
      size_t start = LevelStart(s);
      if (start == 0) return SetExprError(5), false;
      if (!ReduceLevel(s, start)) return false;
      if (s.tokens.size() != start + 1) return SetExprError(s.tokens.size() <= start ? 110 : 200), false;
      // Drops the "(" so that the reduced operand takes its place; selectors then apply to the
      // whole group, as in "(p)->x".
      s.tokens.erase(s.tokens.begin() + static_cast<long>(start) - 1);
      ++s.pos;
      s.expectOperand = false;
      ApplyPostfix(s, s.tokens.back().item);
      continue;
    }
    if (c == '?') {
      ScanConditional(s);
      continue;
    }
    if (c == '\'' && !s.expectOperand) return SetExprError(10), false;
    if (IsOperatorChar(c) && !(c == '.' && s.expectOperand)) {
      ScanOperator(s);
      continue;
    }
    if (!s.expectOperand) {
      // Two operands in a row, as in "1 2", give 7; any other character gives 100.
      bool startsOperand = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '"' || c == '.';
      return SetExprError(startsOperand ? 7 : 100), false;
    }
    if (CountKind(s, 'o') >= kStackLimit) return SetExprError(3), false;
    Token t;
    if (!ReadOperand(s, &t.item)) return false;
    s.tokens.push_back(t);
    s.expectOperand = false;
    // Selectors bind before the pending operators: "*p[2]" indexes p here, and the "*" is reduced
    // later.
    ApplyPostfix(s, s.tokens.back().item);
  }
  if (ExprErrorSet()) return false;
  if (!ReduceLevel(s, LevelStart(s))) return false;
  for (const Token& t : s.tokens)
    if (t.kind == '(') return SetExprError(5), false;
  if (s.tokens.empty()) return SetExprError(199), false;
  if (s.tokens.size() != 1 || s.tokens[0].kind != 'o') return SetExprError(200), false;
  *result = s.tokens[0].item;
  return true;
}

bool IsFloatType(uint32_t type) {
  if (type == kTypeFloat) return true;
  int kind = TypeClassOf(type) == 0 ? BasicKindOf(type) : 0;
  return !IsSmallType(type) && (kind == 7 || kind == 8);
}

}  // namespace

void SetExprError(int code) {
  if (State().error == 0) State().error = code;
}
bool ExprErrorSet() { return State().error != 0; }

bool EvaluateText(const std::string& text, int mode, Item* result) {
  Scan s;
  s.text = text;
  s.mode = mode;
  if (!ScanText(s, result)) return false;
  // Integer mode hands back an untyped plain number, so an lvalue is read here; the other modes
  // return it unread, with its address as value.
  if (mode == kModeInteger) {
    int cls = TypeClassOf(result->op.type);
    if (IsFloatType(result->op.type) ||
        (result->op.lvalue && (cls == 3 || cls == 10 || cls == 8 || cls == 9)))
      return SetExprError(1001), false;
    int err = 0;
    double v = LoadValue(*result, &err);
    if (err) return SetExprError(err), false;
    Item plain;
    plain.value = v;
    *result = plain;
  }
  return true;
}

double EvalExpression(platform::HWND window, const char* text, int mode, char* output) {
  State().error = 0;
  // Emptied before the scan, so a syntax error leaves an empty text and not the previous one.
  if (output && (mode == kModeWatch || mode == kModeEvaluate)) output[0] = 0;
  Item result;
  if (!EvaluateText(text ? text : "", mode, &result)) return 0;
  // A check leaves the last result alone, and with it the enumerator names that can be used next.
  if (mode == kModeCheck) {
    State().checked = result;
    return 0;
  }
  State().last = result;
  int err = 0;
  double value = result.op.type == kTypeString ? 0 : LoadValue(result, &err);
  if (mode == kModeInspect || mode == kModeWatch || mode == kModeEvaluate) DisplayResult(window, result, mode, output);
  if (err) SetExprError(err);
  return ExprFailed() ? 0 : value;
}

bool ExprFailed() { return State().error != 0; }
int GetExprErrorCode() { return State().error; }

// The buffer must hold 128 bytes: strncpy pads the first 127 with zeros and the last one is set
// here.
const char* GetExprErrorText(char* buffer) {
  std::string text = ExprErrorText(State().error);
  std::strncpy(buffer, text.c_str(), 127);
  buffer[127] = 0;
  return buffer;
}

// Truncates toward zero and keeps the low 32 bits, so -1 becomes 0xFFFFFFFF and 4294967296 becomes
// 0. On failure it returns 0 and leaves *value untouched.
int EvalInteger(const char* text, uint32_t* value, int mode) {
  double v = EvalExpression(0, text, mode, nullptr);
  if (ExprFailed()) return 0;
  *value = static_cast<uint32_t>(DoubleToInt64(std::trunc(v)));
  return 1;
}

// Without withValue this is a check only, and EvalExpression writes nothing to output.
int EvalToText(const char* text, char* output, int withValue) {
  EvalExpression(0, text, withValue ? kModeWatch : kModeCheck, output);
  return ExprFailed() ? 0 : 1;
}

ExprOperand GetLastResult() { return State().last.op; }
ExprOperand GetCheckedResult() { return State().checked.op; }
const Item& LastResultItem() { return State().last; }
CxxHooks& GetCxxHooks() { return State().cxx; }

// Clears the C++ hooks along with the error and both results, so they must be installed again
// afterwards.
void ResetExpr() { State() = ExprState{}; }

}  // namespace expr
