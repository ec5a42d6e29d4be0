// Types of a HI-CROSS load: the base types created at every load, new type numbers from
// 10, the type strings of objects and members (GenType) and the structure records of an
// object file. Type records are made in the program through DO_X; the plug-in keeps only
// the handle of each number it made. A type string is walked with a depth limit, so a
// string of nothing but "*" or "[" cannot recurse without end.
// Deliberately left out: enumerations, ranges and sets (they stay "undefined").
#include "plugin/vetra_internal.h"

namespace vetra {
namespace {

// Gen adds one for each '*' or '[' it enters. Past 64 it returns 0, so the innermost target
// becomes "undefined" while the pointers and arrays around it are still made.
constexpr int kMaxTypeDepth = 64;
constexpr int32_t kClassPointer = 4, kClassAlias = 5, kClassStruct = 8, kClassArray = 10;
constexpr int32_t kClassField = 11, kClassBitField = 12;

intptr_t P(const char* p) { return reinterpret_cast<intptr_t>(p); }

// The table is indexed by type number and grows on demand. Gaps are filled with 0, which
// TypeHandle reads as "no handle known".
void Remember(int32_t number, int32_t handle) {
  auto& h = St().typeHandles;
  if (number < 0) return;
  if (static_cast<size_t>(number) >= h.size()) h.resize(static_cast<size_t>(number) + 1, 0);
  h[static_cast<size_t>(number)] = handle;
}

int32_t Gen(const char* s, int depth);

// "/name/" in front of a type string: returns the name and moves s behind it.
std::string NamePrefix(const char*& s) {
  if (*s != '/') return "";
  const char* end = s + 1;
  while (*end != '\0' && *end != '/') ++end;
  // Without a closing '/', s stays where it was; Gen then meets the '/' itself, which has no case,
  // and returns 0.
  if (*end != '/') return "";
  std::string name(s + 1, end);
  s = end + 1;
  return name;
}

// The first name found wins: once named is set, later strings that refer to the same structure
// under another name change nothing. Alias and record both receive the name.
void NameStruct(StructInfo& info, const std::string& name) {
  if (name.empty() || info.named) return;
  info.named = true;
  DoX(kSetTypeName, TypeHandle(info.alias), P(name.c_str()));
  DoX(kSetTypeName, TypeHandle(info.record), P(name.c_str()));
}

// Returns a type number, not a handle; callers pass it through TypeHandle where an operation wants
// a handle. Numbers 1 to 9 are the base types in the order of kNames in LoadBaseTypes, so the two
// lists must change together.
int32_t Gen(const char* s, int depth) {
  const std::string name = NamePrefix(s);
  if (depth > kMaxTypeDepth) return 0;
  switch (*s) {
    case 'c': return 1;
    case 'C': case 'b': return 2;
    case 'i': case 's': return 3;
    case 'I': case 'w': return 4;
    case 'l': return 5;
    case 'L': case 'W': return 6;
    case 'f': return 7;
    case 'd': case 'D': return 8;
    case 'v': return 9;
    case '*': {
      const char* rest = s + 1;
      const char* target = rest;
      // Only the copy target moves past the name, to see whether '(' follows. rest keeps the
      // prefix, because the recursive call needs it to name the pointed type.
      NamePrefix(target);
      const int32_t size = *target == '(' ? St().functionPointerSize : St().dataPointerSize;
      // The target comes first, so inner types get the lower numbers: with 10 as the next number,
      // "**c" makes 10 for the pointer to char and 11 for the outer pointer.
      const int32_t pointed = Gen(rest, depth + 1);
      const int32_t number = NewType(name.c_str());
      const int32_t t = TypeHandle(number);
      DoX(kSetTypeClass, t, kClassPointer);
      DoX(kSetTypeValue, t, size);
      DoX(kSetTypeExtVal, t, size);
      DoX(kSetTypeType, t, TypeHandle(pointed));
      return number;
    }
    case '[': {
      const char* p = s + 1;
      // Each FE_GetTNum call moves p on, so the three reads must stay in this order, the unused
      // second one included; the element's type string starts right behind them.
      const int32_t count = FE_GetTNum(p);
      FE_GetTNum(p);
      const int32_t elementSize = FE_GetTNum(p);
      const int32_t element = Gen(p, depth + 1);
      const int32_t number = NewType(name.c_str());
      const int32_t t = TypeHandle(number);
      DoX(kSetTypeClass, t, kClassArray);
      DoX(kSetTypeExtVal, t, count);
      // The total size in bytes: 10 elements of 2 bytes give 20. Multiplying unsigned makes an
      // oversized product wrap instead of being a signed overflow.
      DoX(kSetTypeValue, t, static_cast<int32_t>(static_cast<uint32_t>(count) * static_cast<uint32_t>(elementSize)));
      DoX(kSetTypeType, t, TypeHandle(element));
      return number;
    }
    case 'X': case 'U': {
      const char* p = s + 1;
      // The number is a zero-based index into the structures LoadStructs made for the current
      // object file. An index outside that list gives "undefined".
      const int32_t i = FE_GetTNum(p);
      auto& structs = St().structs;
      if (i < 0 || static_cast<size_t>(i) >= structs.size()) return 0;
      NameStruct(structs[static_cast<size_t>(i)], name);
      return structs[static_cast<size_t>(i)].alias;
    }
    default: return 0;
  }
}

}  // namespace

void LoadBaseTypes() {
  static const char* const kNames[10] = {"undefined", "char",          "unsigned char", "int",    "unsigned int",
                                         "long",      "unsigned long", "float",         "double", "void"};
  for (int32_t n = 0; n < 10; ++n) {
    const int32_t t = D_CreateType(n, kNames[n]);
    Remember(n, t);
    DoX(kSetTypeFlag, t, n);
    DoX(kSetTypeClass, t, 0);
  }
}

int32_t GetNewTypeId() { return St().nextType++; }

// Falls back to asking the program when the table has no entry or holds 0, as after a D_CreateType
// call that returned 0.
int32_t TypeHandle(int32_t number) {
  const auto& h = St().typeHandles;
  if (number >= 0 && static_cast<size_t>(number) < h.size() && h[static_cast<size_t>(number)] != 0) {
    return h[static_cast<size_t>(number)];
  }
  return DoX(kCheckForType, number);
}

int32_t NewType(const char* name) {
  const int32_t number = GetNewTypeId();
  Remember(number, D_CreateType(number, name));
  return number;
}

int32_t GenType(const char* typeString) { return Gen(typeString, 0); }

// Moves s and does not put it back, on success or failure; the caller restores the position it
// still needs.
bool LoadStructs(Stream& s, size_t position) {
  VetraState& st = St();
  // Structure indexes count within one object file, so entries from the previous unit must not
  // remain.
  st.structs.clear();
  if (!Seek(s, position)) return FormatError();
  if (!CheckTag(s, 'X')) return false;
  const int32_t count = FE_GetSNum(s);
  // The records first, so that a member may name any structure of the file.
  for (int32_t i = 0; i < count && static_cast<size_t>(i) < s.size - s.pos; ++i) {
    StructInfo info;
    info.alias = NewType("");
    info.record = NewType("");
    DoX(kSetTypeClass, TypeHandle(info.alias), kClassAlias);
    DoX(kSetTypeClass, TypeHandle(info.record), kClassStruct);
    // Type strings refer to the alias, and the alias leads to the record that carries the members.
    DoX(kSetTypeType, TypeHandle(info.alias), TypeHandle(info.record));
    st.structs.push_back(info);
  }
  // The loop runs over a copy, while GenType may set named in the state's own list. Alias and
  // record no longer change by then, so the copied numbers stay valid.
  for (const StructInfo& info : std::vector<StructInfo>(st.structs)) {
    if (!CheckTag(s, 'S')) return false;
    FE_SkipNum(s);
    const int32_t members = FE_GetSNum(s);
    // Members form a chain: the first hangs on the record, the next on the member before it. For
    // members a and b the links are record to a, then a to b.
    int32_t previous = TypeHandle(info.record);
    bool first = true;
    uint32_t size = 0;
    for (int32_t m = 0; m < members; ++m) {
      const std::string name = FE_GetName(s);
      const int kind = GetByte(s);
      const int32_t offset = FE_GetLNum(s);
      const int32_t memberSize = FE_GetLNum(s);
      int32_t width = 0, bit = 0;
      if (kind == 'B') {
        width = FE_GetSNum(s);
        bit = FE_GetSNum(s);
      }
      const std::string typeString = FE_GetName(s);
      FE_SkipNum(s);
      // Tested before the kind, so that data cut off in mid-member is reported as an error and not
      // taken for the end of the structures.
      if (s.bad) return FormatError();
      if (kind != 'F' && kind != 'B') return true;  // another kind ends the structures
      const int32_t number = NewType(name.c_str());
      const int32_t t = TypeHandle(number);
      if (kind == 'F') {
        DoX(kSetTypeClass, t, kClassField);
        DoX(kSetTypeType, t, TypeHandle(GenType(typeString.c_str())));
        DoX(kSetTypeValue, t, offset);
      } else {
        DoX(kSetTypeClass, t, kClassBitField);
        DoX(kSetTypeType, t, TypeHandle(GenType(typeString.c_str())));
        // A bit field's value counts in bits from the start of the structure: offset 2 and bit 3
        // give 19.
        DoX(kSetTypeValue, t, static_cast<int32_t>(static_cast<uint32_t>(offset) * 8u + static_cast<uint32_t>(bit)));
        DoX(kSetTypeExtVal, t, width);
      }
      DoX(kSetTypeMember, previous, t);
      previous = t;
      first = false;
      // The member read last sets the size: offset 4 and size 2 give 6. With no members, the
      // record's value is not set at all.
      size = static_cast<uint32_t>(offset) + static_cast<uint32_t>(memberSize);
    }
    if (!first) DoX(kSetTypeValue, TypeHandle(info.record), static_cast<int32_t>(size));
  }
  return true;
}

}  // namespace vetra
