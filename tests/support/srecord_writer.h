// Writes Motorola S-record files for test fixtures, from the record layout alone: "S", the
// type digit, the byte count (address, data and checksum bytes), the address, the data and
// the checksum (the one's complement of the low byte of the sum of count, address and data),
// all as upper-case hexadecimal pairs. Written apart from the program's reader, so that the
// two do not merely agree with each other.
// Left out: reading records back (the program's reader is what the tests exercise).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One record with its line break; addressBytes is 2 (S0, S1, S5, S9), 3 (S2, S6, S8) or 4.
std::string SRecord(char type, int addressBytes, uint32_t address, const std::vector<uint8_t>& data);

// A piece of code or data at an address.
struct Block {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

// A whole file: an S0 header, S2 records of up to 16 bytes for each block, an S5 count
// record before the data or after it (as assemblers differ), and the S8 end record.
enum class CountRecord { None, BeforeData, AfterData };
std::string SRecordFile(const std::vector<Block>& blocks, CountRecord count = CountRecord::None);

// Writes text to a file; false when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace testsupport
