// The caret: its owner, size, position and hide count, mirrored into the owner's surface so a
// back end draws it with the cells. A caret is created hidden; ShowCaret and HideCaret nest.
//
// Deliberately left out: blinking (a back end blinks it if it likes).
#include "platform/caret.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;


namespace {
struct CaretState {
  HWND owner = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string bitmap;
  int hidden = 1;
};

CaretState& Caret() {
  static CaretState c;
  return c;
}

void Clear(HWND hwnd) {
  if (Window* w = Find(hwnd)) {
    w->surface.caret = SurfaceCaret{};
    NotifySurface(*w);
    CurrentBackend().CaretChanged(hwnd);
  }
}
}  // namespace

namespace detail {
void ResetCaret() { Caret() = CaretState{}; }

void SyncCaretOverlay() {
  CaretState& c = Caret();
  Window* w = Find(c.owner);
  if (!w) return;
  SurfaceCaret& sc = w->surface.caret;
  sc.visible = c.hidden <= 0;
  sc.x = c.x;
  sc.y = c.y;
  sc.width = c.width;
  sc.height = c.height;
  sc.bitmap = c.bitmap;
  NotifySurface(*w);
  CurrentBackend().CaretChanged(c.owner);
}

void CaretWindowGone(HWND hwnd) {
  if (Caret().owner == hwnd) Caret() = CaretState{};
}
}  // namespace detail

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!Find(hwnd)) return FALSE;
  CaretState& c = Caret();
  if (c.owner && c.owner != hwnd) Clear(c.owner);
  c = CaretState{};
  c.owner = hwnd;
  c.width = width;
  c.height = height;
  if (bitmap > 1) {
    int bw = 0, bh = 0;
    if (BitmapSize(bitmap, &bw, &bh)) {
      c.width = bw;
      c.height = bh;
    }
    c.bitmap = "#" + std::to_string(bitmap);
  }
  CellMetrics m = DisplayCellMetrics();
  if (c.width <= 0) c.width = 1;
  if (c.height <= 0) c.height = m.height;
  SyncCaretOverlay();
  return TRUE;
}

BOOL DestroyCaret() {
  CaretState& c = Caret();
  if (!c.owner) return FALSE;
  HWND owner = c.owner;
  c = CaretState{};
  Clear(owner);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  CaretState& c = Caret();
  if (!c.owner) return FALSE;
  c.x = x;
  c.y = y;
  SyncCaretOverlay();
  return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
  if (!pt) return FALSE;
  pt->x = Caret().x;
  pt->y = Caret().y;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  CaretState& c = Caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hidden > 0) --c.hidden;
  SyncCaretOverlay();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  CaretState& c = Caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  ++c.hidden;
  SyncCaretOverlay();
  return TRUE;
}

UINT GetCaretBlinkTime() { return 500; }
HWND CaretOwner() { return Caret().owner; }

}  // namespace platform
