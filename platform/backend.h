// The seam between the windowing layer's core and whatever shows it. The core owns every
// piece of state (window tree, geometry, captions, styles, control state, MDI state, menus,
// surfaces, caret, scroll bars, timers, the queue); a back end only shows that state and turns
// the user's input into the layer's messages through the input functions of input.h, menu.h
// (MenuOpened ... MenuCommand), scrollbar.h (ScrollBarAction) and window.h (MoveWindow,
// ShowWindow, SetFocus, SendMessage(WM_CLOSE) ...).
//
// Notifications are calls from the core after its state changed; a back end reads the new
// state with the layer's ordinary functions (GetWindowRect, GetWindowText, ReadControlState,
// ReadMenu, GetWindowSurface, ReadScrollBar, IsIconic, MdiClientOf ...). They may come in
// bursts; a back end is free to coalesce them. A notification must not re-enter the core's
// message functions (no SendMessage from inside one); queue the work and do it on the next
// event instead.
//
// The message loops belong to the program: GetMessage calls WaitForEvents when the layer's
// queue is empty, nothing is invalid and no timer is due, and nested loops (modal dialogs,
// message pumps inside a command) do the same. A back end's own nested event loops (a native
// message box, a popup menu) should drain the layer's queue while they run, with
// DispatchPendingMessages (layer.h), so timers and painting go on as they did in Windows.
//
// Deliberately left out: multiple back ends at once, threads.
#pragma once
#include <functional>
#include <cstdint>
#include <string>

#include "platform/paint.h"
#include "platform/wintypes.h"

namespace platform {

// What changed about a window (WindowChanged flags).
constexpr unsigned kChangeGeometry = 0x0001;   // position or size
constexpr unsigned kChangeText = 0x0002;       // caption or control text
constexpr unsigned kChangeStyle = 0x0004;      // style bits, visibility, enabled state
constexpr unsigned kChangeState = 0x0008;      // minimized / maximized / restored
constexpr unsigned kChangeZOrder = 0x0010;     // order among siblings
constexpr unsigned kChangeScrollBars = 0x0020; // a window scroll bar's range, position, visibility
constexpr unsigned kChangeControl = 0x0040;    // control state (items, selection, check, ...)
constexpr unsigned kChangeMenu = 0x0080;       // the window's menu bar was set or redrawn
constexpr unsigned kChangeParent = 0x0100;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;  // "headless", "qt"

  // --- notifications -------------------------------------------------------------
  // After WM_CREATE succeeded (the window has its final handle, class, parent, geometry).
  virtual void WindowCreated(HWND) {}
  // Before the core forgets the window (after WM_NCDESTROY); children are announced first.
  virtual void WindowDestroyed(HWND) {}
  virtual void WindowChanged(HWND, unsigned /*kChange* flags*/) {}
  // The window's surface has new content (EndPaint, ReleaseDC, caret moved, overlays).
  virtual void SurfaceChanged(HWND) {}
  // A menu's items changed (any menu, attached or not); MenuBarChanged for the window whose
  // bar shows it comes through WindowChanged(kChangeMenu).
  virtual void MenuChanged(HMENU) {}
  virtual void FocusChanged(HWND /*oldFocus*/, HWND /*newFocus*/) {}
  virtual void ActiveWindowChanged(HWND /*top-level window*/) {}
  // The MDI client's active child or maximized state changed.
  virtual void MdiActivated(HWND /*mdiClient*/, HWND /*activeChild*/) {}
  virtual void CaretChanged(HWND /*owner*/) {}
  virtual void CursorChanged(HCURSOR) {}
  virtual void CaptureChanged(HWND /*newCapture, 0 = released*/) {}
  virtual void ClipboardChanged() {}
  // A message was posted: a back end blocked in WaitForEvents should return soon.
  virtual void MessagePosted() {}

  // --- services ------------------------------------------------------------------
  // Modal message box; returns the ID* of the button pressed (IDOK, IDCANCEL, IDYES ...).
  // owner may be 0. type holds the MB_* buttons, icon and default button.
  virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
  // Shows the popup menu at screen (x, y) for owner and returns the chosen command id, or 0
  // when it was cancelled. The back end calls MenuPopupOpened / MenuItemSelected / MenuClosed
  // for owner while it runs; the core posts or returns the command afterwards.
  virtual UINT TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner) = 0;
  // Waits until an input event arrived (and was turned into layer messages) or timeoutMs
  // passed (-1: no limit). Returns false when no event can ever come (headless with its
  // script exhausted); the core then ends the loop that waits (GetMessage returns 0 as for
  // WM_QUIT, without posting one). Once false, keep answering false until new input is
  // scripted, so every loop outside that one ends too when it waits.
  virtual bool WaitForEvents(int64_t timeoutMs) = 0;
  virtual void Beep(UINT /*type*/) {}
  // Opens the help viewer (HELP_QUIT closes it). data as in WinHelp.
  virtual bool ShowHelp(HWND owner, const std::string& file, UINT command, uintptr_t data) = 0;
  // Saves the program's windows as a PNG. False with a reason (headless cannot).
  virtual bool SaveScreenshot(const std::string& path, std::string* error) = 0;
  // The display font's cell. Asked when the back end is installed and whenever a window is
  // created; report the same value for the whole run.
  virtual CellMetrics DisplayCell() { return CellMetrics{}; }
  // Text another program put on the system clipboard since the layer last owned it.
  // Return false when there is none (or the layer's own contents are current).
  virtual bool ReadForeignClipboardText(std::string* /*text*/) { return false; }
  // Takes the input that has arrived, without waiting, and turns it into layer messages.
  // For loops that pump with PeekMessage and never wait (the abort box polled during a load),
  // so a click on its Cancel button still gets in. Must not re-enter PeekMessage.
  virtual void PollEvents() {}
};

// The active back end (never null: the headless back end when none was installed).
Backend& CurrentBackend();
// Installs a back end (null: back to headless). The core keeps the pointer; the caller keeps
// the object alive until it installs another.
void SetBackend(Backend* backend);
bool HeadlessBackendActive();

// Scripted input for whichever back end runs (the console's commands in a batch run): a
// back end about to wait for events asks it first and, when it ran something, returns from
// the wait at once, so a command can open a modal dialog and the next command acts in it.
void SetScriptSource(std::function<bool()> source);
const std::function<bool()>& ScriptSource();
bool RunScriptSource();  // false when there is no source or it had nothing left
// The command RunScriptSource would run next, as written ("" when there is none, or while
// the source is paused): a message box in a GUI batch run stays up for the screenshots that
// follow it.
void SetScriptPeek(std::function<std::string()> peek);
const std::function<std::string()>& ScriptPeek();
std::string PeekScript();

}  // namespace platform

// Changes to this interface after it was published (additions only):
// - Backend::PollEvents (added by the Qt back end): the core should call it from
//   PeekMessage when the queue has nothing to give, at most every few milliseconds of wall
//   time, so a command that pumps with PeekMessage (PumpMessages, PollUserAbort) still sees
//   the user's input under Qt. PeekMessage calls it whenever its posted queue is empty.
// - SetScriptSource / RunScriptSource: the console's script for any back end (the headless
//   back end keeps its own idle source as well).
// - SetScriptPeek / PeekScript: the next command of that script, without running it.
