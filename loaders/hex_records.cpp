// The hex-record symbol file: text lines starting "#" or "%", a record type, hexadecimal
// fields and a two-digit checksum (the low byte of the sum of the characters before it).
// Type "0" names a module (the filter's unit), "1"/"2" carry code, "3"-"6" symbols, "9"
// ends the file. Every field is checked against the line's length before it is read.
// Deliberately left out: the record types "7" and "8" (ignored, as they carry nothing used).
#include <cstring>
#include <string>

#include "loaders/load_writer.h"
#include "loaders/side_symbols.h"
#include "loaders/text_lines.h"
#include "symbols/symbols.h"

namespace loaders {
namespace {

constexpr size_t kLineLimit = 300;
constexpr int kMaxBody = 254;

// Reads digits hexadecimal digits at column; -1 when the line is too short (the caller
// answers "bad length"), -2 for a character that is not a hexadecimal digit.
long Field(const char* line, int length, int column, int digits) {
  if (column + digits > length) return -1;
  long value = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexValue(line[column + i]);
    if (d < 0) return -2;
    value = value << 4 | d;
  }
  return value;
}

int FieldError(long value) { return value == -1 ? kHexBadLength : kHexBadDigit; }

bool InFilter(const char* const* filter, const std::string& name) {
  if (!filter || name.empty()) return true;
  for (; *filter; ++filter) {
    if (name == *filter) return true;
  }
  return false;
}

}  // namespace

int ReadHexRecordFile(std::FILE* file, int mode, const char* const* moduleFilter) {
  const bool symbolsWanted = mode == 1 || mode == 2;
  const bool codeWanted = mode == 0 || mode == 2;
  bool selected = true;
  symbols::ElementHandle module = 0;
  char line[kLineLimit + 1];
  uint8_t data[256];
  for (;;) {
    int length = ReadTextLine(file, line, kLineLimit);
    if (length < 0) return kHexEndOfFile;
    if (line[0] != '#' && line[0] != '%') return kHexBadLine;
    const int body = length - 2;  // the characters before the checksum pair
    if (body < 2 || body >= kMaxBody) return kHexBadLength;
    const int high = HexValue(line[body]);
    const int low = HexValue(line[body + 1]);
    if (high < 0 || low < 0) return kHexBadDigit;
    unsigned sum = 0;
    for (int i = 0; i < body; ++i) sum += static_cast<unsigned char>(line[i]);
    if ((sum & 0xFF) != static_cast<unsigned>(high << 4 | low)) return kHexBadChecksum;
    length = body;  // fields end before the checksum
    const char type = line[1];
    switch (type) {
      case '0': {
        if (!symbolsWanted) break;
        const long n = Field(line, length, 2, 2);
        if (n < 0) return FieldError(n);
        if (4 + n > length) return kHexBadLength;
        selected = InFilter(moduleFilter, std::string(line + 4, static_cast<size_t>(n)));
        break;
      }
      case '1': case '2': {
        if (!codeWanted) break;
        if (length < 3 || line[2] != '0') return length < 3 ? kHexBadLength : kHexBadColumn2;
        const long address = Field(line, length, 3, 4);
        if (address < 0) return FieldError(address);
        const long count = Field(line, length, 7, 2);
        if (count < 0) return FieldError(count);
        for (long i = 0; i < count; ++i) {
          const long b = Field(line, length, 9 + static_cast<int>(2 * i), 2);
          if (b < 0) return FieldError(b);
          data[i] = static_cast<uint8_t>(b);
        }
        if (WriteLoadData(static_cast<uint32_t>(address), static_cast<uint32_t>(count), data)) return kHexWriteError;
        break;
      }
      case '3': case '4': case '5': case '6': {
        if (!symbolsWanted || !selected) break;
        if (length < 3 || line[2] != '0') return length < 3 ? kHexBadLength : kHexBadColumn2;
        const long address = Field(line, length, 3, 4);
        if (address < 0) return FieldError(address);
        const long n = Field(line, length, 7, 2);
        if (n < 0) return FieldError(n);
        if (9 + n > length) return kHexBadLength;
        const std::string name(line + 9, static_cast<size_t>(n));
        if (!module) module = SideSymbolModule();
        symbols::ElementHandle s = module ? symbols::CreateSymbol(module, name.c_str(), 0) : 0;
        if (!s || !symbols::SetSymbolClass(s, 0x20) || !symbols::SetSymbolValue(s, static_cast<uint32_t>(address))) {
          return kHexSymbolFailed;
        }
        break;
      }
      case '7': case '8': break;
      case '9': return kHexEnd;
      default: return kHexBadLine;
    }
  }
}

}  // namespace loaders
