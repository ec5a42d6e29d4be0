// The DDE data blocks of dde.h: building and reading the header and text of a block in
// movable global memory. Nothing here keeps a block locked after it returns.
#include <cstring>

#include "platform/dde.h"
#include "platform/globalmem.h"

namespace platform {

HGLOBAL NewDdeBlock(WORD flags, WORD format, const char* text) {
  const DWORD textBytes = text ? static_cast<DWORD>(std::strlen(text)) + 1 : 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kDdeValueOffset + textBytes);
  if (!block) return 0;
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return 0;
  }
  std::memcpy(p + kDdeFlagsOffset, &flags, sizeof flags);
  std::memcpy(p + kDdeFormatOffset, &format, sizeof format);
  if (textBytes) std::memcpy(p + kDdeValueOffset, text, textBytes);
  GlobalUnlock(block);
  return block;
}

bool ReadDdeHeader(HGLOBAL block, DdeBlockHeader* header) {
  if (GlobalSize(block) < kDdeValueOffset) return false;
  auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  if (!p) return false;
  std::memcpy(&header->flags, p + kDdeFlagsOffset, sizeof header->flags);
  std::memcpy(&header->format, p + kDdeFormatOffset, sizeof header->format);
  GlobalUnlock(block);
  return true;
}

bool ReadDdeText(HGLOBAL block, char* buffer, DWORD size) {
  if (size == 0) return false;
  const DWORD total = GlobalSize(block);
  if (total < kDdeValueOffset) return false;
  auto* p = static_cast<const char*>(GlobalLock(block));
  if (!p) return false;
  DWORD n = 0;
  for (DWORD i = kDdeValueOffset; i < total && n + 1 < size && p[i]; ++i) buffer[n++] = p[i];
  buffer[n] = 0;
  GlobalUnlock(block);
  return true;
}

}  // namespace platform
