// The item list behind list boxes and combo boxes: adding (sorted without regard to case, or
// at the end), inserting, deleting, item data, selection, searching, tab stops, the top index
// and the capacity beyond which an item is refused with LB_ERRSPACE (and LBN_ERRSPACE /
// CBN_ERRSPACE to the parent). Combo boxes reach it with their CB_* messages translated.
//
// Deliberately left out: LB_DIR (directory listings), multi-column layout.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/controls.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform::detail {

namespace {
// Turns LB_* messages into changes of a control's ControlState and paints the visible slice of it.
// ListMessage edits the items, curSel, topIndex and caretIndex, then Refresh reports the change
// and asks for a repaint; PaintListItems later reads the same state from topIndex on. Sorted
// adding and searching both rest on CompareNoCase, which compares byte by byte through tolower and
// puts a text before a longer one that begins with it, so "app" comes before "Apple".
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsNoCase(const std::string& s, const std::string& prefix) {
  if (prefix.size() > s.size()) return false;
  return CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

// At least 1, because EnsureVisible with 0 rows would set the top index to index + 1, one past the
// item it should show.
int VisibleRows(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return 1;
  return std::max(1, w->surface.rows);
}

// The change is reported even while w->redraw is off; only the repaint is held back.
void Refresh(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  NotifyChanged(hwnd, kChangeControl);
  if (w->redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Looks through the whole list once, beginning after start and wrapping round, so start itself is
// tried last. With 5 items and start 3 the order is 4, 0, 1, 2, 3; a start outside the list, such
// as -1, begins at item 0.
int FindItem(const std::vector<ListItem>& items, int start, const std::string& text, bool exact) {
  int n = static_cast<int>(items.size());
  if (n == 0) return -1;
  int from = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    const std::string& s = items[static_cast<size_t>(i)].text;
    if (exact ? CompareNoCase(s, text) == 0 : StartsNoCase(s, text)) return i;
  }
  return -1;
}

void EnsureVisible(HWND hwnd, ControlRec& c, int index) {
  if (index < 0) return;
  int rows = VisibleRows(hwnd);
  if (index < c.state.topIndex) c.state.topIndex = index;
  // Scrolls just far enough to make index the last visible row: with 10 rows and top 0, index 12
  // gives top 3, showing 3 to 12.
  if (index >= c.state.topIndex + rows) c.state.topIndex = index - rows + 1;
}
}  // namespace

// Replaces tabs by spaces, measuring columns in the text already expanded. Stops are given in
// quarters of a character, hence the division by 4. With no stops a tab goes to the next multiple
// of 8, a single stop repeats at its own interval, and several stops are used as fixed columns.
std::string ExpandTabs(const std::string& text, const std::vector<int>& stops) {
  std::string out;
  // Survives from tab to tab: the column only grows, so a stop once passed need not be looked at
  // again.
  size_t next = 0;
  for (char ch : text) {
    if (ch != '\t') {
      out += ch;
      continue;
    }
    int col = static_cast<int>(out.size());
    int target;
    if (stops.empty() || stops.size() == 1) {
      // A single stop below 4 would give an interval of 0 and a division by zero below, so it
      // counts as 1.
      int every = stops.empty() ? 8 : std::max(1, stops[0] / 4);
      // With an interval of 8, a tab at column 3 goes to 8 and one at column 8 goes to 16.
      target = (col / every + 1) * every;
    } else {
      while (next < stops.size() && stops[next] / 4 <= col) ++next;
      // Beyond the last stop a tab is worth one space. Stops 20 and 60 mean columns 5 and 15, so a
      // tab at column 17 leads to 18.
      target = next < stops.size() ? stops[next] / 4 : col + 1;
    }
    out.append(static_cast<size_t>(std::max(1, target - col)), ' ');
  }
  return out;
}

void PaintListItems(HWND hwnd, HDC dc, ControlRec& c, int firstRow, int rowCount, int x0) {
  Window* w = Find(hwnd);
  if (!w) return;
  const ControlState& s = c.state;
  bool enabled = !(w->style & WS_DISABLED);
  COLORREF fg = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF bg = GetSysColor(COLOR_WINDOW);
  // Combo boxes are painted here too, and their style bits have other meanings, so the LBS_ bits
  // count only for a list box.
  bool multi = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0 && w->cls->builtin == Builtin::ListBox;
  int cols = w->surface.cols;
  int scrollCols = w->hscroll.pos;
  for (int r = 0; r < rowCount; ++r) {
    int index = s.topIndex + r;
    if (index >= static_cast<int>(s.items.size())) break;
    const ListItem& item = s.items[static_cast<size_t>(index)];
    bool sel = multi ? item.selected : index == s.curSel;
    // Tabs are expanded before the horizontal scroll cuts the text; cutting first would shift the
    // tab columns with the scroll position.
    std::string text = ExpandTabs(item.text, s.tabStops);
    text = scrollCols < static_cast<int>(text.size()) ? text.substr(static_cast<size_t>(scrollCols)) : std::string();
    // Padding to the right edge makes the highlight cover the full row and overwrites longer text
    // drawn there before.
    if (static_cast<int>(text.size()) < cols - x0) text.append(static_cast<size_t>(cols - x0) - text.size(), ' ');
    ControlRow(dc, firstRow + r, x0, text, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg,
               sel ? GetSysColor(COLOR_HIGHLIGHT) : bg);
  }
}

// Serves list boxes and combo boxes alike; combo only chooses the sort style bit and the
// notification code. Most cases read an index from wParam, and the cast through intptr_t turns a
// passed -1 back into -1.
LRESULT ListMessage(HWND hwnd, ControlRec& c, UINT msg, WPARAM wParam, LPARAM lParam, bool combo, bool* handled) {
  *handled = true;
  ControlState& s = c.state;
  Window* w = Find(hwnd);
  int count = static_cast<int>(s.items.size());
  bool sorted = w && (combo ? (w->style & CBS_SORT) : (w->style & LBS_SORT));
  auto refuse = [&]() -> LRESULT {
    NotifyParent(hwnd, combo ? CBN_ERRSPACE : LBN_ERRSPACE);
    return LB_ERRSPACE;
  };
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const char* t = reinterpret_cast<const char*>(lParam);
      // Capacity is tested before the index, so a full list answers LB_ERRSPACE even for a bad
      // insert position.
      if (count >= c.capacity) return refuse();
      ListItem item;
      item.text = t ? t : "";
      int at;
      if (msg == LB_ADDSTRING) {
        at = count;
        // Passing over equal texts keeps them in the order they were added: "b" added to "a", "B",
        // "c" lands at index 2. LB_INSERTSTRING ignores the sort style and uses the position
        // given.
        if (sorted) {
          at = 0;
          while (at < count && CompareNoCase(s.items[static_cast<size_t>(at)].text, item.text) <= 0) ++at;
        }
      } else {
        at = static_cast<int>(static_cast<intptr_t>(wParam));
        if (at == -1) at = count;
        if (at < 0 || at > count) return LB_ERR;
      }
      s.items.insert(s.items.begin() + at, item);
      // Keeps the same item selected when it moves down. With no selection curSel is -1, below any
      // insert position, and stays so.
      if (s.curSel >= at) ++s.curSel;
      Refresh(hwnd);
      return at;
    }
    case LB_DELETESTRING: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      s.items.erase(s.items.begin() + i);
      if (s.curSel == i) {
        s.curSel = -1;
      } else if (s.curSel > i) {
        --s.curSel;
      }
      // Deleting at the end may leave the top index behind the list: top 4 of 5 items becomes 3,
      // and an emptied list gets 0.
      if (s.topIndex >= static_cast<int>(s.items.size())) s.topIndex = std::max(0, static_cast<int>(s.items.size()) - 1);
      Refresh(hwnd);
      return static_cast<LRESULT>(s.items.size());
    }
    case LB_RESETCONTENT:
      s.items.clear();
      s.curSel = -1;
      s.topIndex = 0;
      s.caretIndex = 0;
      Refresh(hwnd);
      return 0;
    case LB_GETCOUNT:
      return count;
    case LB_SETCURSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      // An index out of range also clears the selection, besides returning LB_ERR.
      if (i < -1 || i >= count) {
        s.curSel = -1;
        Refresh(hwnd);
        return LB_ERR;
      }
      s.curSel = i;
      if (i >= 0) s.caretIndex = i;
      EnsureVisible(hwnd, c, i);
      Refresh(hwnd);
      // Passing -1 clears the selection and returns LB_ERR too, as in Windows, so that result
      // alone does not mean a failure.
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
      return s.curSel < 0 ? LB_ERR : s.curSel;
    case LB_GETTEXT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      const std::string& t = s.items[static_cast<size_t>(i)].text;
      // The caller's buffer must hold the length from LB_GETTEXTLEN plus 1 for the terminator; a
      // null buffer only asks for the length.
      if (char* buf = reinterpret_cast<char*>(lParam)) {
        std::memcpy(buf, t.c_str(), t.size() + 1);
      }
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      return static_cast<LRESULT>(s.items[static_cast<size_t>(i)].text.size());
    }
    case LB_SELECTSTRING: {
      const char* t = reinterpret_cast<const char*>(lParam);
      int i = FindItem(s.items, static_cast<int>(static_cast<intptr_t>(wParam)), t ? t : "", false);
      if (i < 0) return LB_ERR;
      s.curSel = i;
      s.caretIndex = i;
      EnsureVisible(hwnd, c, i);
      Refresh(hwnd);
      return i;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      int i = FindItem(s.items, static_cast<int>(static_cast<intptr_t>(wParam)), t ? t : "", msg == LB_FINDSTRINGEXACT);
      return i < 0 ? LB_ERR : i;
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      s.items[static_cast<size_t>(i)].data = lParam;
      return 0;
    }
    case LB_GETITEMDATA: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      return s.items[static_cast<size_t>(i)].data;
    }
    case LB_SETSEL: {
      // Here the index comes in lParam and the on/off flag in wParam, the other way round from the
      // neighbouring messages. Index -1 applies the flag to the whole list and leaves the caret
      // alone.
      int i = static_cast<int>(lParam);
      if (i < -1 || i >= count) return LB_ERR;
      for (int k = 0; k < count; ++k) {
        if (i == -1 || k == i) s.items[static_cast<size_t>(k)].selected = wParam != 0;
      }
      if (i >= 0) s.caretIndex = i;
      Refresh(hwnd);
      return 0;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      bool multi = w && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
      // Multiple selection lives in the items' selected flags, single selection in curSel alone.
      return multi ? (s.items[static_cast<size_t>(i)].selected ? 1 : 0) : (i == s.curSel ? 1 : 0);
    }
    case LB_GETSELCOUNT: {
      if (!w || !(w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(), [](const ListItem& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      if (!w || !(w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int max = static_cast<int>(wParam), n = 0;
      for (int k = 0; k < count && n < max; ++k) {
        if (s.items[static_cast<size_t>(k)].selected && out) out[n++] = k;
      }
      return n;
    }
    case LB_SETTOPINDEX: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || (i >= count && count > 0)) return LB_ERR;
      s.topIndex = i;
      Refresh(hwnd);
      return 0;
    }
    case LB_GETTOPINDEX:
      return s.topIndex;
    case LB_SETCARETINDEX: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= count) return LB_ERR;
      s.caretIndex = i;
      EnsureVisible(hwnd, c, i);
      Refresh(hwnd);
      return 0;
    }
    case LB_GETCARETINDEX:
      return s.caretIndex;
    case LB_SETTABSTOPS: {
      int n = static_cast<int>(wParam);
      const int* stops = reinterpret_cast<const int*>(lParam);
      // Cleared first, so a count of 0 brings back the default stops of 8 columns.
      s.tabStops.clear();
      if (n == 1 && stops) {
        s.tabStops.push_back(stops[0]);
      } else if (n > 1 && stops) {
        s.tabStops.assign(stops, stops + n);
      }
      Refresh(hwnd);
      return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
      s.horizontalExtent = static_cast<int>(wParam);
      Refresh(hwnd);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return s.horizontalExtent;
    case LB_GETITEMRECT: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (i < 0 || i >= count || !r || !w) return LB_ERR;
      // Rows are counted from the top index: with height 16 and top 3, item 5 spans 32 to 48, and
      // items scrolled off above get negative coordinates.
      int h = w->surface.cellHeight;
      RECT cr = ClientRectOf(*w);
      *r = RECT{0, (i - s.topIndex) * h, cr.right, (i - s.topIndex + 1) * h};
      return 0;
    }
    // Accepted without effect, since the row height is the surface's cell height.
    case LB_SETITEMHEIGHT:
      return 0;
    case LB_GETITEMHEIGHT:
      return w ? w->surface.cellHeight : 16;
    case LB_INITSTORAGE:
      return std::max(0, c.capacity - count);
    case LB_DIR:
    case LB_SETCOLUMNWIDTH:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
      return LB_ERR;
    // Tells the caller that the message is not a list message; the refused ones above count as
    // handled.
    default:
      *handled = false;
      return 0;
  }
}

}  // namespace platform::detail

namespace platform {
std::string ListItemShownText(const std::string& text, const std::vector<int>& tabStops) {
  return detail::ExpandTabs(text, tabStops);
}
}  // namespace platform
