// How the target-access layer asks the user something or tells the user about a failure,
// without showing anything itself: the layer formats the text and hands it to hooks that
// the shell fills in with its message boxes (caption "Error", "Question", ...). The same
// hooks carry the two other upward calls this layer makes: broadcasting a command id to
// the windows, and leaving the program-wide last-error code.
//
// Left out: the boxes themselves, their re-entrancy guards and captions' icons (shell).
// With no hook installed nothing is shown, an error box returns 0, a question is answered
// Cancel (so no retry loop can spin without a user), a broadcast goes nowhere and the
// last-error code is only kept here.
#pragma once
#include <cstdint>

namespace target {

// Button sets and answers of a question box.
inline constexpr int kQuestionYesNoCancel = 3;
inline constexpr int kQuestionYesNo = 4;
inline constexpr int kQuestionRetryCancel = 5;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

struct TargetMessageHooks {
  int (*errorBox)(const char* text) = nullptr;                        // caption "Error"
  int (*questionBox)(int buttons, const char* text) = nullptr;        // caption "Question"
  int (*captionBox)(const char* caption, const char* text) = nullptr;  // any other caption
  void (*broadcastCommand)(uint16_t id) = nullptr;
  void (*setLastError)(uint8_t code) = nullptr;
};

struct TargetMessageState {
  TargetMessageHooks hooks;
  uint8_t lastError = 0;  // what was last handed to setLastError
};

TargetMessageState& TargetMessages();
void ResetTargetMessages();  // removes the hooks too

// printf-style; the text is limited to 256 characters like every message of the program.
int TargetErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TargetQuestionBox(int buttons, const char* format, ...) __attribute__((format(printf, 2, 3)));
int TargetCaptionBox(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void TargetBroadcast(uint16_t id);
void TargetSetLastError(uint8_t code);

}  // namespace target
