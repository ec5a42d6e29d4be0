// Strings in global memory; see global_strings.h.
#include "shell/global_strings.h"

#include <cstring>

#include "platform/globalmem.h"

namespace shell {

using namespace platform;

// Copies up to the terminator, the block's end or size - 1 characters, whichever comes first: with
// size 4, "hello" gives "hel" and returns 3.
int GetGlobalString(HGLOBAL handle, char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = '\0';
  if (handle == 0) return 0;
  const char* p = static_cast<const char*>(GlobalLock(handle));
  if (p == nullptr) return 0;
  size_t room = GlobalSize(handle);
  // The scan stops at the block's size, so a block without a terminator is not read past its end.
  size_t n = strnlen(p, room);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buffer, p, n);
  buffer[n] = '\0';
  GlobalUnlock(handle);
  return static_cast<int>(n);
}

std::string GetGlobalString(HGLOBAL handle) {
  if (handle == 0) return {};
  const char* p = static_cast<const char*>(GlobalLock(handle));
  if (p == nullptr) return {};
  std::string s(p, strnlen(p, GlobalSize(handle)));
  GlobalUnlock(handle);
  return s;
}

int SetGlobalString(HGLOBAL* holder, const char* text) {
  if (holder == nullptr) return 0;
  // The old block goes first, so text must not point into it, and after a failed allocation the
  // old string is gone as well.
  if (*holder != 0) GlobalFree(*holder);
  *holder = 0;
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(n + 1));
  if (h == 0) return 0;
  char* p = static_cast<char*>(GlobalLock(h));
  if (p == nullptr) {
    GlobalFree(h);
    return 0;
  }
  std::memcpy(p, text, n + 1);
  GlobalUnlock(h);
  *holder = h;
  return 1;
}

}  // namespace shell
