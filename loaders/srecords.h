// Motorola S-records: the reader the load dispatcher uses for files starting with "S",
// and the writer of "Save code as..". The reader checks each line's byte count and
// checksum and ends at the first bad record; the result code says why, and the line it
// stopped at is kept, so that ReportSRecordResult can tell the user: a load that stops
// half-way must not look like a complete one. S5 and S6 records are record counts: they
// are checked against the data records, and the reading goes on.
// Deliberately left out: S-record start addresses (the end record's address is not used)
// and any message from the reader itself (the report is a separate step).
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

// The messages after a read: for results 2, 3, 5 and 7 the load-error box with the line and
// the reason and the bytes loaded before it; a count record that matches neither the data
// records before it nor those of the whole file gives a warning.
void ReportSRecordResult(int result);

// One S2 data record of up to 16 bytes, with its line break: "S2" count address data
// checksum, upper-case hexadecimal.
std::string FormatS2Record(uint32_t address, const uint8_t* bytes, int count);
// The S8 end record with the given start address, with its line break.
std::string FormatS8Record(uint32_t address);

}  // namespace loaders
