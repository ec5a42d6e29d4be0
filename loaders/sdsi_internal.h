// Shared between the SDSI reader's files: the header with its byte order, the symbol
// record reader, the type-word helpers and the type completion routine.
// Deliberately left out: the load itself (sdsi.cpp) and the building of types (sdsi_types.cpp).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "symbols/element_store.h"

namespace loaders::sdsi {

using symbols::ElementHandle;

// Record types.
inline constexpr int kModule = 'p', kModuleEnd = 'q', kFunction = 16, kFunctionEnd = 17, kBlockStart = 18,
                     kBlockEnd = 19, kLocationList = 'f', kFrame = 0x60, kRegister = 'a', kAddress2 = 2,
                     kAddress8 = 8, kPlaceholder = 'c', kStruct = 't', kUnion = 'v', kStructEnd = 'u',
                     kUnionEnd = 'w', kEnum = 'x', kEnumEnd = 'y', kScope = 'r', kScopeEnd = 's', kMember = 'b';

// A described type's identifier: its record's file position + 100.
inline constexpr uint32_t kTypeOffset = 100;

struct Header {
  uint16_t order = 0;  // the byte-order word
  uint16_t dataRecords = 0;
  uint8_t table1 = 0, table2 = 0, sections = 0;
  uint8_t sizeChar = 1, sizeShort = 2, sizeInt = 2, sizeLong = 4, sizeFloat = 4, sizeDouble = 8, sizePointer = 4;
  uint32_t dataPosition = 0, symbolPosition = 0, symbolSize = 0;
};

struct Record {
  long position = 0;  // of the head
  int type = 0;
  uint8_t byte1 = 0;
  uint8_t extraCount = 0, flags = 0;
  uint32_t a = 0;
  uint16_t line = 0;
  uint16_t typeWord = 0;
  uint32_t b = 0;
  std::string name;  // with a leading "_" dropped
  std::vector<uint32_t> extra;
};

// The byte order of the header being read (set by ReadHeader).
uint16_t Field16(const uint8_t* p);
uint32_t Field32(const uint8_t* p);

// 0 when the header is good; 1 when refused (the file position is restored).
int ReadHeader(std::FILE* file, Header* header);
const Header& CurrentHeader();

// Reads the record at the file's position. 1 read, 0 at the end of the file (a record cut
// short counts as the end), -1 after "corrupt symbol table detected" (shown).
int ReadRecord(std::FILE* file, Record* record);

// The type of a type word, for a record at position: a basic type, a described type (a
// deferred P + 100 of the position in value A), or the record's own derived type (deferred
// at the record's position). 0 for none; ok is cleared after a shown error.
ElementHandle TypeOfWord(const Record& r, bool* ok);

// The completion routine registered with the type table.
void buildSdsiType(uint32_t position, uint32_t type);

// The file the completion routine reads (the one the last load kept open).
void SetTypeFile(std::FILE* file);

}  // namespace loaders::sdsi
