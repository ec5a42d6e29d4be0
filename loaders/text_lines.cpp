// Bounded line reading for the text formats (S-records, Avocet and hex-record files).
// Deliberately left out: any interpretation of the line.
#include "loaders/text_lines.h"

namespace loaders {

int ReadTextLine(std::FILE* file, char* buffer, size_t limit) {
  size_t n = 0;
  bool any = false;
  bool cut = false;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == 0) cut = true;
    if (!cut && n < limit) buffer[n++] = static_cast<char>(c);
  }
  if (!any) {
    buffer[0] = '\0';
    return -1;
  }
  if (n > 0 && buffer[n - 1] == '\r') --n;
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace loaders
