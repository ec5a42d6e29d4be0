// The S-record reader and the record formatting of the S-record writer (srecords.h).
// Lines are read with a limit of 256 characters, so at most 127 bytes come from a line and
// the 128-byte buffer cannot overflow whatever the file holds.
// Deliberately left out: the save dialog and the file output (save_code.cpp).
#include "loaders/srecords.h"

#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "loaders/text_lines.h"
#include "shell/messages.h"

namespace loaders {

namespace {
constexpr size_t kLineLimit = 256;
constexpr int kMaxBytes = 128;

// A count record: bytes 1 to addressBytes hold the number of data records it counts.
void CheckCount(const uint8_t* bytes, int addressBytes) {
  SRecordProgress& p = Loaders().srec;
  uint32_t stated = 0;
  for (int i = 1; i <= addressBytes; ++i) stated = stated << 8 | bytes[i];
  if (stated == p.dataRecords || p.countLine != 0) return;
  p.countLine = p.line;
  p.statedCount = stated;
}

const char* ResultReason(int result) {
  switch (result) {
    case kSrecBadLine: return "not an S-record, or a record type that is not read";
    case kSrecBadLength: return "wrong byte count (a bad length or a cut-off line)";
    case kSrecBadChecksum: return "wrong checksum";
    case kSrecWriteError: return "its data could not be written, so loading stopped";
    default: return nullptr;
  }
}

}  // namespace

int ReadSRecords(std::FILE* file, int writeAlways) {
  char line[kLineLimit + 1];
  uint8_t bytes[kMaxBytes + 1];
  SRecordProgress& progress = Loaders().srec;
  progress = SRecordProgress{};
  for (;;) {
    const int length = ReadTextLine(file, line, kLineLimit);
    if (length < 0) return kSrecEndOfFile;
    ++progress.line;
    if (line[0] != 'S') return kSrecBadLine;
    int n = 0;
    bool tooMany = false;
    for (int i = 2; i + 1 < length; i += 2) {
      const int high = HexValue(line[i]);
      const int low = high < 0 ? -1 : HexValue(line[i + 1]);
      if (low < 0) break;
      if (n == kMaxBytes) {
        tooMany = true;
        break;
      }
      bytes[n++] = static_cast<uint8_t>(high << 4 | low);
    }
    if (tooMany || n < 3 || bytes[0] != n - 1) return kSrecBadLength;
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += bytes[i];
    if ((sum & 0xFF) != 0xFF) return kSrecBadChecksum;
    const int count = bytes[0];
    int addressBytes = 0;
    switch (line[1]) {
      case '0': continue;
      case '1': addressBytes = 2; break;
      case '2': addressBytes = 3; break;
      case '3': addressBytes = 4; break;
      case '5':
      case '6':
        // Too short for its count field, it says nothing to check.
        if (count - 1 >= (line[1] == '5' ? 2 : 3)) CheckCount(bytes, line[1] == '5' ? 2 : 3);
        continue;
      case '7': case '8': case '9':
        Loaders().stats.endRecord = true;
        return kSrecEnd;
      default: return kSrecBadLine;
    }
    // The count covers address, data and checksum; a record too short for its address
    // holds no data.
    ++progress.dataRecords;
    const int dataCount = count - 1 - addressBytes;
    if (dataCount <= 0) continue;
    uint32_t address = 0;
    for (int i = 1; i <= addressBytes; ++i) address = address << 8 | bytes[i];
    if (writeAlways && WriteLoadData(address, static_cast<uint32_t>(dataCount), bytes + 1 + addressBytes)) {
      return kSrecWriteError;
    }
  }
}

void ReportSRecordResult(int result) {
  const SRecordProgress& p = Loaders().srec;
  // A count record written before the data (as some assemblers do) counts the whole file.
  if (p.countLine != 0 && p.statedCount != p.dataRecords) {
    shell::MessageBoxCaption("Warning", "S-record line %d counts %lu data records; %lu were read.", p.countLine,
                             static_cast<unsigned long>(p.statedCount), static_cast<unsigned long>(p.dataRecords));
  }
  // A load the user stopped was reported as such already.
  const char* reason = ResultReason(result);
  if (reason && !(result == kSrecWriteError && Loaders().stats.userAborted)) {
    shell::LoadErrorBox("srecords", result, "S-record line %d: %s.\n%lu bytes were loaded before it.", p.line, reason,
                        static_cast<unsigned long>(Loaders().stats.bytes));
  }
}

namespace {
const char kHex[] = "0123456789ABCDEF";
void PutByte(std::string& out, unsigned byte) {
  out += kHex[(byte >> 4) & 0xF];
  out += kHex[byte & 0xF];
}
}  // namespace

std::string FormatS2Record(uint32_t address, const uint8_t* bytes, int count) {
  if (count < 0) count = 0;
  if (count > 16) count = 16;
  std::string out = "S2";
  const unsigned length = static_cast<unsigned>(count) + 4;
  unsigned sum = length + ((address >> 16) & 0xFF) + ((address >> 8) & 0xFF) + (address & 0xFF);
  PutByte(out, length);
  PutByte(out, address >> 16);
  PutByte(out, address >> 8);
  PutByte(out, address);
  for (int i = 0; i < count; ++i) {
    PutByte(out, bytes[i]);
    sum += bytes[i];
  }
  PutByte(out, 255 - (sum & 0xFF));
  out += '\n';
  return out;
}

std::string FormatS8Record(uint32_t address) {
  std::string out = "S804";
  const unsigned sum = 4 + ((address >> 16) & 0xFF) + ((address >> 8) & 0xFF) + (address & 0xFF);
  PutByte(out, address >> 16);
  PutByte(out, address >> 8);
  PutByte(out, address);
  PutByte(out, 255 - (sum & 0xFF));
  out += '\n';
  return out;
}

}  // namespace loaders
