// Bounded line reading for the text formats (S-records, Avocet and hex-record files).
// Deliberately left out: any interpretation of the line.
#include "loaders/text_lines.h"

#include <cstdint>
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

namespace {
struct HexTable {
  int8_t value[256];
  constexpr HexTable() : value{} {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) {
      value['A' + i] = static_cast<int8_t>(10 + i);
      value['a' + i] = static_cast<int8_t>(10 + i);
    }
  }
};
constexpr HexTable kHex;
}  // namespace

int HexValue(char c) { return kHex.value[static_cast<unsigned char>(c)]; }

}  // namespace loaders
