// Motorola S-records: the reader the load dispatcher uses for files starting with "S",
// and the writer of "Save code as..". The reader checks each line's byte count and
// checksum and ends silently at the first bad record; the result code says why.
// Deliberately left out: S-record start addresses (the end record's address is not used)
// and any message (results are not shown to the user).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace loaders {

// ReadSRecords results.
inline constexpr int kSrecEnd = 0;          // an S7, S8 or S9 end record
inline constexpr int kSrecEndOfFile = 1;    // end of file without an end record
inline constexpr int kSrecBadLine = 2;      // a line not starting with "S", or an unknown type
inline constexpr int kSrecBadLength = 3;    // too many or too few bytes, or a wrong count
inline constexpr int kSrecBadChecksum = 5;
inline constexpr int kSrecWriteError = 7;   // WriteLoadData refused the data

// Reads from the file's current position. writeAlways set: data records go to
// WriteLoadData (the dispatcher always sets it); clear: they are checked only.
int ReadSRecords(std::FILE* file, int writeAlways);

// One S2 data record of up to 16 bytes, with its line break: "S2" count address data
// checksum, upper-case hexadecimal.
std::string FormatS2Record(uint32_t address, const uint8_t* bytes, int count);
// The S8 end record with the given start address, with its line break.
std::string FormatS8Record(uint32_t address);

}  // namespace loaders
