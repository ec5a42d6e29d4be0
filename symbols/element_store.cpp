// The element store's blocks, pools and elements (see element_store.h). Every operation locks
// the block it works on, works on the raw bytes, and unlocks before it returns; nothing keeps
// a block address across a call, because growing a block may move it.
//
// A block handle is checked before use (its header must name itself and have the documented
// header size), so a stale or foreign handle fails as "cannot be locked" instead of writing
// into someone else's memory. Free-list walks are bounded by the most elements a block can
// hold, so a damaged list cannot hang the program.
#include "symbols/element_store.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/globalmem.h"

namespace symbols {

using platform::HGLOBAL;

namespace {

ElementStoreState g_state;

constexpr int kMaxFreeWalk = kBlockMaxSize / kElementHeaderSize + 1;

uint8_t* LockBlock(HGLOBAL b) {
  if (b == 0) return nullptr;
  auto* p = static_cast<uint8_t*>(platform::GlobalLock(b));
  if (!p) return nullptr;
  platform::DWORD size = platform::GlobalSize(b);
  if (size < kBlockHeaderSize || GetU16(p + block::kOwnHandle) != b ||
      GetU16(p + block::kHeaderSize) != kBlockHeaderSize || GetU16(p + block::kEnd) > size) {
    platform::GlobalUnlock(b);
    return nullptr;
  }
  PutU16(p + block::kLockCount, static_cast<uint16_t>(GetU16(p + block::kLockCount) + 1));
  return p;
}

void UnlockBlock(HGLOBAL b, uint8_t* p) {
  PutU16(p + block::kLockCount, static_cast<uint16_t>(GetU16(p + block::kLockCount) - 1));
  platform::GlobalUnlock(b);
}

// Whether an element header at this offset lies inside the block's used area.
bool ValidOffset(const uint8_t* p, uint32_t off) {
  return off >= kBlockHeaderSize && off + kElementHeaderSize <= GetU16(p + block::kEnd);
}

// The walk of a block's free list that found nothing: the largest free element it saw, and
// whether it reached the list's end (a damaged list stops it early).
struct FreeWalk {
  uint16_t largest = 0;
  bool whole = false;
};

// First fit in one locked block (step 4 of the allocation rule).
ElementHandle TakeFromBlock(uint8_t* p, HGLOBAL b, unsigned n, FreeWalk* walk) {
  ElementHandle prev = 0;
  ElementHandle cur = GetU32(p + block::kFirstFree);
  walk->largest = 0;
  walk->whole = false;
  int steps = 0;
  for (; cur != 0 && steps < kMaxFreeWalk; ++steps) {
    uint16_t off = OffsetOf(cur);
    if (BlockOf(cur) != b || !ValidOffset(p, off)) return 0;
    uint8_t* e = p + off;
    uint16_t s = GetU16(e + element::kSize);
    ElementHandle link = GetU32(e + element::kLink);
    if (s > walk->largest) walk->largest = s;
    if (s >= n) {
      uint16_t end = GetU16(p + block::kEnd);
      std::memset(e, 0, s <= end - off ? s : end - off);
      PutU16(e + element::kSize, s);
      PutU16(p + block::kAllocCount, static_cast<uint16_t>(GetU16(p + block::kAllocCount) + 1));
      ElementHandle replacement = link;
      if (s > n + kSplitMargin) {
        PutU16(e + element::kSize, static_cast<uint16_t>(n));
        uint8_t* f = e + n;
        PutU32(f + element::kLink, link);
        PutU16(f + element::kSize, static_cast<uint16_t>(s - n));
        replacement = MakeElementHandle(b, static_cast<uint16_t>(off + n));
      }
      if (prev != 0) {
        PutU32(p + OffsetOf(prev) + element::kLink, replacement);
      } else {
        PutU32(p + block::kFirstFree, replacement);
      }
      return cur;
    }
    prev = cur;
    cur = link;
  }
  walk->whole = cur == 0;
  return 0;
}

// Takes from block b; next receives the block after it. When nothing fits, full tells
// whether the block is at its largest size and its room was learnt.
ElementHandle TakeFromBlock(HGLOBAL b, unsigned n, HGLOBAL* next, bool* full = nullptr) {
  if (full) *full = false;
  uint8_t* p = LockBlock(b);
  if (!p) {
    StoreMessage("Internal error", "GetFirstFree(%X)", static_cast<unsigned>(b));
    *next = 0;
    return 0;
  }
  FreeWalk walk;
  ElementHandle e = TakeFromBlock(p, b, n, &walk);
  *next = GetU16(p + block::kNext);
  if (!e && walk.whole && GetU16(p + block::kEnd) >= kBlockMaxSize) {
    if (g_state.room.size() <= b) g_state.room.resize(static_cast<size_t>(b) + 1, 0);
    g_state.room[b] = static_cast<uint16_t>(walk.largest + 1);
    if (full) *full = true;
  }
  UnlockBlock(b, p);
  return e;
}

// The room known for a block, or -1.
int KnownRoom(HGLOBAL b) {
  return b < g_state.room.size() && g_state.room[b] != 0 ? g_state.room[b] - 1 : -1;
}

void ForgetRoom(HGLOBAL b) {
  if (b < g_state.room.size()) g_state.room[b] = 0;
  g_state.prefixLast[0] = g_state.prefixLast[1] = 0;
  g_state.prefixRoom[0] = g_state.prefixRoom[1] = 0;
}

HGLOBAL NextBlock(HGLOBAL b) {
  uint8_t* p = LockBlock(b);
  if (!p) return 0;
  HGLOBAL next = GetU16(p + block::kNext);
  UnlockBlock(b, p);
  return next;
}

HGLOBAL CreateBlock() {
  HGLOBAL b = platform::GlobalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT, kBlockInitialSize);
  if (!b) return 0;
  auto* p = static_cast<uint8_t*>(platform::GlobalLock(b));
  if (!p) {
    platform::GlobalFree(b);
    return 0;
  }
  PutU16(p + block::kOwnHandle, b);
  PutU16(p + block::kHeaderSize, kBlockHeaderSize);
  PutU16(p + block::kEnd, kBlockInitialSize);
  PutU32(p + block::kFirstFree, MakeElementHandle(b, kBlockHeaderSize));
  uint8_t* e = p + kBlockHeaderSize;
  PutU32(e + element::kLink, 0);
  PutU16(e + element::kSize, kBlockInitialSize - kBlockHeaderSize - kElementHeaderSize);
  platform::GlobalUnlock(b);
  return b;
}

// Puts a new block at the tail of the current pool's chain.
void LinkAtTail(HGLOBAL b) {
  HGLOBAL& head = g_state.poolHead[g_state.currentPool];
  if (head == 0) {
    head = b;
    return;
  }
  HGLOBAL tail = head;
  for (;;) {
    uint8_t* p = LockBlock(tail);
    if (!p) return;
    HGLOBAL next = GetU16(p + block::kNext);
    UnlockBlock(tail, p);
    if (next == 0 || next == tail) break;
    tail = next;
  }
  SetNextBlock(tail, b);
  SetPrevBlock(b, tail);
}

void FreeChain(HGLOBAL& head) {
  HGLOBAL b = head;
  while (b != 0) {
    uint8_t* p = LockBlock(b);
    if (!p) break;
    HGLOBAL next = GetU16(p + block::kNext);
    UnlockBlock(b, p);
    ForgetRoom(b);
    platform::GlobalFree(b);
    b = next;
  }
  head = 0;
  ForgetRoom(0);
  ++g_state.freeGeneration;
}

void DefaultMessage(const char* caption, const char* text) { std::fprintf(stderr, "[%s] %s\n", caption, text); }

}  // namespace

ElementStoreState& ElementStore() { return g_state; }

void ResetElementStore() {
  FreeChain(g_state.poolHead[0]);
  FreeChain(g_state.poolHead[1]);
  g_state.currentPool = 0;
  g_state.room.clear();
}

void SetStoreMessageHook(StoreMessageHook hook) { g_state.messageHook = hook; }
void SetPool1ResetHook(Pool1ResetHook hook) { g_state.pool1ResetHook = hook; }

void StoreMessage(const char* caption, const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  (g_state.messageHook ? g_state.messageHook : DefaultMessage)(caption, text);
}

ElementHandle NewElement(unsigned size) {
  // A record is never smaller than its own header; a smaller request would let the split
  // put the next free element on top of this one's header.
  unsigned n = size < kElementHeaderSize ? kElementHeaderSize : size;
  const int pool = g_state.currentPool;
  HGLOBAL b = g_state.poolHead[pool];
  // Blocks known to be full for this request are passed over without a walk: first fit
  // would walk their free lists, find nothing and fail to grow them.
  bool extending = true;  // every block so far was passed over as full
  if (g_state.prefixLast[pool] != 0) {
    if (n > g_state.prefixRoom[pool]) {
      b = NextBlock(g_state.prefixLast[pool]);
    } else {
      extending = false;
    }
  }
  auto passed = [&](HGLOBAL block, int room) {
    if (!extending) return;
    g_state.prefixLast[pool] = block;
    if (room > g_state.prefixRoom[pool]) g_state.prefixRoom[pool] = static_cast<uint16_t>(room);
  };
  while (b != 0) {
    const int room = KnownRoom(b);
    if (room >= 0 && n > static_cast<unsigned>(room)) {
      passed(b, room);
      b = NextBlock(b);
      continue;
    }
    HGLOBAL next = 0;
    bool full = false;
    ElementHandle e = TakeFromBlock(b, n, &next, &full);
    if (e) return e;
    if (full) {
      passed(b, KnownRoom(b));
      b = next;
      continue;
    }
    extending = false;
    if (HGLOBAL grown = Realloc(b); grown != 0) {
      e = TakeFromBlock(grown, n, &next);
      if (e) return e;
    }
    b = next;
  }
  HGLOBAL fresh = CreateBlock();
  if (fresh != 0) {
    LinkAtTail(fresh);
    HGLOBAL next = 0;
    ElementHandle e = TakeFromBlock(fresh, n, &next);
    if (e) return e;
  }
  StoreMessage("Internal error", "NewElement(%u) failed", size);
  return 0;
}

HGLOBAL Realloc(HGLOBAL b) {
  uint8_t* p = LockBlock(b);
  if (!p) return 0;
  uint16_t end = GetU16(p + block::kEnd);
  UnlockBlock(b, p);
  if (end >= kBlockMaxSize) return 0;
  uint32_t newEnd = static_cast<uint32_t>(end) + kBlockGrowStep;
  if (newEnd > kBlockMaxSize) newEnd = kBlockMaxSize;
  HGLOBAL nh = platform::GlobalReAlloc(b, newEnd + kBlockGrowSlack, platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT);
  if (nh == 0) return 0;
  ForgetRoom(b);
  if (nh != b) {
    StoreMessage("Warning", "Realloc() changed the 'handle'!!!");
    if (auto* raw = static_cast<uint8_t*>(platform::GlobalLock(nh))) {
      PutU16(raw + block::kOwnHandle, nh);
      platform::GlobalUnlock(nh);
    }
  }
  p = LockBlock(nh);
  if (!p) return 0;
  uint8_t* e = p + end;
  PutU32(e + element::kLink, GetU32(p + block::kFirstFree));
  PutU16(e + element::kSize, static_cast<uint16_t>(newEnd - end - kElementHeaderSize));
  PutU32(p + block::kFirstFree, MakeElementHandle(nh, end));
  PutU16(p + block::kEnd, static_cast<uint16_t>(newEnd));
  UnlockBlock(nh, p);
  return nh;
}

void FreeElement(ElementHandle handle) {
  HGLOBAL b = BlockOf(handle);
  uint8_t* p = LockBlock(b);
  if (!p) return;
  ForgetRoom(b);
  ++g_state.freeGeneration;
  uint16_t count = GetU16(p + block::kAllocCount);
  if (count == 0) {
    UnlockBlock(b, p);
    StoreMessage("Internal error", "AddToFreeList(%lx): AllocCount == 0", static_cast<unsigned long>(handle));
    return;
  }
  PutU16(p + block::kAllocCount, --count);
  if (count == 0) {
    HGLOBAL next = GetU16(p + block::kNext);
    HGLOBAL prev = GetU16(p + block::kPrev);
    UnlockBlock(b, p);
    if (prev != 0) SetNextBlock(prev, next);
    if (next != 0) SetPrevBlock(next, prev);
    for (HGLOBAL& head : g_state.poolHead) {
      if (head == b) head = next;
    }
    platform::GlobalFree(b);
    return;
  }
  uint16_t off = OffsetOf(handle);
  if (!ValidOffset(p, off)) {
    UnlockBlock(b, p);
    return;
  }
  uint8_t* e = p + off;
  PutU32(e + element::kLink, 0);
  uint32_t neighbourOff = static_cast<uint32_t>(off) + GetU16(e + element::kSize);
  ElementHandle neighbour = neighbourOff <= 0xFFFF ? MakeElementHandle(b, static_cast<uint16_t>(neighbourOff)) : 0;
  ElementHandle head = GetU32(p + block::kFirstFree);
  ElementHandle prev = 0;
  ElementHandle cur = head;
  bool merged = false;
  for (int i = 0; i < kMergeSearchLimit && cur != 0; ++i) {
    if (BlockOf(cur) != b || !ValidOffset(p, OffsetOf(cur))) break;
    uint8_t* c = p + OffsetOf(cur);
    if (cur == neighbour) {
      PutU16(e + element::kSize, static_cast<uint16_t>(GetU16(e + element::kSize) + GetU16(c + element::kSize)));
      PutU32(e + element::kLink, GetU32(c + element::kLink));
      merged = true;
      break;
    }
    prev = cur;
    cur = GetU32(c + element::kLink);
  }
  if (merged && cur != head) {
    PutU32(p + OffsetOf(prev) + element::kLink, handle);
  } else {
    if (!merged) PutU32(e + element::kLink, head);
    PutU32(p + block::kFirstFree, handle);
  }
  UnlockBlock(b, p);
}

uint8_t* LockElement(ElementHandle handle) {
  HGLOBAL b = BlockOf(handle);
  uint8_t* p = LockBlock(b);
  if (!p) return nullptr;
  if (!ValidOffset(p, OffsetOf(handle))) {
    UnlockBlock(b, p);
    return nullptr;
  }
  return p + OffsetOf(handle);
}

void UnlockElement(ElementHandle handle) {
  HGLOBAL b = BlockOf(handle);
  auto* p = static_cast<uint8_t*>(platform::GlobalLock(b));
  if (!p) return;
  platform::GlobalUnlock(b);  // the lock just taken
  UnlockBlock(b, p);          // the caller's lock
}

ElementHandle NextElement(ElementHandle handle) {
  uint8_t* e = LockElement(handle);
  if (!e) {
    StoreMessage("Internal error", "NextElement(%lX)", static_cast<unsigned long>(handle));
    return 0;
  }
  ElementHandle link = GetU32(e + element::kLink);
  UnlockElement(handle);
  return link;
}

int SetNextElement(ElementHandle handle, ElementHandle link) {
  uint8_t* e = LockElement(handle);
  if (!e) return 0;
  PutU32(e + element::kLink, link);
  UnlockElement(handle);
  return 1;
}

int Append(ElementHandle head, ElementHandle handle) {
  if (head == 0) {
    StoreMessage("Internal error", "Append(%lx,%lx)", static_cast<unsigned long>(head), static_cast<unsigned long>(handle));
    return 0;
  }
  ElementHandle cur = head;
  for (;;) {
    if (cur == handle) {
      // Already in the chain: linking it again would make the chain a loop.
      StoreMessage("Internal error", "Append(%lx,%lx)", static_cast<unsigned long>(head), static_cast<unsigned long>(handle));
      return 0;
    }
    uint8_t* e = LockElement(cur);
    if (!e) return 0;
    ElementHandle next = GetU32(e + element::kLink);
    if (next == 0) {
      PutU32(e + element::kLink, handle);
      UnlockElement(cur);
      return 1;
    }
    UnlockElement(cur);
    cur = next;
  }
}

uint16_t ElementSize(ElementHandle handle) {
  uint8_t* e = LockElement(handle);
  if (!e) return 0;
  uint16_t size = GetU16(e + element::kSize);
  UnlockElement(handle);
  if (size == 0) StoreMessage("Internal error", "Element size == 0!");
  return size;
}

int SelectPool(int pool) {
  if (pool != 0 && pool != 1) return 0;
  g_state.currentPool = pool;
  return 1;
}

HGLOBAL CurrentPoolHead() { return g_state.poolHead[0]; }

void FreePool(int alsoPool1) {
  FreeChain(g_state.poolHead[0]);
  if (alsoPool1) {
    FreeChain(g_state.poolHead[1]);
    if (g_state.pool1ResetHook) g_state.pool1ResetHook();
  }
}

void FreePool1Only() {
  FreeChain(g_state.poolHead[1]);
  if (g_state.pool1ResetHook) g_state.pool1ResetHook();
}

int SetNextBlock(HGLOBAL b, HGLOBAL next) {
  if (b == next) {
    StoreMessage("Internal error", "SetNextBlock(%lX,%lx)", static_cast<unsigned long>(b), static_cast<unsigned long>(next));
    return 0;
  }
  uint8_t* p = LockBlock(b);
  if (!p) return 0;
  PutU16(p + block::kNext, next);
  UnlockBlock(b, p);
  return 1;
}

int SetPrevBlock(HGLOBAL b, HGLOBAL prev) {
  if (b == prev) {
    StoreMessage("Internal error", "SetPrevBlock(%lX,%lx)", static_cast<unsigned long>(b), static_cast<unsigned long>(prev));
    return 0;
  }
  uint8_t* p = LockBlock(b);
  if (!p) return 0;
  PutU16(p + block::kPrev, prev);
  UnlockBlock(b, p);
  return 1;
}

ElementHandle GetFirstFree(HGLOBAL b) {
  uint8_t* p = LockBlock(b);
  if (!p) {
    StoreMessage("Internal error", "GetFirstFree(%X)", static_cast<unsigned>(b));
    return 0;
  }
  ElementHandle first = GetU32(p + block::kFirstFree);
  UnlockBlock(b, p);
  return first;
}

}  // namespace symbols
