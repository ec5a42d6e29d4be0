// The S-record fixture writer; see srecord_writer.h.
#include "tests/support/srecord_writer.h"

#include <cstdio>

namespace testsupport {

// Builds S-record text in memory and saves it as a separate step: SRecordFile cuts blocks into
// records, SRecord encodes each as hexadecimal, and WriteTextFile puts finished text on disk.
std::string SRecord(char type, int addressBytes, uint32_t address, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes;
  // The count must fit one byte: 3 address bytes, 16 data bytes and the checksum give 20, written
  // as 14.
  bytes.push_back(static_cast<uint8_t>(addressBytes + data.size() + 1));
  for (int i = addressBytes - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  // For count 03 and address 0003 the sum is 6, so the checksum is F9.
  bytes.push_back(static_cast<uint8_t>(~sum & 0xFF));
  std::string line = {'S', type};
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    line += pair;
  }
  return line + "\n";
}

std::string SRecordFile(const std::vector<Block>& blocks, CountRecord count) {
  std::string data;
  uint32_t records = 0;
  for (const Block& b : blocks) {
    for (size_t at = 0; at < b.bytes.size(); at += 16) {
      // A 20-byte block gives records of 16 and 4 bytes; an empty one gives none.
      const size_t n = b.bytes.size() - at < 16 ? b.bytes.size() - at : 16;
      data += SRecord('2', 3, b.address + static_cast<uint32_t>(at),
                      std::vector<uint8_t>(b.bytes.begin() + static_cast<long>(at), b.bytes.begin() + static_cast<long>(at + n)));
      ++records;
    }
  }
  const std::string header = SRecord('0', 2, 0, {'t', 'e', 's', 't'});
  // Only the low 16 bits of the count fit the two address bytes.
  const std::string counted = SRecord('5', 2, records, {});
  const std::string end = SRecord('8', 3, blocks.empty() ? 0 : blocks.front().address, {});
  switch (count) {
    case CountRecord::BeforeData: return header + counted + data + end;
    case CountRecord::AfterData: return header + data + counted + end;
    default: return header + data + end;
  }
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first so that it runs even after a short write; a failed final flush also gives
  // false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace testsupport
