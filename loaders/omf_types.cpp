// The Intel OMF reader's types: type references and numeric and string leaves, the
// predefined types 0-12, and the type-definition record with its leaves (lists, procedures,
// structures, arrays, pointers, enumerations and bit fields). Defined types are numbered
// from 32 in the order of their definitions; members, enumerators, aliases, inline
// definitions and the pointers made for symbols take numbers from a counter starting at
// 0x80000000, so the two ranges never meet.
// Deliberately left out: the records around the types (omf.cpp).
#include "expr/expr.h"
#include "loaders/omf_internal.h"
#include "symbols/types.h"

namespace loaders::omf {

namespace {

// Base type of each predefined reference 0-12.
constexpr uint32_t kPredefinedBase[13] = {9, 2, 4, 6, 9, 1, 3, 5, 7, 2, 4, 6, 9};

ElementHandle NewType(uint32_t number, const std::string& name, int typeClass) {
  ElementHandle t = symbols::CreateType(number, name.c_str());
  if (t) symbols::SetTypeClass(t, typeClass);
  return t;
}

uint32_t NextCounter() { return St().counter++; }

bool EndFollows() {
  uint8_t b = 0;
  return PeekByte(&b) && (b & 0x7F) == kLeafEnd;
}

// A type by its index: predefined below 32, else the defined type (a forward reference
// creates its record).
ElementHandle TypeFor(uint32_t index) {
  if (index < 32) return Predefined(index);
  return symbols::CreateType(index, "");
}

int TypeSize(ElementHandle type) { return type ? expr::SizeOfType(type) : 0; }

void ClearLists() {
  State& s = St();
  s.haveList1 = s.haveList2 = false;
  s.list1.clear();
  s.list2.clear();
}

// "m": a bit field, numbered as given; with a name an alias of that name holds it.
ElementHandle BitField(uint32_t number) {
  if (EndFollows()) return NewType(number, "", 12);
  uint32_t a = 0, b = 0;
  std::string name;
  if (!Numeric(&a) || !Numeric(&b)) return 0;
  if (!EndFollows() && !StringLeaf(&name)) return 0;
  ElementHandle field = 0, result = 0;
  if (!name.empty()) {
    field = NewType(NextCounter(), "", 12);
    result = NewType(number, name, 5);
    if (result) symbols::SetTypeType(result, field);
  } else {
    field = result = NewType(number, "", 12);
  }
  if (field) {
    symbols::SetTypeValue(field, a);
    symbols::SetTypeExtVal(field, b);
  }
  return result;
}

// "\\": the items up to the "j" that ends it, remembered as list 1, then list 2.
void List() {
  State& s = St();
  std::vector<ListItem> items;
  uint8_t b = 0;
  while (s.ok && PeekByte(&b) && (b & 0x7F) != kLeafEnd) {
    ListItem item;
    const int leaf = b & 0x7F;
    if (leaf == kLeafString) {
      item.kind = ListItem::String;
      if (!StringLeaf(&item.text)) return;
    } else if (leaf == kLeafIndex) {
      ++s.at;
      item.kind = ListItem::Index;
      if (!Index(&item.value)) {
        Short();
        return;
      }
    } else if (leaf <= kLeafSigned) {
      item.kind = ListItem::Number;
      if (!Numeric(&item.value)) return;
    } else {
      Fail("\nUnknown type leaf %X, file position %lx", b, Here());
      return;
    }
    items.push_back(std::move(item));
  }
  if (!s.haveList1) {
    s.list1 = std::move(items);
    s.haveList1 = true;
  } else if (!s.haveList2) {
    s.list2 = std::move(items);
    s.haveList2 = true;
  } else {
    s.list1 = std::move(s.list2);
    s.list2 = std::move(items);
  }
}

// "[": a procedure type; its value is the parameter count.
void Procedure() {
  State& s = St();
  if (EndFollows()) {
    NewType(s.current, "", 14);
    return;
  }
  const long at = Here() - 1;
  ElementHandle returnType = 0, unused = 0;
  uint32_t count = 0;
  if (!TypeRef(&returnType) || !Numeric(&count)) return;
  if (count) {
    if (!s.haveList1) {
      Fail("\ninvalid type leaf in procedure, file position %lx", at);
      return;
    }
    if (!TypeRef(&unused)) return;
  }
  ElementHandle t = NewType(s.current, "", 14);
  if (t) {
    symbols::SetTypeType(t, returnType);
    symbols::SetTypeValue(t, count);
  }
  ClearLists();
}

// "]" or "k": a structure; list 1 holds the member types, list 2 the member names.
void Structure() {
  State& s = St();
  if (EndFollows()) return;
  const long at = Here() - 1;
  uint32_t size = 0, n = 0;
  if (!Numeric(&size) || !Numeric(&n)) return;
  if (!s.haveList1 || !s.haveList2 || s.list1.size() < n || s.list2.size() < n) {
    Fail("\ninvalid type leaf in structure record, file position %lx", at);
    return;
  }
  ElementHandle unused = 0;
  if (!TypeRef(&unused) || !TypeRef(&unused)) return;
  std::string tag;
  if (!EndFollows() && !StringLeaf(&tag)) return;
  ElementHandle structure = 0;
  if (!tag.empty()) {
    structure = NewType(NextCounter(), "", 8);
    ElementHandle alias = NewType(s.current, tag, 5);
    if (alias) symbols::SetTypeType(alias, structure);
  } else {
    structure = NewType(s.current, "", 8);
  }
  if (!structure) return;
  symbols::SetTypeValue(structure, size);
  uint32_t offset = 0;
  ElementHandle previous = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const ListItem& typeItem = s.list1[i];
    const ListItem& nameItem = s.list2[i];
    ElementHandle memberType = typeItem.kind == ListItem::Index ? TypeFor(typeItem.value) : 0;
    ElementHandle member = NewType(NextCounter(), nameItem.kind == ListItem::String ? nameItem.text : "", 11);
    if (!member) continue;
    symbols::SetTypeType(member, memberType);
    symbols::SetTypeValue(member, offset);
    // A pointer to the structure being defined could not name it yet.
    if (memberType && symbols::GetTypeClass(memberType) == 4 && !symbols::GetTypeType(memberType, 0))
      symbols::SetTypeType(memberType, structure);
    offset += static_cast<uint32_t>(TypeSize(memberType));
    symbols::SetTypeMember(previous ? previous : structure, member);
    previous = member;
  }
  ClearLists();
}

// "^": an array of the element type; the value is the total size.
void Array() {
  State& s = St();
  if (EndFollows()) {
    NewType(s.current, "", 10);
    return;
  }
  const long at = Here() - 1;
  uint32_t total = 0;
  ElementHandle element = 0;
  if (!Numeric(&total) || !TypeRef(&element)) return;
  const int elementSize = TypeSize(element);
  if (elementSize <= 0) {
    Fail("\nzero length for type in array type record, file position %lx", at);
    return;
  }
  ElementHandle t = NewType(s.current, "", 10);
  if (!t) return;
  symbols::SetTypeType(t, element);
  symbols::SetTypeValue(t, total);
  symbols::SetTypeExtVal(t, total / static_cast<uint32_t>(elementSize));
}

// "c": a pointer; a defined target must exist already (a pointer to the structure being
// defined is completed by the structure).
void Pointer() {
  State& s = St();
  uint8_t size = 0, leaf = 0;
  if (!Byte(&size) || !PeekByte(&leaf)) {
    Short();
    return;
  }
  ElementHandle target = 0;
  if (leaf == kLeafIndex) {
    ++s.at;
    uint32_t index = 0;
    if (!Index(&index)) {
      Short();
      return;
    }
    target = index < 32 ? Predefined(index) : symbols::FindType(index);
  } else if (!TypeRef(&target)) {
    return;
  }
  ElementHandle t = NewType(s.current, "", 4);
  if (!t) return;
  symbols::SetTypeType(t, target);
  symbols::SetTypeFlag(t, size == 2 ? 4 : 6);
}

// "l": an enumeration; list 1 holds the enumerator names, list 2 their values.
void Enumeration() {
  State& s = St();
  if (EndFollows()) {
    NewType(s.current, "", 2);
    return;
  }
  const long at = Here() - 1;
  uint32_t unusedNumber = 0;
  uint8_t mark = 0;
  if (!Numeric(&unusedNumber)) return;
  if (!Byte(&mark)) {
    Short();
    return;
  }
  if ((mark & 0x7F) != kLeafEnumMark) {
    Fail("\ninvalid leaf in enumreation type definition record, file position %lx", Here() - 1);
    return;
  }
  std::string tag;
  if (!StringLeaf(&tag)) return;
  if (!s.haveList1) {
    Fail("\ninvalid type leaf in enumeration record, file position %lx", at);
    return;
  }
  ElementHandle unused = 0;
  if (!TypeRef(&unused) || !TypeRef(&unused) || !Numeric(&unusedNumber)) return;
  ElementHandle enumeration = 0;
  if (!tag.empty()) {
    enumeration = NewType(NextCounter(), "", 2);
    ElementHandle alias = NewType(s.current, tag, 5);
    if (alias) symbols::SetTypeType(alias, enumeration);
  } else {
    enumeration = NewType(s.current, "", 2);
  }
  if (!enumeration) return;
  ElementHandle previous = 0;
  for (size_t i = 0; i < s.list1.size(); ++i) {
    const ListItem& nameItem = s.list1[i];
    uint32_t value = static_cast<uint32_t>(i);
    if (s.haveList2 && i < s.list2.size() && s.list2[i].kind == ListItem::Number) value = s.list2[i].value;
    ElementHandle e = NewType(NextCounter(), nameItem.kind == ListItem::String ? nameItem.text : "", 13);
    if (!e) continue;
    symbols::SetTypeValue(e, value);
    symbols::SetTypeMember(previous ? previous : enumeration, e);
    previous = e;
  }
  ClearLists();
}

}  // namespace

ElementHandle Predefined(uint32_t reference) {
  if (reference > 12) return 0;
  State& s = St();
  const uint32_t base = kPredefinedBase[reference];
  if (s.predefinedMask & (1u << base)) return symbols::FindType(base);
  char name[80] = {};
  int size = 0;
  symbols::GetBaseTypeName(base, name, &size);
  ElementHandle t = symbols::CreateType(base, name);
  if (!t) return 0;
  s.predefinedMask |= 1u << base;
  symbols::SetTypeClass(t, 0);
  symbols::SetTypeFlag(t, static_cast<int>(base));
  symbols::SetTypeValue(t, static_cast<uint32_t>(size));
  return t;
}

bool Numeric(uint32_t* value) {
  uint8_t raw = 0;
  if (!Byte(&raw)) return Short();
  // Leaf bytes are read with bit 7 cleared, as everywhere in the type records.
  const uint8_t b = raw & 0x7F;
  if (b < kLeafNone) {
    *value = b;
  } else if (b == kLeafNone) {
    *value = 0;
  } else if (b == kLeafWord || b == kLeafSigned) {
    uint32_t w = 0;
    if (!Word(&w)) return Short();
    *value = b == kLeafSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w))) : w;
  } else {
    // Another leaf where a number belongs stands for no number.
    *value = 0;
  }
  return true;
}

bool StringLeaf(std::string* text) {
  uint8_t leaf = 0;
  if (!Byte(&leaf)) return Short();
  if ((leaf & 0x7F) != kLeafString) {
    Fail("\ninvalid string leaf for type definition, file position %lx", Here() - 1);
    return false;
  }
  if (!Name(text)) return Short();
  return true;
}

bool TypeRef(ElementHandle* type) {
  uint8_t leaf = 0;
  *type = 0;
  if (!Byte(&leaf)) return Short();
  if (leaf == kLeafNone) return true;
  if (leaf == kLeafIndex) {
    uint32_t index = 0;
    if (!Index(&index)) return Short();
    *type = TypeFor(index);
    return true;
  }
  if (leaf == kLeafBitField) {
    *type = BitField(NextCounter());
    if (!St().ok) return false;
    if (EndFollows()) ++St().at;
    return true;
  }
  Fail("\ninvalid type index leaf for index, file position %lx", Here() - 1);
  return false;
}

void ReadTypeDefinitions() {
  State& s = St();
  while (s.ok && s.at < s.record.size()) {
    const long at = Here();
    uint8_t raw = 0;
    Byte(&raw);
    switch (raw & 0x7F) {
      case kLeafList: List(); break;
      case kLeafProcedure: Procedure(); break;
      case kLeafStructure:
      case kLeafStructureK: Structure(); break;
      case kLeafArray: Array(); break;
      case kLeafPointer: Pointer(); break;
      case kLeafEnumeration: Enumeration(); break;
      case kLeafBitField: BitField(s.current); break;
      case kLeafEnd: ++s.current; break;
      case 'a':
      case 'd': break;
      default: Fail("\nUnknown type leaf %X, file position %lx", raw, at); break;
    }
  }
}

}  // namespace loaders::omf
