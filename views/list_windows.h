// The two list windows: the stack window (class "Stack"), the C call stack of the stopped
// program one function a line, and the watch window (class "Watch"), C expressions with their
// current values, each line scrollable sideways, ending with an empty line that starts a new
// watch. Also the "Watch" dialog that adds and changes watches.
// Deliberately left out: the call-stack walk (symbols, ListCallStack) and the value display
// (the evaluator's watch mode).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace views {

inline constexpr int kListControlId = 1;
inline constexpr int kWatchCombo = 1170;

// The list box child of a stack or watch window (0 for another window).
platform::HWND ListOfWindow(platform::HWND window);
// Every line of a list, as shown.
std::vector<std::string> ListLines(platform::HWND list);

platform::LRESULT STACKWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);
platform::LRESULT WATCHWNDPROC(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);
// The key handling given to the watch window's list.
platform::LRESULT HLISTBOXPROC(platform::HWND list, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

// A watch line's full text: the expression, a blank, the value text or "  ???".
std::string WatchLineText(const std::string& expression);
// The expressions of a watch window's watches, in order.
std::vector<std::string> WatchExpressions(platform::HWND window);

// The Watch dialog: mode add (1) or change the selected watch (0).
int OpenWatchDialog(platform::HWND owner, int add);
platform::BOOL WATCHDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                            platform::LPARAM lParam);

struct WatchWindowsState {
  char pendingFirst = 0;    // the key that started a new watch from a list
  int dialogAdds = 1;       // the dialog adds (1) or changes the selected watch (0)
  platform::HGLOBAL history = 0;
  bool firstFocus = false;  // the combo box has not had the focus yet
};
WatchWindowsState& WatchWindows();
void ResetWatchWindows();

// Frame command 535 (Add a watch point): the Watch dialog to add one.
void InstallWatchCommand();

}  // namespace views
