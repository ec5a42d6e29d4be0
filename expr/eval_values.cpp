// Values of the evaluator's operands: the type helpers (aliases and typedefs passed
// through, small codes mapped to classes), type sizes, and loading and storing a value of a
// given type in target memory or a register. Reads use the data space while the target is
// halted and the pod bus while it runs, so a running program can be watched; writes always
// go to data memory.
// Left out: the register variables of other processor families (on this CPU16 build they
// have no register and read as 0).
#include <cstring>

#include "expr/eval_internal.h"
#include "expr/double_cast.h"
#include "symbols/types.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_memory.h"

namespace expr {

namespace {
// These numbers are the class codes returned by GetTypeClass; eval_ops.cpp tests the same values
// directly.
constexpr int kClassBasic = 0, kClassEnum = 2, kClassArray = 3, kClassPointer = 4, kClassAlias = 5,
              kClassSubrange = 6, kClassTypedef = 7, kClassStruct = 8, kClassUnion = 9, kClassArray2 = 10,
              kClassBitField = 12;
}

// Follows the chain until a type of another class, a small code or a missing target is reached. In
// the last case the alias or typedef itself is returned, so callers can still meet those classes.
// The guard ends a chain that refers back to itself.
uint32_t ResolveType(uint32_t type) {
  for (int guard = 0; guard < 64 && !IsSmallType(type); ++guard) {
    int cls = symbols::GetTypeClass(type);
    if (cls != kClassAlias && cls != kClassTypedef) break;
    uint32_t next = symbols::GetTypeType(type, 0);
    if (next == 0) break;
    type = next;
  }
  return type;
}

int TypeClassOf(uint32_t type) {
  // Address-of results and strings count as pointers, which gives them pointer arithmetic and
  // comparisons; the remaining small codes behave as basic types.
  if (IsSmallType(type)) return (type == kTypeAddressOf || type == kTypeString) ? kClassPointer : kClassBasic;
  return symbols::GetTypeClass(ResolveType(type));
}

// The class is not tested here, so callers that need a basic type check TypeClassOf first, as Rank
// does.
int BasicKindOf(uint32_t type) {
  if (IsSmallType(type)) return type == kTypeFloat ? 8 : 0;
  return symbols::GetTypeFlag(ResolveType(type));
}

bool IsSignedKind(int kind) { return kind == 1 || kind == 3 || kind == 5; }

uint8_t EvalSpace() { return target::TargetInBdm() ? 1 : 6; }

// Size in bytes, 0 when it is not known. Callers that divide by it or step by it have to expect 0.
int SizeOfType(uint32_t type) {
  if (IsSmallType(type)) return type == kTypeFloat ? 8 : (type == kTypeUntyped ? 2 : 0);
  // Indexed by basic kind: 1 and 2 take one byte, 3 and 4 two, 5 to 7 four, and 8 eight.
  static const int kBasic[] = {2, 1, 1, 2, 2, 4, 4, 4, 8};
  for (int guard = 0; guard < 64 && type != 0; ++guard) {
    int cls = symbols::GetTypeClass(type);
    switch (cls) {
      case kClassBasic: {
        int kind = symbols::GetTypeFlag(type);
        return kind >= 0 && kind <= 8 ? kBasic[kind] : 0;
      }
      case kClassArray:
      case kClassArray2:
      case kClassStruct:
      case kClassUnion:
        return static_cast<int>(symbols::GetTypeValue(type));
      case kClassPointer:
        return symbols::GetFlagSize(type);
      case kClassTypedef:
      case kClassBitField:
        // A typedef or bit field has the size of the type below it, so the loop goes round again
        // with that type.
        type = symbols::GetTypeType(type, 1);
        break;
      case kClassAlias: {
        uint32_t to = ResolveType(type);
        int c = to ? symbols::GetTypeClass(to) : -1;
        return (c == kClassStruct || c == kClassUnion) ? static_cast<int>(symbols::GetTypeValue(to)) : 0;
      }
      default:
        return 0;
    }
  }
  return 0;
}

// Everything not marked as 4 bytes counts as a 2-byte pointer. LoadValue and StoreValue both ask
// here, so a pointer is read and written at the same width.
int PointerSize(uint32_t type) {
  if (IsSmallType(type)) return 4;
  return symbols::GetFlagSize(ResolveType(type)) == 4 ? 4 : 2;
}

uint32_t TargetTypeOf(const Item& item) {
  uint32_t t = item.op.type;
  if (t == kTypeAddressOf) return item.op.what;
  if (IsSmallType(t)) return 0;
  // Resolved twice: first to get from a typedef to the pointer or array, then to get from its
  // target's name to the real type.
  return ResolveType(symbols::GetTypeType(ResolveType(t), 0));
}

uint32_t ElementSizeOf(uint32_t type) {
  if (type == kTypeString) return 1;
  int cls = TypeClassOf(type);
  if (cls == kClassArray || cls == kClassArray2) {
    uint32_t r = ResolveType(type);
    uint32_t count = symbols::GetTypeExtVal(r);
    // The type value is the array's total size in bytes, so 20 bytes with 5 elements give 4. An
    // element count of 0 gives 0 instead of a division by zero.
    return count ? symbols::GetTypeValue(r) / count : 0;
  }
  return 0;
}

// The type value is the number of the field's last bit, counted from the most significant bit.
// Value 10 with width 3 covers bits 8 to 10 of the long, so shift is 21. Value 1 with width 3
// would begin at bit -1, in the long before, and is refused. The outputs are filled in either
// case, so use them only after true.
bool BitFieldGeometry(uint32_t type, int* shift, int* width, int* position) {
  uint32_t r = ResolveType(type);
  uint32_t last = symbols::GetTypeValue(r) % 32;
  int w = static_cast<int>(symbols::GetTypeExtVal(r));
  *width = w;
  *position = static_cast<int>(last);
  *shift = 31 - static_cast<int>(last);
  return w >= 1 && w <= 32 && static_cast<int>(last) - w + 1 >= 0;
}

// Byte offset of the 32-bit long that holds the field: bit 37 lies in the second long, offset 4.
// LoadValue and StoreValue do not add it, so the item's address must already include it.
uint32_t BitFieldWordOffset(uint32_t type) { return (symbols::GetTypeValue(ResolveType(type)) / 32) * 4; }

namespace {

// An enumeration is read and written at its type's size (1, 2 or 4 bytes), as a signed value.
int EnumKind(uint32_t type) {
  switch (symbols::GetTypeValue(type)) {
    case 1: return 1;
    case 2: return 3;
    default: return 5;
  }
}

// A failed read gives 0, so callers cannot tell it from memory that holds 0. LoadBasic treats
// bytes and words the same way.
uint32_t ReadLong(uint8_t space, uint32_t address) {
  uint32_t v = 0;
  if (!target::ReadTargetLong(space, address, &v)) v = 0;
  return v;
}

double LoadBasic(int kind, uint32_t address, uint8_t space) {
  switch (kind) {
    case 1:
    case 2: {
      uint8_t b = 0;
      if (!target::ReadTargetByte(space, address, &b)) b = 0;
      // The kind decides the sign: a byte 0xFF is -1 as kind 1 and 255 as kind 2.
      return kind == 1 ? static_cast<double>(static_cast<int8_t>(b)) : b;
    }
    case 3:
    case 4: {
      uint16_t w = 0;
      if (!target::ReadTargetWord(space, address, &w)) w = 0;
      return kind == 3 ? static_cast<double>(static_cast<int16_t>(w)) : w;
    }
    case 7: {
      uint32_t bits = ReadLong(space, address);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case 8: {
      // The high half lies at the lower address; StoreBasic writes the halves in the same order.
      uint64_t bits = (static_cast<uint64_t>(ReadLong(space, address)) << 32) | ReadLong(space, address + 4);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    case 6:
      return ReadLong(space, address);
    default:
      return static_cast<int32_t>(ReadLong(space, address));
  }
}

}  // namespace

// Gives the number behind an item. A computed value is returned as it is, a register is read by
// the name in the item's text, and otherwise the item's value is the address to read. The register
// test has to come before the address is used, since a register has none.
double LoadValue(const Item& item, int* error) {
  if (!item.op.lvalue) return item.value;
  if (item.op.type == kTypeRegister) return static_cast<double>(target::GetRegister(item.text.c_str()));
  if (item.symClass == 0x40) return 0;
  uint32_t address = static_cast<uint32_t>(DoubleToInt64(item.value));
  // Asked once per load, so both halves of a double are read through the same space.
  uint8_t space = EvalSpace();
  uint32_t type = ResolveType(item.op.type);
  if (IsSmallType(type)) return LoadBasic(BasicKindOf(type), address, space);
  // Goes round again only for a subrange, which is read as its base type; the guard ends a chain
  // of subranges that never reaches another class.
  for (int guard = 0; guard < 16; ++guard) {
    int cls = symbols::GetTypeClass(type);
    if (cls == kClassSubrange) {
      uint32_t base = symbols::GetTypeType(type, 1);
      // Without a base type the subrange's own size code says how it is stored.
      if (base == 0) return LoadBasic(symbols::GetTypeFlag(type), address, space);
      type = ResolveType(base);
      continue;
    }
    if (cls == kClassBasic) return LoadBasic(symbols::GetTypeFlag(type), address, space);
    if (cls == kClassEnum) return LoadBasic(EnumKind(type), address, space);
    if (cls == kClassPointer) {
      // Pointers are read unsigned, so high addresses do not turn negative.
      if (PointerSize(type) == 4) return ReadLong(space, address);
      uint16_t w = 0;
      if (!target::ReadTargetWord(space, address, &w)) w = 0;
      return w;
    }
    if (cls == kClassBitField) {
      int shift, width, position;
      if (!BitFieldGeometry(type, &shift, &width, &position)) {
        if (error && *error == 0) *error = 2001;
        return 0;
      }
      uint32_t word = ReadLong(space, address);
      // Width 32 has its own case because shifting a 32-bit value by 32 is undefined.
      uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
      uint32_t v = (word >> shift) & mask;
      int baseKind = BasicKindOf(symbols::GetTypeType(type, 1));
      // Extends the sign of a signed field: with width 3, binary 101 has its top bit set and
      // becomes -3. A field of 32 bits already has its sign in place.
      if (IsSignedKind(baseKind) && width < 32 && (v & (1u << (width - 1)))) v |= ~mask;
      return IsSignedKind(baseKind) ? static_cast<double>(static_cast<int32_t>(v)) : v;
    }
    break;
  }
  // Arrays and structures end here and give their address, which pointer arithmetic and assignment
  // to pointers rely on.
  return item.value;
}

namespace {

// Integer values are cut to the width of the target, so 300 written to a byte becomes 44. The
// result is 0, or the error code 116 for a kind that cannot be stored.
int StoreBasic(int kind, uint32_t address, double value) {
  const uint8_t space = 1;
  switch (kind) {
    case 1:
    case 2:
      target::WriteTargetByte(space, address, static_cast<uint8_t>(DoubleToInt64(value)));
      return 0;
    case 0:
    case 3:
    case 4:
      target::WriteTargetWord(space, address, static_cast<uint16_t>(DoubleToInt64(value)));
      return 0;
    case 7: {
      float f = DoubleToFloat(value);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      target::WriteTargetLong(space, address, bits);
      return 0;
    }
    case 8: {
      uint64_t bits;
      std::memcpy(&bits, &value, 8);
      target::WriteTargetLong(space, address, static_cast<uint32_t>(bits >> 32));
      target::WriteTargetLong(space, address + 4, static_cast<uint32_t>(bits));
      return 0;
    }
    case 5:
    case 6:
      target::WriteTargetLong(space, address, static_cast<uint32_t>(DoubleToInt64(value)));
      return 0;
    default:
      return 116;
  }
}

int StoreString(uint32_t address, const std::string& text) {
  // Runs one step past the text to write the closing zero, so "abc" takes 4 bytes. StoreValue
  // counts the same extra byte when it checks an array's size.
  for (size_t i = 0; i <= text.size(); ++i) {
    uint8_t c = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    target::WriteTargetByte(1, address + static_cast<uint32_t>(i), c);
  }
  return 0;
}

}  // namespace

// Writes to the object left describes and returns 0 or an error code, which the caller passes to
// SetExprError. With stringRight set, its text is stored and value is ignored.
int StoreValue(const Item& left, double value, const Item* stringRight) {
  if (!left.op.lvalue) return 115;
  if (left.op.type == kTypeAddressOf || left.op.type == kTypeString) return 1003;
  uint32_t type = ResolveType(left.op.type);
  int cls = TypeClassOf(type);
  if (stringRight) {
    uint32_t address = static_cast<uint32_t>(DoubleToInt64(left.value));
    uint32_t element = 0;
    if (cls == kClassArray || cls == kClassArray2 || cls == kClassPointer) element = TargetTypeOf(left);
    int kind = element && TypeClassOf(element) == kClassBasic ? BasicKindOf(element) : -1;
    // Text goes only into arrays of, or through pointers to, the one-byte kinds 1 and 2.
    if (kind != 1 && kind != 2) return 9;
    if (cls == kClassPointer) {
      int err = 0;
      // For a pointer the text goes to where it points, so its contents replace its own address.
      // An array takes the text in place.
      address = static_cast<uint32_t>(DoubleToInt64(LoadValue(left, &err)));
    } else if (stringRight->text.size() + 1 > symbols::GetTypeValue(type)) {
      // A text longer than the array would overwrite whatever lies behind it.
      return 9;
    }
    return StoreString(address, stringRight->text);
  }
  if (left.op.type == kTypeRegister) {
    uint32_t v = static_cast<uint32_t>(DoubleToInt64(value));
    // The register call takes the value as a low and a high 16-bit half.
    target::SetRegister(left.text.c_str(), static_cast<uint16_t>(v), static_cast<uint16_t>(v >> 16), 0);
    return 0;
  }
  // Accepted without an error and without a write, matching LoadValue, which reads such items as
  // 0.
  if (left.symClass == 0x40) return 0;
  if (cls == kClassArray || cls == kClassArray2 || cls == kClassStruct || cls == kClassUnion) return 1002;
  uint32_t address = static_cast<uint32_t>(DoubleToInt64(left.value));
  if (IsSmallType(type)) return StoreBasic(BasicKindOf(type), address, value);
  if (cls == kClassPointer) {
    uint32_t v = static_cast<uint32_t>(DoubleToInt64(value));
    if (PointerSize(type) == 4)
      target::WriteTargetLong(1, address, v);
    else
      target::WriteTargetWord(1, address, static_cast<uint16_t>(v));
    return 0;
  }
  if (cls == kClassBitField) {
    int shift, width, position;
    if (!BitFieldGeometry(type, &shift, &width, &position)) return 2001;
    uint32_t word = 0;
    // The whole long is read first because the field shares it with its neighbours, whose bits
    // must be written back unchanged.
    target::ReadTargetLong(1, address, &word);
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
    // Masked before it is shifted, so a value too large for the field cannot spill into the
    // neighbouring bits: 9 in a 3-bit field becomes 1.
    uint32_t v = static_cast<uint32_t>(DoubleToInt64(value)) & mask;
    word = (word & ~(mask << shift)) | (v << shift);
    target::WriteTargetLong(1, address, word);
    return 0;
  }
  if (cls == kClassSubrange) {
    double low = static_cast<int32_t>(symbols::GetTypeValue(type));
    double high = static_cast<int32_t>(symbols::GetTypeExtVal(type));
    // Both limits are allowed values, and the test comes before the write, so a value out of range
    // leaves memory as it was.
    if (value < low || value > high) return 33;
    uint32_t base = ResolveType(symbols::GetTypeType(type, 1));
    return StoreBasic(base ? BasicKindOf(base) : 5, address, value);
  }
  if (cls == kClassEnum) return StoreBasic(EnumKind(type), address, value);
  if (cls == kClassBasic) return StoreBasic(symbols::GetTypeFlag(type), address, value);
  return 116;
}

}  // namespace expr
