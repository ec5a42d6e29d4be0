// The assembler expression evaluator: a recursive-descent reader over three binary
// levels. Errors carry the codes of the assembler's error table; the first error found
// stops the evaluation. Leaves out recording errors (cpu16/asm.cpp does that).
#include "cpu16/asm_expr.h"

#include <cstdint>
#include <string>

#include "cpu16/asm.h"
#include "cpu16/asm_errors.h"
#include "cpu16/hooks.h"

namespace cpu16 {

namespace {

// Evaluates an operand expression in one left-to-right pass with a single cursor.
// EvalAsmExpression clears the recorded error and supplies "*"; EvaluateAsmExpression runs a fresh
// Reader whose Top descends through Level to Value and back. Each step leaves the cursor behind
// what it consumed, or returns false with the first error code kept in the Reader. Arithmetic is
// done on 32-bit unsigned values and wraps, except that division and remainder are signed.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The same set as in cpu16/asm_split.cpp, which keeps blanks beside these characters inside one
// operand; change both together.
bool IsOperatorChar(char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^': case '~': case '!':
      return true;
    default:
      return false;
  }
}
// Where a number or a name ends.
bool EndsNumber(char c) { return IsBlank(c) || c == ',' || c == ')' || IsOperatorChar(c); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct Reader {
  std::string_view s;
  size_t i = 0;
  uint32_t star = 0;
  int error = 0;
  // Decides what a missing value means: "5+-" is error 10 because a value was already read, while
  // "-" alone is error 199.
  bool sawValue = false;

  bool Fail(int code) {
    if (error == 0) error = code;
    return false;
  }
  void SkipBlanks() {
    while (i < s.size() && IsBlank(s[i])) ++i;
  }
  // End of the expression for the current level: end of text, comma or ")".
  bool AtStop() {
    // Skipping blanks here matters to Value, which reads s[i] directly after this test.
    SkipBlanks();
    return i >= s.size() || s[i] == ',' || s[i] == ')';
  }

  // Overlong numbers keep their low 32 bits: hexadecimal 123456789 becomes 0x23456789.
  bool Digits(unsigned radix, uint32_t& v) {
    const size_t start = i;
    uint32_t acc = 0;
    while (i < s.size() && !EndsNumber(s[i])) {
      // "%12" fails with code 2, since 2 is a digit but not a binary one; "$1G" fails with code 1.
      const int d = HexDigit(s[i]);
      if (d < 0) return Fail(kAsmInvalidCharacter);
      if (static_cast<unsigned>(d) >= radix) return Fail(kAsmInvalidDigit);
      acc = acc * radix + static_cast<uint32_t>(d);
      ++i;
    }
    if (i == start) return Fail(kAsmSystemError);
    v = acc;
    return true;
  }

  bool CharConstant(uint32_t& v) {
    ++i;  // opening quote
    if (i >= s.size()) return Fail(kAsmInvalidCharacter);
    char c = s[i++];
    if (c == '\\') {
      if (i >= s.size()) return Fail(kAsmInvalidCharacter);
      switch (s[i++]) {
        case 'a': c = '\a'; break;
        case 'b': c = '\b'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case '\\': c = '\\'; break;
        case '\'': c = '\''; break;
        default: return Fail(kAsmInvalidCharacter);
      }
    } else if (c == '\'') {
      return Fail(kAsmInvalidCharacter);  // empty constant
    }
    if (i >= s.size() || s[i] != '\'') return Fail(kAsmInvalidCharacter);
    ++i;
    // Without the unsigned cast, a byte such as 0xE9 could be sign-extended to 0xFFFFFFE9 instead
    // of giving 233.
    v = static_cast<unsigned char>(c);
    return true;
  }

  // A name, else a hexadecimal number.
  bool NameOrNumber(uint32_t& v) {
    // Names are tried first, so a known name spelled like a hexadecimal number hides that number;
    // writing it with "$" skips the lookup.
    const size_t start = i;
    while (i < s.size() && !EndsNumber(s[i])) ++i;
    const std::string token(s.substr(start, i - start));
    if (!token.empty() && LookupName(token, v)) return true;
    i = start;
    return Digits(16, v);
  }

  bool Value(uint32_t& v) {
    if (AtStop()) return Fail(sawValue ? kAsmNeedRightOperand : kAsmNoValue);
    const char c = s[i];
    switch (c) {
      case '(': {
        ++i;
        // Parentheses restart at the loosest level, so (1+2)*3 gives 9.
        if (!Level(1, v)) return false;
        if (!Close()) return false;
        sawValue = true;
        return true;
      }
      case '+': case '-': case '~': case '!': {
        ++i;
        uint32_t x;
        // Recursing into Value, not Level, binds a unary operator tighter than every binary one:
        // ~1&3 is (~1)&3 = 2.
        if (!Value(x)) return false;
        v = c == '+' ? x : c == '-' ? 0u - x : c == '~' ? ~x : (x == 0 ? 1u : 0u);
        return true;
      }
      // Unlike these three, "*", "%" and "&" may also start a value. Position decides the meaning:
      // 5&&3 is 5 AND decimal 3, which is 1.
      case '/': case '|': case '^':
        return Fail(kAsmNeedRightOperand);
      case '*':
        ++i;
        v = star;
        break;
      case '$': ++i; if (!Digits(16, v)) return false; break;
      case '%': ++i; if (!Digits(2, v)) return false; break;
      case '&': ++i; if (!Digits(10, v)) return false; break;
      case '@': ++i; if (!Digits(8, v)) return false; break;
      case '\'': if (!CharConstant(v)) return false; break;
      default: if (!NameOrNumber(v)) return false; break;
    }
    sawValue = true;
    return true;
  }

  // Level 0 matches no level of the reader, so an unknown character ends every Level loop and is
  // left for Close or Top to judge.
  static int LevelOf(char c) {
    switch (c) {
      case '*': case '/': case '%': return 3;
      case '+': case '-': return 2;
      case '&': case '^': case '|': return 1;
      default: return 0;
    }
  }

  bool Apply(char op, uint32_t a, uint32_t b, uint32_t& r) {
    const int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
    switch (op) {
      case '*': r = a * b; return true;
      case '/':
      case '%':
        // No quotient exists for these; report the expression as invalid.
        if (sb == 0 || (sa == INT32_MIN && sb == -1)) return Fail(kAsmInvalidExpression);
        // Signed division truncates toward zero: -7/2 gives -3, stored as 0xFFFFFFFD.
        r = static_cast<uint32_t>(op == '/' ? sa / sb : sa % sb);
        return true;
      case '+': r = a + b; return true;
      case '-': r = a - b; return true;
      case '&': r = a & b; return true;
      case '^': r = a ^ b; return true;
      default: r = a | b; return true;
    }
  }

  // Reading the right side one level tighter makes operators of equal rank group from the left:
  // 8-3-2 is 3, not 7. In 1+2*3 the right side of "+" takes in 2*3 first, giving 7.
  bool Level(int level, uint32_t& v) {
    if (level > 3) return Value(v);
    if (!Level(level + 1, v)) return false;
    for (;;) {
      SkipBlanks();
      if (i >= s.size() || LevelOf(s[i]) != level) return true;
      const char op = s[i++];
      if (AtStop()) return Fail(kAsmNeedRightOperand);
      uint32_t rhs;
      if (!Level(level + 1, rhs)) return false;
      if (!Apply(op, v, rhs, v)) return false;
    }
  }

  // What stands after a complete value where an operator or the end was expected.
  bool Stray() {
    // Callers must have skipped blanks and checked that a character remains.
    const char c = s[i];
    if (c == '~') return Fail(kAsmTildeNotBinary);
    if (c == '$' || c == '@' || c == '\'' || c == '(' || c == '_' || c == '.' ||
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      return Fail(kAsmMissingOperator);
    }
    return Fail(kAsmInvalidOperator);
  }

  bool Close() {
    SkipBlanks();
    if (i < s.size() && s[i] == ')') {
      ++i;
      return true;
    }
    if (i >= s.size() || s[i] == ',') return Fail(kAsmInvalidExpression);
    return Stray();
  }

  bool Top(uint32_t& v) {
    if (!Level(1, v)) return false;
    SkipBlanks();
    if (i >= s.size() || s[i] == ',') return true;
    if (s[i] == ')') return Fail(kAsmInvalidExpression);
    return Stray();
  }
};

}  // namespace

int EvaluateAsmExpression(std::string_view text, uint32_t star, uint32_t& value) {
  Reader r;
  r.s = text;
  r.star = star;
  // The local copy keeps the caller's value unchanged when evaluation fails.
  uint32_t v = 0;
  if (!r.Top(v)) return r.error != 0 ? r.error : kAsmInvalidExpression;
  value = v;
  return 0;
}

int EvalAsmExpression(std::string_view text, uint32_t& value) {
  // Must come first: recording keeps the first code, so an old one would otherwise mask the new.
  ClearAsmError();
  const int err = EvaluateAsmExpression(text, GetAsmState().star, value);
  if (err != 0) {
    RecordAsmError(err);
    return 0;
  }
  return 1;
}

}  // namespace cpu16
