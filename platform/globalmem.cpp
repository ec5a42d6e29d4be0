// The global and local heaps (see globalmem.h). Blocks are malloc'ed buffers behind a handle
// table; growing uses realloc, which may move the buffer, and the handle table hides that.
// A fixed block (no GMEM_MOVEABLE) keeps its address: it may shrink in place, but it grows
// only when the reallocation itself passes GMEM_MOVEABLE, as Windows allows.
#include "platform/globalmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

GlobalMemState g_state;

// The handle space is 16 bits and 0 means none.
constexpr size_t kMaxHandles = 0xFFFF;

MemBlock* Find(MemHeap& heap, uint16_t h) {
  if (h == 0 || h >= heap.blocks.size() || !heap.blocks[h].used) return nullptr;
  return &heap.blocks[h];
}

bool WithinLimit(const MemHeap& heap, size_t extra) {
  return heap.limitBytes == 0 || (heap.totalBytes <= heap.limitBytes && extra <= heap.limitBytes - heap.totalBytes);
}

uint16_t Alloc(MemHeap& heap, UINT flags, size_t bytes) {
  // A moveable block of 0 bytes is a handle without memory (Windows calls it discarded);
  // a fixed one cannot exist.
  if (bytes == 0 && !(flags & GMEM_MOVEABLE)) return 0;
  if (!WithinLimit(heap, bytes)) return 0;
  uint16_t h;
  if (!heap.freeHandles.empty()) {
    h = *heap.freeHandles.begin();
  } else {
    if (heap.blocks.empty()) heap.blocks.resize(1);
    if (heap.blocks.size() > kMaxHandles) return 0;
    h = static_cast<uint16_t>(heap.blocks.size());
  }
  uint8_t* data = nullptr;
  if (bytes > 0) {
    data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!data) return 0;
  }
  if (h == heap.blocks.size()) {
    heap.blocks.emplace_back();
  } else {
    heap.freeHandles.erase(heap.freeHandles.begin());
  }
  MemBlock& b = heap.blocks[h];
  b.data = data;
  b.size = bytes;
  b.flags = flags & ~(GMEM_ZEROINIT | GMEM_MODIFY);
  b.locks = 0;
  b.used = true;
  heap.totalBytes += bytes;
  return h;
}

uint16_t ReAlloc(MemHeap& heap, uint16_t h, size_t bytes, UINT flags) {
  MemBlock* b = Find(heap, h);
  if (!b) return 0;
  if (flags & GMEM_MODIFY) {
    // Only the block's attributes change; the size argument is ignored, as in Windows.
    b->flags = (b->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) |
               (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
    return h;
  }
  if (bytes == b->size) return h;
  if (bytes > b->size) {
    if (!WithinLimit(heap, bytes - b->size)) return 0;
    // A fixed block may not move unless the caller allows it for this call.
    if (!(b->flags & GMEM_MOVEABLE) && !(flags & GMEM_MOVEABLE) && b->data) return 0;
  }
  if (bytes < b->size && bytes > 0 && !(b->flags & GMEM_MOVEABLE)) {
    // Shrinking a fixed block keeps its buffer (and so its address); the tail is unused.
    heap.totalBytes -= b->size - bytes;
    b->size = bytes;
    return h;
  }
  uint8_t* data = nullptr;
  if (bytes > 0) {
    data = static_cast<uint8_t*>(std::realloc(b->data, bytes));
    if (!data) return 0;  // the old block is untouched
    if (bytes > b->size) std::memset(data + b->size, 0, bytes - b->size);
  } else {
    std::free(b->data);
  }
  heap.totalBytes = heap.totalBytes - b->size + bytes;
  b->data = data;
  b->size = bytes;
  return h;
}

uint16_t Free(MemHeap& heap, uint16_t h) {
  MemBlock* b = Find(heap, h);
  if (!b) return h;
  std::free(b->data);
  heap.totalBytes -= b->size;
  *b = MemBlock{};
  heap.freeHandles.insert(h);
  return 0;
}

void* Lock(MemHeap& heap, uint16_t h) {
  MemBlock* b = Find(heap, h);
  if (!b || !b->data) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL Unlock(MemHeap& heap, uint16_t h) {
  MemBlock* b = Find(heap, h);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0 ? TRUE : FALSE;
}

UINT Flags(MemHeap& heap, uint16_t h) {
  MemBlock* b = Find(heap, h);
  if (!b) return 0;
  UINT f = b->flags & GMEM_DISCARDABLE;
  if (!b->data) f |= GMEM_DISCARDED;
  return f | (b->locks > 0xFF ? 0xFF : b->locks);
}

void FreeAll(MemHeap& heap) {
  for (MemBlock& b : heap.blocks) std::free(b.data);
  heap = MemHeap{};
}

uint64_t MachineAvailableBytes() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  unsigned long long kb = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) {
    found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
  }
  std::fclose(f);
  return found ? static_cast<uint64_t>(kb) * 1024u : 0;
}

}  // namespace

GlobalMemState& GlobalMem() { return g_state; }

void ResetGlobalMem() {
  FreeAll(g_state.global);
  FreeAll(g_state.local);
}

void SetGlobalMemoryLimit(size_t bytes) { g_state.global.limitBytes = bytes; }
void SetLocalMemoryLimit(size_t bytes) { g_state.local.limitBytes = bytes; }

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return Alloc(g_state.global, flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) { return ReAlloc(g_state.global, mem, bytes, flags); }
HGLOBAL GlobalFree(HGLOBAL mem) { return Free(g_state.global, mem); }
void* GlobalLock(HGLOBAL mem) { return Lock(g_state.global, mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return Unlock(g_state.global, mem); }
UINT GlobalFlags(HGLOBAL mem) { return Flags(g_state.global, mem); }

DWORD GlobalSize(HGLOBAL mem) {
  MemBlock* b = Find(g_state.global, mem);
  return b ? static_cast<DWORD>(b->size) : 0;
}

HGLOBAL GlobalHandle(const void* p) {
  if (!p) return 0;
  auto addr = reinterpret_cast<uintptr_t>(p);
  for (size_t h = 1; h < g_state.global.blocks.size(); ++h) {
    const MemBlock& b = g_state.global.blocks[h];
    auto base = reinterpret_cast<uintptr_t>(b.data);
    if (b.used && b.data && addr >= base && addr < base + b.size) return static_cast<HGLOBAL>(h);
  }
  return 0;
}

uint64_t FreeGlobalMemoryBytes() {
  uint64_t avail = MachineAvailableBytes();
  const MemHeap& heap = g_state.global;
  if (heap.limitBytes != 0) {
    uint64_t room = heap.totalBytes >= heap.limitBytes ? 0 : heap.limitBytes - heap.totalBytes;
    if (avail == 0 || room < avail) avail = room;
  }
  return avail;
}

DWORD GlobalCompact(DWORD) {
  uint64_t v = FreeGlobalMemoryBytes();
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(v);
}

DWORD GetFreeSpace(UINT) { return GlobalCompact(0); }

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return Alloc(g_state.local, flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) { return ReAlloc(g_state.local, mem, bytes, flags); }
HLOCAL LocalFree(HLOCAL mem) { return Free(g_state.local, mem); }
void* LocalLock(HLOCAL mem) { return Lock(g_state.local, mem); }
BOOL LocalUnlock(HLOCAL mem) { return Unlock(g_state.local, mem); }
UINT LocalFlags(HLOCAL mem) { return Flags(g_state.local, mem); }

UINT LocalSize(HLOCAL mem) {
  MemBlock* b = Find(g_state.local, mem);
  return b ? static_cast<UINT>(b->size) : 0;
}

}  // namespace platform
