// The clipboard: its opener, its owner, and per format either data (a global memory handle
// the clipboard now owns) or a promise to render on request. GetClipboardData of a promised
// format sends WM_RENDERFORMAT to the owner, who answers with SetClipboardData; an owner that
// goes away first gets WM_RENDERALLFORMATS, while it still exists.
//
// Deliberately left out: clipboard viewers and formats registered by name.
#include <cstring>
#include <map>

#include "platform/clipboard.h"
#include "platform/globalmem.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
struct ClipboardState {
  bool open = false;
  HWND opener = 0;
  HWND owner = 0;
  std::map<UINT, HGLOBAL> data;  // 0: rendered on request
  bool rendering = false;
};

ClipboardState& Clip() {
  static ClipboardState c;
  return c;
}

void FreeAll() {
  for (auto& [f, h] : Clip().data) {
    if (h) GlobalFree(h);
  }
  Clip().data.clear();
}

void Render(UINT format) {
  ClipboardState& c = Clip();
  auto it = c.data.find(format);
  if (it == c.data.end() || it->second || !Find(c.owner) || c.rendering) return;
  c.rendering = true;
  SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
  Clip().rendering = false;
}
}  // namespace

namespace detail {
void ResetClipboard() {
  FreeAll();
  Clip() = ClipboardState{};
}

void ClipboardWindowGone(HWND hwnd) {
  ClipboardState& c = Clip();
  if (c.owner == hwnd) {
    bool pending = false;
    for (auto& [f, h] : c.data) pending = pending || !h;
    if (pending) {
      c.rendering = true;
      SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
      Clip().rendering = false;
    }
    // Promises nobody can keep any more are dropped.
    for (auto it = c.data.begin(); it != c.data.end();) {
      it = it->second ? std::next(it) : c.data.erase(it);
    }
    c.owner = 0;
  }
  if (c.opener == hwnd) {
    c.open = false;
    c.opener = 0;
  }
}
}  // namespace detail

BOOL OpenClipboard(HWND hwnd) {
  ClipboardState& c = Clip();
  if (c.open && c.opener != hwnd) return FALSE;
  c.open = true;
  c.opener = hwnd;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& c = Clip();
  if (!c.open) return FALSE;
  c.open = false;
  c.opener = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& c = Clip();
  if (!c.open) return FALSE;
  HWND old = c.owner;
  if (old && old != c.opener && Find(old)) SendMessage(old, WM_DESTROYCLIPBOARD, 0, 0);
  FreeAll();
  c.owner = c.opener;
  CurrentBackend().ClipboardChanged();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipboardState& c = Clip();
  // The owner may answer a render request without opening the clipboard.
  if (!c.open && !c.rendering) return 0;
  HGLOBAL h = static_cast<HGLOBAL>(data);
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second && it->second != h) GlobalFree(it->second);
  c.data[format] = h;
  CurrentBackend().ClipboardChanged();
  return data ? data : 0;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& c = Clip();
  if (!c.open) return 0;
  if (format == CF_TEXT && c.data.find(CF_TEXT) == c.data.end() && !c.owner) {
    std::string text;
    if (CurrentBackend().ReadForeignClipboardText(&text)) ImportClipboardText(text);
  }
  Render(format);
  auto it = c.data.find(format);
  return it == c.data.end() ? 0 : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) { return Clip().data.count(format) ? TRUE : FALSE; }
HWND GetClipboardOwner() { return Clip().owner; }
HWND GetOpenClipboardWindow() { return Clip().open ? Clip().opener : 0; }

UINT EnumClipboardFormats(UINT format) {
  const auto& d = Clip().data;
  auto it = format ? d.upper_bound(format) : d.begin();
  return it == d.end() ? 0 : it->first;
}

int CountClipboardFormats() { return static_cast<int>(Clip().data.size()); }

bool ClipboardTextForExport(std::string* text) {
  ClipboardState& c = Clip();
  if (!c.data.count(CF_TEXT)) return false;
  Render(CF_TEXT);
  HGLOBAL h = c.data[CF_TEXT];
  if (!h) return false;
  const char* p = static_cast<const char*>(GlobalLock(h));
  if (!p) return false;
  if (text) text->assign(p, strnlen(p, GlobalSize(h)));
  GlobalUnlock(h);
  return true;
}

void ImportClipboardText(const std::string& text) {
  ClipboardState& c = Clip();
  if (c.owner && Find(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  FreeAll();
  c.owner = 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
  if (!h) return;
  if (char* p = static_cast<char*>(GlobalLock(h))) {
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    c.data[CF_TEXT] = h;
  } else {
    GlobalFree(h);
  }
}

}  // namespace platform
