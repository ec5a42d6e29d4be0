// Painting onto the cell surface: TextOut and ExtTextOut with colours and modes, the paint
// rectangle as a clip, FillRect, thin rules as lines, bitmaps from resources, carets.
#include "layer_fixture.h"

namespace layertest {
namespace {

// Adds nothing to the fixture; it only groups the painting tests under a suite name of their own.
class PaintTest : public LayerTest {};

TEST_F(PaintTest, TextGoesIntoCellsWithItsColours) {
  // WS_POPUP without a caption or border makes the client area the full 200 by 100 pixels.
  HWND w = MakeWindow(200, 100, WS_POPUP | WS_VISIBLE);
  DispatchPendingMessages();
  const Surface& s = *GetWindowSurface(w);
  // A cell is 7 by 16 pixels and part cells round up: 206 / 7 gives 29 columns and 115 / 16 gives
  // 7 rows.
  EXPECT_EQ(s.cols, (200 + 6) / 7);
  EXPECT_EQ(s.rows, (100 + 15) / 16);
  HDC dc = GetDC(w);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 7);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(0, 0, 255));
  TextOut(dc, 2 * 7, 16, "Hello", 5);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 128, 0));
  // The tab takes one blank cell here: a, b, blank and c land in columns 3 to 6.
  TextOut(dc, 3 * 7, 2 * 16, "ab\tc", 4);
  RECT r{0, 3 * 16, 10 * 7, 4 * 16};
  SetBkColor(dc, RGB(200, 200, 200));
  // The rectangle spans columns 0 to 9 and the text starts in column 1, so nine characters fit:
  // "clipped t". ETO_OPAQUE also colours column 0, which has no text, while column 12 lies outside
  // and keeps the window colour.
  ExtTextOut(dc, 7, 3 * 16, ETO_OPAQUE | ETO_CLIPPED, &r, "clipped text here", 17, nullptr);
  ReleaseDC(w, dc);
  EXPECT_EQ(SurfaceRowText(s, 1), "  Hello");
  EXPECT_EQ(SurfaceRowText(s, 2), "   ab c");
  EXPECT_EQ(SurfaceRowText(s, 3), " clipped t");
  EXPECT_EQ(s.At(2, 1)->fg, RGB(255, 0, 0));
  EXPECT_EQ(s.At(2, 1)->bg, RGB(0, 0, 255));
  EXPECT_EQ(s.At(3, 2)->bg, GetSysColor(COLOR_WINDOW));  // transparent keeps the background
  EXPECT_EQ(s.At(0, 3)->bg, RGB(200, 200, 200));
  EXPECT_EQ(s.At(12, 3)->bg, GetSysColor(COLOR_WINDOW));
}

TEST_F(PaintTest, BeginPaintClipsToTheInvalidRowsAndErases) {
  HWND w = MakeWindow(140, 64, WS_POPUP | WS_VISIBLE);
  int erases = 0;
  Rec().hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_ERASEBKGND) ++erases;
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // Each paint writes all four rows, so the clip set by BeginPaint alone decides which of them
    // change.
    for (int row = 0; row < 4; ++row) TextOut(dc, 0, row * 16, "XXXX", 4);
    EndPaint(h, &ps);
    return true;
  };
  DispatchPendingMessages();
  EXPECT_EQ(erases, 1);
  HDC dc = GetDC(w);
  // A DC from GetDC is not limited to the invalid area, so the dots replace every row.
  for (int row = 0; row < 4; ++row) TextOut(dc, 0, row * 16, "....", 4);
  ReleaseDC(w, dc);
  // Pixels 16 to 31 are exactly row 1. FALSE asks for no erase, which is why the count stays at 1.
  RECT r{0, 16, 140, 32};
  InvalidateRect(w, &r, FALSE);
  DispatchPendingMessages();
  EXPECT_EQ(erases, 1);
  EXPECT_EQ(WindowScreenText(w), "....\nXXXX\n....\n....\n");
}

TEST_F(PaintTest, RectanglesRulesBitmapsAndTheCaret) {
  AddResources("bitmap PC_VGA 7 16\n  text \">\"\nend\n");
  HWND w = MakeWindow(140, 64, WS_POPUP | WS_VISIBLE);
  DispatchPendingMessages();
  HDC dc = GetDC(w);
  RECT band{0, 16, 140, 32};
  // A system colour index plus one serves as a brush; the plus one keeps index 0 distinct from a
  // null brush.
  FillRect(dc, &band, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
  RECT rule{0, 40, 140, 41};
  FillRect(dc, &rule, static_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
  HBITMAP bmp = LoadBitmap(0, "PC_VGA");
  ASSERT_TRUE(bmp);
  EXPECT_FALSE(LoadBitmap(0, "NoSuchBitmap"));
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, bmp);
  // The blit leaves two traces: a bitmap entry at pixel 7, and the resource's ">" in column 1 of
  // row 0.
  BitBlt(dc, 7, 0, 7, 16, mem, 0, 0, SRCCOPY);
  DeleteDC(mem);
  MoveTo(dc, 0, 63);
  LineTo(dc, 139, 63);
  ReleaseDC(w, dc);
  const Surface& s = *GetWindowSurface(w);
  EXPECT_EQ(s.At(5, 1)->bg, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(s.At(5, 2)->bg, GetSysColor(COLOR_WINDOW));  // a one-pixel rule covers no cell
  // The one-pixel FillRect and the LineTo at y 63 are both kept as lines.
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].y1, 40);
  ASSERT_EQ(s.bitmaps.size(), 1u);
  EXPECT_EQ(s.bitmaps[0].name, "PC_VGA");
  EXPECT_EQ(s.bitmaps[0].x, 7);
  EXPECT_EQ(SurfaceRowText(s, 0), " >");
  // Repainting the cells takes the overlays there away.
  dc = GetDC(w);
  // Columns 0 to 3 of row 0 are rewritten, and the bitmap sat in column 1.
  TextOut(dc, 0, 0, "abcd", 4);
  ReleaseDC(w, dc);
  EXPECT_TRUE(GetWindowSurface(w)->bitmaps.empty());
  ASSERT_TRUE(CreateCaret(w, 0, 7, 2));
  // A new caret stays hidden until ShowCaret. Its position is kept in pixels, so x reads 14 and
  // not column 2.
  EXPECT_FALSE(s.caret.visible);
  SetCaretPos(14, 30);
  ShowCaret(w);
  EXPECT_TRUE(s.caret.visible);
  EXPECT_EQ(s.caret.x, 14);
  HideCaret(w);
  EXPECT_FALSE(s.caret.visible);
  DestroyCaret();
  EXPECT_EQ(CaretOwner(), 0u);
}

}  // namespace
}  // namespace layertest

namespace layertest {
namespace {

// Controls whose heights are not whole rows (a 9 dialog-unit static is 18 pixels): each
// shows on the row it mostly covers, and the blank rest of one never hides the next.
TEST_F(PaintTest, ControlsOfPartRowsKeepTheirOwnRows) {
  // Upper has 16 of its 18 pixels in row 0. Lower, from 18 to 36, has 14 in row 1 and 4 in row 2.
  // Radio, from 40 to 60, has 8 in row 2 and 12 in row 3, so it goes to row 3 and leaves row 4 to
  // Next.
  HWND w = MakeWindow(210, 100, WS_POPUP | WS_VISIBLE);
  CreateWindow("STATIC", "Upper", WS_CHILD | WS_VISIBLE, 0, 0, 70, 18, w, HMENU{1}, 0, nullptr);
  CreateWindow("STATIC", "Lower", WS_CHILD | WS_VISIBLE, 0, 18, 70, 18, w, HMENU{2}, 0, nullptr);
  CreateWindow("BUTTON", "Radio", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 40, 140, 20, w, HMENU{3}, 0,
               nullptr);
  CreateWindow("BUTTON", "Next", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 140, 20, w, HMENU{4}, 0,
               nullptr);
  DispatchPendingMessages();
  const std::string text = WindowScreenText(w);
  for (const char* label : {"Upper", "Lower", "Radio", "Next"}) {
    EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;
  }
}

}  // namespace
}  // namespace layertest
