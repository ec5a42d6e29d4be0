// Reading the text formats a line at a time with a fixed limit, so that no line, however
// long or however binary, can run past a reader's buffer.
// Deliberately left out: any interpretation of the line.
#pragma once
#include <cstddef>
#include <cstdio>

namespace loaders {

// Reads one line into buffer (at most limit characters, NUL-terminated; buffer holds
// limit + 1). The line break ("\n", and a "\r" before it) is not kept; characters beyond
// the limit are read and dropped up to the line break. A NUL byte inside the line ends
// the kept text there. Returns the kept length, or -1 at end of file with nothing read.
int ReadTextLine(std::FILE* file, char* buffer, size_t limit);

// 0-15 for a hexadecimal digit, -1 otherwise.
int HexValue(char c);

}  // namespace loaders
