// Message boxes and beeps through the back end. While a box is up its owner's top-level
// window is disabled, as with any modal window, and enabled again afterwards.
//
// Deliberately left out: system-modal behaviour beyond task-modal.
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window_store.h"

#include <deque>

namespace platform {
using namespace detail;

namespace {
struct MessageBoxState {
  MessageBoxObserver observer;
  std::deque<int> scripted;
};
MessageBoxState& Boxes() {
  static MessageBoxState s;
  return s;
}
}  // namespace

void SetMessageBoxObserver(MessageBoxObserver observer) { Boxes().observer = std::move(observer); }
void QueueScriptedAnswer(int id) { Boxes().scripted.push_back(id); }
bool ScriptedAnswerPending() { return !Boxes().scripted.empty(); }
void ResetMessageBoxes() { Boxes() = MessageBoxState{}; }

int MessageBoxButtons(UINT type, int* ids) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: ids[0] = IDOK; ids[1] = IDCANCEL; return 2;
    case MB_ABORTRETRYIGNORE: ids[0] = IDABORT; ids[1] = IDRETRY; ids[2] = IDIGNORE; return 3;
    case MB_YESNOCANCEL: ids[0] = IDYES; ids[1] = IDNO; ids[2] = IDCANCEL; return 3;
    case MB_YESNO: ids[0] = IDYES; ids[1] = IDNO; return 2;
    case MB_RETRYCANCEL: ids[0] = IDRETRY; ids[1] = IDCANCEL; return 2;
    default: ids[0] = IDOK; return 1;
  }
}

int MessageBoxDefault(UINT type) {
  int ids[3];
  int n = MessageBoxButtons(type, ids);
  int which = static_cast<int>((type & MB_DEFMASK) >> 8);
  return ids[which < n ? which : 0];
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string shownText = text ? text : "";
  const std::string shownCaption = caption ? caption : "Error";
  if (Boxes().observer) {
    MessageBoxObserver observer = Boxes().observer;  // it may replace itself
    observer(shownCaption, shownText, type);
  }
  int answer = 0;
  if (!Boxes().scripted.empty()) {
    answer = Boxes().scripted.front();
    Boxes().scripted.pop_front();
  } else {
    HWND top = owner ? TopLevelOf(owner) : 0;
    bool disable = top && IsWindowEnabled(top);
    if (disable) EnableWindow(top, FALSE);
    HWND focus = GetFocus();
    answer = CurrentBackend().ShowMessageBox(owner, shownText, shownCaption, type);
    if (disable && Find(top)) EnableWindow(top, TRUE);
    if (focus && Find(focus) && GetFocus() != focus) SetFocus(focus);
  }
  int ids[3];
  int n = MessageBoxButtons(type, ids);
  for (int i = 0; i < n; ++i) {
    if (ids[i] == answer) return answer;
  }
  // A box closed without a button (window closed) answers Cancel where it has one.
  for (int i = 0; i < n; ++i) {
    if (ids[i] == IDCANCEL) return IDCANCEL;
  }
  return MessageBoxDefault(type);
}

BOOL MessageBeep(UINT type) {
  CurrentBackend().Beep(type);
  return TRUE;
}

}  // namespace platform
