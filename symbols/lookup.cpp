// The two-pass searches. Pass 1 looks only at the first module that has a function
// holding the reference address (that function's blocks, two levels deep, its own
// symbols, then the module's tree); pass 2 looks at every module's tree. Frame-relative
// values are compared after adding the current frame pointer. Name searches on module
// symbols go through a name index built from the trees (it gives what a walk of the trees
// in order would give); value searches go through the address tree.
// Left out: location-list symbols get no special treatment (their value field holds the
// range list).
#include "symbols/lookup.h"

#include <cstdio>
#include <cstring>

#include "symbols/frames.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "target/register_model.h"

namespace symbols {

namespace {

RegisterAtAddressFn g_registerAt = nullptr;
RegisterByNameFn g_registerByName = nullptr;

struct Search {
  bool byName;
  const char* name;   // by name
  uint32_t value;     // by value
  uint32_t frameBase;
  ElementHandle found = 0;
};

bool NameEquals(ElementHandle s, const char* name) {
  LockedRecord r(s);
  return r && std::strcmp(r.str(sym::kName), name) == 0;
}

// One scope's list.
bool SearchList(ElementHandle first, Search& q) {
  for (ElementHandle s = first; s; s = NextElement(s)) {
    LockedRecord r(s);
    if (!r) return false;
    if (q.byName) {
      if (std::strcmp(r.str(sym::kName), q.name) == 0) {
        q.found = s;
        return true;
      }
    } else {
      const uint8_t kind = r.u8(sym::kKind);
      if ((kind == kKindLocal || kind == kKindParam || kind == kKindBlock) &&
          r.u32(sym::kValue) + q.frameBase == q.value) {
        q.found = s;
        return true;
      }
    }
  }
  return false;
}

bool BlockHolds(ElementHandle b, uint32_t a) {
  LockedRecord r(b);
  return r && r.u32(blk::kStart) <= a && a <= r.u32(blk::kEnd);
}

bool SearchFunction(ElementHandle f, uint32_t a, Search& q) {
  if (!q.byName) {
    const int64_t low = static_cast<int64_t>(GetFunctionLowestLocal(f)) + q.frameBase;
    const int64_t high = static_cast<int64_t>(GetFunctionHighestLocal(f)) + q.frameBase;
    const int64_t v = q.value;
    if (v < low || v > high) return false;
  }
  for (ElementHandle b = GetFirstBlock(f); b; b = NextElement(b)) {
    if (!BlockHolds(b, a)) continue;
    for (ElementHandle c = GetFirstBlock(b); c; c = NextElement(c)) {
      if (BlockHolds(c, a) && SearchList(Field32(c, blk::kFirstSymbol), q)) return true;
    }
    if (SearchList(Field32(b, blk::kFirstSymbol), q)) return true;
  }
  return SearchList(Field32(f, fn::kFirstSymbol), q);
}

using NameList = std::vector<std::pair<ElementHandle, ElementHandle>>;

struct IndexBuild {
  SymbolDatabaseState::NameIndex* index;
  ElementHandle module;
};

int32_t IndexNode(ElementHandle node, void* context) {
  auto& b = *static_cast<IndexBuild*>(context);
  int guard = 0;
  for (ElementHandle s = node; s && guard < 0x10000; s = Field32(s, sym::kNextEqual), ++guard) {
    LockedRecord r(s);
    if (!r) break;
    b.index->byName[r.str(sym::kName)].emplace_back(b.module, s);
  }
  return 1;
}

// The symbols of every module tree with this name, in the order a walk of the trees (module
// by module, each in key order with its equal-value chains) meets them. The index is built
// once after the trees change, so a name search costs one hash look-up.
const NameList* TreeSymbolsNamed(const char* name) {
  SymbolDatabaseState& db = SymbolDatabase();
  SymbolDatabaseState::NameIndex& index = db.nameIndex;
  // Every symbol that enters a tree changes the generation, so an index of the current
  // generation has nothing pending to miss.
  if (index.generation != db.treeGeneration) {
    index.byName.clear();
    for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
      IndexBuild b{&index, m};
      TreeWalk(ModuleTree(m), IndexNode, &b);
    }
    index.generation = db.treeGeneration;
  }
  auto it = index.byName.find(name);
  return it == index.byName.end() ? nullptr : &it->second;
}

bool SearchTree(ElementHandle module, Search& q) {
  if (q.byName) {
    const NameList* list = TreeSymbolsNamed(q.name);
    if (!list) return false;
    for (const auto& [m, s] : *list) {
      if (m == module) {
        q.found = s;
        return true;
      }
    }
    return false;
  }
  const ElementHandle root = ModuleTree(module);
  if (!root) return false;
  q.found = TreeFind(root, static_cast<int32_t>(q.value));
  return q.found != 0;
}

// A linker's public and the compiler's variable of the same object may both be module-tree
// symbols of one name and one address; the one with a type is the one to show and use.
ElementHandle PreferTyped(ElementHandle found, const char* name) {
  if (Field32(found, sym::kType) != 0) return found;
  const NameList* list = TreeSymbolsNamed(name);
  if (!list) return found;
  const uint32_t value = Field32(found, sym::kValue);
  for (const auto& [m, s] : *list) {
    if (s != found && Field32(s, sym::kType) != 0 && Field32(s, sym::kValue) == value) return s;
  }
  return found;
}

ElementHandle FirstFunctionHolding(ElementHandle module, uint32_t a) {
  for (ElementHandle f = GetFirstFunction(module); f; f = NextElement(f)) {
    if (FunctionContains(f, a)) return f;
  }
  return 0;
}

ElementHandle RunSearch(uint32_t a, Search& q) {
  q.frameBase = GetFrame(0, 0);
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    const ElementHandle f = FirstFunctionHolding(m, a);
    if (!f) continue;
    if (SearchFunction(f, a, q)) return q.found;
    if (SearchTree(m, q)) return q.byName ? PreferTyped(q.found, q.name) : q.found;
    break;
  }
  if (q.byName) {
    // The first module whose tree has the name: the first entry of its list.
    const NameList* list = TreeSymbolsNamed(q.name);
    return list && !list->empty() ? PreferTyped(list->front().second, q.name) : 0;
  }
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    if (SearchTree(m, q)) return q.found;
  }
  return 0;
}

}  // namespace

ElementHandle FindSymbolByName(uint32_t address, const char* name) {
  if (!UseSymbols() || !name) return 0;
  Search q{true, name, 0, 0};
  return RunSearch(address, q);
}

int FindSymbolValue(uint32_t address, const char* name, uint32_t* value) {
  const ElementHandle s = FindSymbolByName(address, name);
  if (!s) return 0;
  if (value) *value = GetSymbolValue(s);
  return 1;
}

int FindSymbolName(uint32_t value, char* name) {
  if (!UseSymbols()) return 0;
  Search q{false, nullptr, value, 0};
  if (const ElementHandle s = RunSearch(target::GetPC(), q)) return GetSymbolName(s, name, kNameLimit);
  if (g_registerAt && g_registerAt(value, name)) return 1;
  return 0;
}

int LookupName(const char* name, uint32_t* value) {
  if (!UseSymbols() || !name) return 0;
  const ElementHandle s = FindSymbolByName(target::GetPC(), name);
  if (s && GetSymbolClass(s) != kClassRegister) {
    if (value) *value = GetSymbolAddress(s);
    return 1;
  }
  if (const ElementHandle f = FindFunctionByName(name)) {
    if (value) *value = GetFunctionStart(f);
    return 1;
  }
  if (g_registerByName && g_registerByName(name, value)) return 1;
  return 0;
}

void ClearNoNameCache() {
  SymbolDatabaseState& db = SymbolDatabase();
  for (NoNameEntry& e : db.noName) e = NoNameEntry{};
  db.noNameCounter = 0;
}

namespace {

// The next age; 0 when the counter wrapped, which empties the whole cache.
uint16_t NextAge() {
  SymbolDatabaseState& db = SymbolDatabase();
  if (++db.noNameCounter == 0) ClearNoNameCache();
  return db.noNameCounter;
}

}  // namespace

int FindNameForAddress(uint32_t address, char* name) {
  if (!UseSymbols()) return 0;
  if (name) name[0] = 0;
  SymbolDatabaseState& db = SymbolDatabase();
  for (NoNameEntry& e : db.noName) {
    if (e.age != 0 && e.address == address) {
      const uint16_t age = NextAge();
      if (age != 0) e.age = age;
      return 0;
    }
  }
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    if (const ElementHandle s = TreeFind(ModuleTree(m), static_cast<int32_t>(address))) {
      return GetSymbolName(s, name, kNameLimit);
    }
    for (ElementHandle f = GetFirstFunction(m); f; f = NextElement(f)) {
      if (GetFunctionStart(f) == address) return GetFunctionName(f, name, kNameLimit + 1);
    }
  }
  NoNameEntry* slot = nullptr;
  for (NoNameEntry& e : db.noName) {
    if (e.age == 0) {
      slot = &e;
      break;
    }
    if (!slot || e.age < slot->age) slot = &e;
  }
  const uint16_t age = NextAge();
  if (age != 0) {
    slot->address = address;
    slot->age = age;
  }
  return 0;
}

int SymbolMatch(ElementHandle symbol, uint32_t* value, char* name, int byName) {
  if (byName != 0 && byName != 1) {
    DbCaptionBox("Internal error", "SymbolMatch(): Invalid Type");
    return 0;
  }
  if (byName) {
    if (!name || !NameEquals(symbol, name)) return 0;
    if (value) *value = GetSymbolValue(symbol);
    return 1;
  }
  LockedRecord r(symbol);
  if (!r || !value || r.u32(sym::kValue) != *value) return 0;
  if (name) std::snprintf(name, kNameLimit + 1, "%s", r.str(sym::kName));
  return 1;
}

int LookupRegisterName(const char* name, uint32_t* address) {
  return g_registerByName && name && g_registerByName(name, address) ? 1 : 0;
}

void SetRegisterNameHooks(RegisterAtAddressFn atAddress, RegisterByNameFn byName) {
  g_registerAt = atAddress;
  g_registerByName = byName;
}

}  // namespace symbols
