// libFuzzer target for the loaders' LoadCoff (COFF object files of both dialects and byte orders; the mode is the input length mod 3): any input must end cleanly, without reads
// outside the reader's buffers and without a hang (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/coff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  readerharness::RunObjectReader(
      data, size, false, [size](std::FILE* file) { loaders::LoadCoff(file, static_cast<int>(size % 3)); }, [] {});
  return 0;
}
