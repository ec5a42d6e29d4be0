// Every message the user sees goes through these boxes, each with its fixed caption and
// icon. Each function has its own re-entrancy flag: while its box is up (for instance while
// the box's own message loop delivers a timer tick that fails again), a second call of the
// same function shows nothing and returns 0. Texts are formatted into 256 characters.
// Also here: the string-table message and the "not implemented" box.
// Deliberately left out: the abort box (abort_box.h) and help (help.h).
#pragma once
#include <cstdarg>

#include "platform/wintypes.h"

namespace shell {

struct MessageState {
  bool errorShown = false;
  bool captionShown = false;
  bool questionShown = false;
  bool internalShown = false;
  bool loadShown = false;
  bool stringShown = false;
  bool notImplementedShown = false;
};
MessageState& Messages();
void ResetMessages();

constexpr int kMessageBufferSize = 256;

// Caption "Error", stop icon, task-modal, OK; returns 0.
int ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The given caption, task-modal, OK; returns 1 when OK closed it.
int MessageBoxCaption(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Caption "Question"; buttons 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; returns the button
// pressed (6 Yes, 7 No, 2 Cancel, 4 Retry).
int QuestionBox(int buttons, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Caption "Internal error", stop icon.
int InternalErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Caption "Load error", stop icon. file and number name the reporting code (a loader's
// source name and error number); they are not shown, only written to stderr with the
// debug flag, so a user report can be traced.
int LoadErrorBox(const char* file, int number, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int LoadErrorBoxV(const char* file, int number, const char* format, va_list args);
// Caption and text from the string table (caption up to 64 characters, text up to 128);
// the text is a format for the remaining arguments. An unknown text number shows
// "Unrecognized string id: %d" instead.
int StringMessage(int captionId, int textId, ...);
// "This function is not implemented yet." with caption "Not implemented!".
int NotImplemented(platform::HWND window);

// Hands the target-access layer's message requests to the boxes above.
void InstallTargetMessageHooks();

}  // namespace shell
