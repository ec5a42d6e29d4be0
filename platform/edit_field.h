// Inside the layer: the editing of one line or a few lines of text with a selection, shared
// by EDIT controls and the edit field of combo boxes. Only the layer's control files use it.
//
// Deliberately left out: undo, word-wise movement.
#pragma once
#include <string>

#include "platform/wintypes.h"

namespace platform::detail {

struct EditField {
  std::string* text = nullptr;
  int* selStart = nullptr;  // anchor
  int* selEnd = nullptr;    // caret
  int limit = 30000;
  bool multiline = false;
  bool readOnly = false;
  DWORD style = 0;          // ES_UPPERCASE / ES_LOWERCASE
};

enum class EditResult { None, Moved, Changed, Refused };

EditResult EditChar(EditField& f, char ch);
EditResult EditKey(EditField& f, UINT vk, bool shift, bool ctrl);
// Replaces the selection with s (cut to the limit). Refused when nothing fit of a non-empty s.
EditResult EditReplace(EditField& f, const std::string& s);
std::string EditSelectedText(const EditField& f);
void EditCopy(const EditField& f, HWND owner);
EditResult EditPaste(EditField& f, HWND owner);
// Row and column of a character index (multiline: lines end in "\r\n").
void EditRowCol(const std::string& text, int index, int* row, int* col);
int EditIndexOf(const std::string& text, int row, int col);

}  // namespace platform::detail
