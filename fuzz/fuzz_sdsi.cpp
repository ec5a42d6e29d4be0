// libFuzzer target for the loaders' loadSdsi (SDSI object files; the mode is the input length
// mod 3): any input must end cleanly, without reads outside the reader's buffers and without
// a hang; then every deferred type is completed from the still-open input (see
// fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/sdsi.h"
#include "symbols/modules.h"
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
  std::FILE* file = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
  if (!file) return 0;
  loaders::ResetStatistics();
  loaders::Loaders().keptOpen = file;
  symbols::PrepareLoad();
  loaders::loadSdsi(file, static_cast<int>(size % 3));
  symbols::FinishLoad();
  symbols::WalkTypes(Complete, nullptr);
  loaders::ResetLoaders();  // closes the kept file
  symbols::ResetSymbolDatabase();
  shell::ResetMessages();
  platform::headless::TakeLog();
  return 0;
}
