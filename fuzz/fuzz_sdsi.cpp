// libFuzzer target for the loaders' loadSdsi (SDSI object files; the mode is the input length
// mod 3): any input must end cleanly, without reads outside the reader's buffers and without
// a hang; then every deferred type is completed from the still-open input (see
// fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/sdsi.h"
#include "symbols/types.h"

namespace {
int Complete(symbols::ElementHandle type, void*) {
  symbols::CompleteType(type);
  return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  readerharness::RunObjectReader(
      data, size, true,
      [size](std::FILE* file) { loaders::loadSdsi(file, static_cast<int>(size % 3)); },
      [] { symbols::WalkTypes(Complete, nullptr); });
  return 0;
}
