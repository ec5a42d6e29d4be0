// History lists: combo-box texts kept between dialogs in a global block while no dialog
// shows them, and moved into the combo box while one does, so the block never gets out of
// step with what the user sees.
// Left out: the C preference (address.cpp).
#include "expr/history.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/window.h"

namespace expr {

namespace {

// One block per kind of history, 0 when there is none. A block holds zero-terminated texts one
// after another and ends with an empty one.
platform::HGLOBAL g_lists[kHistoryKinds] = {};

std::vector<std::string> ComboTexts(platform::HWND dialog, int comboId) {
  std::vector<std::string> texts;
  platform::LRESULT count = platform::SendDlgItemMessage(dialog, comboId, platform::CB_GETCOUNT, 0, 0);
  for (platform::LRESULT i = 0; i < count; ++i) {
    platform::LRESULT len = platform::SendDlgItemMessage(dialog, comboId, platform::CB_GETLBTEXTLEN, i, 0);
    if (len < 0) continue;
    // One character more than the length, for the terminating zero that CB_GETLBTEXT writes.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    platform::SendDlgItemMessage(dialog, comboId, platform::CB_GETLBTEXT, i,
                                 reinterpret_cast<platform::LPARAM>(text.data()));
    // Cuts the text at its real end, as the reported length may be larger than the text.
    text.resize(std::strlen(text.c_str()));
    texts.push_back(text);
  }
  return texts;
}

// An empty prefix matches every text.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

// Moves the list into the combo box and frees the block, even when locking it fails. The handle is
// passed by value, so the caller must drop its own copy or replace it with the result of
// SaveHistory.
void LoadHistory(platform::HWND dialog, int comboId, platform::HGLOBAL list, int showFirst) {
  if (!list) return;
  const char* p = static_cast<const char*>(platform::GlobalLock(list));
  platform::DWORD size = platform::GlobalSize(list);
  if (p) {
    const char* end = p + size;
    bool first = true;
    while (p < end && *p) {
      // The length is limited to the rest of the block, so a text without a closing zero does not
      // lead the loop past the end.
      size_t len = strnlen(p, static_cast<size_t>(end - p));
      std::string text(p, len);
      platform::LRESULT r = platform::SendDlgItemMessage(dialog, comboId, platform::CB_ADDSTRING, 0,
                                                         reinterpret_cast<platform::LPARAM>(text.c_str()));
      if (r < 0) break;
      if (first && showFirst) platform::SetDlgItemText(dialog, comboId, text.c_str());
      first = false;
      p += len + 1;
    }
    platform::GlobalUnlock(list);
  }
  platform::GlobalFree(list);
}

platform::HGLOBAL SaveHistory(platform::HWND dialog, int comboId, int addCurrent) {
  if (addCurrent) {
    char text[82] = "";
    platform::GetDlgItemText(dialog, comboId, text, sizeof text);
    // Done before the texts are collected, so that the current entry is saved as the first of the
    // list.
    if (text[0]) AddToHistory(dialog, comboId, text);
  }
  std::vector<std::string> texts = ComboTexts(dialog, comboId);
  if (texts.empty()) return 0;
  // Starts at 1 for the empty text that ends the list: "a" and "bc" need 1 + 2 + 3 = 6 bytes. That
  // last byte is not written below; it is 0 because the block is allocated zeroed.
  size_t bytes = 1;
  for (const std::string& t : texts) bytes += t.size() + 1;
  platform::HGLOBAL list = platform::GlobalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT,
                                                 static_cast<platform::DWORD>(bytes));
  char* p = list ? static_cast<char*>(platform::GlobalLock(list)) : nullptr;
  if (!p) {
    if (list) platform::GlobalFree(list);
    return 0;
  }
  for (const std::string& t : texts) {
    std::memcpy(p, t.c_str(), t.size() + 1);
    p += t.size() + 1;
  }
  platform::GlobalUnlock(list);
  // The caller owns the block from here on, until LoadHistory or ResetHistories frees it.
  return list;
}

void AddToHistory(platform::HWND dialog, int comboId, const char* text) {
  std::vector<std::string> texts = ComboTexts(dialog, comboId);
  int remove = -1;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The first entry that begins with the new text, ignoring case, gives way to it: adding "ab"
    // removes "ABC", while adding "abc" leaves "ab" in place.
    if (StartsWithNoCase(texts[i], text)) {
      remove = static_cast<int>(i);
      break;
    }
  }
  // New texts go in at the top, so in a full list the last entry is the one added longest ago.
  if (remove < 0 && static_cast<int>(texts.size()) >= kHistoryTexts) remove = static_cast<int>(texts.size()) - 1;
  if (remove >= 0) platform::SendDlgItemMessage(dialog, comboId, platform::CB_DELETESTRING, remove, 0);
  platform::SendDlgItemMessage(dialog, comboId, platform::CB_INSERTSTRING, 0, reinterpret_cast<platform::LPARAM>(text));
  platform::SetDlgItemText(dialog, comboId, text);
  platform::SetFocus(platform::GetDlgItem(dialog, comboId));
}

// Returns a reference, so callers can store a new handle or clear the old one. The kind is not
// checked and must be below kHistoryKinds.
platform::HGLOBAL& HistoryList(int kind) { return g_lists[kind]; }

void ResetHistories() {
  for (platform::HGLOBAL& list : g_lists) {
    if (list) platform::GlobalFree(list);
    // Cleared so that a second reset does not free the same block again.
    list = 0;
  }
}

}  // namespace expr
