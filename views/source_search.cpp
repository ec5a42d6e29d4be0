// The source window's search: the "SRCSEARCH" dialog and the wildcard search through the
// file's lines in either direction from the window's search position; a match is selected
// and the caret placed on it.
// Deliberately left out: the match itself (WildcardMatchAt, source_file.cpp).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "views/source_window.h"

namespace views {

using namespace platform;

namespace {

// Runs the search dialog and the line-by-line search behind it. The dialog stores the pattern in
// the state shared by the source windows and a start position in the window's own state;
// SourceSearch walks the lines from there, lets MatchIn test each one, and writes a match back as
// the new position, selection and caret. The stored pattern outlives the dialog, so a later search
// can run without opening it.
constexpr int kPatternField = 1440;
constexpr int kFromBeginning = 1441;
constexpr int kFromCursor = 1442;
constexpr int kHelpButton = 998;
constexpr int kSearchHelp = 1064;
// Limit on the expanded text of each line, counted without the number prefix; text beyond it is
// not searched.
constexpr size_t kSearchColumns = 120;

// Links each open dialog to the source window it was started for. The entry is made in
// WM_INITDIALOG and removed when the dialog closes.
std::map<HWND, HWND>& Owners() {
  static std::map<HWND, HWND> owners;
  return owners;
}

// The first match in text at or after from (forward), or the last one before `before`.
int MatchIn(const std::string& text, const std::string& pattern, int from, int before, bool forward, int* length) {
  const int n = static_cast<int>(text.size());
  if (forward) {
    // An empty line has no start position, so not even the pattern "*" matches it.
    for (int i = std::max(from, 0); i < n; ++i) {
      int m = WildcardMatchAt(pattern.c_str(), text.c_str() + i);
      if (m >= 0) {
        *length = m;
        return i;
      }
    }
    return -1;
  }
  for (int i = std::min(before, n) - 1; i >= 0; --i) {
    int m = WildcardMatchAt(pattern.c_str(), text.c_str() + i);
    // Starts are tried from right to left, and the match must also end by `before`. For "abc" in
    // "abcabc" with before = 5, the start 3 would end at 6 and is passed over, so 0 is returned.
    if (m >= 0 && i + m <= before) {
      *length = m;
      return i;
    }
  }
  return -1;
}

}  // namespace

bool SourceSearch(HWND window, SourceWindowState& st, bool forward) {
  const std::string& pattern = SourceWindows().pattern;
  if (pattern.empty()) {
    shell::MessageBoxCaption("Search", "No search string defined");
    return false;
  }
  // Columns of the search position count in the row text (after the line-number prefix).
  const int firstColumn = std::max(0, static_cast<int>(st.searchColumn) - kLineNumberColumns);
  uint32_t line = st.searchLine ? st.searchLine : 1;
  for (bool first = true; line >= 1; first = false) {
    std::string raw;
    if (!ReadSourceLine(st.file, st.index, line, &raw)) {
      // Forward, an unreadable line is taken as the end of the file. Backward, the start may lie
      // beyond the end, so the loop steps up until a line can be read.
      if (forward) break;
      --line;
      continue;
    }
    std::string text = ExpandTabs(raw, kLineNumberColumns, kSearchColumns);
    int length = 0;
    int at = forward ? MatchIn(text, pattern, first ? firstColumn : 0, 0, true, &length)
                     : MatchIn(text, pattern, 0, first ? firstColumn : static_cast<int>(text.size()), false, &length);
    if (at >= 0) {
      // Back to row columns: a match at text position 0 is column 6. The position is stored only
      // on a match, so a failed search leaves it where it was.
      const uint16_t column = static_cast<uint16_t>(at + kLineNumberColumns);
      st.searchLine = line;
      st.searchColumn = column;
      // A line already on screen keeps the view and only moves the caret; otherwise the line
      // becomes the top row.
      if (line < static_cast<uint32_t>(st.head.top) || line >= static_cast<uint32_t>(st.head.top) + st.head.rows) {
        st.head.top = static_cast<int32_t>(line);
      }
      st.head.caretRow = static_cast<uint16_t>(line - static_cast<uint32_t>(st.head.top));
      st.selectionLine = line;
      st.selectionStart = column;
      st.selectionEnd = static_cast<uint16_t>(column + length);
      // With no sideways offset, the caret column equals the row column.
      st.offset = 0;
      st.head.caretColumn = column;
      if (GetFocus() == window) shell::PlaceCaret(st.head);
      shell::UpdateScrollBar(window, st.head);
      shell::InvalidateView(window);
      return true;
    }
    if (forward) {
      ++line;
    } else {
      --line;
    }
  }
  shell::MessageBoxCaption("Search", "String not found");
  return false;
}

BOOL SRCSEARCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND window = static_cast<HWND>(lParam);
      Owners()[dialog] = window;
      char text[128] = "";
      // Command 663 fills the field with the selection or expression at the caret.
      // CurrentExpression writes up to 128 bytes, so the buffer must not be smaller.
      if (window && SendMessage(window, WM_COMMAND, 663, reinterpret_cast<LPARAM>(text))) {
        SetDlgItemText(dialog, kPatternField, text);
      }
      CheckRadioButton(dialog, kFromBeginning, kFromCursor, kFromBeginning);
      return TRUE;
    }
    case WM_COMMAND: {
      const UINT id = CommandId(wParam);
      if (id == IDOK) {
        HWND window = Owners()[dialog];
        char text[128] = "";
        GetDlgItemText(dialog, kPatternField, text, sizeof text);
        // Stored before the search, so the pattern is kept even when nothing is found.
        SourceWindows().pattern = text;
        SourceWindowState* st = LockSourceWindow(window);
        if (st == nullptr) return TRUE;
        if (IsDlgButtonChecked(dialog, kFromCursor)) {
          st->searchLine = SourceCursorLine(*st);
          // Caret columns are relative to the window; adding the offset gives the row column
          // SourceSearch expects.
          st->searchColumn = static_cast<uint16_t>(st->head.caretColumn + st->offset);
        } else {
          st->searchLine = 1;
          st->searchColumn = 0;
        }
        bool found = SourceSearch(window, *st, true);
        UnlockSourceWindow(window);
        // Without a match the dialog stays open for another pattern.
        if (found) {
          Owners().erase(dialog);
          EndDialog(dialog, 1);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        Owners().erase(dialog);
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == static_cast<UINT>(kHelpButton)) {
        shell::ShowHelp(dialog, kSearchHelp);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      Owners().erase(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

// Nonzero only when the dialog closed on a match; Cancel gives 0.
int OpenSourceSearchDialog(HWND window) {
  return DialogBoxParam(shell::Frame().instance, "SRCSEARCH", shell::Frame().frame, SRCSEARCHDLGPROC,
                        static_cast<LPARAM>(window)) == 1;
}

}  // namespace views
