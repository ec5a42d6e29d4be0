// The load-speed paths give what the plain rules give: line installs that start behind the
// full records match a model of the install rule on every entry; module symbols that wait
// for their tree are found by value and by name at any point of a load, with equal-value
// chains and counts as insertion makes them; the name search follows new symbols and the
// typed symbol beats an untyped one of the same name and address; allocation still finds
// room freed in blocks it had passed over as full.
#include <algorithm>

#include "platform/globalmem.h"

#include "tests/symbols_db/db_fixture.h"

namespace symtest {
namespace {

using namespace symbols;

// The install rule on plain vectors: records of 100 entries sorted by address (a pair equal
// to an entry is refused; at one address lines ascend), a full record passes the pair on when
// its highest address is at most the pair's, else its last entry moves on in its place.
struct ModelRecord {
  std::vector<std::pair<uint32_t, uint16_t>> entries;  // address, line
};
void ModelInstall(std::vector<ModelRecord>& records, uint16_t line, uint32_t address) {
  for (size_t i = 0;; ++i) {
    if (i == records.size()) records.emplace_back();
    auto& e = records[i].entries;
    auto insert = [&]() {
      size_t pos = 0;
      for (size_t k = e.size(); k-- > 0;) {
        if (e[k].first == address) {
          if (e[k].second == line) return false;
          pos = e[k].second <= line ? k + 1 : k;
          break;
        }
        if (e[k].first < address) {
          pos = k + 1;
          break;
        }
      }
      e.insert(e.begin() + static_cast<long>(pos), {address, line});
      return true;
    };
    if (e.size() < 100) {
      insert();
      return;
    }
    if (e.back().first <= address) continue;
    auto carried = e.back();
    e.pop_back();
    if (!insert()) {
      e.push_back(carried);
      return;
    }
    address = carried.first;
    line = carried.second;
  }
}

std::vector<std::pair<uint32_t, uint16_t>> Entries(ElementHandle module) {
  std::vector<std::pair<uint32_t, uint16_t>> all;
  for (ElementHandle rec = GetFirstLineRecord(module); rec; rec = NextElement(rec)) {
    LockedRecord r(rec);
    const int count = r.u16(ln::kCount);
    for (int i = 0; i < count; ++i) {
      const uint8_t* e = r.data() + ln::kEntries + i * ln::kEntrySize;
      all.emplace_back(GetU32(e + ln::kEntryAddress), GetU16(e + ln::kEntryLine));
    }
    all.emplace_back(0xFFFFFFFFu, 0);  // record boundary
  }
  return all;
}

TEST_F(DbTest, LineInstallsMatchTheRuleOnEveryEntry) {
  // Mostly ascending (as compilers write lines) with steps back, repeats and a second module
  // in between, so installs start behind the full records, fall back to the whole walk and
  // move entries on.
  const ElementHandle a = CreateModule("a");
  const ElementHandle b = CreateModule("b");
  std::vector<ModelRecord> modelA, modelB;
  uint32_t seed = 7;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (uint32_t i = 0; i < 3000; ++i) {
    uint32_t address = 0x1000 + 4 * i;
    const uint32_t r = next() % 10;
    if (r == 0) address -= 4 * (next() % 400);                // back into full records
    if (r == 1) address = 0x1000 + 4 * (next() % (i + 1));     // a repeat or a line between
    const uint16_t line = static_cast<uint16_t>(1 + next() % 50);
    const bool toB = next() % 8 == 0;
    ASSERT_EQ(LineInstall(toB ? b : a, line, address), 1);
    ModelInstall(toB ? modelB : modelA, line, address);
  }
  for (auto [module, model] : {std::pair{a, &modelA}, std::pair{b, &modelB}}) {
    std::vector<std::pair<uint32_t, uint16_t>> want;
    for (const ModelRecord& m : *model) {
      want.insert(want.end(), m.entries.begin(), m.entries.end());
      want.emplace_back(0xFFFFFFFFu, 0);
    }
    EXPECT_EQ(Entries(module), want);
  }
}

TEST_F(DbTest, ModuleSymbolsAreFoundAtAnyPointOfALoadAndTheTreeIsTheRebuiltOne) {
  const ElementHandle m = CreateModule("prog");
  char name[80];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "s%d", i);
    ModSym(m, name, static_cast<uint32_t>(0x1000 + 2 * i));
    if (i % 50 == 7) {
      // Mid-load look-ups see every symbol completed so far.
      uint32_t value = 0;
      EXPECT_EQ(FindSymbolValue(0, name, &value), 1);
      EXPECT_EQ(value, static_cast<uint32_t>(0x1000 + 2 * i));
      EXPECT_EQ(FindNameForAddress(0x1000, name), 1);
      EXPECT_STREQ(name, "s0");
    }
  }
  // Equal values: a different name joins the chain behind the first, the same name and class
  // is dropped.
  const ElementHandle alias = ModSym(m, "alias", 0x1002);
  ModSym(m, "s1", 0x1002);
  EXPECT_EQ(GetSymbolCount(), 301u);
  FinishLoad();
  const ElementHandle root = GetFirstSymbol(m, 1);
  EXPECT_EQ(TreeCount(root), 300);
  EXPECT_EQ(TreeHeight(root), 8);  // 300 nodes perfectly balanced
  EXPECT_EQ(GetNextEqualSymbol(TreeFind(root, 0x1002)), alias);
  uint32_t value = 0;
  EXPECT_EQ(FindSymbolValue(0, "alias", &value), 1);
  EXPECT_EQ(value, 0x1002u);
  // Keys come out in order.
  std::vector<int32_t> keys;
  TreeWalk(root, [](ElementHandle n, void* c) -> int32_t {
    static_cast<std::vector<int32_t>*>(c)->push_back(TreeKey(n));
    return 1;
  }, &keys);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), 300u);
}

TEST_F(DbTest, NameSearchFollowsNewSymbolsAndPrefersTheTypedOne) {
  const ElementHandle global = CreateModule("_Global");
  const ElementHandle prog = CreateModule("prog");
  const ElementHandle pub = ModSym(global, "pt", 0x2000, kKindGlobal, 0);  // a linker's public: no type
  uint32_t value = 0;
  EXPECT_EQ(FindSymbolByName(0, "pt"), pub);
  const ElementHandle typed = ModSym(prog, "pt", 0x2000, kKindMod);
  SetSymbolTypeHandle(typed, CreateType(0x40, "point"));
  EXPECT_EQ(FindSymbolByName(0, "pt"), typed);  // same name and address: the typed one
  // A typed symbol at another address does not stand in for the public.
  const ElementHandle other = ModSym(global, "q", 0x3000, kKindGlobal, 0);
  const ElementHandle q2 = ModSym(prog, "q", 0x3002, kKindMod);
  SetSymbolTypeHandle(q2, CreateType(0x41, "long"));
  EXPECT_EQ(FindSymbolByName(0, "q"), other);
  // A name added to a module searched earlier wins from then on.
  const ElementHandle late = ModSym(prog, "late", 0x4000);
  EXPECT_EQ(FindSymbolValue(0, "late", &value), 1);
  const ElementHandle earlier = ModSym(global, "late", 0x5000);
  EXPECT_EQ(FindSymbolByName(0, "late"), earlier);
  EXPECT_NE(earlier, late);
}

TEST_F(DbTest, AllocationFindsRoomFreedInBlocksPassedOverAsFull) {
  // Fill several blocks to their largest size with 200-byte elements.
  std::vector<ElementHandle> elements;
  while (elements.size() < 1200) elements.push_back(NewElement(200));
  const platform::HGLOBAL first = BlockOf(elements.front());
  ASSERT_NE(first, BlockOf(elements.back()));
  // A request larger than any block's rest passes over all of them and starts a new block
  // at the tail; a small one still goes into the first block's rest.
  const ElementHandle big = NewElement(2000);
  ASSERT_NE(big, 0u);
  EXPECT_EQ(GetU16(static_cast<uint8_t*>(platform::GlobalLock(BlockOf(big))) + block::kNext), 0);
  platform::GlobalUnlock(BlockOf(big));
  const ElementHandle small = NewElement(8);
  EXPECT_EQ(BlockOf(small), first);
  // Room freed in the first block serves the next request of that size there (first fit).
  FreeElement(elements[3]);
  EXPECT_EQ(NewElement(200), elements[3]);
  FreeElement(elements[600]);
  const ElementHandle again = NewElement(200);
  EXPECT_EQ(again, elements[600]);
}

}  // namespace
}  // namespace symtest
