// libFuzzer target for the loaders' LoadIeee695: any input must end cleanly, without reads
// or writes outside the reader's buffers and without a hang; the deferred types and the C++
// class readers are driven over what was loaded (see fuzz/README.md).
// Left out: checks of what was loaded (the unit tests do that).
#include "expr/expr.h"
#include "fuzz/reader_harness.h"
#include "loaders/eee.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace {

int VisitType(symbols::ElementHandle type, void*) {
  symbols::CompleteType(type);
  std::string name;
  loaders::GetCxxBaseClass(symbols::GetTypeExtVal(type), &name);
  expr::CxxHooks& hooks = expr::GetCxxHooks();
  if (hooks.findMethod && hooks.getBaseClass) {
    hooks.getBaseClass(type, name.c_str());
    char method[72];
    uint32_t h = hooks.findMethod(type, method, 64);
    for (int n = 0; h && n < 16; ++n) h = hooks.nextMethod(type, h, method, 64);
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  readerharness::RunObjectReader(
      data, size, true,
      [size](std::FILE* file) { loaders::LoadIeee695(file, static_cast<int>(size % 3)); },
      [] { symbols::WalkTypes(VisitType, nullptr); });
  return 0;
}
