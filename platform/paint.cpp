// Device contexts and drawing onto cell surfaces: BeginPaint/EndPaint, GetDC/ReleaseDC,
// memory DCs for bitmaps, fonts, brushes and pens, colours, text output, rectangles, lines
// and BitBlt. A pixel rectangle covers the cells whose centres lie inside it; text starts in
// the cell nearest to its pixel position. Shapes too thin to cover a cell become line
// overlays, so rules and borders are kept without smearing whole rows.
//
// Deliberately left out: clipping to anything but the paint rectangle, fonts of other sizes.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/paint.h"
#include "platform/resources.h"
#include "platform/window_store.h"

namespace platform {
using namespace detail;

namespace {
enum class GdiKind { Font, Brush, Pen, Bitmap };

// One record serves four kinds of object, and kind decides which fields count: color, sysColor and
// null for brushes, color and null for pens, font for fonts, and the name and size for bitmaps. A
// bitmap holds no pixels here, just the resource name under which its picture can be looked up.
struct GdiObject {
  GdiKind kind = GdiKind::Brush;
  COLORREF color = 0;
  // While this is 0 or more it wins over color, and BrushColor looks the colour up at painting
  // time, so a later SetSysColors changes what an existing brush paints.
  int sysColor = -1;  // brushes that follow a system colour
  bool null = false;  // NULL_BRUSH / NULL_PEN
  // DeleteObject reports success for such an object but keeps it, so shared handles survive a
  // caller that deletes what it was lent.
  bool stock = false;
  LOGFONT font;
  std::string bitmapName;
  int width = 0, height = 0;
};

// The state of one device context. The window is kept as a handle and looked up again for each
// drawing call, and the selected objects are handles too, so a DC owns neither its window nor its
// font, brush, pen or bitmap.
struct DcRec {
  HWND hwnd = 0;
  bool memory = false;
  bool paint = false;
  // In client pixels: the invalid rectangle for BeginPaint, the whole client area for GetDC. An
  // empty rectangle makes fills and text draw nothing.
  RECT clip;
  COLORREF text = 0x000000;
  COLORREF bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  HFONT font = 0;
  HBRUSH brush = 0;
  HPEN pen = 0;
  HBITMAP bitmap = 0;
  POINT pos;
};

// The state shared by the whole drawing layer. DCs and objects live in separate maps with separate
// counters, so an HDC and an HGDIOBJ may have the same number without clashing.
struct PaintState {
  std::map<HDC, DcRec> dcs;
  std::map<HDC, std::vector<DcRec>> saved;
  std::map<HGDIOBJ, GdiObject> objects;
  HDC nextDc = 0x100;
  HGDIOBJ nextObject = 0x1000;
  COLORREF sysColors[kSysColorCount] = {
      0xC0C0C0, 0x808000, 0x800000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000,
      0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x800000,
      0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0x000000, 0xFFFFFF};
  bool stockMade = false;
};

PaintState& Paint() {
  static PaintState p;
  return p;
}

// Object handles fall into ranges that must not overlap: 1 to kSysColorCount mean a system colour
// index plus one, stock objects start at 0x100, system colour brushes at 0x800, and created
// objects at 0x1000.
constexpr HGDIOBJ kStockBase = 0x100;

// Fills the stock range once and again after ResetPaint clears stockMade. Obj and NewDc call it
// first, so a stock handle resolves even if GetStockObject was not called.
void MakeStock() {
  PaintState& p = Paint();
  if (p.stockMade) return;
  p.stockMade = true;
  // The object is taken by value, so the pen record below can be altered and added again without
  // changing the entries already stored.
  auto add = [&](int which, GdiObject o) {
    o.stock = true;
    p.objects[kStockBase + static_cast<HGDIOBJ>(which)] = o;
  };
  auto brush = [](COLORREF c) {
    GdiObject o;
    o.kind = GdiKind::Brush;
    o.color = c;
    return o;
  };
  add(WHITE_BRUSH, brush(0xFFFFFF));
  add(LTGRAY_BRUSH, brush(0xC0C0C0));
  add(GRAY_BRUSH, brush(0x808080));
  add(DKGRAY_BRUSH, brush(0x404040));
  add(BLACK_BRUSH, brush(0x000000));
  GdiObject nb = brush(0);
  nb.null = true;
  add(NULL_BRUSH, nb);
  GdiObject pen;
  pen.kind = GdiKind::Pen;
  pen.color = 0xFFFFFF;
  add(WHITE_PEN, pen);
  pen.color = 0;
  add(BLACK_PEN, pen);
  pen.null = true;
  add(NULL_PEN, pen);
  GdiObject font;
  font.kind = GdiKind::Font;
  for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT}) {
    add(f, font);
  }
}

// The pointer leads into the map: adding other objects leaves it valid, erasing this one does not.
// An unknown or deleted handle gives nullptr, which callers must check.
GdiObject* Obj(HGDIOBJ h) {
  MakeStock();
  auto it = Paint().objects.find(h);
  return it == Paint().objects.end() ? nullptr : &it->second;
}

HGDIOBJ AddObject(const GdiObject& o) {
  PaintState& p = Paint();
  HGDIOBJ h = p.nextObject++;
  p.objects[h] = o;
  return h;
}

DcRec* Dc(HDC dc) {
  auto it = Paint().dcs.find(dc);
  return it == Paint().dcs.end() ? nullptr : &it->second;
}

// Sets the default background colour, font, brush and pen over whatever rec holds, so callers
// supply just the window or memory flag and the clip rectangle. Handles count upwards and are not
// reused before ResetPaint.
HDC NewDc(const DcRec& rec) {
  MakeStock();
  PaintState& p = Paint();
  HDC h = p.nextDc++;
  DcRec r = rec;
  r.bk = 0xFFFFFF;
  r.font = kStockBase + SYSTEM_FONT;
  r.brush = kStockBase + WHITE_BRUSH;
  r.pen = kStockBase + BLACK_PEN;
  p.dcs[h] = r;
  return h;
}

// The colour a brush paints with; false for a null brush.
bool BrushColor(HBRUSH brush, COLORREF* color) {
  // Small values are not object handles but a colour index plus one, the form window classes use:
  // COLOR_WINDOW + 1 gives GetSysColor(COLOR_WINDOW). The added one keeps index 0 apart from "no
  // brush", so this test has to precede the object lookup.
  if (brush >= 1 && brush <= static_cast<HBRUSH>(kSysColorCount)) {
    *color = GetSysColor(static_cast<int>(brush) - 1);
    return true;
  }
  GdiObject* o = Obj(brush);
  if (!o || o->kind != GdiKind::Brush || o->null) return false;
  *color = o->sysColor >= 0 ? GetSysColor(o->sysColor) : o->color;
  return true;
}

// Gives nullptr for a memory DC and for a window that no longer exists, so each drawing routine
// must test the result before touching the surface.
Window* DcWindow(DcRec& d) { return d.memory ? nullptr : Find(d.hwnd); }

// Adds half a cell and rounds down. With cells 7 wide, pixel 3 gives 6 / 7 = 0 and pixel 4 gives 7
// / 7 = 1. The negative branch also rounds down, where plain division would round towards zero:
// pixel -11 gives -8, hence cell -2.
int NearestCell(int pixel, int cell) {
  int v = pixel + cell / 2;
  return v >= 0 ? v / cell : -((-v + cell - 1) / cell);
}

// Cells that r (within the DC's clip rectangle) covers at least half of, in both directions.
bool CellRange(const Surface& s, const DcRec& d, RECT r, int* c0, int* c1, int* r0, int* r1) {
  // The ranges are half-open, and the outputs may be used only when the result is true: if the
  // columns fail, the rows are not computed at all.
  RECT x;
  if (!IntersectRect(&x, &r, &d.clip)) return false;
  auto span = [](int lo, int hi, int cell, int limit, int* first, int* last) {
    *first = limit;
    *last = 0;
    // The candidates are the cells touched at all, cut to the surface; the loop then keeps those
    // at least half covered. With cells 16 high, pixels 8 to 40 keep rows 0 to 2, as the end rows
    // have 8 pixels each, while 9 to 39 leave 7 in each end row and keep just row 1.
    int from = std::max(0, lo / cell), to = std::min(limit, (hi + cell - 1) / cell);
    for (int c = from; c < to; ++c) {
      int overlap = std::min(hi, (c + 1) * cell) - std::max(lo, c * cell);
      if (overlap * 2 >= cell) {
        *first = std::min(*first, c);
        *last = c + 1;
      }
    }
    return *first < *last;
  };
  return span(x.left, x.right, s.cellWidth, s.cols, c0, c1) && span(x.top, x.bottom, s.cellHeight, s.rows, r0, r1);
}

// Removes the bitmaps and lines that touch r, because they are kept apart from the cells and would
// otherwise still show over newly painted content. An overlay goes as a whole even if r touches
// only part of it.
void DropOverlays(Surface& s, const RECT& r) {
  auto hit = [&](int x1, int y1, int x2, int y2) {
    // Line ends are inclusive, while RECT excludes its right and bottom edges. Without the + 1 a
    // horizontal or vertical line would give an empty rectangle and never intersect anything. A
    // slanting line is tested by its bounding box.
    RECT b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    RECT t;
    return IntersectRect(&t, &b, &r) != FALSE;
  };
  auto& bm = s.bitmaps;
  bm.erase(std::remove_if(bm.begin(), bm.end(), [&](const SurfaceBitmap& b) {
             return hit(b.x, b.y, b.x + std::max(0, b.width - 1), b.y + std::max(0, b.height - 1));
           }), bm.end());
  auto& ln = s.lines;
  ln.erase(std::remove_if(ln.begin(), ln.end(), [&](const SurfaceLine& l) { return hit(l.x1, l.y1, l.x2, l.y2); }),
           ln.end());
}

// Paints the cells that r covers, or, when it covers none and lineIfThin is set, records one line
// instead. Characters in filled cells are blanked, but their foreground colour stays.
void FillCells(DcRec& d, RECT r, COLORREF color, bool lineIfThin) {
  Window* w = DcWindow(d);
  if (!w) return;
  Surface& s = w->surface;
  RECT clipped;
  if (!IntersectRect(&clipped, &r, &d.clip)) return;
  // This comes before the line is added below; afterwards it would remove that new line as well.
  DropOverlays(s, clipped);
  int c0, c1, r0, r1;
  if (CellRange(s, d, r, &c0, &c1, &r0, &r1)) {
    for (int row = r0; row < r1; ++row) {
      for (int col = c0; col < c1; ++col) {
        Cell* c = s.At(col, row);
        c->ch = ' ';
        c->bg = color;
      }
    }
  } else if (lineIfThin) {
    // The line runs along the longer side at the top or left edge. With cells 16 high, a rectangle
    // from (0, 20) to (100, 22) covers 2 pixels of a row, less than half, and becomes a line from
    // x 0 to 99 at y 20.
    int h = clipped.bottom - clipped.top, wd = clipped.right - clipped.left;
    SurfaceLine l;
    l.color = color;
    if (h <= wd) {
      l.x1 = clipped.left;
      l.x2 = clipped.right - 1;
      l.y1 = l.y2 = clipped.top;
    } else {
      l.y1 = clipped.top;
      l.y2 = clipped.bottom - 1;
      l.x1 = l.x2 = clipped.left;
    }
    s.lines.push_back(l);
  }
}

// Writes one character per cell on a single row. A negative count means the text ends at its null;
// x and y are rounded to the nearest cell just once, so later characters advance by whole cells.
void WriteText(DcRec& d, int x, int y, const char* text, int count, const RECT* clipTo, bool opaque) {
  Window* w = DcWindow(d);
  if (!w || !text) return;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  Surface& s = w->surface;
  int col0 = NearestCell(x, s.cellWidth);
  int row = NearestCell(y, s.cellHeight);
  if (row < 0 || row >= s.rows) return;
  int cy = row * s.cellHeight + s.cellHeight / 2;
  for (int i = 0; i < count; ++i) {
    int col = col0 + i;
    // Characters left of the surface are skipped one by one so that the rest keep their columns;
    // past the right edge nothing more can show, so the loop ends.
    if (col < 0) continue;
    if (col >= s.cols) break;
    int cx = col * s.cellWidth + s.cellWidth / 2;
    POINT centre{cx, cy};
    // A character shows when its cell reaches into the clip rectangle at all (a partly
    // visible last cell still shows its character), and inside ETO_CLIPPED's rectangle.
    int left = col * s.cellWidth, top = row * s.cellHeight;
    if (left >= d.clip.right || left + s.cellWidth <= d.clip.left || top >= d.clip.bottom ||
        top + s.cellHeight <= d.clip.top) {
      continue;
    }
    if (clipTo && !PtInRect(clipTo, centre)) continue;
    Cell* c = s.At(col, row);
    unsigned char ch = static_cast<unsigned char>(text[i]);
    // Control characters, tabs and line breaks included, take up one blank cell. Callers that want
    // tabs or lines laid out must do so first, as DrawText does.
    c->ch = ch < 0x20 ? ' ' : static_cast<char>(ch);
    c->fg = d.text;
    // Transparent text keeps the background already in the cell, for instance one left by an
    // earlier fill.
    if (opaque) c->bg = d.bk;
    RECT cellRect{col * s.cellWidth, row * s.cellHeight, (col + 1) * s.cellWidth, (row + 1) * s.cellHeight};
    DropOverlays(s, cellRect);
  }
}

// Both end points belong to the line. A null pen draws nothing, and a pen handle that no longer
// resolves draws in black.
void AddLine(DcRec& d, int x1, int y1, int x2, int y2) {
  Window* w = DcWindow(d);
  if (!w) return;
  GdiObject* pen = Obj(d.pen);
  if (pen && pen->null) return;
  SurfaceLine l{x1, y1, x2, y2, pen ? pen->color : 0};
  w->surface.lines.push_back(l);
}
}  // namespace

namespace detail {
// Returns the layer to its starting state. All earlier DC and object handles become invalid, and
// since the counters restart, the same numbers will be given out again.
void ResetPaint() {
  PaintState& p = Paint();
  p.dcs.clear();
  p.saved.clear();
  p.objects.clear();
  p.stockMade = false;
  p.nextDc = 0x100;
  p.nextObject = 0x1000;
  // A fresh PaintState supplies the default system colours from its initialisers, so the table
  // exists in one place.
  PaintState fresh;
  std::copy(std::begin(fresh.sysColors), std::end(fresh.sysColors), std::begin(p.sysColors));
}

void EraseBackground(HWND hwnd, HDC dc) {
  Window* w = Find(hwnd);
  if (!w) return;
  RECT c = ClientRectOf(*w);
  HBRUSH b = ClassBackground(*w);
  // A class without a brush falls back to the window colour. The fill goes through dc, so during
  // BeginPaint it stays inside the invalid rectangle.
  FillRect(dc, &c, b ? b : static_cast<HBRUSH>(COLOR_WINDOW + 1));
}

const BitmapResource* BitmapOf(HBITMAP h, std::string* name);
}  // namespace detail

// Replaces unusable sizes from the back end, so that callers can divide by and add up the results.
// With no height and no ascent reported, the height is 16 and the ascent 16 * 3 / 4 = 12.
CellMetrics DisplayCellMetrics() {
  CellMetrics m = CurrentBackend().DisplayCell();
  if (m.width <= 0) m.width = 7;
  if (m.height <= 0) m.height = 16;
  if (m.ascent <= 0 || m.ascent > m.height) m.ascent = m.height * 3 / 4;
  return m;
}

// Turns the window's invalid area into the clip rectangle of a new DC, then has the background
// erased through that DC. Each successful call needs an EndPaint, which removes the DC and
// announces the changed surface.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = Find(hwnd);
  if (!w || !ps) return 0;
  ++Store().beginPaintCount;
  DcRec d;
  d.hwnd = hwnd;
  d.paint = true;
  d.clip = w->invalid ? w->invalidRect : RECT{};
  // Both flags are read and cleared before WM_ERASEBKGND goes out. The handler runs at once,
  // inside this call, so anything it invalidates is a new request and must not be wiped here.
  bool erase = w->eraseBackground;
  w->invalid = false;
  w->eraseBackground = false;
  HDC dc = NewDc(d);
  ps->hdc = dc;
  ps->rcPaint = d.clip;
  ps->fErase = FALSE;
  if (erase) {
    // fErase stays FALSE when the handler has erased; a zero result leaves the erasing to the
    // program, as Windows does.
    if (!SendMessage(hwnd, WM_ERASEBKGND, dc, 0)) ps->fErase = TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  DcRec d;
  d.hwnd = hwnd;
  d.clip = ClientRectOf(*w);
  return NewDc(d);
}

// The point at which drawing through a window DC is announced to the rest of the layer. The window
// must be found before the record is erased, because d points into that map. Saved states of the
// DC go with it.
int ReleaseDC(HWND, HDC dc) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  if (Window* w = DcWindow(*d)) NotifySurface(*w);
  Paint().saved.erase(dc);
  Paint().dcs.erase(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC) {
  DcRec d;
  d.memory = true;
  return NewDc(d);
}

BOOL DeleteDC(HDC dc) {
  Paint().saved.erase(dc);
  return Paint().dcs.erase(dc) ? TRUE : FALSE;
}

HWND WindowFromDC(HDC dc) {
  DcRec* d = Dc(dc);
  return d && !d->memory ? d->hwnd : 0;
}

// Returns the depth of the stack after the push, so the first save is 1; RestoreDC accepts that
// number.
int SaveDC(HDC dc) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  auto& v = Paint().saved[dc];
  v.push_back(*d);
  return static_cast<int>(v.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  DcRec* d = Dc(dc);
  auto& v = Paint().saved[dc];
  if (!d || v.empty()) return FALSE;
  // A positive number is a level from SaveDC, a negative one counts back from the latest. With
  // three states saved, -1 gives index 2 and 1 gives index 0; -5 is held to index 0. Zero wraps to
  // a huge index and is refused below.
  size_t index = saved < 0 ? v.size() - static_cast<size_t>(std::min<int>(-saved, static_cast<int>(v.size())))
                           : static_cast<size_t>(saved - 1);
  if (index >= v.size()) return FALSE;
  *d = v[index];
  // Drops the restored state and all saved after it, so a level can be restored once.
  v.resize(index);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DcRec* d = Dc(dc);
  GdiObject* o = Obj(object);
  if (!d || !o) return 0;
  HGDIOBJ old = 0;
  switch (o->kind) {
    case GdiKind::Font: old = d->font; d->font = object; break;
    case GdiKind::Brush: old = d->brush; d->brush = object; break;
    case GdiKind::Pen: old = d->pen; d->pen = object; break;
    case GdiKind::Bitmap: old = d->bitmap; d->bitmap = object; break;
  }
  // A new DC has no bitmap selected, so the first bitmap returns its own handle; zero is thus left
  // to mean failure.
  return old ? old : object;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = Obj(object);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  Paint().objects.erase(object);
  return TRUE;
}

HGDIOBJ GetStockObject(int which) {
  MakeStock();
  HGDIOBJ h = kStockBase + static_cast<HGDIOBJ>(which);
  return Obj(h) ? h : 0;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // A face can be a small integer in place of a pointer, which must not be read as a string. At
  // most LF_FACESIZE - 1 characters are copied.
  if (face && !IS_INTRESOURCE(face)) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return 0;
  GdiObject o;
  o.kind = GdiKind::Font;
  o.font = *font;
  return AddObject(o);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.color = color;
  return AddObject(o);
}

// The handle depends on the index alone, so repeated calls give the same one and rewrite the same
// entry instead of using up new handles.
HBRUSH GetSysColorBrush(int index) {
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.sysColor = index;
  o.stock = true;
  HGDIOBJ h = 0x800 + static_cast<HGDIOBJ>(index);
  MakeStock();
  Paint().objects[h] = o;
  return h;
}

HPEN CreatePen(int style, int, COLORREF color) {
  GdiObject o;
  o.kind = GdiKind::Pen;
  o.color = color;
  o.null = style == PS_NULL;
  return AddObject(o);
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
  const BitmapResource* b = FindBitmapResource(name);
  if (!b) return 0;
  GdiObject o;
  o.kind = GdiKind::Bitmap;
  // The name is kept rather than the resource pointer; BitmapOf looks the resource up again when
  // it is needed.
  o.bitmapName = b->name;
  o.width = b->width;
  o.height = b->height;
  return AddObject(o);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT, const void*) {
  GdiObject o;
  o.kind = GdiKind::Bitmap;
  o.width = width;
  o.height = height;
  return AddObject(o);
}

namespace detail {
// The name is filled in for any bitmap handle, even when the result is nullptr because the bitmap
// came from CreateBitmap and has no resource.
const BitmapResource* BitmapOf(HBITMAP h, std::string* name) {
  GdiObject* o = Obj(h);
  if (!o || o->kind != GdiKind::Bitmap) return nullptr;
  if (name) *name = o->bitmapName;
  return o->bitmapName.empty() ? nullptr : FindBitmapResource(o->bitmapName.c_str());
}

bool BitmapSize(HBITMAP h, int* width, int* height) {
  GdiObject* o = Obj(h);
  if (!o || o->kind != GdiKind::Bitmap) return false;
  *width = o->width;
  *height = o->height;
  return true;
}
}  // namespace detail

int GetObject(HGDIOBJ object, int size, void* out) {
  GdiObject* o = Obj(object);
  if (!o || !out) return 0;
  if (o->kind == GdiKind::Bitmap && size >= static_cast<int>(sizeof(BITMAP))) {
    BITMAP b;
    b.bmWidth = o->width;
    b.bmHeight = o->height;
    // Bytes per row at one bit per pixel, rounded up to a 16-bit word: a width of 17 gives 32 / 16
    // * 2 = 4.
    b.bmWidthBytes = (o->width + 15) / 16 * 2;
    *static_cast<BITMAP*>(out) = b;
    return static_cast<int>(sizeof(BITMAP));
  }
  if (o->kind == GdiKind::Font && size >= static_cast<int>(sizeof(LOGFONT))) {
    *static_cast<LOGFONT*>(out) = o->font;
    return static_cast<int>(sizeof(LOGFONT));
  }
  return 0;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  if (!Dc(dc) || !tm) return FALSE;
  CellMetrics m = DisplayCellMetrics();
  *tm = TEXTMETRIC{};
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.height - m.ascent;
  tm->tmAveCharWidth = m.width;
  tm->tmMaxCharWidth = m.width;
  return TRUE;
}

// Packs the width into the low word and the height into the high word, so each is cut to 16 bits.
// Ten characters in cells of 7 by 16 give 70 and 16.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  SIZE s;
  GetTextExtentPoint(dc, text, count, &s);
  return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
}

BOOL GetTextExtentPoint(HDC, LPCSTR text, int count, SIZE* size) {
  if (!size) return FALSE;
  CellMetrics m = DisplayCellMetrics();
  if (count < 0) count = text ? static_cast<int>(std::strlen(text)) : 0;
  size->cx = count * m.width;
  size->cy = m.height;
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  COLORREF old = d->text;
  d->text = color;
  return old;
}
COLORREF GetTextColor(HDC dc) {
  DcRec* d = Dc(dc);
  return d ? d->text : 0;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  COLORREF old = d->bk;
  d->bk = color;
  return old;
}
COLORREF GetBkColor(HDC dc) {
  DcRec* d = Dc(dc);
  return d ? d->bk : 0;
}
int SetBkMode(HDC dc, int mode) {
  DcRec* d = Dc(dc);
  if (!d) return 0;
  int old = d->bkMode;
  d->bkMode = mode;
  return old;
}
int GetBkMode(HDC dc) {
  DcRec* d = Dc(dc);
  return d ? d->bkMode : 0;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  WriteText(*d, x, y, text, count, nullptr, d->bkMode == OPAQUE);
  return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int*) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  // The rectangle is filled before the text is written, since a fill blanks the characters in its
  // cells. A rectangle too thin for a cell is not turned into a line here.
  if ((options & ETO_OPAQUE) && rect) FillCells(*d, *rect, d->bk, false);
  const RECT* clip = (options & ETO_CLIPPED) ? rect : nullptr;
  bool opaque = d->bkMode == OPAQUE || (options & ETO_OPAQUE);
  if (text) WriteText(*d, x, y, text, static_cast<int>(count), clip, opaque);
  return TRUE;
}

// Splits the text into lines, expands each, places it and writes it through WriteText. The result
// is the distance from the top of the rectangle to below the last line, so it includes the offset
// from vertical centring.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  DcRec* d = Dc(dc);
  if (!d || !text || !rect) return 0;
  std::string all = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
  CellMetrics m = DisplayCellMetrics();
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(all);
  } else {
    size_t start = 0;
    for (;;) {
      size_t nl = all.find('\n', start);
      std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      // A line break may be \r\n; the \r would otherwise count towards the width and shift centred
      // or right-aligned text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  int y = rect->top;
  if ((format & DT_VCENTER) && (format & DT_SINGLELINE)) y = (rect->top + rect->bottom - m.height) / 2;
  for (std::string line : lines) {
    if (format & DT_EXPANDTABS) {
      std::string e;
      for (char c : line) {
        if (c == '\t') {
          // Adds at least one blank, then goes on to the next multiple of 8: after "ab" a tab adds
          // 6, after 8 characters it adds 8.
          do e += ' '; while (e.size() % 8);
        } else {
          e += c;
        }
      }
      line = e;
    }
    if (!(format & DT_NOPREFIX)) {
      std::string e;
      for (size_t i = 0; i < line.size(); ++i) {
        // Drops the & and copies the next character as it is, so "&File" gives "File" and "&&"
        // gives "&". A & at the very end stays. This precedes the width calculation, so the
        // markers do not affect alignment.
        if (line[i] == '&' && i + 1 < line.size()) {
          ++i;
        }
        e += line[i];
      }
      line = e;
    }
    int width = static_cast<int>(line.size()) * m.width;
    int x = rect->left;
    if (format & DT_CENTER) x = (rect->left + rect->right - width) / 2;
    if (format & DT_RIGHT) x = rect->right - width;
    WriteText(*d, x, y, line.c_str(), static_cast<int>(line.size()), (format & DT_NOCLIP) ? nullptr : rect,
              d->bkMode == OPAQUE);
    y += m.height;
  }
  return y - rect->top;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcRec* d = Dc(dc);
  COLORREF color;
  if (!d || !rect || !BrushColor(brush, &color)) return 0;
  FillCells(*d, *rect, color, true);
  return 1;
}

// Records the four edges in the brush's colour rather than the pen's. The right and bottom edges
// of a RECT lie outside it, hence the - 1.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcRec* d = Dc(dc);
  COLORREF color;
  if (!d || !rect || !BrushColor(brush, &color)) return 0;
  Window* w = DcWindow(*d);
  if (!w) return 0;
  const RECT& r = *rect;
  w->surface.lines.push_back(SurfaceLine{r.left, r.top, r.right - 1, r.top, color});
  w->surface.lines.push_back(SurfaceLine{r.left, r.bottom - 1, r.right - 1, r.bottom - 1, color});
  w->surface.lines.push_back(SurfaceLine{r.left, r.top, r.left, r.bottom - 1, color});
  w->surface.lines.push_back(SurfaceLine{r.right - 1, r.top, r.right - 1, r.bottom - 1, color});
  return 1;
}

// Swaps the two colours of each covered cell, so a second call with the same rectangle restores
// them. Overlays stay as they are, and covering no cell still counts as success.
BOOL InvertRect(HDC dc, const RECT* rect) {
  DcRec* d = Dc(dc);
  if (!d || !rect) return FALSE;
  Window* w = DcWindow(*d);
  if (!w) return FALSE;
  int c0, c1, r0, r1;
  if (!CellRange(w->surface, *d, *rect, &c0, &c1, &r0, &r1)) return TRUE;
  for (int row = r0; row < r1; ++row) {
    for (int col = c0; col < c1; ++col) {
      Cell* c = w->surface.At(col, row);
      std::swap(c->fg, c->bg);
    }
  }
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  RECT r{left, top, right, bottom};
  COLORREF color;
  if (BrushColor(d->brush, &color)) {
    // The interior is filled first and one pixel in from the outline, because a fill removes the
    // overlays it touches. A box too small to cover a cell keeps just its outline.
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillCells(*d, inner, color, false);
  }
  AddLine(*d, left, top, right - 1, top);
  AddLine(*d, left, bottom - 1, right - 1, bottom - 1);
  AddLine(*d, left, top, left, bottom - 1);
  AddLine(*d, right - 1, top, right - 1, bottom - 1);
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  RECT r{x, y, x + width, y + height};
  // A negative size extends left or up from the start point: x 50 with width -20 gives 50 to 30,
  // swapped to 30 to 50. Unswapped, the rectangle would count as empty.
  if (width < 0) std::swap(r.left, r.right);
  if (height < 0) std::swap(r.top, r.bottom);
  COLORREF color = 0;
  switch (rop) {
    case PATCOPY:
      if (BrushColor(d->brush, &color)) FillCells(*d, r, color, true);
      return TRUE;
    case BLACKNESS: FillCells(*d, r, 0x000000, true); return TRUE;
    case WHITENESS: FillCells(*d, r, 0xFFFFFF, true); return TRUE;
    case DSTINVERT:
    case PATINVERT: return InvertRect(dc, &r);
    default: return TRUE;
  }
}

DWORD MoveTo(HDC dc, int x, int y) {
  POINT old;
  MoveToEx(dc, x, y, &old);
  return MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y));
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  if (old) *old = d->pos;
  d->pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  AddLine(*d, d->pos.x, d->pos.y, x, y);
  // The end becomes the start of the next LineTo, even if a null pen drew nothing.
  d->pos = POINT{x, y};
  return TRUE;
}

BOOL DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap) {
  DcRec* d = Dc(dc);
  if (!d) return FALSE;
  Window* w = DcWindow(*d);
  std::string name;
  const BitmapResource* res = BitmapOf(bitmap, &name);
  int bw = 0, bh = 0;
  if (!w || !BitmapSize(bitmap, &bw, &bh)) return FALSE;
  RECT r{x, y, x + bw, y + bh};
  // Clears what lay under the picture before recording it; in the opposite order the new bitmap
  // would be removed too.
  DropOverlays(w->surface, r);
  w->surface.bitmaps.push_back(SurfaceBitmap{name, x, y, bw, bh});
  // Some resources carry text to stand in the cells beneath the picture. It replaces characters
  // but keeps the cells' colours, and At is tested because the picture may reach outside the
  // surface.
  if (res && !res->cellText.empty()) {
    int col0 = NearestCell(x, w->surface.cellWidth);
    int row = NearestCell(y, w->surface.cellHeight);
    for (size_t i = 0; i < res->cellText.size(); ++i) {
      if (Cell* c = w->surface.At(col0 + static_cast<int>(i), row)) c->ch = res->cellText[i];
    }
  }
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int, int, DWORD rop) {
  DcRec* d = Dc(dest);
  DcRec* s = Dc(source);
  if (!d) return FALSE;
  // Operations such as PATCOPY need no source, so a missing source DC passes the call on to
  // PatBlt.
  if (!s) return PatBlt(dest, x, y, width, height, rop);
  if (s->memory) {
    if (!s->bitmap) return FALSE;
    // The selected bitmap is drawn whole at its own size; width and height matter only on the
    // PatBlt path.
    return DrawBitmap(dest, x, y, s->bitmap);
  }
  return TRUE;
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= kSysColorCount) return 0;
  return Paint().sysColors[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  for (int i = 0; i < count; ++i) {
    if (indexes[i] >= 0 && indexes[i] < kSysColorCount) Paint().sysColors[indexes[i]] = colors[i];
  }
}

}  // namespace platform
