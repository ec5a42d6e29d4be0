// The shared text-window engine on a plain window of its own: layout, the scroll-bar
// mapping, cursor movement, scrolling with its clamping and the navigation keys, as a table
// of cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/layer.h"
#include "platform/scrollbar.h"
#include "platform/win.h"
#include "shell/text_window.h"

namespace {

using namespace platform;
using shell::TextWindowState;

// The head the test window hands its own scroll messages to, as a view does.
TextWindowState* g_head = nullptr;

LRESULT PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_VSCROLL && g_head) {
    shell::TextWindowScroll(w, *g_head, m, wp, lp);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLayer();
    headless::ResetHeadless();
    ResetClock(true);
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "TextWindowTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    window = CreateWindow("TextWindowTest", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override {
    g_head = nullptr;
    ResetWindowLayer();
  }

  // A head laid out for rows x columns cells (7 x 16 pixel cells).
  TextWindowState Head(int rows, int columns, int32_t start, int32_t end, int32_t top) {
    TextWindowState h;
    h.start = start;
    h.end = end;
    h.top = top;
    shell::TextLayout(window, h, MAKELPARAM(static_cast<WORD>(columns * 7), static_cast<WORD>(rows * 16)));
    return h;
  }

  HWND window = 0;
};

struct ScrollCase {
  const char* name;
  int32_t start, end, top;
  int cursor;
  std::function<void(HWND, TextWindowState&)> action;
  int32_t expectTop;
  int expectCursor;
};

TEST_F(TextWindowTest, ScrollingAndKeys) {
  auto vscroll = [](UINT code) {
    return [code](HWND w, TextWindowState& h) { shell::TextWindowScroll(w, h, WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), 0), 0); };
  };
  auto key = [](UINT vk) { return [vk](HWND w, TextWindowState& h) { shell::TextWindowKey(w, h, vk); }; };
  const std::vector<ScrollCase> cases = {
      // Page Down near the end of a bounded range: the last position lands in the last row.
      {"page down near the end", 0, 100, 85, 9, vscroll(SB_PAGEDOWN), 91, 9},
      // Page Up near the start stops at start.
      {"page up near the start", 0, 100, 5, 0, vscroll(SB_PAGEUP), 0, 0},
      // Unbounded ranges are never clamped, in either direction.
      {"unbounded page up", 0, -1, 3, 0, vscroll(SB_PAGEUP), -7, 0},
      {"unbounded bottom", 0, -1, 0, 0, vscroll(SB_LINEDOWN), 0, 1},
      // Line down on the last row scrolls one position; on a middle row only the cursor moves.
      {"line down at the bottom", 0, 100, 10, 9, vscroll(SB_LINEDOWN), 11, 9},
      {"line down in the middle", 0, 100, 10, 4, vscroll(SB_LINEDOWN), 10, 5},
      {"line up at the start", 0, 100, 0, 0, vscroll(SB_LINEUP), 0, 0},
      // The thumb maps through the scale back onto positions.
      {"thumb", 0, 100, 0, 0, [](HWND w, TextWindowState& h) {
         shell::TextWindowScroll(w, h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
       }, 40, 0},
      {"bottom", 0, 100, 0, 3, vscroll(SB_BOTTOM), 91, 9},
      // Home on a row other than 0 only moves the cursor; Home on row 0 scrolls to the start.
      {"home moves the cursor", 0, 100, 50, 5, key(VK_HOME), 50, 0},
      {"home on row 0 scrolls", 0, 100, 50, 0, key(VK_HOME), 0, 0},
      {"end moves the cursor", 0, 100, 50, 2, key(VK_END), 50, 9},
      {"end on the last row scrolls", 0, 100, 50, 9, key(VK_END), 91, 9},
  };
  for (const ScrollCase& c : cases) {
    TextWindowState h = Head(10, 40, c.start, c.end, c.top);
    h.cursorRow = static_cast<uint16_t>(c.cursor);
    g_head = &h;
    c.action(window, h);
    g_head = nullptr;
    EXPECT_EQ(h.top, c.expectTop) << c.name;
    EXPECT_EQ(h.cursorRow, c.expectCursor) << c.name;
  }
}

TEST_F(TextWindowTest, ScrollBarMapping) {
  // A range that fits hides the bar while top equals start.
  TextWindowState fits = Head(10, 40, 0, 5, 0);
  ScrollBarState bar = ReadScrollBar(window, SB_VERT);
  EXPECT_EQ(bar.maxPos, 0);
  EXPECT_EQ(shell::ScrollScale(fits), 1u);

  // 2^24 rows of one position: scale 512, every value within 0..32767.
  TextWindowState big = Head(10, 40, 0, 1 << 24, (1 << 24) - 10);
  EXPECT_EQ(shell::ScrollScale(big), 512u);
  shell::UpdateScrollBar(window, big);
  bar = ReadScrollBar(window, SB_VERT);
  EXPECT_GT(bar.maxPos, 32000);
  EXPECT_LE(bar.maxPos, 32767);
  EXPECT_EQ(bar.pos, bar.maxPos);

  // A thumb at the end of the bar reaches the end of the range (within one scale step).
  shell::TextWindowScroll(window, big, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(bar.maxPos)), 0);
  EXPECT_GE(big.top, (1 << 24) - 10 - 512);
}

TEST_F(TextWindowTest, LayoutOfUnitsAndResizeCorrection) {
  // 45 columns, first unit at 8, units 5 wide: (45 - 8) / 5 = 7, rounded up to 8 units.
  TextWindowState h;
  h.unitLayout = 1;
  h.firstUnitColumn = 8;
  h.unitWidth = 5;
  h.unitStep = 2;
  h.end = 0x7FFFFFFF;
  shell::TextLayout(window, h, MAKELPARAM(45 * 7, 5 * 16));
  EXPECT_EQ(h.columns, 45);
  EXPECT_EQ(h.lineEndColumn, 8 + 8 * 5);
  EXPECT_EQ(h.rowStep, 16);
  struct Units { int columns, units; };
  for (Units u : std::vector<Units>{{8, 1}, {18, 2}, {28, 4}, {80, 16}, {200, 16}}) {
    shell::TextLayout(window, h, MAKELPARAM(static_cast<WORD>(u.columns * 7), 5 * 16));
    EXPECT_EQ(h.rowStep, u.units * 2) << u.columns;
  }

  // Growing a window at the end of its range moves the top back so the rows stay filled.
  TextWindowState r = Head(10, 40, 0, 100, 91);
  shell::TextLayout(window, r, MAKELPARAM(40 * 7, 20 * 16));
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.rows, 20);
}

TEST_F(TextWindowTest, CaretModeKeysAndCursorMovement) {
  TextWindowState h = Head(10, 40, 0, 100, 0);
  h.caretWidth = 2;
  h.caretHeight = 3;
  h.firstUnitColumn = 8;
  h.unitWidth = 3;
  h.lineEndColumn = 20;
  h.caretColumn = 8;
  CreateCaret(window, 0, 14, 3);
  shell::TextWindowKey(window, h, VK_RIGHT);
  EXPECT_EQ(h.caretColumn, 11);
  shell::TextWindowKey(window, h, VK_LEFT);
  shell::TextWindowKey(window, h, VK_LEFT);  // at the first unit: asks for a horizontal scroll
  EXPECT_EQ(h.caretColumn, 8);
  shell::TextWindowKey(window, h, VK_END);
  EXPECT_EQ(h.caretRow, 9);
  POINT p{};
  GetCaretPos(&p);
  EXPECT_EQ(p.y, 9 * 16 + 16 - 3);  // the caret sits at the bottom of its cell
  EXPECT_EQ(p.x, 8 * 7);

  // A movement beyond the window returns what must be scrolled; none at the data end.
  TextWindowState m = Head(10, 40, 0, 100, 0);
  EXPECT_EQ(shell::MoveCursorRows(m, 4), 0);
  EXPECT_EQ(m.cursorRow, 4);
  EXPECT_EQ(shell::MoveCursorRows(m, 8), 3);
  EXPECT_EQ(m.cursorRow, 9);
  EXPECT_EQ(shell::MoveCursorRows(m, -12), -3);
  EXPECT_EQ(m.cursorRow, 0);
  TextWindowState shortRange = Head(10, 40, 0, 5, 0);
  EXPECT_EQ(shell::MoveCursorRows(shortRange, 8), 0);
  EXPECT_EQ(shortRange.cursorRow, 5);
}

}  // namespace
