// libFuzzer target for the loaders' DispatchLoad: any input must end cleanly, without reads or
// writes outside the reader's buffers and without a hang (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/object_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The readers that register themselves at start-up take part too.
  static const bool started = (readerharness::StartBoard(), loaders::InstallObjectReaders(), true);
  (void)started;
  readerharness::RunReader(readerharness::Reader::Dispatch, data, size);
  return 0;
}
