// libFuzzer target for the loaders' loadCosmic (Cosmic object files; the mode is the input
// length mod 3): any input must end cleanly, without reads outside the reader's buffers and
// without a hang; every type made is walked afterwards (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/cosmic.h"
#include "symbols/types.h"

namespace {
int Walk(symbols::ElementHandle type, void*) {
  for (int depth = 0; type && depth < 16; ++depth) type = symbols::GetTypeType(type, 1);
  return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  readerharness::RunObjectReader(
      data, size, false,
      [size](std::FILE* file) { loaders::loadCosmic(file, static_cast<int>(size % 3)); },
      [] { symbols::WalkTypes(Walk, nullptr); });
  return 0;
}
