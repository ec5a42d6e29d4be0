// See clipboard_text.h.
#include "views/clipboard_text.h"

#include <cstring>

#include "platform/clipboard.h"
#include "platform/globalmem.h"

namespace views {

// Hands the text over by filling and unlocking a block before SetClipboardData. Once accepted, the
// block belongs to the clipboard and must not be freed, so GlobalFree is called only when locking
// fails.
int HandTextToClipboard(const std::string& text) {
  if (text.empty()) return 0;
  platform::HGLOBAL block = platform::GlobalAlloc(platform::GHND, static_cast<platform::DWORD>(text.size() + 1));
  if (block == 0) return 0;
  char* p = static_cast<char*>(platform::GlobalLock(block));
  if (p == nullptr) {
    platform::GlobalFree(block);
    return 0;
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  platform::GlobalUnlock(block);
  platform::SetClipboardData(platform::CF_TEXT, block);
  return 1;
}

}  // namespace views
