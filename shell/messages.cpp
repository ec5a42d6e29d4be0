// The program's message boxes. Each box formats into its own 256-character buffer, refuses
// to open while its own kind is already up, and is owned by the active window.
#include "shell/messages.h"

#include <cstdio>
#include <string>

#include "platform/win.h"
#include "shell/startup.h"
#include "shell/string_table.h"
#include "target/target_messages.h"
#include "shell/text_helpers.h"
#include "shell/view_helpers.h"

namespace shell {

using namespace platform;

// Formats and shows the program's message boxes. The public functions build their text in a local
// buffer and pass it to ShowGuarded together with their own flag from the shared MessageState.
// Since the flags are separate, an error box can still open over a question.
// InstallTargetMessageHooks routes the target layer's messages into the same functions, so they
// share those flags too.
MessageState& Messages() {
  static MessageState state;
  return state;
}

// Clears the flags even for a box that is still open, which would let a second one of its kind
// appear.
void ResetMessages() { Messages() = MessageState{}; }

namespace {

// Shows one box unless its flag says one of its kind is up; returns the button, or 0.
int ShowGuarded(bool* flag, const char* caption, const char* text, UINT type) {
  // 0 is no button's number, so callers can tell a suppressed box from an answer.
  if (*flag) return 0;
  *flag = true;
  // MessageBox runs its own message loop, from which handlers can call back into this code; the
  // flag therefore has to be set before it and cleared only after it returns.
  int answer = MessageBox(GetActiveWindow(), text, caption, type);
  *flag = false;
  return answer;
}

}  // namespace

int ErrorBox(const char* format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ShowGuarded(&Messages().errorShown, "Error", text, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  return 0;
}

int MessageBoxCaption(const char* caption, const char* format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  int answer = ShowGuarded(&Messages().captionShown, caption, text, MB_OK | MB_TASKMODAL);
  // A suppressed box also gives 0, so 1 means that the user really saw and confirmed it.
  return answer == IDOK ? 1 : 0;
}

int QuestionBox(int buttons, const char* format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  UINT type = MB_ICONQUESTION | MB_TASKMODAL;
  switch (buttons) {
    case 3: type |= MB_YESNOCANCEL; break;
    case 4: type |= MB_YESNO; break;
    case 5: type |= MB_RETRYCANCEL; break;
    // Other values keep only their low four bits, the button set, so they cannot change icon or
    // modality: 0x21 becomes 1, OK and Cancel.
    default: type |= static_cast<UINT>(buttons) & 0x0F; break;
  }
  return ShowGuarded(&Messages().questionShown, "Question", text, type);
}

int InternalErrorBox(const char* format, ...) {
  char text[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return ShowGuarded(&Messages().internalShown, "Internal error", text,
                     MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// Uses up args but leaves va_end to the caller. The stderr line is written before the guard, so a
// load error is logged even when its box is suppressed.
int LoadErrorBoxV(const char* file, int number, const char* format, va_list args) {
  char text[kMessageBufferSize];
  std::vsnprintf(text, sizeof text, format, args);
  if (Startup().debug) std::fprintf(stderr, "load error %d from %s: %s\n", number, file ? file : "?", text);
  return ShowGuarded(&Messages().loadShown, "Load error", text, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

int LoadErrorBox(const char* file, int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = LoadErrorBoxV(file, number, format, args);
  va_end(args);
  return answer;
}

int StringMessage(int captionId, int textId, ...) {
  std::string caption = LoadStringText(captionId, 64);
  std::string format;
  char text[kMessageBufferSize];
  if (!FindStringText(textId, &format)) {
    std::snprintf(text, sizeof text, "Unrecognized string id: %d", textId);
  } else {
    // The limit applies to the format, before arguments are inserted; the finished text may be
    // longer, up to the buffer size.
    if (format.size() > 128) format.resize(128);
    va_list args;
    // The arguments must match the conversions in the string table entry, which the compiler
    // cannot check.
    va_start(args, textId);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, format.c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
  }
  return ShowGuarded(&Messages().stringShown, caption.c_str(), text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

int NotImplemented(HWND window) {
  (void)window;
  return ShowGuarded(&Messages().notImplementedShown, "Not implemented!",
                     "This function is not implemented yet.", MB_OK | MB_TASKMODAL);
}

namespace {
// The hooks deliver finished text. Passing it through "%s" keeps a percent sign in it, as in "50%
// done", from being read as a conversion.
int TargetError(const char* text) { return ErrorBox("%s", text); }
int TargetQuestion(int buttons, const char* text) { return QuestionBox(buttons, "%s", text); }
int TargetCaption(const char* caption, const char* text) { return MessageBoxCaption(caption, "%s", text); }
void TargetBroadcastCommand(uint16_t id) { BroadcastCommand(id, 0); }
void TargetLastError(uint8_t code) { LastError().code = code; }
}  // namespace

// Has to run before the target layer reports anything that should reach the user through these
// boxes.
void InstallTargetMessageHooks() {
  target::TargetMessageHooks& h = target::TargetMessages().hooks;
  h.errorBox = TargetError;
  h.questionBox = TargetQuestion;
  h.captionBox = TargetCaption;
  h.broadcastCommand = TargetBroadcastCommand;
  h.setLastError = TargetLastError;
}

}  // namespace shell
