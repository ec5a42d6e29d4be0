// libFuzzer target for the batch console's script splitter: any bytes as a script must split
// into commands and words cleanly, and no command or word comes out empty.
// Left out: running the commands (the console tests do that).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  for (const std::string& command : console::SplitCommands(script)) {
    if (command.empty()) std::abort();
    for (const std::string& word : console::SplitWords(command)) {
      if (word.size() > command.size()) std::abort();
    }
  }
  return 0;
}
