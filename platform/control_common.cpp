// What all standard controls share: reading a control's state, the list capacity, the
// painting helpers (text rows in the display cell, transparent cells), and the radio-group
// rule of auto radio buttons.
//
// Deliberately left out: each control's own messages (control_*.cpp).
#include <cstring>

#include "platform/controls.h"
#include "platform/paint.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace detail {
// Takes cell positions and converts them to the pixels TextOut expects. OPAQUE mode makes the
// background colour fill the cells behind the text, which is why callers pad with spaces to colour
// a whole row.
void ControlRow(HDC dc, int row, int col, const std::string& text, COLORREF fg, COLORREF bg) {
  CellMetrics m = DisplayCellMetrics();
  SetTextColor(dc, fg);
  SetBkColor(dc, bg);
  SetBkMode(dc, OPAQUE);
  TextOut(dc, col * m.width, row * m.height, text.c_str(), static_cast<int>(text.size()));
}

void MakeTransparent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  for (Cell& c : w->surface.cells) c.ch = 0;
  w->surface.bitmaps.clear();
  w->surface.lines.clear();
}

// A single '&' marks the access key and is dropped; a double one stands for a literal '&'. "&Save"
// becomes "Save", "A && B" becomes "A & B", and a lone '&' at the end disappears.
std::string WithoutPrefix(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

bool IsPushButton(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->cls || w->cls->builtin != Builtin::Button) return false;
  DWORD t = w->style & BS_TYPEMASK;
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

bool IsDefPushButton(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->cls && w->cls->builtin == Builtin::Button && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// A group runs from the nearest WS_GROUP sibling at or before the button up to, but not including,
// the next one. With WS_GROUP on children 0 and 3, a click on child 2 covers 0 to 2. Without such
// a style the run extends to the ends of the child list.
void CheckRadioInGroup(HWND button) {
  Window* w = Find(button);
  if (!w || !(w->style & WS_CHILD)) return;
  Window* p = Find(w->parent);
  if (!p) return;
  auto& kids = p->children;
  size_t i = 0;
  while (i < kids.size() && kids[i] != button) ++i;
  if (i == kids.size()) return;
  size_t start = i;
  while (start > 0) {
    // The search begins at the button itself, so a button that carries WS_GROUP starts its own
    // group.
    Window* kw = Find(kids[start]);
    if (kw && (kw->style & WS_GROUP)) break;
    --start;
  }
  size_t end = i + 1;
  while (end < kids.size()) {
    Window* kw = Find(kids[end]);
    if (kw && (kw->style & WS_GROUP)) break;
    ++end;
  }
  for (size_t k = start; k < end; ++k) {
    Window* kw = Find(kids[k]);
    if (!kw || !kw->cls || kw->cls->builtin != Builtin::Button) continue;
    DWORD t = kw->style & BS_TYPEMASK;
    // Other controls may sit between the radio buttons; they are passed over without ending the
    // group.
    if (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON) continue;
    SendMessage(kids[k], BM_SETCHECK, kids[k] == button ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}
}  // namespace detail

ControlKind GetControlKind(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->cls) return ControlKind::None;
  switch (w->cls->builtin) {
    case Builtin::Edit: return ControlKind::Edit;
    case Builtin::Static: return ControlKind::Static;
    case Builtin::Button: return ControlKind::Button;
    case Builtin::ListBox: return ControlKind::ListBox;
    case Builtin::ComboBox: return ControlKind::ComboBox;
    case Builtin::ScrollBar: return ControlKind::ScrollBar;
    default: return ControlKind::None;
  }
}

bool ReadControlState(HWND hwnd, ControlState* state) {
  Window* w = Find(hwnd);
  if (!w || !w->control) return false;
  // A null `state` merely asks whether the window is a control. Kind, style and text are then
  // overwritten from the window, because the stored copy of them can lag behind.
  if (state) {
    *state = w->control->state;
    state->kind = GetControlKind(hwnd);
    state->style = w->style;
    state->text = w->text;
  }
  return true;
}

void SetListBoxCapacity(HWND hwnd, int items) {
  Window* w = Find(hwnd);
  if (w && w->control) w->control->capacity = items < 0 ? 0 : items;
}

void SetDefaultListBoxCapacity(int items) { Store().defaultListCapacity = items < 0 ? 0 : items; }

}  // namespace platform
