// libFuzzer target for the one-line CPU16 assembler: any bytes as the line (the first four
// give the address) must assemble or be refused cleanly, and what assembles is at most one
// instruction long.
// Left out: checks of the encoding (the golden-file tests do that).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cpu16/asm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t address = 0;
  size_t skip = size < 4 ? size : 4;
  for (size_t i = 0; i < skip; ++i) address = address << 8 | data[i];
  std::string line(reinterpret_cast<const char*>(data) + skip, size - skip);
  const size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  std::string hex;
  if (cpu16::Assemble(address & 0xFFFFF, line, hex) && hex.size() > 2 * 16) std::abort();
  return 0;
}
