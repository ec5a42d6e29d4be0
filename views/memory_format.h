// The thirteen display formats of the memory and shadow-RAM windows: the unit text of each
// format made from big-endian target bytes, the parse of a typed value in the notation a
// format displays, and the text of a whole row as the window paints and copies it.
// Deliberately left out: reading memory (the window reads one block per paint) and the
// expression fallback of the edit dialog (memory_input.cpp).
#pragma once
#include <cstdint>
#include <string>

namespace views {

inline constexpr int kFormatCount = 13;
inline constexpr int kFormatAscii = 0;
inline constexpr int kFormatBinary = 1;
inline constexpr int kFormatHex16 = 5;   // the format a new window starts with
inline constexpr int kFormatFloat32 = 11;
inline constexpr int kFormatFloat64 = 12;
inline constexpr int kFormatMenuBase = 700;  // menu command = 700 + format

struct MemoryFormat {
  const char* menuText;
  int bytes;       // bytes per unit
  int characters;  // characters per unit
};
// The format's entry; format 5 for an index out of range.
const MemoryFormat& GetMemoryFormat(int format);

// The unit's value from bytes (most significant first), masked to the unit's width.
uint64_t UnitValue(const uint8_t* bytes, int count);
// The text of one unit of the format from its bytes (the format's byte count of them).
std::string FormatUnit(int format, const uint8_t* bytes);
// The typed text read in the format's own notation as one value; false when the text is not
// exactly one value in it. The value comes masked to the unit's width (floats as their bits).
bool ParseUnitText(int format, const std::string& text, uint64_t* value);

// "%*lX: " (width 6) and the units of a row from its valid bytes; a row without any valid
// byte gets " **** **** ". The text is not padded.
std::string MemoryRowText(uint32_t address, int format, int units, const uint8_t* bytes, int valid);
// The row of a memory window whose target is not halted: "%05lX: **** ".
std::string MemoryPlaceholderRow(uint32_t address);

}  // namespace views
