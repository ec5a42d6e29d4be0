// See load_open.h. The open never blocks (O_NONBLOCK, cleared once the file is open), so a
// named pipe nobody writes to reads as empty at once.
#include "loaders/load_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loaders {

std::FILE* OpenLoadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (S_ISREG(info.st_mode)) {
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
  }
  // A stream: copied to a temporary file, which the readers can seek in.
  std::FILE* copy = std::tmpfile();
  if (!copy) {
    close(fd);
    return nullptr;
  }
  char buffer[65536];
  uint64_t total = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 || (total += static_cast<uint64_t>(n)) > kMaxStreamBytes ||
        std::fwrite(buffer, 1, static_cast<size_t>(n), copy) != static_cast<size_t>(n)) {
      close(fd);
      std::fclose(copy);
      return nullptr;
    }
  }
  close(fd);
  std::rewind(copy);
  return copy;
}

}  // namespace loaders
