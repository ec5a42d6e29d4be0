// What a load may be given besides a regular file: a pipe is read to its end (so a load
// from /dev/stdin loads what comes through it), a named pipe with no writer is an empty
// file at once instead of a wait, and a directory is a file that cannot be opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "loader_fixture.h"
#include "loaders/load_command.h"
#include "loaders/load_open.h"
#include "loaders/srecords.h"
#include "shell/frame.h"

namespace loadertest {
namespace {

std::string Content(std::FILE* f) {
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

using LoadOpenTest = LoaderTest;

TEST_F(LoadOpenTest, PipesAreReadToTheirEndAndSeekable) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string records = loaders::FormatS2Record(0x2000, reinterpret_cast<const uint8_t*>("ABCD"), 4) +
                              loaders::FormatS8Record(0x2000);
  ASSERT_EQ(write(fds[1], records.data(), records.size()), static_cast<ssize_t>(records.size()));
  close(fds[1]);
  std::FILE* f = loaders::OpenLoadFile("/dev/fd/" + std::to_string(fds[0]));
  close(fds[0]);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Content(f), records);
  std::rewind(f);
  EXPECT_EQ(Content(f), records);
  std::fclose(f);
}

TEST_F(LoadOpenTest, ALoadFromAPipeLoadsWhatCameThroughIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string records = loaders::FormatS2Record(0x2000, reinterpret_cast<const uint8_t*>("ABCD"), 4) +
                              loaders::FormatS8Record(0x2000);
  ASSERT_EQ(write(fds[1], records.data(), records.size()), static_cast<ssize_t>(records.size()));
  close(fds[1]);
  const std::string path = "/dev/fd/" + std::to_string(fds[0]);
  loaders::LoadCommand(shell::Frame().frame, 1, 0, 0, path.c_str());
  close(fds[0]);
  EXPECT_EQ(loaders::Loaders().stats.bytes, 4u);
  EXPECT_EQ(Ram(0x2000, 4), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
}

TEST_F(LoadOpenTest, NamedPipeWithoutWriterIsEmptyAndADirectoryCannotBeOpened) {
  const std::string fifo = dir + "/pipe.s19";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::FILE* f = loaders::OpenLoadFile(fifo);  // returns at once: nobody writes
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Content(f), "");
  std::fclose(f);
  EXPECT_EQ(loaders::OpenLoadFile(dir), nullptr);
  EXPECT_EQ(loaders::OpenLoadFile(dir + "/missing.s19"), nullptr);
  const std::string plain = Write("plain.s19", "S9030000FC\n");
  f = loaders::OpenLoadFile(plain);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Content(f), "S9030000FC\n");
  std::fclose(f);
}

}  // namespace
}  // namespace loadertest
