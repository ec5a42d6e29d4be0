// Movable memory: stable 16-bit handles across growth, lock counts, zero-filled growth,
// handle reuse, the byte limit that lets tests make allocations fail, and the local heap.
#include "platform/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

class GlobalMemTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalMem(); }
  void TearDown() override { ResetGlobalMem(); }
};

TEST_F(GlobalMemTest, HandleStaysValidWhileBlockGrows) {
  HGLOBAL h = GlobalAlloc(GHND, 2048);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), 2048u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 2048; ++i) {
    EXPECT_EQ(p[i], 0) << i;
    p[i] = static_cast<uint8_t>(i * 7);
  }
  EXPECT_FALSE(GlobalUnlock(h));
  // Grow in many steps, as the element store does; the handle never changes.
  for (DWORD size = 4096; size <= 0xFF80 + 10; size += 2048) {
    ASSERT_EQ(GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  }
  DWORD size = GlobalSize(h);
  p = static_cast<uint8_t*>(GlobalLock(h));
  for (DWORD i = 0; i < 2048; ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7)) << i;
  for (DWORD i = 2048; i < size; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(GlobalHandle(p + 100), h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);  // a second free is refused
}

TEST_F(GlobalMemTest, LockCounts) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(GlobalLock(h), nullptr);
  ASSERT_NE(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_FALSE(GlobalUnlock(h));  // not locked at all
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
}

TEST_F(GlobalMemTest, HandlesAreNonZeroAndReused) {
  HGLOBAL a = GlobalAlloc(GHND, 8);
  HGLOBAL b = GlobalAlloc(GHND, 8);
  HGLOBAL c = GlobalAlloc(GHND, 8);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  GlobalFree(b);
  GlobalFree(a);
  EXPECT_EQ(GlobalAlloc(GHND, 8), a);  // lowest free handle first
  EXPECT_EQ(GlobalAlloc(GHND, 8), b);
  EXPECT_EQ(GlobalFree(0), 0);
  EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST_F(GlobalMemTest, HandleSpaceEndsAt0xFFFF) {
  HGLOBAL last = 0;
  for (int i = 0; i < 0xFFFF; ++i) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_EQ(h, i + 1);
    last = h;
  }
  EXPECT_EQ(last, 0xFFFF);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0), 0);  // never wraps round to 0 or to a live handle
  GlobalFree(0x1234);
  EXPECT_EQ(GlobalAlloc(GHND, 4), 0x1234);
}

TEST_F(GlobalMemTest, LimitMakesAllocationsFail) {
  SetGlobalMemoryLimit(4096);
  HGLOBAL a = GlobalAlloc(GHND, 3000);
  ASSERT_NE(a, 0);
  EXPECT_EQ(GlobalAlloc(GHND, 2000), 0);
  HGLOBAL b = GlobalAlloc(GHND, 1096);
  ASSERT_NE(b, 0);
  // A failed growth leaves the block as it was.
  static_cast<uint8_t*>(GlobalLock(a))[0] = 0x5A;
  GlobalUnlock(a);
  EXPECT_EQ(GlobalReAlloc(a, 3001, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(a), 3000u);
  EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(a))[0], 0x5A);
  GlobalUnlock(a);
  EXPECT_EQ(FreeGlobalMemoryBytes(), 0u);
  // Shrinking and freeing give the room back.
  EXPECT_EQ(GlobalReAlloc(a, 1000, GMEM_MOVEABLE), a);
  EXPECT_EQ(FreeGlobalMemoryBytes(), 2000u);
  EXPECT_EQ(GlobalCompact(0), 2000u);
  GlobalFree(b);
  EXPECT_NE(GlobalAlloc(GHND, 3000), 0);
}

TEST_F(GlobalMemTest, FreeMemoryIsTheMachinesFigure) {
  uint64_t avail = FreeGlobalMemoryBytes();
  EXPECT_GT(avail, 1024u * 1024u);  // any machine that runs the tests has a megabyte free
  EXPECT_EQ(GlobalCompact(0), avail > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(avail));
}

TEST_F(GlobalMemTest, FixedAndEmptyBlocks) {
  HGLOBAL f = GlobalAlloc(GPTR, 64);
  ASSERT_NE(f, 0);
  void* p = GlobalLock(f);
  GlobalUnlock(f);
  EXPECT_EQ(GlobalReAlloc(f, 128, 0), 0);  // a fixed block does not move on its own
  EXPECT_EQ(GlobalReAlloc(f, 32, 0), f);   // but may shrink in place
  EXPECT_EQ(GlobalLock(f), p);
  GlobalUnlock(f);
  EXPECT_EQ(GlobalReAlloc(f, 4096, GMEM_MOVEABLE), f);  // allowed to move for this call
  EXPECT_EQ(GlobalSize(f), 4096u);

  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);
  HGLOBAL e = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(e, 0);
  EXPECT_EQ(GlobalLock(e), nullptr);
  EXPECT_NE(GlobalFlags(e) & GMEM_DISCARDED, 0u);
  EXPECT_EQ(GlobalReAlloc(e, 10, GMEM_MOVEABLE), e);
  EXPECT_NE(GlobalLock(e), nullptr);
  GlobalUnlock(e);
}

TEST_F(GlobalMemTest, LocalHeapHasItsOwnHandles) {
  HLOCAL l = LocalAlloc(LHND, 100);
  ASSERT_NE(l, 0);
  HGLOBAL g = GlobalAlloc(GHND, 100);
  EXPECT_EQ(l, g);  // separate handle spaces
  std::strcpy(static_cast<char*>(LocalLock(l)), "local");
  LocalUnlock(l);
  ASSERT_EQ(LocalReAlloc(l, 5000, LMEM_MOVEABLE | LMEM_ZEROINIT), l);
  auto* p = static_cast<char*>(LocalLock(l));
  EXPECT_STREQ(p, "local");
  EXPECT_EQ(p[4999], 0);
  EXPECT_FALSE(LocalUnlock(l));
  EXPECT_EQ(LocalSize(l), 5000u);
  EXPECT_EQ(GlobalSize(g), 100u);
  SetLocalMemoryLimit(5000);
  EXPECT_EQ(LocalAlloc(LHND, 1), 0);
  EXPECT_EQ(LocalFree(l), 0);
  EXPECT_NE(LocalAlloc(LHND, 1), 0);
  EXPECT_EQ(GlobalSize(g), 100u);  // the global block is untouched
}

}  // namespace
