// The element store: block and element layouts, first fit with the split rule, growth and
// its retry, freeing with neighbour merges and block release, pools, chains, and messages.
#include "symbols/element_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/globalmem.h"

using namespace symbols;
using platform::HGLOBAL;

namespace {

std::vector<std::pair<std::string, std::string>> g_messages;
void Capture(const char* caption, const char* text) { g_messages.emplace_back(caption, text); }
int g_pool1Resets = 0;
void CountPool1Reset() { ++g_pool1Resets; }

class ElementStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetElementStore();
    platform::ResetGlobalMem();
    SetStoreMessageHook(Capture);
    SetPool1ResetHook(CountPool1Reset);
    g_messages.clear();
    g_pool1Resets = 0;
  }
  void TearDown() override {
    ResetElementStore();
    platform::ResetGlobalMem();
    SetStoreMessageHook(nullptr);
    SetPool1ResetHook(nullptr);
  }
  // A 16- or 32-bit field of a block header, read from the raw bytes.
  static uint32_t Header(HGLOBAL b, int off, int width) {
    auto* p = static_cast<uint8_t*>(platform::GlobalLock(b));
    uint32_t v = width == 16 ? GetU16(p + off) : GetU32(p + off);
    platform::GlobalUnlock(b);
    return v;
  }
  static uint16_t AllocCount(HGLOBAL b) { return static_cast<uint16_t>(Header(b, block::kAllocCount, 16)); }
};

TEST_F(ElementStoreTest, FreshBlockLayoutAndWholeFit) {
  ElementHandle e = NewElement(2024);
  ASSERT_NE(e, 0u);
  HGLOBAL b = BlockOf(e);
  EXPECT_EQ(CurrentPoolHead(), b);
  EXPECT_EQ(OffsetOf(e), 18);
  EXPECT_EQ(ElementSize(e), 2024);
  EXPECT_EQ(platform::GlobalSize(b), 2048u);
  EXPECT_EQ(Header(b, block::kNext, 16), 0u);
  EXPECT_EQ(Header(b, block::kPrev, 16), 0u);
  EXPECT_EQ(Header(b, block::kOwnHandle, 16), b);
  EXPECT_EQ(Header(b, block::kHeaderSize, 16), 18u);
  EXPECT_EQ(Header(b, block::kEnd, 16), 2048u);
  EXPECT_EQ(Header(b, block::kFirstFree, 32), 0u);  // handed out whole: nothing left
  EXPECT_EQ(AllocCount(b), 1);
  EXPECT_EQ(Header(b, block::kLockCount, 16), 0u);  // every lock was undone
  EXPECT_EQ(NextElement(e), 0u);                     // a new element starts with link 0
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ElementStoreTest, TooLargeFirstRequestFailsThenGrowsOnRetry) {
  EXPECT_EQ(NewElement(2030), 0u);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].first, "Internal error");
  EXPECT_EQ(g_messages[0].second, "NewElement(2030) failed");
  HGLOBAL b = CurrentPoolHead();
  ASSERT_NE(b, 0);                                  // the block created stays in the pool
  EXPECT_EQ(platform::GlobalSize(b), 2048u);        // and was not grown in that call
  ElementHandle e = NewElement(2030);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(BlockOf(e), b);
  EXPECT_EQ(OffsetOf(e), 2048);                     // the grown area
  EXPECT_EQ(ElementSize(e), 4096 - 2048 - 6);       // 2042 is not more than 2030 + 20: whole
  EXPECT_EQ(Header(b, block::kEnd, 16), 4096u);
  EXPECT_EQ(platform::GlobalSize(b), 4096u + 10u);
  EXPECT_EQ(GetFirstFree(b), MakeElementHandle(b, 18));  // the first area is still free
  EXPECT_EQ(g_messages.size(), 1u);
}

TEST_F(ElementStoreTest, SplitOnlyWhenMoreThanTwentyBytesRemain) {
  struct Case {
    unsigned request;
    uint16_t size;      // size of the element handed out
    uint16_t restSize;  // size of the free element left behind, 0 for none
  } cases[] = {
      {2004, 2024, 0},   // s = n + 20: whole
      {2003, 2003, 21},  // s = n + 21: split
      {100, 100, 1924},
      {3, 6, 2018},      // never smaller than the element header
  };
  for (const Case& c : cases) {
    ResetElementStore();
    ElementHandle e = NewElement(c.request);
    ASSERT_NE(e, 0u) << c.request;
    EXPECT_EQ(ElementSize(e), c.size) << c.request;
    ElementHandle rest = GetFirstFree(BlockOf(e));
    if (c.restSize == 0) {
      EXPECT_EQ(rest, 0u) << c.request;
    } else {
      EXPECT_EQ(OffsetOf(rest), 18 + c.size) << c.request;
      EXPECT_EQ(ElementSize(rest), c.restSize) << c.request;
    }
  }
}

TEST_F(ElementStoreTest, NewElementIsZeroedAndFirstFit) {
  ElementHandle a = NewElement(100);
  uint8_t* p = LockElement(a);
  for (int i = 6; i < 100; ++i) p[i] = 0xEE;
  UnlockElement(a);
  ElementHandle b = NewElement(50);
  EXPECT_EQ(OffsetOf(b), 118);
  FreeElement(a);
  ElementHandle c = NewElement(80);  // first fit: the freed element at the head
  EXPECT_EQ(c, a);
  EXPECT_EQ(ElementSize(c), 100);    // 100 is not more than 80 + 20: whole
  p = LockElement(c);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0) << i;
  for (int i = 6; i < 100; ++i) EXPECT_EQ(p[i], 0) << i;
  UnlockElement(c);
}

TEST_F(ElementStoreTest, FreeMergesWithFreeRightNeighbour) {
  // Neighbour at the head of the free list.
  ElementHandle a = NewElement(100), b = NewElement(100), c = NewElement(100);
  HGLOBAL blk = BlockOf(a);
  ElementHandle rest = GetFirstFree(blk);
  FreeElement(b);  // its neighbour c is in use: no merge, b heads the list
  EXPECT_EQ(GetFirstFree(blk), b);
  EXPECT_EQ(NextElement(b), rest);
  FreeElement(a);  // merges with b
  EXPECT_EQ(GetFirstFree(blk), a);
  EXPECT_EQ(ElementSize(a), 200);
  EXPECT_EQ(NextElement(a), rest);
  EXPECT_EQ(AllocCount(blk), 1);
  (void)c;

  // Neighbour further down the list: the merged element takes its place.
  ResetElementStore();
  a = NewElement(100);
  b = NewElement(100);
  c = NewElement(100);
  ElementHandle d = NewElement(100);
  blk = BlockOf(a);
  rest = GetFirstFree(blk);
  FreeElement(c);
  FreeElement(a);  // list: a, c, rest
  FreeElement(b);  // neighbour c is second: b replaces it
  EXPECT_EQ(GetFirstFree(blk), a);
  EXPECT_EQ(NextElement(a), b);
  EXPECT_EQ(ElementSize(b), 200);
  EXPECT_EQ(NextElement(b), rest);
  (void)d;
}

TEST_F(ElementStoreTest, MergeLooksAtTenFreeListEntriesOnly) {
  for (int others : {9, 10}) {
    ResetElementStore();
    ElementHandle x = NewElement(100);
    ElementHandle y = NewElement(100);
    std::vector<ElementHandle> spaced;
    for (int i = 0; i < others; ++i) {
      NewElement(40);  // an element in use keeps each freed one apart
      spaced.push_back(NewElement(40));
    }
    NewElement(40);
    FreeElement(y);
    for (ElementHandle z : spaced) FreeElement(z);  // y ends up behind them in the list
    FreeElement(x);
    HGLOBAL blk = BlockOf(x);
    if (others < 10) {
      // y was the tenth entry: x absorbs it and takes its place in the list.
      EXPECT_EQ(ElementSize(x), 200);
      EXPECT_EQ(GetFirstFree(blk), spaced.back());
      ElementHandle f = GetFirstFree(blk);
      for (int i = 0; i < others; ++i) f = NextElement(f);
      EXPECT_EQ(f, x);
    } else {
      // y was the eleventh: not found, x is pushed at the head unmerged.
      EXPECT_EQ(ElementSize(x), 100);
      EXPECT_EQ(GetFirstFree(blk), x);
    }
  }
}

TEST_F(ElementStoreTest, LastElementReleasesItsBlock) {
  // Fill the first block to its largest size so that a second block is made.
  std::vector<ElementHandle> first;
  ElementHandle e;
  while (BlockOf(e = NewElement(2000)) == CurrentPoolHead() || first.empty()) first.push_back(e);
  ASSERT_NE(e, 0u);
  HGLOBAL b1 = CurrentPoolHead();
  HGLOBAL b2 = BlockOf(e);
  ASSERT_NE(b2, b1);
  EXPECT_EQ(Header(b1, block::kEnd, 16), 0xFF80u);
  EXPECT_EQ(Header(b1, block::kNext, 16), b2);
  EXPECT_EQ(Header(b2, block::kPrev, 16), b1);

  FreeElement(e);  // b2's only element: b2 goes, the chain ends at b1 again
  EXPECT_EQ(platform::GlobalSize(b2), 0u);
  EXPECT_EQ(Header(b1, block::kNext, 16), 0u);

  e = NewElement(2000);
  b2 = BlockOf(e);
  ASSERT_NE(b2, b1);
  for (ElementHandle f : first) FreeElement(f);  // the head block goes: b2 becomes the head
  EXPECT_EQ(CurrentPoolHead(), b2);
  EXPECT_EQ(Header(b2, block::kPrev, 16), 0u);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ElementStoreTest, PoolsKeepSeparateChains) {
  EXPECT_EQ(SelectPool(2), 0);
  EXPECT_EQ(SelectPool(-1), 0);
  ElementHandle s = NewElement(50);
  EXPECT_EQ(SelectPool(1), 1);
  ElementHandle r = NewElement(50);
  EXPECT_NE(BlockOf(r), BlockOf(s));
  EXPECT_EQ(ElementStore().poolHead[1], BlockOf(r));
  EXPECT_EQ(CurrentPoolHead(), BlockOf(s));  // always pool 0's head
  EXPECT_EQ(SelectPool(0), 1);
  FreePool(0);
  EXPECT_EQ(CurrentPoolHead(), 0);
  EXPECT_EQ(platform::GlobalSize(BlockOf(s)), 0u);
  EXPECT_EQ(ElementSize(r), 50);
  EXPECT_EQ(g_pool1Resets, 0);
  FreePool(1);
  EXPECT_EQ(ElementStore().poolHead[1], 0);
  EXPECT_EQ(g_pool1Resets, 1);
}

TEST_F(ElementStoreTest, ChainsAndTheirMessages) {
  ElementHandle a = NewElement(20), b = NewElement(20), c = NewElement(20);
  EXPECT_EQ(Append(a, b), 1);
  EXPECT_EQ(Append(a, c), 1);
  EXPECT_EQ(NextElement(a), b);
  EXPECT_EQ(NextElement(b), c);
  EXPECT_EQ(SetNextElement(c, 0), 1);
  EXPECT_TRUE(g_messages.empty());

  char text[64];
  std::snprintf(text, sizeof text, "Append(0,%lx)", static_cast<unsigned long>(a));
  EXPECT_EQ(Append(0, a), 0);
  EXPECT_EQ(Append(a, b), 0);  // already in the chain: refused, no loop made
  EXPECT_EQ(NextElement(c), 0u);
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0].second, text);

  g_messages.clear();
  HGLOBAL blk = BlockOf(a);
  EXPECT_EQ(SetNextBlock(blk, blk), 0);
  EXPECT_EQ(SetPrevBlock(blk, blk), 0);
  EXPECT_EQ(NextElement(0x7FFF0012u), 0u);  // no such block
  EXPECT_EQ(GetFirstFree(0x7FFF), 0u);
  uint8_t* p = LockElement(b);
  PutU16(p + element::kSize, 0);
  UnlockElement(b);
  EXPECT_EQ(ElementSize(b), 0);
  ASSERT_EQ(g_messages.size(), 5u);
  char buf[64];
  std::snprintf(buf, sizeof buf, "SetNextBlock(%lX,%lx)", static_cast<unsigned long>(blk), static_cast<unsigned long>(blk));
  EXPECT_EQ(g_messages[0].second, buf);
  std::snprintf(buf, sizeof buf, "SetPrevBlock(%lX,%lx)", static_cast<unsigned long>(blk), static_cast<unsigned long>(blk));
  EXPECT_EQ(g_messages[1].second, buf);
  EXPECT_EQ(g_messages[2].second, "NextElement(7FFF0012)");
  EXPECT_EQ(g_messages[3].second, "GetFirstFree(7FFF)");
  EXPECT_EQ(g_messages[4], std::make_pair(std::string("Internal error"), std::string("Element size == 0!")));
}

TEST_F(ElementStoreTest, FreeInBlockWithoutAllocationsIsReported) {
  EXPECT_EQ(NewElement(3000), 0u);  // leaves an empty block behind
  HGLOBAL b = CurrentPoolHead();
  g_messages.clear();
  ElementHandle bogus = MakeElementHandle(b, 18);
  FreeElement(bogus);
  ASSERT_EQ(g_messages.size(), 1u);
  char buf[64];
  std::snprintf(buf, sizeof buf, "AddToFreeList(%lx): AllocCount == 0", static_cast<unsigned long>(bogus));
  EXPECT_EQ(g_messages[0].second, buf);
  EXPECT_EQ(platform::GlobalSize(b), 2048u);  // ignored: the block is still there
}

TEST_F(ElementStoreTest, OutOfMemoryIsReported) {
  platform::SetGlobalMemoryLimit(1000);
  EXPECT_EQ(NewElement(10), 0u);
  EXPECT_EQ(CurrentPoolHead(), 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].second, "NewElement(10) failed");
  // A block that cannot grow sends the request to a new block, which may fail as well.
  platform::SetGlobalMemoryLimit(3000);
  ElementHandle e = NewElement(2024);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(NewElement(10), 0u);
  EXPECT_EQ(Header(BlockOf(e), block::kEnd, 16), 2048u);
}

}  // namespace
