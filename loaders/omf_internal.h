// Shared between the Intel OMF reader's files: the reading state of one load (the record
// buffer with its cursor, the scope stack, the type numbers and the two remembered lists),
// the field readers over the current record and the error helper.
// Deliberately left out: the records themselves (omf.cpp) and the type leaves
// (omf_types.cpp).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "symbols/element_store.h"

namespace loaders::omf {

using symbols::ElementHandle;

// Leaves of the type-definition records and type references.
inline constexpr int kLeafList = 0x5C, kLeafProcedure = 0x5B, kLeafStructure = 0x5D, kLeafStructureK = 0x6B,
                     kLeafArray = 0x5E, kLeafEnumMark = 0x5F, kLeafPointer = 0x63, kLeafNone = 0x64,
                     kLeafWord = 0x65, kLeafSigned = 0x66, kLeafString = 0x67, kLeafIndex = 0x68,
                     kLeafEnd = 0x6A, kLeafEnumeration = 0x6C, kLeafBitField = 0x6D;

// One item of a "\\" list: a string, a type index or a number.
struct ListItem {
  enum Kind { String, Index, Number } kind = Number;
  std::string text;
  uint32_t value = 0;
};

struct Scope {
  ElementHandle handle = 0;
  int kind = 1;  // the symbol kind of the entries made in it
};

struct State {
  std::FILE* file = nullptr;
  std::vector<uint8_t> record;  // the current record's bytes without the checksum
  size_t at = 0;                // cursor in record
  long recordStart = 0;         // file position of the current record's type byte
  bool ok = true;               // cleared by the first error; every loop checks it
  ElementHandle publicModule = 0;
  std::vector<Scope> scopes;  // [0] = the current module
  uint32_t paramsLeft = 0;
  uint32_t current = 32;  // the type number the next definition gets
  uint32_t counter = 0x80000000u;
  uint32_t predefinedMask = 0;
  bool haveList1 = false, haveList2 = false;
  std::vector<ListItem> list1, list2;
};

State& St();

// File position of the record byte at the cursor.
long Here();
// Field readers over the record; each returns false (and leaves ok set) when the record
// ends first. The caller reports the record as too short.
bool Byte(uint8_t* value);
bool PeekByte(uint8_t* value);
bool Word(uint32_t* value);
bool Long(uint32_t* value);
bool Name(std::string* name);
bool Index(uint32_t* value);
// 16 or 32 bits by the segment-information byte.
bool Offset(uint8_t segmentInfo, uint32_t* value);
bool IsWideSegment(uint8_t segmentInfo);
// A numeric leaf; a string leaf (message on another leaf).
bool Numeric(uint32_t* value);
bool StringLeaf(std::string* text);
// A type reference: the type handle, 0 for "no type".
bool TypeRef(ElementHandle* type);
// A predefined type (numbers below 32), created on first use; 0 for 13-31.
ElementHandle Predefined(uint32_t reference);

void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "record too short" for the current record.
bool Short();

// The type-definition record (0x14).
void ReadTypeDefinitions();

}  // namespace loaders::omf
