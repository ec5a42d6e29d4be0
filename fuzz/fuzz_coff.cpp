// libFuzzer target for the loaders' LoadCoff (COFF object files of both dialects and byte orders; the mode is the input length mod 3): any input must end cleanly, without reads
// outside the reader's buffers and without a hang (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "fuzz/reader_harness.h"
#include "loaders/coff.h"
#include "symbols/modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  std::FILE* file = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
  if (!file) return 0;
  loaders::ResetStatistics();
  symbols::PrepareLoad();
  loaders::LoadCoff(file, static_cast<int>(size % 3));
  symbols::FinishLoad();
  std::fclose(file);
  symbols::ResetSymbolDatabase();
  shell::ResetMessages();
  platform::headless::TakeLog();
  return 0;
}
