// libFuzzer target for the loaders' ReadSRecords: any input must end cleanly, without reads or
// writes outside the reader's buffers and without a hang (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  readerharness::RunReader(readerharness::Reader::SRecords, data, size);
  return 0;
}
