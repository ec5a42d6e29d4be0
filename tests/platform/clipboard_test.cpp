// The clipboard's delayed rendering: a promised format is rendered by its owner on request,
// and everything is rendered when the owner goes away.
#include <cstring>

#include "layer_fixture.h"

namespace layertest {
namespace {

// Checks a clipboard whose owner may promise a format and deliver it later. A promise is made with
// a null handle, and the window hook answers the render messages with real data, either when a
// reader asks or when the owner is destroyed. Edit controls and text brought in from outside go
// through the same clipboard.
class ClipboardTest : public LayerTest {};

// The block includes the closing zero. SetClipboardData takes over ownership, so callers do not
// free it.
HGLOBAL TextBlock(const char* text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(std::strlen(text) + 1));
  std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

// Copies the text out before unlocking, and gives "<busy>" when the clipboard cannot be opened, so
// that differs from having no text.
std::string Read() {
  std::string out;
  if (!OpenClipboard(0)) return "<busy>";
  HGLOBAL h = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  if (h) {
    out = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

TEST_F(ClipboardTest, DelayedRenderingOnRequestAndWhenTheOwnerGoes) {
  HWND owner = MakeWindow();
  int renders = 0, renderAll = 0;
  Rec().hook = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_RENDERFORMAT && wp == CF_TEXT) {
      ++renders;
      // The reader already holds the clipboard open here, so the owner must not open it; for
      // WM_RENDERALLFORMATS it has to.
      SetClipboardData(CF_TEXT, TextBlock("rendered\r\n"));
      return true;
    }
    if (m == WM_RENDERALLFORMATS) {
      ++renderAll;
      OpenClipboard(owner);
      SetClipboardData(CF_TEXT, TextBlock("all"));
      CloseClipboard();
      return true;
    }
    return false;
  };
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_FALSE(OpenClipboard(12345));  // opened by another window
  ASSERT_TRUE(EmptyClipboard());
  SetClipboardData(CF_TEXT, 0);
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), owner);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(Read(), "rendered\r\n");
  EXPECT_EQ(Read(), "rendered\r\n");
  // The second read gets the stored result.
  EXPECT_EQ(renders, 1);
  // A new promise, and the owner is destroyed before anyone asks.
  OpenClipboard(owner);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, 0);
  CloseClipboard();
  DestroyWindow(owner);
  EXPECT_EQ(renderAll, 1);
  EXPECT_EQ(Read(), "all");
  std::string exported;
  EXPECT_TRUE(ClipboardTextForExport(&exported));
  EXPECT_EQ(exported, "all");
}

TEST_F(ClipboardTest, EditCutAndPasteUseTheClipboard) {
  HWND parent = MakeWindow();
  HWND e = CreateWindow("EDIT", "hello world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 140, 20, parent, HMENU{5}, 0, nullptr);
  SendMessage(e, EM_SETSEL, 0, 5);
  SendMessage(e, WM_CUT, 0, 0);
  EXPECT_EQ(Read(), "hello");
  // After the cut " world" is left, so 6 is its end and the paste appends.
  SendMessage(e, EM_SETSEL, 6, 6);
  SendMessage(e, WM_PASTE, 0, 0);
  char buf[32];
  GetWindowText(e, buf, sizeof buf);
  EXPECT_STREQ(buf, " worldhello");
  ImportClipboardText("from elsewhere");
  EXPECT_EQ(GetClipboardOwner(), 0u);
  EXPECT_EQ(Read(), "from elsewhere");
}

}  // namespace
}  // namespace layertest
