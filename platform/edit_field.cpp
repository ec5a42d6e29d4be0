// Text editing with a selection for EDIT controls and combo-box edit fields: typing over the
// selection within the limit, Backspace/Delete, cursor movement with Shift extending the
// selection, and clipboard cut/copy/paste as CF_TEXT.
//
// Deliberately left out: undo, word movement with Ctrl+arrows.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/edit_field.h"
#include "platform/globalmem.h"
#include "platform/input.h"

namespace platform::detail {

namespace {
// The anchor may lie on either side of the caret: anchor 5 and caret 2, after extending leftwards,
// give Lo 2 and Hi 5.
int Lo(const EditField& f) { return std::min(*f.selStart, *f.selEnd); }
int Hi(const EditField& f) { return std::max(*f.selStart, *f.selEnd); }

// The text and both positions belong to the caller and may have changed since the last call.
// Positions must be within 0..size before they index the string, because replace and erase throw
// for a start beyond the end.
void Clamp(EditField& f) {
  int n = static_cast<int>(f.text->size());
  *f.selStart = std::clamp(*f.selStart, 0, n);
  *f.selEnd = std::clamp(*f.selEnd, 0, n);
}

// The caret always moves; the anchor follows unless extend is set, which collapses the selection.
// Callers may pass -1 or size + 1 and rely on the clamp here.
void MoveTo(EditField& f, int pos, bool extend) {
  pos = std::clamp(pos, 0, static_cast<int>(f.text->size()));
  *f.selEnd = pos;
  if (!extend) *f.selStart = pos;
}
}  // namespace

void EditRowCol(const std::string& text, int index, int* row, int* col) {
  int r = 0, start = 0;
  for (int i = 0; i < index && i < static_cast<int>(text.size()); ++i) {
    if (text[static_cast<size_t>(i)] == '\n') {
      ++r;
      start = i + 1;
    }
  }
  *row = r;
  int c = index - start;
  // An index between '\r' and '\n' counts as the end of the line: in "ab\r\ncd" index 3 gives
  // column 2, the same as index 2.
  if (c > 0 && start + c - 1 < static_cast<int>(text.size()) && text[static_cast<size_t>(start + c - 1)] == '\r') --c;
  *col = c;
}

// The inverse of EditRowCol, forgiving about its input: a row past the last one yields the end of
// the text, a negative column counts as 0, and a column past the line's end stops before its
// "\r\n".
int EditIndexOf(const std::string& text, int row, int col) {
  int r = 0;
  size_t i = 0;
  while (r < row && i < text.size()) {
    if (text[i] == '\n') ++r;
    ++i;
  }
  size_t end = text.find('\n', i);
  if (end == std::string::npos) end = text.size();
  if (end > i && text[end - 1] == '\r') --end;
  return static_cast<int>(std::min(i + static_cast<size_t>(std::max(0, col)), end));
}

// Does not look at readOnly; the callers test it first.
EditResult EditReplace(EditField& f, const std::string& s) {
  Clamp(f);
  int lo = Lo(f), hi = Hi(f);
  std::string add = s;
  if (f.style & 0x0008) {
    for (char& c : add) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (f.style & 0x0010) {
    for (char& c : add) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!f.multiline) {
    add.erase(std::remove_if(add.begin(), add.end(), [](char c) { return c == '\r' || c == '\n'; }), add.end());
  }
  // Room is counted as if the selection were already gone: limit 10, 9 characters and 3 selected
  // leave room for 4. Text already over the limit would make it negative, hence the floor of 0.
  int room = f.limit - (static_cast<int>(f.text->size()) - (hi - lo));
  if (room < 0) room = 0;
  bool cut = static_cast<int>(add.size()) > room;
  if (cut) add.resize(static_cast<size_t>(room));
  if (add.empty() && lo == hi) return cut ? EditResult::Refused : EditResult::None;
  f.text->replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), add);
  *f.selStart = *f.selEnd = lo + static_cast<int>(add.size());
  return cut && add.empty() && lo == hi ? EditResult::Refused : EditResult::Changed;
}

EditResult EditChar(EditField& f, char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c == 8) {
    if (f.readOnly) return EditResult::Refused;
    Clamp(f);
    if (Lo(f) == Hi(f)) {
      if (*f.selEnd == 0) return EditResult::None;
      int from = *f.selEnd - 1;
      // A line break goes as a pair: in "ab\r\ncd" with the caret at 4, from drops from 3 to 2 and
      // two characters are erased.
      if (from > 0 && (*f.text)[static_cast<size_t>(from)] == '\n' && (*f.text)[static_cast<size_t>(from - 1)] == '\r') --from;
      f.text->erase(static_cast<size_t>(from), static_cast<size_t>(*f.selEnd - from));
      *f.selStart = *f.selEnd = from;
      return EditResult::Changed;
    }
    return EditReplace(f, "");
  }
  if (c == 13) {
    if (!f.multiline) return EditResult::None;
    if (f.readOnly) return EditResult::Refused;
    EditResult r = EditReplace(f, "\r\n");
    return r == EditResult::None ? EditResult::Refused : r;
  }
  if (c < 0x20 || c == 0x7F) return EditResult::None;
  if (f.readOnly) return EditResult::Refused;
  // The length without the selection. If the text is no longer than this after the replace, the
  // character did not fit.
  size_t before = f.text->size() - static_cast<size_t>(Hi(f) - Lo(f));
  EditResult r = EditReplace(f, std::string(1, ch));
  if (f.text->size() == before) return EditResult::Refused;
  return r;
}

EditResult EditKey(EditField& f, UINT vk, bool shift, bool ctrl) {
  Clamp(f);
  int caret = *f.selEnd;
  int row, col;
  EditRowCol(*f.text, caret, &row, &col);
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key first collapses a selection to its edge: with 2 to 5 selected,
      // Left goes to 2 and Right to 5.
      if (!shift && Lo(f) != Hi(f)) {
        MoveTo(f, Lo(f), false);
      } else {
        int p = caret - 1;
        if (p > 0 && (*f.text)[static_cast<size_t>(p)] == '\n' && (*f.text)[static_cast<size_t>(p - 1)] == '\r') --p;
        MoveTo(f, p, shift);
      }
      return EditResult::Moved;
    case VK_RIGHT:
      if (!shift && Lo(f) != Hi(f)) {
        MoveTo(f, Hi(f), false);
      } else {
        int p = caret + 1;
        if (caret < static_cast<int>(f.text->size()) && (*f.text)[static_cast<size_t>(caret)] == '\r') ++p;
        MoveTo(f, p, shift);
      }
      return EditResult::Moved;
    case VK_HOME:
      MoveTo(f, ctrl || !f.multiline ? 0 : EditIndexOf(*f.text, row, 0), shift);
      return EditResult::Moved;
    case VK_END:
      // The huge column is cut to the line's end by EditIndexOf.
      MoveTo(f, ctrl || !f.multiline ? static_cast<int>(f.text->size()) : EditIndexOf(*f.text, row, 1 << 30), shift);
      return EditResult::Moved;
    case VK_UP:
      if (!f.multiline || row == 0) return EditResult::None;
      // The column is not remembered between calls: going from column 8 to a line of 3 characters
      // lands on 3, and the next Up starts from there.
      MoveTo(f, EditIndexOf(*f.text, row - 1, col), shift);
      return EditResult::Moved;
    case VK_DOWN:
      if (!f.multiline) return EditResult::None;
      // On the last row there is no row + 1, so the caret goes to the end of the text.
      MoveTo(f, EditIndexOf(*f.text, row + 1, col), shift);
      return EditResult::Moved;
    case VK_DELETE:
      if (f.readOnly) return EditResult::Refused;
      if (Lo(f) == Hi(f)) {
        if (caret >= static_cast<int>(f.text->size())) return EditResult::None;
        int n = ((*f.text)[static_cast<size_t>(caret)] == '\r' && caret + 1 < static_cast<int>(f.text->size())) ? 2 : 1;
        f.text->erase(static_cast<size_t>(caret), static_cast<size_t>(n));
        return EditResult::Changed;
      }
      return EditReplace(f, "");
    default:
      return EditResult::None;
  }
}

std::string EditSelectedText(const EditField& f) {
  int lo = std::clamp(Lo(f), 0, static_cast<int>(f.text->size()));
  int hi = std::clamp(Hi(f), 0, static_cast<int>(f.text->size()));
  return f.text->substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
}

void EditCopy(const EditField& f, HWND owner) {
  std::string s = EditSelectedText(f);
  // Without a selection the clipboard keeps its present content.
  if (s.empty()) return;
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(s.size() + 1));
  if (h) {
    if (char* p = static_cast<char*>(GlobalLock(h))) {
      std::memcpy(p, s.c_str(), s.size() + 1);
      GlobalUnlock(h);
      SetClipboardData(CF_TEXT, h);
    } else {
      GlobalFree(h);
    }
  }
  CloseClipboard();
}

EditResult EditPaste(EditField& f, HWND owner) {
  if (f.readOnly) return EditResult::Refused;
  if (!OpenClipboard(owner)) return EditResult::None;
  std::string s;
  HANDLE h = GetClipboardData(CF_TEXT);
  if (h) {
    HGLOBAL g = static_cast<HGLOBAL>(h);
    if (const char* p = static_cast<const char*>(GlobalLock(g))) {
      // The length is bounded by the block size in case the data has no terminator, and the text
      // is copied out before the block is unlocked and the clipboard closed.
      s.assign(p, strnlen(p, GlobalSize(g)));
      GlobalUnlock(g);
    }
  }
  CloseClipboard();
  // Replacing with an empty string would delete the selection, so an empty paste stops here.
  if (s.empty()) return EditResult::None;
  return EditReplace(f, s);
}

}  // namespace platform::detail
