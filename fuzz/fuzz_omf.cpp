// libFuzzer target for the loaders' LoadOmf (Intel OMF object files): any input must end cleanly, without reads
// outside the reader's buffers and without a hang (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/omf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  readerharness::RunObjectReader(
      data, size, false, [](std::FILE* file) { loaders::LoadOmf(file); }, [] {});
  return 0;
}
