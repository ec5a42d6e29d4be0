// Writes small Motorola S-record files for the EEPROM tests: S2 data records (24-bit
// address, length byte = 3 address bytes + data + 1 checksum byte, checksum = ones'
// complement of the sum of the length, address and data bytes) and an S8 end record.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hwtest {

struct SRecord {
  uint32_t address;
  std::vector<uint8_t> data;
  bool badChecksum = false;
};

inline std::string S2Line(const SRecord& r) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(r.data.size() + 4), static_cast<uint8_t>(r.address >> 16),
                                static_cast<uint8_t>(r.address >> 8), static_cast<uint8_t>(r.address)};
  bytes.insert(bytes.end(), r.data.begin(), r.data.end());
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<uint8_t>(~sum ^ (r.badChecksum ? 1 : 0)));
  std::string line = "S2";
  char hex[4];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line;
}

inline void WriteSRecords(const std::string& path, const std::vector<SRecord>& records) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  for (const SRecord& r : records) std::fprintf(f, "%s\r\n", S2Line(r).c_str());
  std::fprintf(f, "S804000000FB\r\n");
  std::fclose(f);
}

// Records of `size` bytes covering [from, to) with a pattern that differs per address.
inline std::vector<SRecord> Pattern(uint32_t from, uint32_t to, uint32_t size) {
  std::vector<SRecord> out;
  for (uint32_t a = from; a < to; a += size) {
    SRecord r{a, {}};
    for (uint32_t i = 0; i < size && a + i < to; ++i) r.data.push_back(static_cast<uint8_t>((a + i) * 7 + (a >> 8)));
    out.push_back(r);
  }
  return out;
}

}  // namespace hwtest
