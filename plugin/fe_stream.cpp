// The byte stream over a HI-CROSS file in memory and its encodings: fixed big-endian
// words and longs, the variable-length numbers, names, headers, the directory word and
// tags. Every read stops at the end of the data; a number or name that never ends simply
// ends there, so no input can make a reader run past the file or loop forever.
// Deliberately left out: what the fields mean (the unit and object readers know).
#include <cstring>

#include "plugin/vetra_internal.h"

namespace vetra {

int GetByte(Stream& s) {
  if (s.pos >= s.size) {
    s.bad = true;
    return -1;
  }
  return s.data[s.pos++];
}

int PeekByte(const Stream& s) { return s.pos < s.size ? s.data[s.pos] : -1; }

uint16_t GetWord(Stream& s) {
  const int hi = GetByte(s), lo = GetByte(s);
  if (hi < 0 || lo < 0) return 0;
  return static_cast<uint16_t>(hi << 8 | lo);
}

uint32_t GetLong(Stream& s) {
  const uint32_t hi = GetWord(s);
  return hi << 16 | GetWord(s);
}

bool Seek(Stream& s, size_t position) {
  if (position > s.size) {
    s.bad = true;
    return false;
  }
  s.pos = position;
  return true;
}

bool SkipBytes(Stream& s, size_t count) {
  if (count > s.size - s.pos) {
    s.pos = s.size;
    s.bad = true;
    return false;
  }
  s.pos += count;
  return true;
}

int32_t FE_GetLNum(Stream& s) {
  // Groups of 7 bits, least significant first, then a final byte (bit 7 set) with 6
  // value bits and the sign in bit 6. Bits beyond 32 are dropped.
  uint32_t value = 0;
  unsigned shift = 0;
  for (;;) {
    const int b = GetByte(s);
    if (b < 0) return static_cast<int32_t>(value);
    if (b < 0x80) {
      if (shift < 32) value |= static_cast<uint32_t>(b & 0x7F) << shift;
      shift += 7;
      continue;
    }
    if (shift < 32) value |= static_cast<uint32_t>(b & 0x3F) << shift;
    return (b & 0x40) ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
  }
}

int32_t FE_GetSNum(Stream& s) { return static_cast<int16_t>(FE_GetLNum(s)); }

void FE_SkipNum(Stream& s) {
  for (;;) {
    const int b = GetByte(s);
    if (b < 0 || b >= 0x80) return;
  }
}

int32_t FE_GetTNum(const char*& p) {
  uint32_t value = 0;
  unsigned shift = 0;
  while (*p != '\0') {
    const uint8_t b = static_cast<uint8_t>(*p++);
    if (shift < 32) value |= static_cast<uint32_t>(b & 0x3F) << shift;
    shift += 6;
    if (b & 0x80) return (b & 0x40) ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
  }
  return static_cast<int32_t>(value);
}

bool FE_GetName(Stream& s, char* buffer, size_t size) {
  size_t n = 0;
  for (;;) {
    const int b = GetByte(s);
    if (b < 0) {
      if (size) buffer[n] = '\0';
      return false;
    }
    if (b == 0) break;
    if (n + 1 < size) buffer[n++] = static_cast<char>(b);
  }
  if (size) buffer[n] = '\0';
  return true;
}

std::string FE_GetName(Stream& s) {
  char buffer[kVetraBufferSize];
  FE_GetName(s, buffer, sizeof buffer);
  return buffer;
}

void FE_SkipName(Stream& s) {
  for (;;) {
    const int b = GetByte(s);
    if (b <= 0) return;
  }
}

int32_t FE_GetShortHeader(Stream& s, int kind) {
  if (GetByte(s) != 0xFE) return -1;
  if (GetByte(s) != kind) return -1;
  uint16_t words[5];
  for (uint16_t& w : words) w = GetWord(s);
  for (int i = 0; i < 5; ++i) FE_SkipName(s);
  return s.bad ? -1 : words[1];
}

bool FE_SetDirPos(Stream& s) {
  if (s.size < 2) return FormatError();
  const size_t w = static_cast<size_t>(s.data[s.size - 2]) << 8 | s.data[s.size - 1];
  if (w > s.size) return FormatError();
  s.pos = s.size - w;
  return true;
}

bool CheckTag(Stream& s, char tag) {
  if (GetByte(s) == static_cast<uint8_t>(tag)) return true;
  return FormatError();
}

bool FormatError() {
  D_set_error(1, "Error in HI-CROSS file.");
  return false;
}

}  // namespace vetra
