// libFuzzer target for the C expression evaluator: one line of any bytes, evaluated in the
// mode the input's length selects (integer, watch, evaluate, check) against the simulated
// board with no symbols loaded, must end cleanly.
// Left out: checks of the values (the unit tests do that).
#include <cstdint>
#include <string>

#include "expr/expr.h"
#include "fuzz/reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (readerharness::StartBoard(), true);
  (void)started;
  std::string line(reinterpret_cast<const char*>(data), size);
  const size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  static const int kModes[] = {expr::kModeInteger, expr::kModeWatch, expr::kModeEvaluate, expr::kModeCheck};
  char output[1024] = "";
  expr::EvalExpression(0, line.c_str(), kModes[size % 4], output);
  shell::ResetMessages();
  platform::headless::TakeLog();
  return 0;
}
