// Opening the file a load names: a regular file is read where it lies; a stream (a pipe,
// /dev/stdin, a named pipe, a character device) is read to its end first, since the
// readers seek back to the start; a named pipe with no writer is an empty stream, not a
// wait. Directories and streams longer than kMaxStreamBytes are files that cannot be opened.
// Left out: messages (the load command says "Can't open file %s").
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace loaders {

inline constexpr uint64_t kMaxStreamBytes = 64u << 20;

// The file for reading from its start, or nullptr.
std::FILE* OpenLoadFile(const std::string& path);

}  // namespace loaders
