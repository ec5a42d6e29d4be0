// STATIC: text (left, centred or right, wrapped at blanks unless SS_LEFTNOWORDWRAP or
// SS_SIMPLE), filled rectangles and frames. It takes no focus and answers DLGC_STATIC.
//
// Deliberately left out: icons (SS_ICON shows nothing).
#include "platform/controls.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
// Paints a static control from its style and text, keeping no state of its own. Paint picks a
// filled rectangle, a frame or text by the style's type bits; for text it calls Wrap, which splits
// at line feeds and then breaks what is wider than the control, and places each resulting line on
// one row.
std::vector<std::string> Wrap(const std::string& text, int width, bool wrap) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // Drops the carriage return of a CR LF pair, which would otherwise count as a column.
    if (!para.empty() && para.back() == '\r') para.pop_back();
    while (wrap && width > 0 && static_cast<int>(para.size()) > width) {
      // The search includes the position just past the last column, so a word that fits exactly
      // stays whole: "hello world" at width 5 gives "hello" and "world".
      size_t cut = para.rfind(' ', static_cast<size_t>(width));
      // A word longer than the line is cut hard: "abcdefgh" at width 5 gives "abcde" and "fgh". A
      // blank at position 0 is not used, as it would yield an empty line.
      if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
      lines.push_back(para.substr(0, cut));
      // Only the one blank at the break is dropped; further blanks begin the next line. As cut is
      // at least 1, the text shrinks on each pass and the loop ends.
      para = para.substr(cut < para.size() && para[cut] == ' ' ? cut + 1 : cut);
    }
    // Also runs for an empty paragraph, so blank lines keep their row and empty text yields one
    // empty line.
    lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (!w) return;
  DWORD type = w->style & SS_TYPEMASK;
  RECT c = ClientRectOf(*w);
  const Surface& sf = w->surface;
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &c, static_cast<HBRUSH>(COLOR_WINDOWFRAME + 1)); break;
    case SS_GRAYRECT: FillRect(dc, &c, static_cast<HBRUSH>(COLOR_BTNSHADOW + 1)); break;
    case SS_WHITERECT: FillRect(dc, &c, static_cast<HBRUSH>(COLOR_WINDOW + 1)); break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
      MakeTransparent(hwnd);
      // All three frame styles are drawn in the same colour.
      FrameRect(dc, &c, static_cast<HBRUSH>(COLOR_WINDOWFRAME + 1));
      break;
    case SS_ICON:
      MakeTransparent(hwnd);
      break;
    default: {
      FillRect(dc, &c, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
      std::string text = (w->style & SS_NOPREFIX) ? w->text : WithoutPrefix(w->text);
      bool wrap = type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE;
      std::vector<std::string> lines = Wrap(text, sf.cols, wrap);
      COLORREF fg = (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
      // Lines below the last row are not drawn.
      for (size_t i = 0; i < lines.size() && static_cast<int>(i) < sf.rows; ++i) {
        int len = static_cast<int>(lines[i].size());
        // Centring 5 characters in 20 columns starts at column 7. A line wider than the control,
        // possible when wrapping is off, starts at column 0.
        int col = type == SS_CENTER ? std::max(0, (sf.cols - len) / 2) : type == SS_RIGHT ? std::max(0, sf.cols - len) : 0;
        ControlRow(dc, static_cast<int>(i), col, lines[i], fg, GetSysColor(COLOR_BTNFACE));
      }
      break;
    }
  }
  EndPaint(hwnd, &ps);
}
}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd); return 0;
    // The text colour depends on WS_DISABLED, so a change of state needs a repaint.
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::detail
