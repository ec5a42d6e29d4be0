// The record layouts of the symbol database and the state the database keeps between
// calls. Records are elements of the element store; their field offsets below count from
// the element's first byte (the 6-byte element header comes first, then the one-byte tag)
// and are byte-exact, because loaders and the plug-in interface reach fields by position.
// Also here: a small scoped lock over one record, and the message helpers every file of the
// database uses, so that all boxes come out with their fixed captions.
// Left out: the operations themselves (modules.h, functions.h, symbols.h, lookup.h,
// frames.h, types.h, lines.h).
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "symbols/element_store.h"

namespace symbols {

// Record tags.
inline constexpr uint8_t kTagModule = 1;
inline constexpr uint8_t kTagFunction = 2;
inline constexpr uint8_t kTagBlock = 3;
inline constexpr uint8_t kTagSymbol = 4;
inline constexpr uint8_t kTagType = 5;
inline constexpr uint8_t kTagRange = 9;

inline constexpr int kRecordTag = 6;

namespace mod {
inline constexpr int kSymbolHead = 7;
inline constexpr int kSymbolTail = 11;
inline constexpr int kTree = 15;
inline constexpr int kFirstFunction = 19;
inline constexpr int kFirstLine = 23;
inline constexpr int kPath = 27;
inline constexpr int kReserved = 31;
inline constexpr int kPathNumber = 39;
inline constexpr int kExtension = 40;
inline constexpr int kName = 44;
inline constexpr unsigned kSizeBase = 45;  // + name length
inline constexpr int kNameLimit = 63;
}  // namespace mod

namespace fn {
inline constexpr int kFirstSymbol = 7;
inline constexpr int kLastSymbol = 11;
inline constexpr int kParamType = 15;
inline constexpr int kReturnType = 19;
inline constexpr int kFirstBlock = 23;
inline constexpr int kModule = 27;
inline constexpr int kStart = 31;
inline constexpr int kEnd = 35;
inline constexpr int kLowestLocal = 39;
inline constexpr int kHighestLocal = 43;
inline constexpr int kFirstLine = 47;       // 16
inline constexpr int kBreakOpcode = 49;     // 16
inline constexpr int kFirstLineAddress = 51;
inline constexpr int kQuit = 55;
inline constexpr int kReturnOffset = 59;
inline constexpr int kOldFpOffset = 63;
inline constexpr int kName = 67;
inline constexpr unsigned kSizeBase = 68;
}  // namespace fn

namespace blk {
inline constexpr int kFirstSymbol = 7;
inline constexpr int kLastSymbol = 11;
inline constexpr int kParent = 15;
inline constexpr int kFirstChild = 19;
inline constexpr int kStart = 23;
inline constexpr int kEnd = 27;
inline constexpr unsigned kSize = 31;
}  // namespace blk

namespace sym {
inline constexpr int kRight = 7;
inline constexpr int kNextEqual = 11;
inline constexpr int kHeight = 15;  // 16
inline constexpr int kCount = 17;
inline constexpr int kValue = 21;
inline constexpr int kType = 25;
inline constexpr int kKind = 29;       // 8
inline constexpr int kAuxiliary = 30;  // 16
inline constexpr int kClass = 32;      // 8
inline constexpr int kName = 33;
inline constexpr unsigned kSizeBase = 34;
}  // namespace sym

namespace rng {
inline constexpr int kFrom = 7;
inline constexpr int kTo = 11;
inline constexpr int kLocation = 15;
inline constexpr unsigned kSize = 16;
}  // namespace rng

// Symbol kinds and classes.
inline constexpr uint8_t kKindGlobal = 0;
inline constexpr uint8_t kKindMod = 1;
inline constexpr uint8_t kKindLocal = 2;
inline constexpr uint8_t kKindParam = 3;
inline constexpr uint8_t kKindBlock = 4;
inline constexpr uint8_t kClassStatic = 0x20;
inline constexpr uint8_t kClassFrame = 0x30;
inline constexpr uint8_t kClassRegister = 0x40;
inline constexpr uint8_t kClassRanges = 0x50;
inline constexpr uint8_t kClassCppTag = 1;

inline constexpr int kNameCacheSize = 100;
inline constexpr int kNameLimit = 64;  // names handed out are cut to this many characters

struct NoNameEntry {
  uint32_t address = 0;
  uint16_t age = 0;  // 0 = empty
};

struct SymbolDatabaseState {
  ElementHandle firstModule = 0;
  uint32_t moduleCount = 0;
  uint32_t functionCount = 0;
  uint32_t blockCount = 0;
  uint32_t symbolCount = 0;
  ElementHandle pendingSymbol = 0;
  ElementHandle pendingModule = 0;
  uint8_t pendingFlags = 0;
  char stackRegister[12] = "";
  char compilerName[20] = "";
  uint8_t registerIndex[16] = {};
  bool useSymbols = true;
  NoNameEntry noName[kNameCacheSize];
  uint16_t noNameCounter = 0;
  // Completed module symbols not yet hung into their module's tree, by module and key. The
  // tree is built from them (with what it already holds) when it is next read, so a load
  // pays for one build instead of a walk down the tree per symbol.
  std::map<ElementHandle, std::map<int32_t, ElementHandle>> treePending;
  // Counts every change to what the module trees hold or to the module list.
  uint64_t treeGeneration = 1;
  // Module-tree symbols by name, each list in search order (module order, then tree order
  // with the equal-value chains); valid while its generation is the trees' generation.
  struct NameIndex {
    uint64_t generation = 0;
    std::unordered_map<std::string, std::vector<std::pair<ElementHandle, ElementHandle>>> byName;
  } nameIndex;
  // The last function created in a module, so that the next one is linked behind it without
  // a walk down the module's whole function chain (which made a load quadratic in its
  // functions). Valid only while nothing has been freed since (the store's free generation).
  struct FunctionTail {
    ElementHandle module = 0;
    ElementHandle last = 0;
    uint64_t freeGeneration = 0;
  } functionTail;
};

SymbolDatabaseState& SymbolDatabase();
// Empties the whole database (store, types, lines, caches) without any message or
// broadcast; tests and ClearSymbolTable use it.
void ResetSymbolDatabase();

// One record locked for the duration of a scope.
class LockedRecord {
 public:
  explicit LockedRecord(ElementHandle h) : h_(h), p_(h ? LockElement(h) : nullptr) {}
  ~LockedRecord() {
    if (p_) UnlockElement(h_);
  }
  LockedRecord(const LockedRecord&) = delete;
  LockedRecord& operator=(const LockedRecord&) = delete;
  explicit operator bool() const { return p_ != nullptr; }
  uint8_t* data() const { return p_; }
  uint8_t u8(int off) const { return p_[off]; }
  uint16_t u16(int off) const { return GetU16(p_ + off); }
  uint32_t u32(int off) const { return GetU32(p_ + off); }
  void set8(int off, uint8_t v) { p_[off] = v; }
  void set16(int off, uint16_t v) { PutU16(p_ + off, v); }
  void set32(int off, uint32_t v) { PutU32(p_ + off, v); }
  uint8_t tag() const { return p_[kRecordTag]; }
  const char* str(int off) const { return reinterpret_cast<const char*>(p_ + off); }
  char* mstr(int off) { return reinterpret_cast<char*>(p_ + off); }

 private:
  ElementHandle h_;
  uint8_t* p_;
};

// A module's symbol tree, with every completed symbol in it (the way every reader of the
// tree gets it).
ElementHandle ModuleTree(ElementHandle module);
// Forgets the pending tree entries and the name index (the symbol table is cleared).
void ResetModuleTrees();

// Field helpers over their own lock; reads give 0 and writes 0 when the record cannot be
// locked.
uint32_t Field32(ElementHandle h, int off);
uint16_t Field16(ElementHandle h, int off);
uint8_t Field8(ElementHandle h, int off);
int SetField32(ElementHandle h, int off, uint32_t v);
int SetField16(ElementHandle h, int off, uint16_t v);
int SetField8(ElementHandle h, int off, uint8_t v);
uint8_t RecordTag(ElementHandle h);  // 0 when it cannot be locked

// Boxes with the database's captions.
void DbErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DbInternalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DbCaptionBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Takes waiting window messages, so the interface stays alive during long loads.
void DbPumpMessages();

}  // namespace symbols
