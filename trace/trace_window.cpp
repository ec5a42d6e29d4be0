// The trace window (class "Trace"): the header row and one line per shown frame from the
// frame formatter, the cursor line, the caption with the recording's state, the view
// options of its local menu, the trigger point, going to a frame (command 656), the
// clipboard copy, the saved image shown instead of the board, the view byte kept with the
// window layout, and the program and source windows moved with the cursor (at paint time,
// as the cursor line is drawn). The dialogs it opens are in trace_window_dialogs.cpp.
#include "trace/trace_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/globalmem.h"
#include "platform/win.h"
#include "shell/child_data_lock.h"
#include "shell/child_windows.h"
#include "shell/clipboard.h"
#include "shell/colours.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/view_helpers.h"
#include "shell/window_classes.h"
#include "trace/trace_driver.h"
#include "trace/trace_lines.h"
#include "trace/trace_setup.h"
#include "views/clipboard_text.h"

namespace trace {

using namespace platform;

namespace {

// Messages reach TRACEWNDPROC, which offers them to ChildWindowCommon first and then works on the
// window's own state block, locked for the length of the call. Commands, keys and scrolling mostly
// just change the options, the top frame or the cursor line and invalidate the window. Paint does
// the rest: it fits the range to the driver's frames, formats the lines, settles a cursor line of
// -1 and moves the other views. The kViewImage bit also records that this window has acquired the
// image file, which is released when the view is switched off or the window destroyed.
constexpr int kHelpText = 7008;

using Locked = shell::LockedChildData<TraceWindowState>;

// The menu belongs to the frame, not to this window, so the marks have to be set again when the
// window is activated as well as after an option changes.
void ShowChecks(const TraceWindowState& st) {
  HMENU menu = shell::Frame().menu;
  if (!menu) return;
  const struct {
    unsigned id;
    uint8_t bit;
  } kChecks[] = {{571, kViewRaw}, {579, kViewMisc}, {578, kViewStamp}, {572, kViewTime},
                 {573, kViewRelative}, {570, kViewSync}, {568, kViewImage}};
  for (const auto& c : kChecks)
    CheckMenuItem(menu, c.id, MF_BYCOMMAND | ((st.options & c.bit) ? MF_CHECKED : MF_UNCHECKED));
}

void RefreshCaption(HWND window, TraceWindowState& st) {
  const std::string caption = TraceCaption(st.options & kViewImage);
  char current[256] = {};
  GetWindowText(window, current, sizeof current);
  // Setting the text redraws the title bar, so it is done only when the caption differs.
  if (caption != current) SetWindowText(window, caption.c_str());
}

// The driver's endFrame is one past the last frame, while head.end is the last one itself: frames
// 0 up to 100 give 0 to 99. With no frames the end equals the start. A top outside the range goes
// back to the start.
void SetRange(TraceWindowState& st) {
  const TraceDriverState& d = TraceDriver();
  st.head.start = d.firstFrame;
  st.head.end = d.endFrame > d.firstFrame ? d.endFrame - 1 : d.firstFrame;
  if (st.head.top < st.head.start || st.head.top > st.head.end) st.head.top = st.head.start;
}

LRESULT OnCreate(HWND window) {
  HLOCAL block = LocalAlloc(LHND, sizeof(TraceWindowState));
  // Returning -1 from WM_CREATE makes the window's creation fail.
  if (block == 0) return -1;
  auto* st = static_cast<TraceWindowState*>(LocalLock(block));
  *st = TraceWindowState{};
  st->head.rowStep = 1;
  st->head.headerRows = 1;
  LocalUnlock(block);
  // The block must be attached to the window before Locked can reach it through the window handle.
  shell::SetChildDataBlock(window, block);
  Locked locked(window);
  // SetRange alone is not enough here: it would keep the initial top wherever that already lies in
  // the range, instead of showing the first frame.
  locked.get()->head.top = TraceDriver().firstFrame;
  SetRange(*locked.get());
  shell::TextLayout(window, locked.get()->head, 0);
  shell::SetClassHelpText(window, kHelpText);
  RefreshCaption(window, *locked.get());
  return 0;
}

// Lines of the window from its top frame: frames that format to nothing use no line.
std::vector<std::pair<int32_t, std::string>> WindowLines(const TraceWindowState& st, int count) {
  std::vector<std::pair<int32_t, std::string>> lines;
  const TraceDriverState& d = TraceDriver();
  FrameFormatter f;
  f.options = st.options;
  f.clockHz = TraceSetup().clockHz;
  // The frame number is kept beside each line because skipped frames make the two counts drift
  // apart: the third line may be frame top + 5. The loop ends at the wanted number of lines or at
  // the last frame.
  for (int32_t n = st.head.top; n < d.endFrame && int(lines.size()) < count; n++) {
    std::string line = formatFrameLine(f, n);
    if (!line.empty()) lines.push_back({n, line});
  }
  return lines;
}

// Moves the program windows (656) and the source windows (668) to an address.
void SyncViews(uint32_t address) {
  HWND client = shell::Frame().mdiClient;
  if (client == 0) return;
  for (HWND w = GetWindow(client, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(w, cls, sizeof cls);
    // Posted rather than sent, so painting does not wait for the other windows to move.
    if (std::strcmp(cls, "Program") == 0) PostMessage(w, WM_COMMAND, 656, LPARAM(address));
    if (std::strcmp(cls, "Source") == 0) PostMessage(w, WM_COMMAND, 668, LPARAM(address));
  }
}

// The image view needs only a loaded image. The board view needs an initialised board with no
// recording running. When this is false, Paint fills the window with blanks.
bool Showable(const TraceWindowState& st) {
  if (st.options & kViewImage) return TraceDriver().image != nullptr;
  return TraceSetup().boardReady && !TraceDriver().recording;
}

void Paint(HWND window, TraceWindowState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // Even a hidden window goes through BeginPaint and EndPaint; without them its area would stay
  // invalid and WM_PAINT would keep coming.
  if (shell::HiddenByZoomedChild(window)) {
    EndPaint(window, &ps);
    return;
  }
  shell::SetClassColours(dc, shell::kClassTrace);
  SetBkMode(dc, OPAQUE);
  const COLORREF background = GetBkColor(dc);
  const COLORREF foreground = GetTextColor(dc);
  RECT client{};
  GetClientRect(window, &client);
  // Falls back to 16 while no line height is set, which also keeps the division below from
  // dividing by zero.
  const int lineHeight = st.head.lineHeight ? st.head.lineHeight : 16;
  const int width = st.head.columns + 1;
  // Counts the header and a partly visible last line: a client height of 200 with lines of 16
  // gives 201 / 16 + 1 = 13, so one header and 12 frame lines.
  const int lines = (client.bottom - client.top + 1) / lineHeight + 1;
  const std::string blank(size_t(width), ' ');
  if (!Showable(st)) {
    for (int i = 0; i < lines; ++i) TextOut(dc, 0, i * lineHeight, blank.c_str(), width);
    EndPaint(window, &ps);
    return;
  }
  SetRange(st);
  std::string header = TraceHeaderLine(st.options);
  shell::PadWithBlanks(header, width);
  // The XOR flips fixed bits of the text colour, so the header's background cannot equal it: black
  // text gets C080C0.
  SetBkColor(dc, foreground ^ 0xC080C0);
  TextOut(dc, 0, 0, header.c_str(), int(header.size()));
  SetBkColor(dc, background);
  auto shown = WindowLines(st, lines - 1);
  if (st.cursorLine < 0) {
    st.cursorLine = 0;
    for (size_t i = 0; i < shown.size(); i++) {
      if (classifyFrame(shown[i].first, !(st.options & kViewRaw)).kind == 4) {
        st.cursorLine = int(i);
        break;
      }
    }
  }
  // Only the active window moves the others, so several trace windows do not pull them to
  // different addresses. The size test protects the index below when fewer lines are shown than
  // the cursor line needs.
  if ((st.options & kViewSync) && shell::GetActiveChild() == window && st.cursorLine < int(shown.size())) {
    const FrameClass c = classifyFrame(shown[size_t(st.cursorLine)].first, !(st.options & kViewRaw));
    if (c.kind == 4) SyncViews(frameAddress(c.shown));
  }
  for (int i = 0; i + 1 < lines; ++i) {
    std::string line = i < int(shown.size()) ? shown[size_t(i)].second : std::string();
    // Padding to the full width overwrites what was there before, as the text is drawn opaque.
    // Rows past the last frame become blank the same way.
    shell::PadWithBlanks(line, width);
    const bool cursor = i == st.cursorLine;
    SetTextColor(dc, cursor ? background : foreground);
    SetBkColor(dc, cursor ? foreground : background);
    TextOut(dc, 0, (i + 1) * lineHeight, line.c_str(), int(line.size()));
  }
  SetTextColor(dc, foreground);
  SetBkColor(dc, background);
  EndPaint(window, &ps);
}

void RenderCopy(const TraceWindowState& st) {
  std::string text;
  // During a recording the board's frames are not read, and an empty text is handed over.
  if (!TraceDriver().recording) {
    for (const auto& l : WindowLines(st, st.head.rows ? st.head.rows : 1)) {
      // Stops before a line that would take the text over 65510 bytes, counting its line end, so
      // the copy ends with a whole line.
      if (text.size() + l.second.size() + 2 > 65510) break;
      text += l.second + "\r\n";
    }
  }
  views::HandTextToClipboard(text);
}

void ToggleImage(HWND window, TraceWindowState& st) {
  if (st.options & kViewImage) {
    st.options &= uint8_t(~kViewImage);
    ReleaseTraceImageFile();
  } else {
    const int r = AcquireTraceImageFile();
    if (r == 1) {
      shell::MessageBoxCaption("Warning", "Couldn't open 'TRACEBUF.SAV'");
      return;
    }
    // Other failures leave the view as it was, without a message. The image bit is set only after
    // the file was acquired, since that bit later decides whether to release it.
    if (r != 0) return;
    st.options |= kViewImage;
    st.head.top = TraceDriver().firstFrame;
  }
  // The other source has different frames, so the next paint looks for the cursor line anew.
  st.cursorLine = -1;
  RefreshCaption(window, st);
  shell::InvalidateView(window);
}

// The view-option byte goes with the window layout as its "fmt" expression ("%X").
void SaveOptions(HWND window, const TraceWindowState& st) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", st.options);
  shell::SetWindowExpression(window, shell::kExprFmt, text);
}

LRESULT OnCommand(HWND window, TraceWindowState& st, WPARAM wParam, LPARAM lParam) {
  // Cases that break run the common tail, which saves the options, updates the menu marks and
  // repaints. Cases that return have done what they need themselves.
  const unsigned id = CommandId(wParam);
  switch (id) {
    case 667: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (text == nullptr) return 0;
      char* end = nullptr;
      const unsigned long v = std::strtoul(text, &end, 16);
      // The whole text must be a hexadecimal number up to FF: "1A" is taken, while "", "1AG" and
      // "100" are refused and leave the options unchanged.
      if (end == text || *end != '\0' || v > 0xFF) return 0;
      // The image is shown again only by the user's own choice.
      st.options = uint8_t(v & ~kViewImage);
      SaveOptions(window, st);
      shell::InvalidateView(window);
      return 1;
    }
    case 571: st.options ^= kViewRaw; break;
    case 579: st.options ^= kViewMisc; break;
    case 578: st.options ^= kViewStamp; break;
    case 572: st.options ^= kViewTime; break;
    case 573: st.options ^= kViewRelative; break;
    case 570: st.options ^= kViewSync; break;
    case 568:
      ToggleImage(window, st);
      SaveOptions(window, st);
      ShowChecks(st);
      return 0;
    case 567: {
      const int r = SaveTraceImageFile();
      if (r == 1)
        shell::ErrorBox("Couldn't save buffer.\nMust be less than 64K.\n(=%u frames).\nIf anybody complains,\nwe'd rather remove this feature.",
                        unsigned(kTraceImageFrameLimit - 1));
      return 0;
    }
    case 577:
    case 761:
      TraceGoToFrame(window);
      return 0;
    case 576:
    case 640:
      TraceSearch(window, st.head.top + (st.cursorLine > 0 ? st.cursorLine : 0), 0);
      return 0;
    case 513:
    case 769:
      TraceSearch(window, st.head.top + (st.cursorLine > 0 ? st.cursorLine : 0), 1);
      return 0;
    case 514:
    case 765:
      TraceSearch(window, st.head.top + (st.cursorLine > 0 ? st.cursorLine : 0), -1);
      return 0;
    case 582:
      TraceSaveText(window, st.options);
      return 0;
    case 581:
    case 764:
      // If frame 0 is outside the range, SetRange moves the top to the first frame at the next
      // paint.
      st.head.top = 0;
      st.cursorLine = 0;
      break;
    case 656:
      // Here lParam is a frame number, whereas SyncViews sends the same command number to program
      // windows with an address.
      st.head.top = int32_t(lParam);
      st.cursorLine = 0;
      break;
    case 100:
      // Only offers the text; RenderCopy builds it when WM_RENDERFORMAT asks for it, from the
      // window's state at that moment.
      shell::OfferClipboardText(window, CF_TEXT);
      return 0;
    case 575:
      // Recording started or stopped: a new range, shown from its start.
      st.head.top = TraceDriver().firstFrame;
      st.cursorLine = -1;
      RefreshCaption(window, st);
      shell::InvalidateView(window);
      return 0;
    case 653:
      // Of these repaint commands only 653 also gives up the cursor line.
      st.cursorLine = -1;
      [[fallthrough]];
    case 650:
    case 652:
    case 654:
    case 657:
      RefreshCaption(window, st);
      shell::InvalidateView(window);
      return 0;
    default:
      return 0;
  }
  SaveOptions(window, st);
  ShowChecks(st);
  shell::InvalidateView(window);
  return 0;
}

}  // namespace

LRESULT TRACEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is taken before ChildWindowCommon handles WM_DESTROY, so it is still at hand for
  // LocalFree afterwards.
  HLOCAL destroyed = message == WM_DESTROY ? shell::GetChildDataBlock(window) : 0;
  if (message == WM_DESTROY) {
    // The inner scope unlocks the block before ChildWindowCommon runs and before the memory is
    // freed.
    Locked locked(window);
    if (locked.get() && (locked.get()->options & kViewImage)) ReleaseTraceImageFile();
  }
  LRESULT common = shell::ChildWindowCommon(window, message, wParam, lParam);
  // -1 and -2 let the message go on to the code below; other results are final and returned as
  // they are.
  if (common != -1 && common != -2) return common;
  // Has to come before the lock below, because OnCreate is what allocates the state block.
  if (message == WM_CREATE) return OnCreate(window);
  if (message == WM_DESTROY) {
    if (destroyed) LocalFree(destroyed);
    return 0;
  }
  Locked locked(window);
  TraceWindowState* st = locked.get();
  // Windows sends some messages before WM_CREATE, when there is no state block yet.
  if (st == nullptr) return DefMDIChildProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      // Breaks rather than returns, since DefMDIChildProc must also see WM_SIZE to handle
      // maximised MDI children.
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      break;
    case WM_VSCROLL:
      // The driver's frames may have changed since the last paint, so the range is refreshed
      // before scrolling against it.
      SetRange(*st);
      shell::TextWindowScroll(window, st->head, message, wParam, lParam);
      shell::InvalidateView(window);
      return 0;
    case WM_PAINT:
      Paint(window, *st);
      return 0;
    case WM_KEYDOWN:
      SetRange(*st);
      shell::TextWindowKey(window, st->head, UINT(wParam));
      shell::InvalidateView(window);
      return 0;
    case WM_RENDERFORMAT:
      RenderCopy(*st);
      return 0;
    case WM_RENDERALLFORMATS:
      // Comes when the clipboard's owner is being destroyed with text still unrendered; the offer
      // is withdrawn instead of rendering it.
      shell::ClearClipboard(window);
      return 0;
    case WM_MDIACTIVATE:
      ShowChecks(*st);
      break;
    case WM_COMMAND:
      return OnCommand(window, *st, wParam, lParam);
    default:
      break;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

}  // namespace trace
