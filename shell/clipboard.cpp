// Delayed-rendering clipboard helpers; see clipboard.h.
#include "shell/clipboard.h"

#include <cstring>
#include <string>

#include "platform/win.h"
#include "platform/globalmem.h"

namespace shell {

using namespace platform;

// Announces clipboard text without supplying it and builds the text from a list box on request.
// OfferClipboardText passes a null handle, which makes the system ask the window later;
// RenderLinesToClipboard answers that request and therefore does not open the clipboard itself.
void OfferClipboardText(HWND window, UINT format) {
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  SetClipboardData(format, 0);
  CloseClipboard();
}

unsigned RenderLinesToClipboard(HWND listBox) {
  LRESULT count = SendMessage(listBox, LB_GETCOUNT, 0, 0);
  HGLOBAL block = 0;
  unsigned used = 0;
  for (LRESULT i = 0; i < count; ++i) {
    char line[256];
    // Lines longer than the buffer are cut rather than written past its end.
    LRESULT len = SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0) break;
    if (len < static_cast<LRESULT>(sizeof line)) {
      SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      line[len] = '\0';
    } else {
      std::string full(static_cast<size_t>(len) + 1, '\0');
      SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(full.data()));
      std::memcpy(line, full.data(), sizeof line - 1);
      line[sizeof line - 1] = '\0';
    }
    unsigned n = static_cast<unsigned>(std::strlen(line)) + 2;
    // One more byte for the terminating zero the text format needs.
    if (used + n + 1 > kClipboardLimit) break;
    // A failed reallocation leaves the old block valid, so the lines gathered so far are still
    // handed over.
    HGLOBAL grown = block ? GlobalReAlloc(block, used + n + 1, GMEM_MOVEABLE) : GlobalAlloc(GHND, used + n + 1);
    if (grown == 0) break;
    block = grown;
    char* p = static_cast<char*>(GlobalLock(block));
    std::memcpy(p + used, line, n - 2);
    // The third byte is the terminator, which the next line overwrites: "ab" then "c" use 4 and 3
    // bytes, so used is 7 in a block of 8.
    std::memcpy(p + used + n - 2, "\r\n", 3);
    GlobalUnlock(block);
    used += n;
  }
  if (block == 0) return 0;
  if (used == 0) {
    GlobalFree(block);
    return 0;
  }
  // The clipboard owns the block from here on, so it is not freed.
  SetClipboardData(CF_TEXT, block);
  return used;
}

void ClearClipboard(HWND window) {
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace shell
