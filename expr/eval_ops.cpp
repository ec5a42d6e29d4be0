// The evaluator's operators: precedence, the unary operators with dereference and
// address-of, ++ and --, and the binary operators with their result types, pointer
// arithmetic by element size and assignment into target memory or registers. Values are
// doubles; the bitwise operators work on 32-bit integers.
// Left out: scanning and reduction order (eval.cpp).
#include <cmath>
#include <cstdint>

#include "expr/eval_scan.h"
#include "expr/double_cast.h"
#include "symbols/types.h"

namespace expr {

namespace {

// The same class number as kClassPointer in eval_values.cpp. The tests here use bare numbers for
// the other classes too, so both sets have to stay in step.
constexpr int kPointer = 4;

bool IsArrayClass(int cls) { return cls == 3 || cls == 10; }
bool IsStructClass(int cls) { return cls == 8 || cls == 9; }
bool IsPointerLike(int cls) { return cls == kPointer || IsArrayClass(cls); }

// Goes through 64 bits before narrowing, so an unsigned 32-bit value keeps its bit pattern:
// 4294967295 becomes -1 instead of falling outside the int32_t range.
int32_t ToInt(double v) { return static_cast<int32_t>(DoubleToInt64(std::trunc(v))); }

bool IsFloatOperand(const Item& item) {
  if (item.op.type == kTypeFloat) return true;
  if (IsSmallType(item.op.type) || TypeClassOf(item.op.type) != 0) return false;
  int kind = BasicKindOf(item.op.type);
  // Kinds 7 and 8 are the ones LoadBasic reads as a 4-byte float and an 8-byte double.
  return kind == 7 || kind == 8;
}

// The rank of a basic operand for the result type; 0 for untyped or non-basic.
int Rank(const Item& item) {
  if (item.op.type == kTypeFloat) return 8;
  if (IsSmallType(item.op.type)) return 0;
  int cls = TypeClassOf(item.op.type);
  // The basic kind number itself serves as the rank, so kind 5 wins over kind 3, and the floating
  // kinds 7 and 8 win over the integer kinds.
  if (cls == 0) return BasicKindOf(item.op.type);
  return 0;
}

// The size of what a pointer or array operand steps over.
double StepSize(const Item& item) {
  int cls = TypeClassOf(item.op.type);
  if (IsArrayClass(cls)) return ElementSizeOf(item.op.type);
  // An address-of result has no pointer type of its own; the type it points to travels in "what".
  if (item.op.type == kTypeAddressOf) return SizeOfType(item.op.what);
  if (item.op.type == kTypeString) return 1;
  return SizeOfType(TargetTypeOf(item));
}

// Builds a computed value: lvalue stays 0, so LoadValue hands back the number itself and does not
// read memory. A caller that wants an object in target memory sets lvalue afterwards.
Item Plain(double value, uint32_t type, uint32_t what = 0) {
  Item r;
  r.value = value;
  r.op.type = type;
  r.op.what = what;
  return r;
}

// Turns the error code of LoadValue into the evaluation's error. The code has to start at 0,
// because LoadValue sets it only while it is still 0.
bool Load(const Item& item, double* value) {
  int err = 0;
  *value = LoadValue(item, &err);
  if (err) return SetExprError(err), false;
  return true;
}

// The letters 'a' to 'j' index kBase in order, so 'd' gives '+' and 'j' gives '2', the right
// shift. Any other code, '=' included, gives 0.
char CompoundBase(char code) {
  static const char kBase[] = "*/%+-&^I12";
  return (code >= 'a' && code <= 'j') ? kBase[code - 'a'] : 0;
}

// Checks both sides, computes the value and then stores it. The left item is not changed, so the
// result of an assignment is still the object and can be assigned again or have its address taken.
bool Assign(char code, Item& left, const Item& right, int mode) {
  int lcls = TypeClassOf(left.op.type);
  int rcls = TypeClassOf(right.op.type);
  bool stringRight = right.op.type == kTypeString;
  if (stringRight && code != '=') return SetExprError(125), false;
  if (left.op.type == kTypeAddressOf || left.op.type == kTypeString) return SetExprError(1003), false;
  if (!left.op.lvalue) return SetExprError(115), false;
  // Arrays and structures get past this point only with a string on the right; StoreValue then
  // decides whether the element type can take the text.
  if (!stringRight && (IsStructClass(lcls) || IsArrayClass(lcls))) return SetExprError(1002), false;
  if (!stringRight && right.op.type != kTypeRegister && IsStructClass(rcls)) return SetExprError(1003), false;
  double value = 0;
  if (!stringRight) {
    Item computed = right;
    if (code != '=') {
      // The operator works on a copy, because ApplyBinary replaces its left operand by a plain
      // value and the address is still needed for the store. With x holding 5, "x += 3" turns the
      // copy into 8 while left still names x.
      computed = left;
      if (!ApplyBinary(CompoundBase(code), computed, right, mode)) return false;
    }
    // An array on the right yields its address here, since LoadValue returns the item's value for
    // classes it does not read. That lets a pointer be assigned from an array.
    if (!Load(computed, &value)) return false;
  }
  // A check still runs every test and load above, so it reports the same type errors without
  // writing.
  if (mode != kModeCheck) {
    int err = StoreValue(left, value, stringRight ? &right : nullptr);
    if (err) return SetExprError(err), false;
  }
  return true;
}

}  // namespace

// Binding strength, higher binds tighter. The codes are single characters: '1' and '2' shift left
// and right, '3' and '4' are <= and >=, '5' and '6' are && and ||, '7' and '8' are == and !=, '9'
// dereferences, '0' takes an address, 'A' and 'B' are the unary signs, 'P' and 'M' the prefix ++
// and --.
int Precedence(char code) {
  switch (code) {
    case '!': case '~': case 'A': case 'B': case '9': case '0': case 'P': case 'M': return 18;
    case '*': case '/': case '%': return 15;
    case '+': case '-': return 10;
    case '1': case '2': return 8;
    case '<': case '3': case '>': case '4': return 7;
    case '7': case '8': return 6;
    case '&': return 5;
    case '^': return 4;
    case 'I': return 3;
    case '5': return 2;
    case '6': return 1;
    case ',': return -4;
    default: return -1;  // the assignments
  }
}

// Relies on level 18 being used by the unary codes alone; a binary operator given that level would
// be taken for a unary one.
bool IsUnaryCode(char code) { return Precedence(code) == 18; }

bool IsSimpleClass(int cls) { return cls == 0 || cls == 2 || cls == 6 || cls == 12 || cls == 13; }

bool ApplyIncDec(Item& item, int delta, bool prefix, int mode) {
  if (ExprErrorSet()) return false;
  if (item.op.type == kTypeString) return SetExprError(125), false;
  if (!item.op.lvalue) return SetExprError(347), false;
  int cls = TypeClassOf(item.op.type);
  if (IsStructClass(cls) || IsArrayClass(cls)) return SetExprError(549), false;
  double old;
  if (!Load(item, &old)) return false;
  // A pointer moves by the size of its target: one to a 4-byte long goes from 0x1000 to 0x1004.
  double now = old + delta * (cls == kPointer ? StepSize(item) : 1);
  if (mode != kModeCheck) {
    int err = StoreValue(item, now, nullptr);
    if (err) return SetExprError(err), false;
    // Reads the object back so that a prefix result shows what its type could hold: an unsigned
    // char at 255 is stored as 0, and the result is 0, not 256. In a check nothing was stored, so
    // the computed number stands.
    if (!Load(item, &now)) return false;
  }
  // The result is a plain value, not the object, so it cannot be assigned to or stepped again.
  item = Plain(prefix ? now : old, item.op.type);
  return true;
}

bool ApplyUnary(char code, Item& item, int mode) {
  if (ExprErrorSet()) return false;
  int cls = TypeClassOf(item.op.type);
  // The address-of operator is let through so that its own case below reports a string with code
  // 13 instead of 125.
  if (item.op.type == kTypeString && code != '0') return SetExprError(125), false;
  switch (code) {
    case 'P':
    case 'M':
      return ApplyIncDec(item, code == 'P' ? 1 : -1, true, mode);
    case '9': {
      // Undoes an address-of without reading the target: the value is already the address, and
      // "what" holds the type found there.
      if (item.op.type == kTypeAddressOf) {
        item = Plain(item.value, item.op.what);
        item.op.lvalue = 1;
        item.symClass = 32;
        return true;
      }
      if (cls != kPointer && !IsArrayClass(cls)) return SetExprError(445), false;
      uint32_t element = TargetTypeOf(item);
      double address = item.value;
      // A pointer's address has to be read from where the pointer is stored, while an array's
      // value is already the address of its first element. At 0x2000, a pointer holding 0x3000
      // gives 0x3000 and an array gives 0x2000.
      if (cls == kPointer && !Load(item, &address)) return false;
      item = Plain(address, element);
      item.op.lvalue = 1;
      item.symClass = 32;
      return true;
    }
    case '0': {
      if (item.op.type == kTypeAddressOf) return SetExprError(444), false;
      if (!item.op.lvalue || item.op.type == kTypeRegister || item.op.type == kTypeString)
        return SetExprError(13), false;
      // Such items have no target memory behind them: LoadValue reads them as 0 and StoreValue
      // drops what is written.
      if (item.symClass == 0x40) return SetExprError(201), false;
      // The address becomes an ordinary number and the object's type moves into "what", where
      // StepSize and the dereference look for it.
      item = Plain(item.value, kTypeAddressOf, item.op.type);
      return true;
    }
    case '!': {
      if (!IsSimpleClass(cls) && !IsPointerLike(cls)) return SetExprError(50), false;
      double v;
      if (!Load(item, &v)) return false;
      item = Plain(v == 0 ? 1 : 0, kTypeUntyped);
      return true;
    }
    default: {  // ~ A B
      if (!IsSimpleClass(cls)) return SetExprError(30), false;
      if (code == '~' && IsFloatOperand(item)) return SetExprError(800), false;
      double v;
      if (!Load(item, &v)) return false;
      // The complement is taken on 32 bits, so ~5 gives -6. 'A' returns the loaded value
      // unchanged, and both signs accept floating operands.
      double r = code == '~' ? static_cast<double>(~ToInt(v)) : code == 'B' ? -v : v;
      item = Plain(r, item.op.type, item.op.what);
      return true;
    }
  }
}

// Replaces left by the result, and leaves it untouched when it returns false. Assignments branch
// off before the loads because they need left as an object, not as its value.
bool ApplyBinary(char code, Item& left, const Item& right, int mode) {
  if (ExprErrorSet()) return false;
  if (code == ',') {
    left = right;
    return true;
  }
  if (code == '=' || (code >= 'a' && code <= 'j')) return Assign(code, left, right, mode);
  if (left.op.type == kTypeString || right.op.type == kTypeString) return SetExprError(125), false;
  int lcls = TypeClassOf(left.op.type);
  int rcls = TypeClassOf(right.op.type);
  bool integerOnly = code == '%' || code == '&' || code == '1' || code == '2' || code == '^' || code == 'I';
  if (integerOnly && (IsFloatOperand(left) || IsFloatOperand(right))) return SetExprError(800), false;
  double l, r;
  if (!Load(left, &l) || !Load(right, &r)) return false;
  // The result type of arithmetic on two basic operands: the higher-ranked one.
  uint32_t basicType = Rank(right) > Rank(left) ? right.op.type : left.op.type;
  // An untyped constant or a register on the left takes the other side's type. Rank alone would
  // not do this for an enumeration, which also ranks 0 and would lose the tie.
  if (left.op.type == kTypeUntyped || left.op.type == kTypeRegister) basicType = right.op.type;
  // The register code means "a register named by the item", which a computed value no longer is.
  if (basicType == kTypeRegister) basicType = kTypeUntyped;
  Item result;
  switch (code) {
    case '+':
    case '-': {
      bool lp = IsPointerLike(lcls), rp = IsPointerLike(rcls);
      // Two addresses are refused for both codes, so one pointer cannot be subtracted from another
      // either.
      if ((lp || IsStructClass(lcls)) && (rp || IsStructClass(rcls))) return SetExprError(550), false;
      if (IsStructClass(lcls)) return SetExprError(551), false;
      if (IsStructClass(rcls)) return SetExprError(552), false;
      if (code == '-' && !IsSimpleClass(rcls)) return SetExprError(1111), false;
      if (lp) {
        // The number is scaled, not the address: a pointer to a 4-byte long at 0x1000 plus 2 gives
        // 0x1008.
        r *= StepSize(left);
        result = Plain(code == '+' ? l + r : l - r, left.op.type, left.op.what);
      } else if (rp) {
        l *= StepSize(right);
        result = Plain(l + r, right.op.type, right.op.what);
      } else {
        result = Plain(code == '+' ? l + r : l - r, basicType);
      }
      break;
    }
    case '*':
    case '/':
    case '%': {
      if (code != '*' && r == 0) {
        // In a watch, a zero divisor shows the left operand instead of ending in an error.
        if (mode == kModeWatch) {
          result = Plain(l, left.op.type, left.op.what);
          break;
        }
        return SetExprError(code == '/' ? 446 : 447), false;
      }
      double v = code == '*' ? l * r : code == '/' ? l / r : static_cast<double>(ToInt(l) % ToInt(r));
      if (code == '%' && ToInt(r) == -1) v = 0;  // INT_MIN % -1 would trap
      if (IsPointerLike(lcls)) result = Plain(v, left.op.type, left.op.what);
      else if (IsPointerLike(rcls)) result = Plain(v, right.op.type, right.op.what);
      else result = Plain(v, basicType);
      break;
    }
    case '1':
    case '2': {
      // The count stays 64 bits wide for the range test, since shifting a 32-bit value by 32 or
      // more is undefined in C++. A left shift out of range gives 0; a right shift uses 31 and
      // leaves only the sign, so -8 by 40 gives -1.
      int64_t count = DoubleToInt64(std::trunc(r));
      uint32_t value = static_cast<uint32_t>(ToInt(l));
      double v;
      if (code == '1') v = (count < 0 || count >= 32) ? 0 : static_cast<double>(static_cast<int32_t>(value << count));
      else v = static_cast<double>(static_cast<int32_t>(value) >> ((count < 0 || count >= 32) ? 31 : count));
      result = code == '1' ? Plain(v, left.op.type, left.op.what) : Plain(v, right.op.type, right.op.what);
      break;
    }
    case '&':
    case '^':
    case 'I': {
      // One simple operand is enough, so an address can be masked with a number.
      if (!IsSimpleClass(lcls) && !IsSimpleClass(rcls)) return SetExprError(560), false;
      int32_t a = ToInt(l), b = ToInt(r);
      double v = code == '&' ? (a & b) : code == '^' ? (a ^ b) : (a | b);
      bool leftUntyped = left.op.type == kTypeUntyped || left.op.type == kTypeRegister;
      result = leftUntyped ? Plain(v, right.op.type == kTypeRegister ? kTypeUntyped : right.op.type)
                           : Plain(v, left.op.type, left.op.what);
      break;
    }
    // Both operands were loaded above, so an error on the right side is reported even when the
    // left side already decides the result.
    case '5':
      result = Plain((l != 0 && r != 0) ? 1 : 0, kTypeUntyped);
      break;
    case '6':
      result = Plain((l != 0 || r != 0) ? 1 : 0, kTypeUntyped);
      break;
    default: {  // comparisons
      // Numbers and addresses may be mixed freely; structures are refused.
      bool ls = IsSimpleClass(lcls), rs = IsSimpleClass(rcls);
      bool lp = IsPointerLike(lcls), rp = IsPointerLike(rcls);
      if (!((ls || lp) && (rs || rp))) return SetExprError(555), false;
      bool v = code == '<' ? l < r : code == '3' ? l <= r : code == '>' ? l > r : code == '4' ? l >= r
               : code == '7' ? l == r : l != r;
      result = Plain(v ? 1 : 0, kTypeUntyped);
      break;
    }
  }
  left = result;
  return true;
}

}  // namespace expr
