// The S-record image the load benchmarks share: 512 KB of pseudo-random bytes as S2 records
// of 16 bytes from 0x10000 and an S8 end record, the same bytes in every program so that
// their figures compare.
// Left out: writing it to a file (the wall-clock runs do that, the in-process load does not).
#pragma once
#include <cstdint>
#include <string>

#include "loaders/srecords.h"

namespace benchimage {

constexpr uint32_t kImageBytes = 512 * 1024;

inline std::string SRecordImage() {
  std::string out;
  uint8_t bytes[16];
  uint32_t x = 1;
  for (uint32_t a = 0; a < kImageBytes; a += 16) {
    for (uint8_t& b : bytes) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 16);
    }
    out += loaders::FormatS2Record(0x10000 + a, bytes, 16);
  }
  out += loaders::FormatS8Record(0x10000);
  return out;
}

}  // namespace benchimage
