// The abort box that long operations (loading, saving, fill, move, search) show and poll.
// Variant 0 ("UserAbort", caption "Wait ..") freezes the program except for painting while
// it is polled; variant 1 ("UserAbort2", caption "Background loading of symbols ..") lets
// every message through, so the user can go on working.
// Deliberately left out: guarding the operations against re-entry (each does its own).
#pragma once
#include "platform/wintypes.h"

namespace shell {

struct AbortBoxState {
  platform::HWND box = 0;
  int variant = 0;
  bool aborted = false;
};
AbortBoxState& AbortBox();
void ResetAbortBox();  // destroys a box left open

// Opens the box with the text of string stringId in field 1700. Returns the box (0 when it
// could not be created).
platform::HWND OpenAbortBox(int stringId, int variant);
// Writes text (when given) into field 1701, takes every waiting message as the variant
// says, and returns 1 once the user pressed the box's button.
int PollUserAbort(const char* text);
void CloseAbortBox();
void ResetUserAbort();

// The box's dialog handling for the program's message loops: 1 when it took the message.
int AbortBoxDialogMessage(void* msg);

platform::BOOL ABORTDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);

}  // namespace shell
