// Movable memory: the Windows global and local heaps as the program uses them. A block is
// named by a 16-bit handle that stays the same for the block's whole life, however often it
// grows; the block's address is only valid between GlobalLock and GlobalUnlock, and may change
// on every GlobalReAlloc (also while the block is locked). Callers therefore never keep a
// locked pointer across calls; they keep the handle. That is what lets the element store hand
// out (handle, offset) names for records.
//
// Handles are never 0 and are reused after a block is freed (the lowest free one first). The
// global and the local heap each have their own handles (1..0xFFFF) and their own optional
// byte limit, so tests can make allocations fail on purpose. Memory is always handed out
// zeroed, with or without GMEM_ZEROINIT, so nothing depends on leftovers.
//
// Deliberately left out: discardable blocks (GMEM_DISCARDABLE is accepted and ignored; no block
// is ever discarded), segment arithmetic, sharing between processes (GMEM_DDESHARE is
// accepted; the DDE transport copies data), and thread safety (one thread uses the heaps).
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;  // GlobalFlags: the lock count in the low byte
constexpr UINT GMEM_DISCARDED = 0x4000;  // GlobalFlags: a moveable block without memory

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_NOCOMPACT = 0x0010;
constexpr UINT LMEM_NODISCARD = 0x0020;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LMEM_MODIFY = 0x0080;
constexpr UINT LMEM_DISCARDABLE = 0x0F00;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// One heap's bookkeeping. Slot i of blocks belongs to handle i (slot 0 unused).
struct MemBlock {
  uint8_t* data = nullptr;
  size_t size = 0;
  UINT flags = 0;
  uint32_t locks = 0;
  bool used = false;
};

struct MemHeap {
  std::vector<MemBlock> blocks;
  std::set<uint16_t> freeHandles;  // freed slots below blocks.size()
  size_t totalBytes = 0;           // sum of live block sizes
  size_t limitBytes = 0;           // 0: no limit of our own
};

struct GlobalMemState {
  MemHeap global;
  MemHeap local;
};

GlobalMemState& GlobalMem();
void ResetGlobalMem();  // frees every block of both heaps and clears the limits

// Limits on the total bytes of live blocks (0 = none).
void SetGlobalMemoryLimit(size_t bytes);
void SetLocalMemoryLimit(size_t bytes);

// Global heap. Results as in Windows: 0 for a failed allocation; GlobalFree returns 0 when
// it freed the block and the handle when it did not; GlobalUnlock returns TRUE while the
// block stays locked.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
void* GlobalLock(HGLOBAL mem);  // nullptr for a bad handle or a block of 0 bytes
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);   // 0 for a bad handle
UINT GlobalFlags(HGLOBAL mem);   // lock count in the low byte, GMEM_DISCARDED, GMEM_DISCARDABLE
HGLOBAL GlobalHandle(const void* p);  // the block containing p, 0 if none

// Free memory: the machine's available memory (MemAvailable of /proc/meminfo), limited by
// the heap's own limit when one is set. GlobalCompact returns it capped to 32 bits, as the
// About box shows it; FreeGlobalMemoryBytes gives the full figure.
uint64_t FreeGlobalMemoryBytes();
DWORD GlobalCompact(DWORD minFree);
DWORD GetFreeSpace(UINT flags);

// Local heap: the same rules, its own handles.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);

}  // namespace platform
