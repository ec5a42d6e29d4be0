// Bounded line reading for the text formats (S-records, Avocet and hex-record files).
// Deliberately left out: any interpretation of the line.
#include "loaders/text_lines.h"

#include <stdio.h>

namespace loaders {

int ReadTextLine(std::FILE* file, char* buffer, size_t limit) {
  size_t n = 0;
  bool any = false;
  bool cut = false;
  int c;
  // One thread reads the file: the unlocked read saves a lock per character.
  while ((c = getc_unlocked(file)) != EOF) {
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

}  // namespace loaders
