// Bounded line reading for the text formats (S-records, Avocet and hex-record files).
// Deliberately left out: any interpretation of the line.
#include "loaders/text_lines.h"

#include <stdio.h>

namespace loaders {

int ReadTextLine(std::FILE* file, char* buffer, size_t limit) {
  size_t n = 0;
  int c = getc_unlocked(file);  // one thread reads the file: no lock per character
  if (c == EOF) {
    buffer[0] = '\0';
    return -1;
  }
  // The kept part: up to the limit, a NUL or the line break.
  while (c != EOF && c != '\n' && c != 0 && n < limit) {
    buffer[n++] = static_cast<char>(c);
    c = getc_unlocked(file);
  }
  // The rest of the line is read and dropped.
  while (c != EOF && c != '\n') c = getc_unlocked(file);
  if (n > 0 && buffer[n - 1] == '\r') --n;
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace loaders
