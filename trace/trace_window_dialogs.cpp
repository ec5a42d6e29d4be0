// The trace window's dialogs: "TraceFrame" (go to a frame), "TraceFindAddress" (search the
// raw frames for an address and a cycle type, then next and previous), and "TraceSave" (a
// range of frames as text), with their checks and messages. The search itself is
// TraceSearchFrames, so it can be used without the dialog.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "expr/expr.h"
#include "expr/history.h"
#include "platform/globalmem.h"
#include "platform/msgbox.h"
#include "platform/win.h"
#include "shell/abort_box.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/messages.h"
#include "trace/trace_driver.h"
#include "trace/trace_lines.h"
#include "trace/trace_setup.h"
#include "trace/trace_window.h"

namespace trace {

using namespace platform;

namespace {

// Runs three modal dialogs over the recorded trace frames and carries their results out. Going to
// a frame and a successful search both end by sending command 656 with the frame number to the
// trace window, so the cursor is moved there and not here. The search dialog leaves its answers in
// g_search, which later repeat searches read without asking; the save dialog keeps its file
// history there too. Frame limits come from the trace driver's state, where endFrame is one past
// the last frame searched.
constexpr int kFrameField = 2471;
constexpr int kSearchAddress = 2453, kFromStart = 2454, kForward = 2455, kBackward = 2456;
constexpr int kTypeOpcode = 2464, kTypeRW = 2467;
constexpr int kSaveFile = 2475, kSaveStart = 2473, kSaveEnd = 2474;

// What outlives the dialogs: the last search and the two input histories. A history handle is held
// here only between dialogs; each dialog clears it after loading the list and stores a new one
// when it saves.
struct SearchMemory {
  // Set only by an OK with a valid address. Until then TraceSearch ignores a repeat.
  bool valid = false;
  uint32_t address = 0;
  // Offset from kTypeOpcode of the checked button, 0 to 3; Matches gives each value its meaning.
  int type = 0;
  // Offset from kFromStart: 0 from the first frame, 1 forward and 2 backward from the cursor.
  int order = 1;
  HGLOBAL addressHistory = 0;
  HGLOBAL fileHistory = 0;
};
SearchMemory g_search;

// Text longer than 259 characters is cut to fit the buffer.
std::string Text(HWND dialog, int id) {
  char buf[260] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// The address is compared first, so the signals are fetched only for frames at that address. Bit
// 0x04 of the second signal byte marks a data cycle and bit 0x02 a read. A status of 0x02 matches
// type 0 alone, while 0x06 matches type 1 (data read) and type 3 (data, either direction).
bool Matches(int32_t n, uint32_t address, int type) {
  if (frameAddress(n) != address) return false;
  uint8_t s[3];
  frameSignals(n, s);
  const uint8_t status = s[1];
  const bool data = status & 0x04, read = status & 0x02;
  switch (type) {
    case 0: return !data && read;
    case 1: return data && read;
    case 2: return data && !read;
    default: return data;
  }
}

struct FrameDialogData {
  int32_t frame = 0;
};

// The dialog's result goes through a static pointer to the caller's local FrameDialogData. That
// holds because the dialog is modal: TraceGoToFrame is still waiting in DialogBoxParam while the
// pointer is used, and one such dialog is open at a time.
BOOL NEWFRAMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static FrameDialogData* data = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      data = reinterpret_cast<FrameDialogData*>(lParam);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          int32_t frame = 0;
          // A non-zero result means the number was refused; the dialog then stays open with the
          // text as typed, and data->frame is left alone.
          if (ParseFrameNumber(Text(dialog, kFrameField), &frame) != 0) {
            shell::ErrorBox("Frame number out of range!");
            return TRUE;
          }
          data->frame = frame;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, 3595);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL TRACESEARCHDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      expr::LoadHistory(dialog, kSearchAddress, g_search.addressHistory, 1);
      g_search.addressHistory = 0;
      // The stored order is an offset, so order 2 checks 2454 + 2 = 2456, the backward button. The
      // three ids must stay consecutive, and so must the four type ids.
      CheckRadioButton(dialog, kFromStart, kBackward, kFromStart + g_search.order);
      CheckRadioButton(dialog, kTypeOpcode, kTypeRW, kTypeOpcode + g_search.type);
      return TRUE;
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          uint32_t address = 0;
          const std::string text = Text(dialog, kSearchAddress);
          // The history is saved before the address is checked. On a bad address it is loaded back
          // and the handle cleared, which puts the still open dialog in the same state as after
          // WM_INITDIALOG.
          g_search.addressHistory = expr::SaveHistory(dialog, kSearchAddress, 1);
          if (!expr::EvalAddress(text.c_str(), &address)) {
            shell::ErrorBox("Invalid address");
            expr::LoadHistory(dialog, kSearchAddress, g_search.addressHistory, 1);
            g_search.addressHistory = 0;
            return TRUE;
          }
          // From here on nothing can fail, so a refused address never disturbs the search that a
          // repeat would use.
          g_search.address = address;
          for (int i = 0; i < 3; i++)
            if (IsDlgButtonChecked(dialog, kFromStart + i)) g_search.order = i;
          for (int i = 0; i < 4; i++)
            if (IsDlgButtonChecked(dialog, kTypeOpcode + i)) g_search.type = i;
          g_search.valid = true;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          // Cancel keeps the history but leaves address, order, type and valid as they were, so
          // the previous search can still be repeated.
          g_search.addressHistory = expr::SaveHistory(dialog, kSearchAddress, 0);
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, 3595);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

struct SaveDialogData {
  uint8_t options = 0;
};

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// True only when one number is read and no character follows it. "12" converts one item and
// passes; "12a" and "0x10" convert two, the second being the stray character, and fail; empty text
// converts none.
bool WholeDecimal(const std::string& text, long* value) {
  char extra = 0;
  return std::sscanf(text.c_str(), "%ld%c", value, &extra) == 1;
}

// The callback given to SaveTraceText: it shows the current frame in the abort box and turns the
// poll's answer into true for stop.
bool SaveAbort(int32_t frame) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Frame number: %ld", long(frame));
  return shell::PollUserAbort(buf) != 0;
}

BOOL TRACESAVEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static SaveDialogData* data = nullptr;
  const TraceDriverState& d = TraceDriver();
  switch (message) {
    case WM_INITDIALOG: {
      data = reinterpret_cast<SaveDialogData*>(lParam);
      expr::LoadHistory(dialog, kSaveFile, g_search.fileHistory, 1);
      g_search.fileHistory = 0;
      SetDlgItemText(dialog, kSaveStart, std::to_string(d.firstFrame).c_str());
      SetDlgItemText(dialog, kSaveEnd, std::to_string(d.endFrame).c_str());
      return TRUE;
    }
    case WM_COMMAND:
      switch (CommandId(wParam)) {
        case IDOK: {
          long start = 0, end = 0;
          // Both fields are parsed before either range is checked, so the questions below always
          // concern real numbers.
          if (!WholeDecimal(Text(dialog, kSaveStart), &start)) {
            shell::ErrorBox("Invalid start frame number (decimal only).");
            return TRUE;
          }
          if (!WholeDecimal(Text(dialog, kSaveEnd), &end)) {
            shell::ErrorBox("Invalid end frame number (decimal only).");
            return TRUE;
          }
          // An out-of-range start can be replaced by the first frame. With frames 0 to 500, a
          // start of 600 becomes 0 after Yes; any other answer leaves the dialog open for
          // correction.
          if (start < d.firstFrame || start > d.endFrame) {
            if (shell::QuestionBox(4, "Start frame number out of range.\nDo you want to replace it the low limit?") != IDYES)
              return TRUE;
            start = d.firstFrame;
            SetDlgItemText(dialog, kSaveStart, std::to_string(start).c_str());
          }
          // Checked after the start, because the end is compared with the start as possibly
          // replaced. With a limit of 500, start 100 and end 50 lead to an end of 500 after Yes.
          if (end > d.endFrame || end < start) {
            if (shell::QuestionBox(4, "End frame number out of range.\nDo you want to replace it the high limit?") != IDYES)
              return TRUE;
            end = d.endFrame;
            SetDlgItemText(dialog, kSaveEnd, std::to_string(end).c_str());
          }
          std::string path = Text(dialog, kSaveFile);
          g_search.fileHistory = expr::SaveHistory(dialog, kSaveFile, 1);
          // The file's directory becomes the current directory.
          const size_t slash = path.rfind('/');
          if (slash != std::string::npos) {
            // For a file directly under the root, such as "/a.txt", the slash is at 0 and an empty
            // directory name would result, so one character is kept to give "/".
            if (::chdir(path.substr(0, slash ? slash : 1).c_str()) != 0) {
              shell::MessageBoxCaption("Error", "Can't open the file!");
              return TRUE;
            }
          }
          // Asked before the abort box opens and before SaveTraceText is called, so a No leaves
          // the existing file untouched.
          if (FileExists(path) &&
              MessageBox(dialog, "The file already exists. Do you want to overwrite it?", "Warning", MB_YESNO) != IDYES)
            return TRUE;
          shell::OpenAbortBox(2204, 0);
          const long lines = SaveTraceText(path, int32_t(start), int32_t(end), data->options, TraceSetup().clockHz, SaveAbort);
          // Closed before the result is looked at, so neither message below appears with the abort
          // box still up.
          shell::CloseAbortBox();
          if (lines < 0) {
            shell::MessageBoxCaption("Error", "Can't open the file!");
            return TRUE;
          }
          // The message names end - 1 as the last frame because the end is exclusive: start 10 and
          // end 20 are reported as frames 10 to 19.
          shell::MessageBoxCaption("Trace save", "%ld lines saved between frame %ld and %ld.\n(%s mode)", lines, start,
                                   end - 1, (data->options & kViewRaw) ? "Raw" : "Corrected");
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 998:
          shell::ShowHelp(dialog, 3595);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

// Returns 1 with the nearest match in *found, or 0 with *found untouched. The cursor's own frame
// is skipped so that a repeat moves on from the last hit. With frames -5 up to an end of 10 and
// the cursor at 3, backward tries 2 down to -5 and forward tries 4 up to 9; order 0 ignores the
// cursor and starts at -5.
int TraceSearchFrames(int32_t cursorFrame, int order, uint32_t address, int type, int32_t* found) {
  const TraceDriverState& d = TraceDriver();
  if (order == 2) {
    for (int32_t n = cursorFrame - 1; n >= d.firstFrame; n--)
      if (Matches(n, address, type)) return *found = n, 1;
    return 0;
  }
  for (int32_t n = order == 0 ? d.firstFrame : cursorFrame + 1; n < d.endFrame; n++)
    if (Matches(n, address, type)) return *found = n, 1;
  return 0;
}

void TraceGoToFrame(HWND window) {
  if (TraceDriver().recording) {
    shell::MessageBoxCaption("Attention", "Trace still running");
    return;
  }
  FrameDialogData data;
  // The frame number is used only after OK; on cancel it still holds its initial 0, which must not
  // be sent.
  if (DialogBoxParam(shell::Frame().instance, "TraceFrame", window, NEWFRAMEDLGPROC,
                     reinterpret_cast<LPARAM>(&data)) == IDOK)
    SendMessage(window, WM_COMMAND, 656, data.frame);
}

// dialog: ask first (576); otherwise repeat forward (513) or backward (514).
void TraceSearch(HWND window, int32_t cursorFrame, int repeat) {
  const TraceDriverState& d = TraceDriver();
  // The frame limits are read through a reference to the driver's live state, so the search is
  // refused while recording could still change them.
  if (d.recording) {
    shell::ErrorBox("Can't search while trace is busy!");
    return;
  }
  if (d.endFrame <= d.firstFrame) {
    shell::ErrorBox("No frames recorded");
    return;
  }
  int order = 0;
  if (repeat == 0) {
    // The dialog writes its answers to g_search; the order is copied out because the stored one
    // may be changed below before this search runs.
    if (DialogBoxParam(shell::Frame().instance, "TraceFindAddress", window, TRACESEARCHDLGPROC, 0) != IDOK) return;
    order = g_search.order;
  } else {
    if (!g_search.valid) return;
    order = repeat > 0 ? 1 : 2;
  }
  // A search from the beginning goes on forward next time.
  if (g_search.order == 0) g_search.order = 1;
  int32_t found = 0;
  // The local order is passed, so a search from the beginning still starts at the first frame
  // although the stored order has just become 1.
  if (TraceSearchFrames(cursorFrame, order, g_search.address, g_search.type, &found)) {
    SendMessage(window, WM_COMMAND, 656, found);
    return;
  }
  MessageBeep(0);
  shell::MessageBoxCaption("Search address.", "No match found for address %lX", static_cast<unsigned long>(g_search.address));
}

void TraceSaveText(HWND window, uint8_t options) {
  SaveDialogData data;
  data.options = options;
  DialogBoxParam(shell::Frame().instance, "TraceSave", window, TRACESAVEDLGPROC, reinterpret_cast<LPARAM>(&data));
}

// Frees both histories before the record is overwritten, since the assignment would otherwise lose
// the handles. Afterwards a repeat does nothing until a new search is entered, and the dialog
// opens on forward and opcode.
void ResetTraceSearch() {
  if (g_search.addressHistory) GlobalFree(g_search.addressHistory);
  if (g_search.fileHistory) GlobalFree(g_search.fileHistory);
  g_search = SearchMemory{};
}

}  // namespace trace
