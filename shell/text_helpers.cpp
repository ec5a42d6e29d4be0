// Hexadecimal digits, trimming and bounded copies shared by the whole program.
// Nothing here shows a message: failures are left in the last-error byte.
#include "shell/text_helpers.h"

#include <cstring>

namespace shell {

// Converts hexadecimal text, trims line ends and copies with a bound, working on plain characters.
// The state returned here is a single static object, so every caller in the program sees the same
// code. The conversions set it on a bad digit but do not clear it on success, so a caller that
// tests it has to call ResetLastError first.
LastErrorState& LastError() {
  static LastErrorState state;
  return state;
}

void ResetLastError() { LastError() = LastErrorState{}; }

char HexDigitChar(int n) { return "0123456789ABCDEF"[n & 15]; }

int HexCharValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {
// Reads count digits; stops at the terminator so a short text never reads past its end.
uint32_t HexDigits(const char* text, int count) {
  uint32_t value = 0;
  bool ended = false;
  for (int i = 0; i < count; ++i) {
    int v = -1;
    // Once the terminator is met no later index is read, and each missing digit counts as a bad
    // one: "7" read as a pair gives 0x70 and code 4.
    if (!ended && text[i] != '\0') {
      v = HexCharValue(text[i]);
    } else {
      ended = true;
    }
    if (v < 0) {
      LastError().code = 4;
      v = 0;
    }
    value = value << 4 | static_cast<uint32_t>(v);
  }
  return value;
}
}  // namespace

uint8_t HexPairToByte(const char* text) { return static_cast<uint8_t>(HexDigits(text, 2)); }

uint16_t HexQuadToWord(const char* text) { return static_cast<uint16_t>(HexDigits(text, 4)); }

int IsHexNumber(const char* text) {
  if (text == nullptr) return 1;
  // A bare "0x" keeps its prefix and so fails on the 'x'; an upper-case "0X" is not skipped and
  // fails too.
  if (text[0] == '0' && text[1] == 'x' && text[2] != '\0') text += 2;
  for (; *text; ++text) {
    if (HexCharValue(*text) < 0) return 0;
  }
  return 1;
}

namespace {
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == ','; }
}  // namespace

char TrimTrailing(char* text) {
  if (text == nullptr) return 0;
  size_t n = std::strlen(text);
  size_t keep = n;
  while (keep > 0 && IsTrimmed(text[keep - 1])) --keep;
  if (keep == n) return 0;
  // Read before the terminator overwrites it: "12, " becomes "12" and returns the comma.
  char first = text[keep];
  text[keep] = '\0';
  return first;
}

char TrimTrailing(std::string& text) {
  size_t keep = text.size();
  while (keep > 0 && IsTrimmed(text[keep - 1])) --keep;
  if (keep == text.size()) return 0;
  char first = text[keep];
  text.resize(keep);
  return first;
}

char* CopyLimited(char* target, const char* source, int size) {
  if (size < 1) return std::strcpy(target, source);
  size_t n = std::strlen(source);
  // One byte is kept for the terminator: size 5 cuts "ABCDEFG" to "ABCD".
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(target, source, n);
  target[n] = '\0';
  return target;
}

}  // namespace shell
