// The type table. Type records are address-tree nodes keyed by type number; names live in
// string elements of their own so that a record keeps its fixed size.
// Left out: reading type descriptions (the loaders) and the dialog (type_list_dialog.cpp).
#include "symbols/types.h"

#include <cstdio>
#include <cstring>

#include "symbols/records.h"

namespace symbols {

TypeTableState& TypeTable() {
  static TypeTableState state;
  return state;
}

namespace {

std::string NameText(ElementHandle nameElement) {
  if (!nameElement) return {};
  LockedRecord r(nameElement);
  if (!r) return {};
  // The stored size includes the header, so what is left after the subtraction bounds the search
  // for the terminator. The text is returned as a copy, which stays valid after the lock ends.
  const uint16_t size = GetU16(r.data() + element::kSize);
  if (size <= kElementHeaderSize) return {};
  return std::string(r.str(kElementHeaderSize), strnlen(r.str(kElementHeaderSize), size - kElementHeaderSize));
}

void NameIfGiven(ElementHandle type, const char* name) {
  if (name && *name) SetTypeName(type, name);
}

// Returns 1 for failure and 0 for success, the reverse of SetField32, and the setters built on it
// return the same way. Width 8 stores the low byte, any other width 32 bits.
int SetOr1(ElementHandle type, int off, uint32_t v, int width) {
  LockedRecord r(type);
  if (!r) return 1;
  if (width == 8) {
    r.set8(off, static_cast<uint8_t>(v));
  } else {
    r.set32(off, v);
  }
  return 0;
}

}  // namespace

// Finds the type with this number or creates it, so repeated calls give the same handle. Low
// numbers already present are answered from the direct array. Others go through TreeInsert with a
// ready record, and if the number exists, that record is kept as the spare for the next call.
ElementHandle CreateType(uint32_t number, const char* name) {
  DbPumpMessages();
  TypeTableState& t = TypeTable();
  if (number < typ::kDirectCount && t.direct[number]) {
    NameIfGiven(t.direct[number], name);
    return t.direct[number];
  }
  ElementHandle h = t.spare;
  t.spare = 0;
  if (!h) h = NewElement(typ::kSize);
  if (!h) {
    DbErrorBox("Create Type failed\n%lX %s", static_cast<unsigned long>(number), name ? name : "");
    return 0;
  }
  {
    LockedRecord r(h);
    if (!r) {
      DbErrorBox("Create Type failed\n%lX %s", static_cast<unsigned long>(number), name ? name : "");
      return 0;
    }
    // A spare still carries what an earlier call wrote into it. Clearing starts at the tag and
    // leaves the bytes in front of it as they are.
    std::memset(r.data() + kRecordTag, 0, typ::kSize - kRecordTag);
    r.set8(kRecordTag, kTagType);
    r.set32(typ::kNumber, number);
  }
  ElementHandle node = h;
  // `node` goes in by address: 1 means `h` was inserted, while 0 with a different handle in `node`
  // names the record that already holds the number.
  const int result = TreeInsert(&t.root, &node);
  if (result == 1) {
    ++t.count;
    if (number < typ::kDirectCount && !t.direct[number]) t.direct[number] = h;
    NameIfGiven(h, name);
    return h;
  }
  t.spare = h;
  if (result == 0 && node != h) {
    NameIfGiven(node, name);
    return node;
  }
  return 0;
}

// A position other than 0 marks the type as deferred; CompleteType later hands it to the
// completer.
ElementHandle CreateTypeAt(uint32_t number, uint32_t position) {
  const ElementHandle h = CreateType(number, nullptr);
  if (!h || SetOr1(h, typ::kPosition, position, 32)) {
    DbErrorBox("Create Type failed\n%lX %lX", static_cast<unsigned long>(number), static_cast<unsigned long>(position));
    return 0;
  }
  return h;
}

ElementHandle FindType(uint32_t number) {
  TypeTableState& t = TypeTable();
  // CreateType enters each low number it inserts in the array, so an empty slot means there is no
  // such type and the tree need not be searched.
  if (number < typ::kDirectCount) return t.direct[number];
  return TreeFind(t.root, static_cast<int32_t>(number));
}

int SetTypeType(ElementHandle type, ElementHandle referenced) {
  if (!SetOr1(type, typ::kType, referenced, 32)) return 0;
  DbInternalError("SetTypeType(%lx,%x)", static_cast<unsigned long>(type), static_cast<unsigned>(referenced));
  return 1;
}
int SetTypeMember(ElementHandle type, ElementHandle member) {
  if (!SetOr1(type, typ::kMember, member, 32)) return 0;
  DbInternalError("SetTypeMember(%lx,%lx)", static_cast<unsigned long>(type), static_cast<unsigned long>(member));
  return 1;
}
int SetTypeClass(ElementHandle type, int typeClass) {
  if (!SetOr1(type, typ::kClass, static_cast<uint32_t>(typeClass), 8)) return 0;
  DbInternalError("SetTypeClass(%lx,%lx)", static_cast<unsigned long>(type), static_cast<unsigned long>(typeClass));
  return 1;
}
int SetTypeFlag(ElementHandle type, int flag) {
  if (!SetOr1(type, typ::kFlag, static_cast<uint32_t>(flag), 8)) return 0;
  DbInternalError("SetTypeFlag(%lx,%x)", static_cast<unsigned long>(type), static_cast<unsigned>(flag));
  return 1;
}
int SetTypeValue(ElementHandle type, uint32_t value) { return SetOr1(type, typ::kValue, value, 32); }
int SetTypeExtVal(ElementHandle type, uint32_t value) { return SetOr1(type, typ::kExtValue, value, 32); }
void SetTypePos(ElementHandle type, uint32_t position) {
  if (SetOr1(type, typ::kPosition, position, 32)) {
    DbInternalError("SetTypePos(%lx,%x)", static_cast<unsigned long>(type), static_cast<unsigned>(position));
  }
}

// The first name stays. The same name again returns 0, a different one shows a message and returns
// -1, and an empty name for an unnamed type returns 0 without creating an element.
int SetTypeName(ElementHandle type, const char* name) {
  if (!name) name = "";
  const ElementHandle present = Field32(type, typ::kName);
  if (present) {
    const std::string old = NameText(present);
    if (old == name) return 0;
    // Built by hand: the text is "'old' => new'", which a format could only give through
    // a flag that compilers warn about.
    const std::string text = "Renaming of 'type'.\n'" + old + "' => " + name + "'\nIgnored!";
    // Passed as an argument and not as the format, so a % in a type name is printed as it stands.
    DbCaptionBox("Attention", "%s", text.c_str());
    return -1;
  }
  if (!*name) return 0;
  const size_t len = std::strlen(name);
  const ElementHandle s = NewElement(static_cast<unsigned>(len + kElementHeaderSize + 1));
  if (!s) return -1;
  {
    LockedRecord r(s);
    if (!r) return -1;
    std::memcpy(r.mstr(kElementHeaderSize), name, len + 1);
  }
  if (!SetField32(type, typ::kName, s)) {
    FreeElement(s);
    return -1;
  }
  return 0;
}

// With `follow` 0 the direct reference is returned. Otherwise typedefs are passed through: for a
// typedef A of typedef B of long, the result is long and not B. It is 0 when the chain ends in a
// typedef without a reference.
ElementHandle GetTypeType(ElementHandle type, int follow) {
  ElementHandle t = Field32(type, typ::kType);
  // A chain of typedefs ends after as many steps as there are types (a loop in bad debug
  // information must not hang the debugger).
  for (uint32_t steps = 0; follow && t && Field8(t, typ::kClass) == kTypeClassTypedef && steps <= TypeTable().count;
       ++steps) {
    t = Field32(t, typ::kType);
  }
  return t;
}

ElementHandle GetTypeMember(ElementHandle type) {
  LockedRecord r(type);
  if (!r) {
    DbInternalError("GetTypeMember(%lx)", static_cast<unsigned long>(type));
    return 0;
  }
  return r.u32(typ::kMember);
}

int GetTypeClass(ElementHandle type) { return Field8(type, typ::kClass); }
int GetTypeFlag(ElementHandle type) { return Field8(type, typ::kFlag); }

// Aliases and typedefs have the value of what they refer to: for A -> B -> T it is T's. One
// without a reference gives its own value, and the step limit ends a loop as in GetTypeType.
uint32_t GetTypeValue(ElementHandle type) {
  ElementHandle t = type;
  for (uint32_t steps = 0; steps <= TypeTable().count; ++steps) {
    const uint8_t c = Field8(t, typ::kClass);
    const ElementHandle next = Field32(t, typ::kType);
    if ((c != kTypeClassAlias && c != kTypeClassTypedef) || !next) break;
    t = next;
  }
  return Field32(t, typ::kValue);
}

uint32_t GetTypeExtVal(ElementHandle type) { return Field32(type, typ::kExtValue); }
uint32_t GetTypeIndex(ElementHandle type) { return Field32(type, typ::kNumber); }
uint32_t GetTypePos(ElementHandle type) { return Field32(type, typ::kPosition); }

int GetTypeName(ElementHandle type, char* buffer, int max) {
  // Unlike in GetSymbolName, a large `max` is not reduced, so the buffer must really hold max + 1
  // bytes. An unnamed type returns 0 with an empty string.
  if (max <= 0) max = kNameLimit;
  if (!buffer) return 0;
  buffer[0] = 0;
  const ElementHandle n = Field32(type, typ::kName);
  if (!n) return 0;
  std::snprintf(buffer, static_cast<size_t>(max) + 1, "%s", NameText(n).c_str());
  return 1;
}

int GetBaseTypeName(uint32_t number, char* buffer, int* size) {
  static const char* const kNames[] = {"UNDEFINED", "char",          "unsigned char", "short",  "unsigned short",
                                       "long",      "unsigned long", "float",         "double", "void"};
  static const int kSizes[] = {2, 1, 1, 2, 2, 4, 4, 4, 8, 0};
  if (number > 9) return 0;
  // The buffer must hold 15 bytes, for "unsigned short" and its terminator. Number 4 gives that
  // name and a size of 2; either pointer may be null.
  if (buffer) std::strcpy(buffer, kNames[number]);
  if (size) *size = kSizes[number];
  return 1;
}

// These codes have a table of their own and are not base type numbers: code 0 is 4 bytes here,
// while base type 0 is 2. Codes outside 0 to 8 give 0.
int FlagCodeSize(int code) {
  static const int kSizes[] = {4, 1, 1, 2, 2, 4, 4, 8, 0};
  return code >= 0 && code <= 8 ? kSizes[code] : 0;
}

int GetFlagSize(ElementHandle type) { return FlagCodeSize(Field8(type, typ::kFlag)); }

void CompleteType(ElementHandle type) {
  const uint32_t position = Field32(type, typ::kPosition);
  if (position == 0) return;
  // Cleared before the call, so a read of the same type from within the completer returns at once
  // instead of starting it again.
  SetField32(type, typ::kPosition, 0);
  if (TypeTable().completer) TypeTable().completer(position, Field32(type, typ::kNumber));
}

void SetTypeCompleter(TypeCompleter completer) { TypeTable().completer = completer; }

void ClearTypes() {
  // The completer is a setting and not table content, so it is carried over the reset.
  const TypeCompleter completer = TypeTable().completer;
  TypeTable() = TypeTableState{};
  TypeTable().completer = completer;
}

void RefreshTypeTree() { TreeRecount(TypeTable().root); }

std::string TypeListLine(ElementHandle type) {
  LockedRecord r(type);
  if (!r) return {};
  const std::string name = NameText(r.u32(typ::kName));
  char line[400];
  std::snprintf(line, sizeof line, "%lX: type %8lx, memb %8lx, i %8lx,val %8lx, ext %lx, cl %x, flg %x, %s",
                static_cast<unsigned long>(type), static_cast<unsigned long>(r.u32(typ::kType)),
                static_cast<unsigned long>(r.u32(typ::kMember)), static_cast<unsigned long>(r.u32(typ::kNumber)),
                static_cast<unsigned long>(r.u32(typ::kValue)), static_cast<unsigned long>(r.u32(typ::kExtValue)),
                static_cast<unsigned>(r.u8(typ::kClass)), static_cast<unsigned>(r.u8(typ::kFlag)), name.c_str());
  return line;
}

namespace {
struct TypeVisit {
  int (*visit)(ElementHandle, void*);
  void* context;
};
// Fits the caller's callback to the form TreeWalk calls; any result other than 0 becomes 1.
int32_t VisitType(ElementHandle node, void* context) {
  auto* v = static_cast<TypeVisit*>(context);
  return v->visit(node, v->context) ? 1 : 0;
}
}  // namespace

int WalkTypes(int (*visit)(ElementHandle type, void* context), void* context) {
  TypeVisit v{visit, context};
  return TreeWalk(TypeTable().root, VisitType, &v);
}

}  // namespace symbols
