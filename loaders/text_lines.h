// Reading the text formats a line at a time with a fixed limit, so that no line, however
// long or however binary, can run past a reader's buffer.
// Deliberately left out: any interpretation of the line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace loaders {

// Reads one line into buffer (at most limit characters, NUL-terminated; buffer holds
// limit + 1). The line break ("\n", and a "\r" before it) is not kept; characters beyond
// the limit are read and dropped up to the line break. A NUL byte inside the line ends
// the kept text there. Returns the kept length, or -1 at end of file with nothing read.
int ReadTextLine(std::FILE* file, char* buffer, size_t limit);

namespace text_lines_detail {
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
inline constexpr HexTable kHex;
}  // namespace text_lines_detail

// 0-15 for a hexadecimal digit, -1 otherwise. Inline: the readers call it for every
// character of a file.
inline int HexValue(char c) { return text_lines_detail::kHex.value[static_cast<unsigned char>(c)]; }

}  // namespace loaders
