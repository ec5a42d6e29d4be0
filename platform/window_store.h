// Inside the windowing layer: the records behind window, class and menu handles, and the
// module state that holds them. Only the layer's own .cpp files include this; everything
// else goes through the public headers.
//
// Deliberately left out: any behaviour (window.cpp, message_queue.cpp and the control files
// carry it); this file only says what is stored.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace platform::detail {

enum class Builtin { None, Edit, Static, Button, ListBox, ComboBox, ScrollBar, MdiClient, Dialog };

struct ClassRec {
  std::string name;
  WNDCLASS wc;
  std::string menuName;
  std::vector<uint8_t> clsExtra;
  Builtin builtin = Builtin::None;
  bool system = false;
};

struct ScrollRec {
  int minPos = 0;
  int maxPos = 0;
  int pos = 0;
  bool visible = false;
};

struct MdiRec {
  HMENU windowMenu = 0;
  UINT firstId = 0;
  HWND active = 0;
  bool maximized = false;
  std::vector<HWND> children;  // by id order: children[i] has id firstId + i
  int windowListItems = 0;     // items the client appended to windowMenu (with the separator)
};

struct DialogRec {
  DLGPROC proc = nullptr;
  bool modal = false;
  bool ended = false;
  int result = 0;
  intptr_t msgResult = 0;
  intptr_t user = 0;
  HWND lastFocus = 0;
  int defId = 1;  // IDOK until DM_SETDEFID
};

struct ControlRec {
  ControlState state;
  int capacity = 32767;
  int editScroll = 0;   // first visible character of a single-line edit
  bool tracking = false;
};

struct Window {
  HWND hwnd = 0;
  ClassRec* cls = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE instance = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = 0;  // for WS_CHILD windows
  HWND owner = 0;   // for top-level windows
  RECT rect;        // relative to the parent's client area (screen for top-level windows)
  RECT restore;     // the normal rectangle while minimized or maximized
  std::string text;
  UINT id = 0;
  HMENU menu = 0;
  std::vector<uint8_t> extra;
  intptr_t userData = 0;
  std::vector<HWND> children;  // z-order, topmost first
  bool invalid = false;
  RECT invalidRect;
  bool eraseBackground = false;
  Surface surface;
  ScrollRec vscroll, hscroll;
  std::unique_ptr<ControlRec> control;
  std::unique_ptr<MdiRec> mdi;
  std::unique_ptr<DialogRec> dialog;
  HFONT font = 0;
  bool created = false;
  bool destroying = false;
  bool redraw = true;
};

struct WindowStore {
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> topLevel;  // z-order, topmost first
  std::vector<std::unique_ptr<ClassRec>> classes;
  HWND nextHandle = 0x100;
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  int sendDepth = 0;
  uint64_t beginPaintCount = 0;
  int defaultListCapacity = 32767;
  bool builtinsRegistered = false;
};

WindowStore& Store();
void ResetWindowStore();
Window* Find(HWND hwnd);
ClassRec* FindClass(const std::string& name);
void RegisterBuiltinClasses();
std::string Upper(std::string s);

// Geometry helpers shared by the layer's files.
RECT ClientRectOf(const Window& w);          // client area, in the window's own client coordinates
POINT ClientOrigin(const Window& w);         // client area's top-left in the window's rect coordinates
POINT ClientToScreenPoint(const Window& w);  // the client area's origin on the screen
void UpdateSurfaceSize(Window& w);
void NotifyChanged(HWND hwnd, unsigned flags);
void NotifySurface(Window& w);
// Sends WM_COMMAND (id, code) from a control to its parent.
void NotifyParent(HWND control, UINT code);
// Class-specific procedures for the built-in classes (control_*.cpp, mdi.cpp, dialog.cpp).
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MdiClientProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);

// Geometry and visibility pieces (window_geometry.cpp).
void ResendSize(HWND hwnd);
RECT MaximizedRect(const Window& w);
// cmd: SW_MINIMIZE (at iconRect when given), SW_SHOWMAXIMIZED, or SW_RESTORE.
void ApplyShowState(HWND hwnd, int cmd, const RECT* iconRect);
void SetVisible(HWND hwnd, bool visible);
HWND TopLevelOf(HWND hwnd);

// Bitmaps behind GDI handles (paint.cpp).
bool BitmapSize(HBITMAP bitmap, int* width, int* height);

// Pieces other files of the layer call.
void DestroyMenusOfWindow(Window& w);
void CaretWindowGone(HWND hwnd);
void TimersWindowGone(HWND hwnd);
void ClipboardWindowGone(HWND hwnd);
void QueueWindowGone(HWND hwnd);
void MdiChildGone(HWND client, HWND child);
void MdiMinimize(HWND client, HWND child);
void UpdateKeyStateFromMessage(const MSG& msg);
void ResetKeyState();
void ResetMessageQueue();
void ResetTimers();
void ResetMenus();
void ResetAccels();
void ResetDialogs();
void ResetCaret();
void ResetClipboard();
void ResetPaint();
void ResetServices();
void SyncCaretOverlay();
// Timers: the first due timer as a WM_TIMER message (and rearms it).
bool TakeDueTimer(HWND filter, MSG* msg, bool remove);
// Milliseconds until the next timer a loop filtered on window filter (0: all) can take, or -1.
int64_t MillisUntilTimerFor(HWND filter);
// Painting: the first window with an invalid area (topmost-first, parents before children).
HWND FindInvalidWindow(HWND filter);
// Paints a control's or window's default background into its surface.
void EraseBackground(HWND hwnd, HDC dc);
// Draws text cells directly (controls use it with their DC).
HBRUSH ClassBackground(const Window& w);

// Control painting helpers (control_common.cpp).
void ControlRow(HDC dc, int row, int col, const std::string& text, COLORREF fg, COLORREF bg);
void MakeTransparent(HWND hwnd);
std::string WithoutPrefix(const std::string& text);

// A button's radio-group handling shared by the dialog keys and the button control.
void CheckRadioInGroup(HWND button);
bool IsPushButton(HWND hwnd);
bool IsDefPushButton(HWND hwnd);
// The list-box item logic, shared by list and combo boxes.
LRESULT ListMessage(HWND hwnd, ControlRec& c, UINT msg, WPARAM wParam, LPARAM lParam, bool combo, bool* handled);
void PaintListItems(HWND hwnd, HDC dc, ControlRec& c, int firstRow, int rowCount, int x0);
std::string ExpandTabs(const std::string& text, const std::vector<int>& stops);

}  // namespace platform::detail
