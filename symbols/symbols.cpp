// Symbols: creation with the kind/scope rule, the pending module symbol, insertion into
// the module tree with its equal-value chains, the fields, and the location ranges.
// Left out: the searches (lookup.cpp) and the frame pointer (frames.cpp).
#include "symbols/symbols.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "symbols/frames.h"
#include "symbols/records.h"
#include "symbols/types.h"

namespace symbols {

namespace {

constexpr uint8_t kPendingCreated = 1;
constexpr uint8_t kPendingValue = 2;
constexpr uint8_t kPendingClass = 4;
constexpr uint8_t kPendingComplete = 7;

void FailCreate(ElementHandle scope, const char* name, int kind) {
  DbErrorBox("Failed to create symbol (%lX,%s,%d)", static_cast<unsigned long>(scope), name, kind);
}

// Puts a completed module symbol into its module's tree: a new key waits in the module's
// pending entries until the tree is next read; a key already there (in the tree or
// pending) takes the symbol into that node's equal-value chain, as an insertion would.
void InsertModuleSymbol(ElementHandle module, ElementHandle symbol) {
  SymbolDatabaseState& db = SymbolDatabase();
  // Keys are signed here, in the map and in the merge, so a value of 0x80000000 or more sorts
  // before 0. All of these must agree, or the merged run would be out of order.
  const auto key = static_cast<int32_t>(Field32(symbol, sym::kValue));
  std::map<int32_t, ElementHandle>& pending = db.treePending[module];
  ElementHandle node = 0;
  if (auto it = pending.find(key); it != pending.end()) {
    node = it->second;
  } else {
    node = TreeFind(Field32(module, mod::kTree), key);
  }
  if (node == 0) {
    if (RecordTag(symbol) != kTagSymbol) {
      FreeElement(symbol);
      return;
    }
    // Reached only if the key is in neither the map nor the tree, so the two hold no key in
    // common. ModuleTree relies on that when it merges them.
    pending.emplace(key, symbol);
    ++db.symbolCount;
    ++db.treeGeneration;
    return;
  }
  if (node != symbol) {
    bool differs = false;
    uint32_t oldChain = 0;
    {
      LockedRecord existing(node);
      LockedRecord added(symbol);
      if (existing && added) {
        // The same name and class as the node mean a repeat, which is freed below. Anything else
        // is linked directly behind the node, so adding B to A -> C gives A -> B -> C.
        differs = std::strcmp(existing.str(sym::kName), added.str(sym::kName)) != 0 ||
                  existing.u8(sym::kClass) != added.u8(sym::kClass);
        oldChain = existing.u32(sym::kNextEqual);
        if (differs) {
          existing.set32(sym::kNextEqual, symbol);
          added.set32(sym::kNextEqual, oldChain);
        }
      }
    }
    if (differs) {
      ++db.symbolCount;
      ++db.treeGeneration;
      return;
    }
  }
  FreeElement(symbol);
}

int32_t CollectNode(ElementHandle node, void* context) {
  static_cast<std::vector<ElementHandle>*>(context)->push_back(node);
  return 1;
}

// Marks one step of the pending symbol and files it once all three bits are set; for any other
// handle it does nothing. Setting the class first gives 1 | 4 = 5, and the value then makes 7. If
// the symbol proves to be a repeat, its handle is already freed when the setter returns.
void NotePending(ElementHandle symbol, uint8_t flag) {
  SymbolDatabaseState& db = SymbolDatabase();
  if (symbol == 0 || symbol != db.pendingSymbol) return;
  db.pendingFlags |= flag;
  if (db.pendingFlags != kPendingComplete) return;
  const ElementHandle module = db.pendingModule;
  // Cleared before the insertion, which may free the symbol; the next CreateSymbol would otherwise
  // free the same handle again.
  db.pendingSymbol = 0;
  db.pendingModule = 0;
  db.pendingFlags = 0;
  InsertModuleSymbol(module, symbol);
}

}  // namespace

// Returns the root, first merging in the symbols that wait outside the tree. Any number of
// insertions between two reads thus costs a single build, and a module with nothing waiting gets
// its stored root at once.
ElementHandle ModuleTree(ElementHandle module) {
  SymbolDatabaseState& db = SymbolDatabase();
  auto it = db.treePending.find(module);
  if (it == db.treePending.end()) return Field32(module, mod::kTree);
  std::map<int32_t, ElementHandle> pending = std::move(it->second);
  db.treePending.erase(it);
  std::vector<ElementHandle> held;
  TreeWalk(Field32(module, mod::kTree), CollectNode, &held);
  // Both runs are in ascending key order: merge them and build the tree once.
  std::vector<ElementHandle> nodes;
  nodes.reserve(held.size() + pending.size());
  auto p = pending.begin();
  for (ElementHandle h : held) {
    const int32_t key = TreeKey(h);
    // With 10 and 30 in the tree and 20 and 40 pending, 20 goes in ahead of 30 and the loop after
    // this one appends 40, giving 10, 20, 30, 40.
    for (; p != pending.end() && p->first < key; ++p) nodes.push_back(p->second);
    nodes.push_back(h);
  }
  for (; p != pending.end(); ++p) nodes.push_back(p->second);
  const ElementHandle root = TreeBuild(nodes.data(), nodes.size());
  SetField32(module, mod::kTree, root);
  return root;
}

void ResetModuleTrees() {
  SymbolDatabaseState& db = SymbolDatabase();
  db.treePending.clear();
  db.nameIndex = SymbolDatabaseState::NameIndex{};
  ++db.treeGeneration;
}

ElementHandle CreateSymbol(ElementHandle scope, const char* name, int kind) {
  if (!name) name = "";
  DbPumpMessages();
  const uint8_t tag = RecordTag(scope);
  if (tag == 0) {
    FailCreate(scope, name, kind);
    return 0;
  }
  if (kind < 0 || kind > kKindBlock) {
    DbInternalError("CreateSymbol(%lX,%s,%d)", static_cast<unsigned long>(scope), name, kind);
    FailCreate(scope, name, kind);
    return 0;
  }
  // GLOBAL and MOD need a module, LOCAL and PARAM a function, and BLOCK a block, so a LOCAL
  // created in a block is refused.
  const bool agrees = (kind <= kKindMod && tag == kTagModule) ||
                      ((kind == kKindLocal || kind == kKindParam) && tag == kTagFunction) ||
                      (kind == kKindBlock && tag == kTagBlock);
  if (!agrees) {
    FailCreate(scope, name, kind);
    return 0;
  }
  SymbolDatabaseState& db = SymbolDatabase();
  // There is room for one pending symbol, so an unfinished one is dropped, even when the new
  // symbol belongs to a function or block. A call refused by the checks above leaves it alone.
  if (db.pendingSymbol) {
    FreeElement(db.pendingSymbol);
    db.pendingSymbol = 0;
    db.pendingModule = 0;
    db.pendingFlags = 0;
  }
  const size_t len = std::strlen(name);
  ElementHandle h = NewElement(static_cast<unsigned>(len + sym::kSizeBase));
  if (!h) {
    FailCreate(scope, name, kind);
    return 0;
  }
  {
    LockedRecord r(h);
    if (!r) {
      FailCreate(scope, name, kind);
      return 0;
    }
    r.set8(kRecordTag, kTagSymbol);
    r.set8(sym::kKind, static_cast<uint8_t>(kind));
    std::memcpy(r.mstr(sym::kName), name, len + 1);
  }
  if (tag == kTagModule) {
    // Neither linked nor counted yet: InsertModuleSymbol does both once the value and class are
    // set.
    db.pendingSymbol = h;
    db.pendingModule = scope;
    db.pendingFlags = kPendingCreated;
    return h;
  }
  const int firstOff = tag == kTagFunction ? fn::kFirstSymbol : blk::kFirstSymbol;
  const int lastOff = tag == kTagFunction ? fn::kLastSymbol : blk::kLastSymbol;
  const ElementHandle last = Field32(scope, lastOff);
  int ok = 1;
  // The scope keeps both ends of its list. The first symbol A becomes first and last; the next
  // one, B, is linked behind A and only the last handle moves.
  if (Field32(scope, firstOff) == 0 || last == 0) {
    ok = SetField32(scope, firstOff, h);
  } else {
    ok = SetNextElement(last, h);
  }
  if (!ok || !SetField32(scope, lastOff, h)) {
    FreeElement(h);
    FailCreate(scope, name, kind);
    return 0;
  }
  ++db.symbolCount;
  return h;
}

int SetSymbolValue(ElementHandle symbol, uint32_t value) {
  if (!SetField32(symbol, sym::kValue, value)) {
    DbInternalError("SetSymbolValue(%lx,%lx)", static_cast<unsigned long>(symbol), static_cast<unsigned long>(value));
    return 0;
  }
  // Reported after the store, because the last missing step files the symbol, and that reads the
  // value and class from the record.
  NotePending(symbol, kPendingValue);
  return 1;
}

int SetSymbolClass(ElementHandle symbol, int symbolClass) {
  if (!SetField8(symbol, sym::kClass, static_cast<uint8_t>(symbolClass))) {
    DbInternalError("SetSymbolClass(%lx,%d)", static_cast<unsigned long>(symbol), symbolClass);
    return 0;
  }
  NotePending(symbol, kPendingClass);
  return 1;
}

int SetSymbolType(ElementHandle symbol, uint32_t typeNumber) {
  // A number not seen before gets an empty type record, so a symbol can refer to a type before its
  // description has been read.
  const ElementHandle t = CreateType(typeNumber, nullptr);
  if (!SetField32(symbol, sym::kType, t)) return 0;
  return t != 0 ? 1 : 0;
}

int SetSymbolTypeHandle(ElementHandle symbol, ElementHandle type) { return SetField32(symbol, sym::kType, type); }
int SetSymbolAuxiliary(ElementHandle symbol, uint16_t n) { return SetField16(symbol, sym::kAuxiliary, n); }

uint32_t GetSymbolValue(ElementHandle symbol) { return Field32(symbol, sym::kValue); }
int GetSymbolClass(ElementHandle symbol) { return Field8(symbol, sym::kClass); }
int GetSymbolKind(ElementHandle symbol) { return Field8(symbol, sym::kKind); }
ElementHandle GetSymbolType(ElementHandle symbol) {
  const ElementHandle t = Field32(symbol, sym::kType);
  if (t) CompleteType(t);
  return t;
}
uint16_t GetSymbolAuxiliary(ElementHandle symbol) { return Field16(symbol, sym::kAuxiliary); }
ElementHandle GetNextEqualSymbol(ElementHandle symbol) { return Field32(symbol, sym::kNextEqual); }

int GetSymbolName(ElementHandle symbol, char* buffer, int max) {
  // `max` leaves out the terminator: 8 copies at most 8 characters and writes up to 9 bytes.
  // Longer names are cut, and a record that cannot be locked leaves an empty string.
  if (max <= 0 || max > kNameLimit) max = kNameLimit;
  if (!buffer) return 0;
  buffer[0] = 0;
  LockedRecord r(symbol);
  if (!r) return 0;
  std::snprintf(buffer, static_cast<size_t>(max) + 1, "%s", r.str(sym::kName));
  return 1;
}

ElementHandle GetFirstSymbol(ElementHandle scope, int fromTree) {
  LockedRecord r(scope);
  if (!r) {
    DbInternalError("GetFirstSymbol(%lX)", static_cast<unsigned long>(scope));
    return 0;
  }
  switch (r.tag()) {
    case kTagModule:
      // `fromTree` matters for modules alone, where it picks the root of the merged tree over the
      // head of a list.
      return fromTree ? ModuleTree(scope) : r.u32(mod::kSymbolHead);
    case kTagFunction:
      return r.u32(fn::kFirstSymbol);
    case kTagBlock:
      return r.u32(blk::kFirstSymbol);
    default: {
      const unsigned tag = r.tag();
      DbInternalError("GetFirstSymbol(%lx) tag %x", static_cast<unsigned long>(scope), tag);
      return 0;
    }
  }
}

uint32_t GetSymbolAddress(ElementHandle symbol) {
  LockedRecord r(symbol);
  if (!r) return 0;
  const uint32_t value = r.u32(sym::kValue);
  // Frame values are offsets, and unsigned wraparound makes negative ones work: 0xFFFFFFFC (-4)
  // with a frame at 0x1000 gives 0xFFC.
  if (r.u8(sym::kClass) == kClassFrame) return value + GetFrame(0, 0);
  return value;
}

ElementHandle AddSymbolRange(ElementHandle symbol, uint32_t from, uint32_t to, uint8_t location) {
  if (RecordTag(symbol) != kTagSymbol) return 0;
  ElementHandle h = NewElement(rng::kSize);
  if (!h) return 0;
  {
    LockedRecord r(h);
    if (!r) return 0;
    r.set8(kRecordTag, kTagRange);
    r.set32(rng::kFrom, from);
    r.set32(rng::kTo, to);
    r.set8(rng::kLocation, location);
  }
  // Must be read before the class is overwritten. With kClassRanges the value field holds the
  // handle of the first range, so the first call replaces the symbol's earlier value and later
  // calls append to that range.
  const bool hadRanges = Field8(symbol, sym::kClass) == kClassRanges;
  const ElementHandle first = hadRanges ? Field32(symbol, sym::kValue) : 0;
  SetField8(symbol, sym::kClass, kClassRanges);
  if (first == 0) {
    SetField32(symbol, sym::kValue, h);
  } else {
    Append(first, h);
  }
  return h;
}

const char* SymbolKindName(int kind) {
  // The kind is the index, so the order here must match the numeric kinds.
  static const char* const kNames[] = {"GLOBAL", "MOD", "LOCAL", "PARAM", "BLOCK"};
  return kind >= 0 && kind <= kKindBlock ? kNames[kind] : "?";
}

std::string SymbolDumpLine(ElementHandle symbol) {
  LockedRecord r(symbol);
  if (!r) return {};
  char line[400];
  std::snprintf(line, sizeof line, "  symb: %s\t%8lX,\tclass %2X, type %8lX %s", r.str(sym::kName),
                static_cast<unsigned long>(r.u32(sym::kValue)), static_cast<unsigned>(r.u8(sym::kClass)),
                static_cast<unsigned long>(r.u32(sym::kType)), SymbolKindName(r.u8(sym::kKind)));
  return line;
}

}  // namespace symbols
