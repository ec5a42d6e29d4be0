// The windowing layer as a whole: resetting it (tests), the program's message loop and its
// message filter, and the pumps that nested loops and back ends use.
//
// Deliberately left out: anything a single window needs (window.h and friends).
#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace platform {

// Destroys every window without messages, empties the queue, the timers, the menus, the
// caret, the clipboard, the key state and the registered (non-system) classes, and makes the
// headless back end current again with empty scripts. Resources stay loaded.
void ResetWindowLayer();

// The program's message filter: the shell installs one that applies TranslateMDISysAccel,
// its accelerator table and the ribbon's IsDialogMessage. Returns TRUE when it consumed msg.
using MessageFilter = BOOL (*)(MSG* msg);
void SetMessageFilter(MessageFilter filter);
MessageFilter GetMessageFilter();
// The filter, then TranslateMessage and DispatchMessage (unless the filter consumed msg).
void ProcessMessage(MSG* msg);

// GetMessage / ProcessMessage until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Every message waiting now (posted, paint, due timers) through ProcessMessage, without
// waiting. Stops at WM_QUIT, which it leaves pending (returns then). Returns the number handled.
int DispatchPendingMessages(int maxMessages = 100000);
// Dispatches and, while nothing else is pending, advances the virtual clock from timer to
// timer until ms of virtual time have passed (real clock: waits through the back end).
void RunFor(uint32_t ms);
// True when WM_QUIT has been posted and not yet taken by a loop.
bool QuitPending();
// True when the last GetMessage that returned 0 did so because the back end said no event
// can ever come (headless, script exhausted), not because of a posted WM_QUIT. A modal loop
// then ends without passing a quit on.
bool NoMoreEvents();
int QuitCode();
void ClearQuit();

}  // namespace platform
