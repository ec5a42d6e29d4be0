// Formatting and forwarding of the target layer's messages; see target_messages.h.
#include "target/target_messages.h"

#include <cstdarg>
#include <cstdio>

namespace target {
namespace {
// Formats each message into a local buffer and passes it to a function pointer held in this shared
// state. The hooks must be installed before a message can reach the user, and resetting the state
// removes them. A hook that needs the text later must copy it, since the buffer ends with the
// call.
TargetMessageState g_messages;

// Includes the terminating null, so longer text is cut to 255 characters.
constexpr int kMessageBuffer = 256;
}  // namespace

TargetMessageState& TargetMessages() { return g_messages; }
void ResetTargetMessages() { g_messages = TargetMessageState{}; }

int TargetErrorBox(const char* format, ...) {
  char text[kMessageBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (g_messages.hooks.errorBox) g_messages.hooks.errorBox(text);
  // The hook's own result is dropped, so callers get 0 either way.
  return 0;
}

int TargetQuestionBox(int buttons, const char* format, ...) {
  char text[kMessageBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!g_messages.hooks.questionBox) return kAnswerCancel;
  return g_messages.hooks.questionBox(buttons, text);
}

int TargetCaptionBox(const char* caption, const char* format, ...) {
  char text[kMessageBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!g_messages.hooks.captionBox) return 0;
  return g_messages.hooks.captionBox(caption, text);
}

void TargetBroadcast(uint16_t id) {
  if (g_messages.hooks.broadcastCommand) g_messages.hooks.broadcastCommand(id);
}

void TargetSetLastError(uint8_t code) {
  // Stored before the hook runs, so a hook reading the state sees the new code.
  g_messages.lastError = code;
  if (g_messages.hooks.setLastError) g_messages.hooks.setLastError(code);
}

}  // namespace target
