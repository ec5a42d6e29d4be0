// See memory_format.h. The printf patterns are the ones the window has always shown, so a
// copied dump lines up with what users compare it against.
#include "views/memory_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace views {

namespace {

// Converts between target bytes and the text a memory window shows, with the format number
// selecting the path in both directions. For display, a row is cut into units, the bytes of a unit
// are joined most significant first, and the result goes through the pattern of its format. For
// input, typed text is parsed in the same notation and cut to the unit's width. No state is kept
// between calls. A format's number is its position in this table, so the order here must agree
// with the case labels below.
constexpr MemoryFormat kFormats[kFormatCount] = {
    {"ascii", 1, 1},
    {"binary", 1, 9},
    {"8-bit hex", 1, 3},
    {"8-bit signed int", 1, 4},
    {"8-bit unsigned int", 1, 4},
    {"16-bit hex", 2, 5},
    {"16-bit signed int", 2, 6},
    {"16-bit unsigned int", 2, 6},
    {"32-bit hex", 4, 9},
    {"32-bit signed int", 4, 12},
    {"32-bit unsigned int", 4, 12},
    {"32-bit float", 4, 12},
    {"64-bit float", 8, 12},
};

// Eight bytes need their own branch because shifting a 64-bit value by 64 is undefined. Mask(2)
// gives 0xFFFF.
uint64_t Mask(int bytes) { return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1; }

// One value and nothing after it: the scan pattern with one more character that must not match.
template <class T>
bool ScanOne(const std::string& text, const char* pattern, T* out) {
  char extra = 0;
  // A count of 1 means the value was read and %c found nothing left. "12x" and "12 " both count 2
  // and are refused, while blanks before a number are skipped by sscanf itself.
  return std::sscanf(text.c_str(), pattern, out, &extra) == 1;
}

}  // namespace

const MemoryFormat& GetMemoryFormat(int format) {
  if (format < 0 || format >= kFormatCount) format = kFormatHex16;
  return kFormats[format];
}

uint64_t UnitValue(const uint8_t* bytes, int count) {
  uint64_t v = 0;
  // The bytes 12 34 (hex) become 0x12, then 0x1234, whatever the byte order of the host.
  for (int i = 0; i < count; ++i) v = (v << 8) | bytes[i];
  return v & Mask(count);
}

std::string FormatUnit(int format, const uint8_t* bytes) {
  const MemoryFormat& f = GetMemoryFormat(format);
  uint64_t v = UnitValue(bytes, f.bytes);
  char text[48];
  switch (format) {
    case 0: {
      // Bytes above 127 are no characters of this build's text (UTF-8): they show as "." too.
      char c = (v < 32 || v >= 127) ? '.' : static_cast<char>(v);
      return std::string(1, c);
    }
    case 1:
      // Bit 7 comes first, so 0xA5 gives "10100101"; the blank after it makes up the nine
      // characters of the table entry.
      for (int bit = 0; bit < 8; ++bit) text[bit] = (v & (0x80u >> bit)) ? '1' : '0';
      text[8] = ' ';
      text[9] = '\0';
      break;
    case 2: std::snprintf(text, sizeof text, " %02X", static_cast<unsigned>(v)); break;
    // The narrowing to int8_t brings the sign back: 0xFF prints as -1, where the plain value would
    // print as 255.
    case 3: std::snprintf(text, sizeof text, "%4d", static_cast<int>(static_cast<int8_t>(v))); break;
    case 4: std::snprintf(text, sizeof text, "%4u", static_cast<unsigned>(v)); break;
    case 6: std::snprintf(text, sizeof text, "%6d", static_cast<int>(static_cast<int16_t>(v))); break;
    case 7: std::snprintf(text, sizeof text, " %5u", static_cast<unsigned>(v)); break;
    case 8: std::snprintf(text, sizeof text, " %08" PRIX32, static_cast<uint32_t>(v)); break;
    case 9: std::snprintf(text, sizeof text, "%12" PRId32, static_cast<int32_t>(static_cast<uint32_t>(v))); break;
    case 10: std::snprintf(text, sizeof text, "%12" PRIu32, static_cast<uint32_t>(v)); break;
    case 11: {
      // The bits are copied, not converted, so 0x3F800000 prints as 1.
      uint32_t bits = static_cast<uint32_t>(v);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      std::snprintf(text, sizeof text, " %11g", static_cast<double>(value));
      break;
    }
    case 12: {
      double value;
      std::memcpy(&value, &v, sizeof value);
      std::snprintf(text, sizeof text, " %11g", value);
      break;
    }
    // Serves format 5 and also an index out of range, for which GetMemoryFormat supplied the same
    // two-byte entry.
    default: std::snprintf(text, sizeof text, " %04X", static_cast<unsigned>(v)); break;
  }
  return text;
}

// On failure *value is left untouched, so a caller can go on to another reading of the text.
bool ParseUnitText(int format, const std::string& text, uint64_t* value) {
  const MemoryFormat& f = GetMemoryFormat(format);
  uint64_t v = 0;
  switch (format) {
    case 0:
      if (text.size() != 1) return false;
      // The "." shown for an unprintable byte does not lead back to that byte: typed here, it
      // means 0x2E.
      v = static_cast<unsigned char>(text[0]);
      break;
    case 1: {
      // Up to eight binary digits and nothing else.
      if (text.empty() || text.size() > 8) return false;
      for (char c : text) {
        if (c != '0' && c != '1') return false;
        // Fewer than eight digits fill the low bits: "101" gives 5.
        v = (v << 1) | static_cast<uint64_t>(c - '0');
      }
      break;
    }
    case 2: case 5: case 8: {
      unsigned long x = 0;
      if (!ScanOne(text, "%lX%c", &x)) return false;
      v = x;
      break;
    }
    case 3: case 6: case 9: {
      long x = 0;
      if (!ScanOne(text, "%ld%c", &x)) return false;
      // A negative number is sign-extended here and cut by the mask at the end: -1 in a 16-bit
      // format becomes 0xFFFF.
      v = static_cast<uint64_t>(x);
      break;
    }
    case 4: case 7: case 10: {
      unsigned long x = 0;
      if (!ScanOne(text, "%lu%c", &x)) return false;
      v = x;
      break;
    }
    case 11: {
      float x = 0;
      if (!ScanOne(text, "%g%c", &x)) return false;
      uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      v = bits;
      break;
    }
    case 12: {
      double x = 0;
      if (!ScanOne(text, "%lg%c", &x)) return false;
      std::memcpy(&v, &x, sizeof v);
      break;
    }
    default: return false;
  }
  *value = v & Mask(f.bytes);
  return true;
}

std::string MemoryRowText(uint32_t address, int format, int units, const uint8_t* bytes, int valid) {
  char head[24];
  std::snprintf(head, sizeof head, "%*lX: ", 6, static_cast<unsigned long>(address));
  std::string row = head;
  const MemoryFormat& f = GetMemoryFormat(format);
  if (valid <= 0) return row + " **** **** ";
  // A unit is printed when all its bytes are valid: with 4-byte units and 6 valid bytes the row
  // holds one unit and ends there.
  for (int u = 0; u < units && (u + 1) * f.bytes <= valid; ++u) row += FormatUnit(format, bytes + u * f.bytes);
  return row;
}

std::string MemoryPlaceholderRow(uint32_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "%05lX: **** ", static_cast<unsigned long>(address));
  return text;
}

}  // namespace views
