// The frame window procedure: MDI client creation and the deferred start, layout of the
// ribbon, MDI client and help line, the help line itself (painting and the menu and
// dialog tracking that chooses its text), the frame-private messages, and closing.
#include "shell/frame.h"

#include <cstdio>
#include <string>

#include "platform/win.h"
#include "shell/abort_box.h"
#include "shell/frame_commands.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "shell/string_table.h"
#include "shell/subsystem_hooks.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "shell/window_layout.h"

namespace shell {

using namespace platform;

namespace {
constexpr UINT_PTR kInstanceTimer = 0x4B16;  // polls the single-instance socket
constexpr UINT kInstancePollMs = 200;
constexpr COLORREF kHelpLineColour = 0xC8C8C8;
}  // namespace

// The state is built on the first call, and later calls return the same object, so a reference
// kept by a caller stays valid for the life of the process.
FrameState& Frame() {
  static FrameState state;
  return state;
}

// Assigns defaults into the existing object, so references to it stay good. Handles are only
// forgotten here; no window, menu or accelerator table is destroyed.
void ResetFrame() { Frame() = FrameState{}; }

// Goes through a sent message, so the new text is in place on return; wParam 0 asks for painting
// at once. Before Create has stored the frame handle the call does nothing.
void SetHelpLine(HWND window, int textNumber) {
  (void)window;
  if (Frame().frame) SendMessage(Frame().frame, kMsgSetHelpLine, 0, textNumber);
}

// Popups map to 2001 plus their position and commands to 3000 plus their id: the first popup gives
// 2001, command 603 gives 3603. Separators and a closing menu (flags 0xFFFF) give 0, which blanks
// the line.
int FrameMenuSelectText(UINT item, UINT flags, int popupPosition) {
  if (flags == 0xFFFF) return 0;
  if (flags & MF_SEPARATOR) return 0;
  if (flags & MF_POPUP) {
    if (flags & MF_SYSMENU) return 2000;
    return 2001 + popupPosition;
  }
  // System commands are spaced 16 apart, so the shift and mask make small numbers of them:
  // SC_CLOSE, 0xF060, becomes 6 and yields 3006.
  if (flags & MF_SYSMENU) return 3000 + static_cast<int>((item >> 4) & 0xFF);
  return 3000 + static_cast<int>(item);
}

int ChildMenuSelectText(UINT item, UINT flags, int popupPosition, bool maximized) {
  if (flags == 0xFFFF) return 0;
  if (flags & MF_SEPARATOR) return 0;
  if (flags & MF_POPUP) {
    if (flags & MF_SYSMENU) return 2000;
    // A system menu at the front of the bar moves the popups one place right. The first popup is
    // then position 1 rather than 0, and both cases come out as 2001.
    return 2000 + popupPosition + (maximized ? 0 : 1);
  }
  if (flags & MF_SYSMENU) return 3000 + static_cast<int>((item >> 4) & 0xFF);
  // Window-list entries are numbered from kFirstChildId (610) upwards. The ones after the first
  // borrow its text, 3610, instead of needing one each.
  if (item >= 611 && item <= 619) return 3610;
  return 3000 + static_cast<int>(item);
}

namespace {

// Measures with the same font PaintHelpLine draws with, so layout and painting agree. The old font
// goes back before the DC is released, and a height of 0 falls back to 16 pixels.
int LineHeight() {
  TEXTMETRIC tm{};
  HDC dc = GetDC(Frame().frame);
  HGDIOBJ old = 0;
  if (WindowClasses().displayFont) old = SelectObject(dc, WindowClasses().displayFont);
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(Frame().frame, dc);
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

}  // namespace

// Detected by counting: the bar has kFrameMenuPopups items of its own, so a ninth is taken to be
// the child's system menu.
bool SystemMenuInBar() {
  HMENU bar = Frame().menu;
  return bar != 0 && GetMenuItemCount(bar) > kFrameMenuPopups;
}

int LocalMenuPosition() { return kLocalMenuPosition + (SystemMenuInBar() ? 1 : 0); }

// Returns 0 while the line is hidden, which lets Relayout and HelpLineRect work without a separate
// case for it.
int HelpLineHeight() {
  if (!Frame().helpLineVisible) return 0;
  return LineHeight() + GetSystemMetrics(SM_CYBORDER);
}

namespace {

RECT HelpLineRect(HWND frame) {
  RECT r{};
  GetClientRect(frame, &r);
  r.top = r.bottom - HelpLineHeight();
  return r;
}

// Ribbon on top, help line at the bottom, the MDI client in between.
void Relayout(HWND frame) {
  FrameState& f = Frame();
  RECT client{};
  GetClientRect(frame, &client);
  int top = 0;
  // The ribbon's own visibility: the frame itself may not be shown yet.
  if (f.ribbon && (static_cast<DWORD>(GetWindowLong(f.ribbon, GWL_STYLE)) & WS_VISIBLE)) {
    RECT rr{};
    GetWindowRect(f.ribbon, &rr);
    // GetWindowRect answers in screen coordinates, so only the difference is usable here.
    int h = rr.bottom - rr.top;
    MoveWindow(f.ribbon, 0, 0, client.right, h, TRUE);
    top = h;
  }
  int bottom = client.bottom - HelpLineHeight();
  // In a frame too short for ribbon and help line together, this gives the MDI client height 0
  // instead of a negative one.
  if (bottom < top) bottom = top;
  if (f.mdiClient) MoveWindow(f.mdiClient, 0, top, client.right, bottom - top, TRUE);
  // Only a normal-state rectangle is remembered, so Close can still save a sensible one when the
  // frame is maximized.
  if (!IsIconic(frame) && !IsZoomed(frame)) GetWindowRect(frame, &f.placement);
  InvalidateRect(frame, nullptr, FALSE);
}

void PaintHelpLine(HWND frame) {
  FrameState& f = Frame();
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when the line is hidden; without them the update region stays
  // invalid and WM_PAINT keeps coming.
  HDC dc = BeginPaint(frame, &ps);
  if (f.helpLineVisible) {
    RECT r = HelpLineRect(frame);
    HGDIOBJ old = 0;
    if (WindowClasses().displayFont) old = SelectObject(dc, WindowClasses().displayFont);
    int border = GetSystemMetrics(SM_CYBORDER);
    RECT line = r;
    line.bottom = line.top + border;
    std::string text = f.helpText ? LoadStringText(f.helpText, 255) : std::string();
    PadWithBlanks(text, (r.right - r.left) / 8);
    SetBkColor(dc, kHelpLineColour);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    RECT textRect = r;
    textRect.top = line.bottom;
    ExtTextOut(dc, 0, textRect.top, ETO_OPAQUE, &textRect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    // The one-border line above the help text, drawn after it: text written into the cells a
    // line crosses removes the line, and the text row may share cells with it.
    HPEN pen = CreatePen(PS_SOLID, border, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    // The pen must be out of the DC before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (old) SelectObject(dc, old);
    f.helpTextPainted = f.helpText;
  }
  EndPaint(frame, &ps);
}

void ShowHelpText(HWND frame, int number, bool now) {
  FrameState& f = Frame();
  // Stored even while the line is hidden, so the right text appears when it is shown again.
  f.helpText = number;
  if (!f.helpLineVisible) return;
  RECT r = HelpLineRect(frame);
  InvalidateRect(frame, &r, FALSE);
  if (now) UpdateWindow(frame);
}

void MenuSelect(HWND frame, WPARAM wParam, LPARAM lParam) {
  UINT item = LOWORD(wParam);
  UINT flags = HIWORD(wParam);
  HMENU menu = static_cast<HMENU>(lParam);
  if (flags == 0xFFFF && menu == 0) {
    ShowHelpText(frame, 0, true);
    return;
  }
  // A popup's item is its position in the menu that holds it; only the bar's own popups
  // (and the system menu) have help-line texts of their own.
  bool topLevel = menu == Frame().menu || (flags & MF_SYSMENU);
  // For a popup LOWORD(wParam) is a position, for a command it is an id; -1 marks the cases where
  // no position applies.
  int position = (flags & MF_POPUP) && topLevel ? static_cast<int>(item) : -1;
  if ((flags & MF_POPUP) && !topLevel) {
    ShowHelpText(frame, 0, true);
    return;
  }
  HWND child = GetActiveChild();
  int number = child ? ChildMenuSelectText(item, flags, position, SystemMenuInBar())
                     : FrameMenuSelectText(item, flags, position);
  ShowHelpText(frame, number, true);
}

// A modal dialog's idle messages reach the frame as its owner. The id of the focused control
// serves directly as the text number.
void EnterIdle(HWND frame, WPARAM wParam, LPARAM lParam) {
  if (wParam != MSGF_DIALOGBOX) return;
  HWND dialog = static_cast<HWND>(lParam);
  HWND focus = GetFocus();
  if (dialog == 0 || focus == 0 || !IsChild(dialog, focus)) return;
  int id = GetDlgCtrlID(focus);
  // Idle messages repeat while the dialog waits, so an unchanged id must not repaint the line each
  // time.
  if (id != Frame().helpText) ShowHelpText(frame, id, true);
}

void InstanceActivated() {
  HWND frame = Frame().frame;
  if (frame == 0) return;
  ShowWindow(frame, IsIconic(frame) ? SW_RESTORE : SW_SHOW);
  BringWindowToTop(frame);
  SetForegroundWindow(frame);
}

LRESULT Create(HWND frame) {
  FrameState& f = Frame();
  // Stored first because LineHeight and SetHelpLine use it, and the calls below can already lead
  // to them. The menu handles and instance must be set before the frame is created.
  f.frame = frame;
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = f.windowMenu;
  ccs.idFirstChild = kFirstChildId;
  f.mdiClient = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                             frame, static_cast<HMENU>(1), f.instance, &ccs);
  f.helpLineVisible = true;
  f.helpText = WindowClasses().classes[kClassFrame].helpText;
  RestoreCurrentProject(frame);
  RECT placement;
  if (ReadFramePlacement(&placement)) {
    MoveWindow(frame, placement.left, placement.top, placement.right - placement.left,
               placement.bottom - placement.top, FALSE);
  }
  f.firstStart = true;
  if (!AllocBreakpointTable()) MessageBoxCaption("WARNING", "Memory shortage?");
  // A batch run's commands must not land in a dialog nobody asked for.
  if (PathsNeverConfigured() && !Startup().batch) PostMessage(frame, WM_COMMAND, 589, 0);
  // The dialog opens only if loading fails, and 562 is posted if either succeeds. Posting delays
  // the reset until the message loop runs, after creation and after a 589 posted above.
  if (LoadHardwareConfiguration() || OpenHardwareDialog(frame)) PostMessage(frame, WM_COMMAND, 562, 0);
  SingleInstance().onActivate = InstanceActivated;
  // Descriptor 0 is valid, hence the test against 0; without a listening socket there is nothing
  // to poll.
  if (SingleInstance().listenFd >= 0) SetTimer(frame, kInstanceTimer, kInstancePollMs, nullptr);
  return 0;
}

LRESULT Close(HWND frame, bool endSession) {
  FrameState& f = Frame();
  StopPolling();
  // Must be set before the children are closed, since they consult it when saving.
  f.closing = true;
  CloseAllChildren(f.mdiClient);
  if (!IsIconic(frame)) {
    if (!IsZoomed(frame)) GetWindowRect(frame, &f.placement);
    SaveFramePlacement(frame, f.placement);
  }
  // A session end gets its consent here with the frame still standing; only a normal close
  // destroys it.
  if (endSession) return TRUE;
  DestroyWindow(frame);
  return 0;
}

}  // namespace

LRESULT FRAMEWNDPROC(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT help = HelpFilter(frame, message, wParam, lParam);
  // HelpFilter's result has three meanings: -1 means handled with result 0, 0 or more is itself
  // the result, and anything lower lets the message through.
  if (help == -1) return 0;
  if (help >= 0) return help;
  FrameState& f = Frame();
  switch (message) {
    case WM_CREATE:
      return Create(frame);
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) Relayout(frame);
      return 0;  // the MDI client is placed here, not by the default processing
    case kMsgRelayout:
      Relayout(frame);
      return 0;
    case WM_MOVE:
      if (!IsIconic(frame) && !IsZoomed(frame)) GetWindowRect(frame, &f.placement);
      break;
    case WM_PAINT:
      PaintHelpLine(frame);
      return 0;
    case WM_MENUSELECT:
      MenuSelect(frame, wParam, lParam);
      return 0;
    case WM_ENTERIDLE:
      EnterIdle(frame, wParam, lParam);
      return 0;
    case kMsgGetStatBar: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) {
        MessageBoxCaption("INTERNAL ERROR", "GETSTATBAR with NULL lParam");
        return 0;
      }
      GetClientRect(frame, r);
      // Only the help line is taken off; the ribbon's area stays in the rectangle.
      r->bottom -= HelpLineHeight();
      return 1;
    }
    case kMsgSetHelpLine:
      ShowHelpText(frame, static_cast<int>(lParam), wParam == 0);
      return 0;
    case kMsgSaveLayout:
      if (wParam == 5) SaveCurrentLayout(frame);
      return 0;
    case kMsgReadPlacement:
      if (wParam == 6) {
        RECT r;
        if (ReadFramePlacement(&r)) MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
      }
      return 0;
    case kMsgDdeConnect:
      return DdeConnectRequest(frame, wParam, lParam);
    case WM_TIMER:
      if (wParam == kInstanceTimer) {
        PollInstanceRequests();
        return 0;
      }
      break;
    case WM_COMMAND:
      return FrameCommand(frame, wParam, lParam);
    case WM_CLOSE:
      return Close(frame, false);
    case WM_QUERYENDSESSION:
      return Close(frame, true);
    case WM_DESTROY:
      KillTimer(frame, kInstanceTimer);
      CloseAbortBox();
      ShutdownDdeServer();
      StopPolling();
      PostQuitMessage(0);
      EmptySymbolDatabase();
      // Cleared so that a late activation request cannot call InstanceActivated for a destroyed
      // frame.
      SingleInstance().onActivate = nullptr;
      return 0;
    default:
      break;
  }
  // MDI frames need DefFrameProc in place of DefWindowProc. The client handle is still 0 for
  // messages that arrive before Create has made it.
  return DefFrameProc(frame, f.mdiClient, message, wParam, lParam);
}

}  // namespace shell
