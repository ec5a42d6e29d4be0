// The element store: every record of the symbol database and of the register groups is a
// variable-sized element inside a movable global-memory block, named by a 32-bit
// ElementHandle = (block's 16-bit global handle << 16) | byte offset in the block. Handles stay
// valid while a block grows or moves, because the global handle of a block never changes.
// A record is reached by locking its block (LockElement), used, and unlocked again at once.
//
// Blocks start at 2048 bytes and grow by 2048 up to 0xFF80; each begins with an 18-byte
// header. Elements begin with a 6-byte header (link, size); requested sizes include it. The
// layouts below are byte-exact and little-endian, as the records were on the original
// platform. Allocation is first fit over each block's free list, with a split only when the
// free element is more than 20 bytes larger than asked; freeing merges with a free right-hand
// neighbour found among the first ten free-list entries and releases a block whose last
// element goes. There are two pools with their own block chains: pool 0 for the symbol
// database, pool 1 for register groups.
//
// The store also holds a generic address tree over records whose first fields follow the tree
// node layout: an unbalanced binary search tree by signed key, rebuilt perfectly balanced when
// its height passes 126.
//
// Messages (internal errors, the growth warning) go through a hook, so that this layer shows
// nothing itself; without a hook they are written to stderr as "[caption] text".
// Deliberately left out: compaction, shrinking blocks, and any check beyond the documented
// ones on handles passed in by callers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace symbols {

using ElementHandle = uint32_t;

constexpr uint16_t kBlockInitialSize = 2048;
constexpr uint16_t kBlockGrowStep = 2048;
constexpr uint16_t kBlockMaxSize = 0xFF80;
constexpr uint16_t kBlockGrowSlack = 10;  // the global object is this much larger than "end"
constexpr uint16_t kBlockHeaderSize = 18;
constexpr uint16_t kElementHeaderSize = 6;
constexpr uint16_t kSplitMargin = 20;       // split only when size > request + 20
constexpr int kMergeSearchLimit = 10;       // free-list entries FreeElement looks at
constexpr int kTreeMaxHeight = 126;         // a taller tree is rebuilt

// Block header offsets (all fields 16 bits except firstFree, 32).
namespace block {
constexpr int kNext = 0;
constexpr int kPrev = 2;
constexpr int kOwnHandle = 4;
constexpr int kHeaderSize = 6;
constexpr int kEnd = 8;
constexpr int kFirstFree = 10;
constexpr int kAllocCount = 14;
constexpr int kLockCount = 16;
}  // namespace block

// Element header offsets: link (32 bits), size (16 bits).
namespace element {
constexpr int kLink = 0;
constexpr int kSize = 4;
}  // namespace element

// Address tree node offsets inside an element (the element header is the first 6 bytes).
namespace node {
constexpr int kLeft = 0;     // 32, the element link
constexpr int kSize = 4;     // 16, the element size
constexpr int kTag = 6;      // 8, owned by the record type
constexpr int kRight = 7;    // 32
constexpr int kOwned = 11;   // 32, owned by the record type
constexpr int kHeight = 15;  // 16, signed; 0 for a leaf
constexpr int kCount = 17;   // 32, nodes in the subtree
constexpr int kKey = 21;     // 32, signed
constexpr int kMinRecordSize = 25;
}  // namespace node

// Little-endian field access on a locked record.
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline platform::HGLOBAL BlockOf(ElementHandle h) { return static_cast<platform::HGLOBAL>(h >> 16); }
inline uint16_t OffsetOf(ElementHandle h) { return static_cast<uint16_t>(h & 0xFFFF); }
inline ElementHandle MakeElementHandle(platform::HGLOBAL block, uint16_t offset) {
  return static_cast<ElementHandle>(block) << 16 | offset;
}

// Receives every message of the store: caption ("Internal error", "Warning") and text.
using StoreMessageHook = void (*)(const char* caption, const char* text);
// Called after FreePool freed pool 1, so the register groups forget their list.
using Pool1ResetHook = void (*)();

struct ElementStoreState {
  platform::HGLOBAL poolHead[2] = {0, 0};
  int currentPool = 0;
  StoreMessageHook messageHook = nullptr;
  Pool1ResetHook pool1ResetHook = nullptr;
  // What first fit would find, remembered so that an allocation does not walk every full
  // block again. room[b] is 1 + the largest free element of block b when b is at its
  // largest size and its free list was last walked whole (0: not known); taking elements
  // only makes free elements smaller, so it stays an upper bound until something is freed in
  // b. prefixLast[pool] is the last of the pool's first blocks that are all at their largest
  // size with a known room of at most prefixRoom[pool]: a request larger than that starts
  // behind them. None of this is part of the blocks; freeing anything forgets the prefixes.
  std::vector<uint16_t> room;
  platform::HGLOBAL prefixLast[2] = {0, 0};
  uint16_t prefixRoom[2] = {0, 0};
  // Counts every freed element and block, so that a caller's remembered handle (the last
  // element of a chain, say) can tell that its element may have gone or been reused.
  uint64_t freeGeneration = 0;
};

ElementStoreState& ElementStore();
// Frees every block of both pools and empties the store; the hooks stay.
void ResetElementStore();
void SetStoreMessageHook(StoreMessageHook hook);
void SetPool1ResetHook(Pool1ResetHook hook);

// Elements (current pool).
ElementHandle NewElement(unsigned size);
void FreeElement(ElementHandle handle);
ElementHandle NextElement(ElementHandle handle);
int SetNextElement(ElementHandle handle, ElementHandle link);
int Append(ElementHandle head, ElementHandle handle);
uint16_t ElementSize(ElementHandle handle);

// The element's first byte inside its locked block, or nullptr; every successful
// LockElement needs one UnlockElement.
uint8_t* LockElement(ElementHandle handle);
void UnlockElement(ElementHandle handle);

// Pools and blocks.
int SelectPool(int pool);
platform::HGLOBAL CurrentPoolHead();  // first block of pool 0
void FreePool(int alsoPool1);
void FreePool1Only();  // the register definitions alone (the pool-1 reset hook is called)
int SetNextBlock(platform::HGLOBAL block, platform::HGLOBAL next);
int SetPrevBlock(platform::HGLOBAL block, platform::HGLOBAL prev);
ElementHandle GetFirstFree(platform::HGLOBAL block);
// Grows a block by one step; the (new) handle, or 0 when it cannot grow.
platform::HGLOBAL Realloc(platform::HGLOBAL block);

// The address tree.
using TreeCallback = int32_t (*)(ElementHandle node);
using TreeCallbackWithContext = int32_t (*)(ElementHandle node, void* context);

int TreeInsert(ElementHandle* root, ElementHandle* node);
ElementHandle TreeFind(ElementHandle root, int32_t key);
int32_t TreeWalk(ElementHandle root, TreeCallback callback);
int32_t TreeWalk(ElementHandle root, TreeCallbackWithContext callback, void* context);
ElementHandle TreeRebalance(ElementHandle root);
// The perfectly balanced tree TreeRebalance builds, from nodes already in ascending key
// order (their tree fields are overwritten); heights and counts are set. The new root.
ElementHandle TreeBuild(const ElementHandle* nodes, size_t count);
void TreeRecount(ElementHandle root);

// Node fields, each through its own lock (0 for a node that cannot be locked).
ElementHandle TreeLeft(ElementHandle n);
ElementHandle TreeRight(ElementHandle n);
int16_t TreeHeight(ElementHandle n);
int32_t TreeCount(ElementHandle n);
int32_t TreeKey(ElementHandle n);
void SetTreeKey(ElementHandle n, int32_t key);

// For the store's own files: shows a message through the hook.
void StoreMessage(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace symbols
