// Builds small Intel OMF object files for the loader tests and benchmarks: the record
// framing with its checksum, the field encodings (names, index numbers, 16/32-bit offsets,
// type references, numeric and string leaves) and one helper per record the reader takes.
// Test code only, written from the record layouts; it knows nothing of the reader.
// Left out: the records the reader only checks (externals, segments, fixups), which are
// built with Record() directly.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace omfwriter {

inline std::string B(int byte) { return std::string(1, static_cast<char>(byte)); }
inline std::string W(uint32_t v) { return B(v & 0xFF) + B((v >> 8) & 0xFF); }
inline std::string L(uint32_t v) { return W(v & 0xFFFF) + W(v >> 16); }
inline std::string Name(const std::string& s) { return B(static_cast<int>(s.size())) + s; }
inline std::string Index(uint32_t n) { return n < 0x80 ? B(static_cast<int>(n)) : B(0x80 | (n >> 8)) + B(n & 0xFF); }

// Segment information: the low nibble is the segment type; 8, 9, 10, 14 and 15 take 32-bit
// offsets. Type 4 is a stack segment (frame-relative symbols).
inline constexpr int kCode = 0x01, kStack = 0x04, kWide = 0x08;
inline bool Wide(int segment) {
  const int t = segment & 0x0F;
  return t == 8 || t == 9 || t == 10 || t == 14 || t == 15;
}
inline std::string Off(int segment, uint32_t v) { return Wide(segment) ? L(v) : W(v); }

// Type references and leaves.
inline std::string NoType() { return B(0x64); }
inline std::string TRef(uint32_t index) { return B(0x68) + Index(index); }
inline std::string Num(uint32_t v) { return v < 0x64 ? B(static_cast<int>(v)) : B(0x65) + W(v); }
inline std::string Str(const std::string& s) { return B(0x67) + Name(s); }
inline std::string End() { return B(0x6A); }

// A whole record: type, length (body + checksum), body, and the checksum byte that makes
// the low byte of the sum of every byte 0. delta spoils it on purpose.
inline std::string Record(int type, const std::string& body, int delta = 0) {
  std::string r = B(type) + W(static_cast<uint32_t>(body.size() + 1)) + body;
  uint32_t sum = 0;
  for (char c : r) sum += static_cast<uint8_t>(c);
  return r + B(static_cast<int>((0x100 - (sum & 0xFF) + delta) & 0xFF));
}

inline std::string ModuleHeader(const std::string& name) { return Record(0x02, Name(name) + Name("V1")); }
inline std::string ModuleEnd(int moduleType = 0) { return Record(0x04, B(moduleType) + B(0)); }
inline std::string Content(int segment, uint32_t offset, const std::vector<uint8_t>& data) {
  return Record(0x06, B(segment) + Off(segment, offset) + std::string(data.begin(), data.end()));
}
inline std::string Lines(int segment, const std::vector<std::pair<uint32_t, uint16_t>>& pairs) {
  std::string body = B(segment);
  for (const auto& [offset, line] : pairs) body += Off(segment, offset) + W(line);
  return Record(0x08, body);
}
// A block (procedure = false) or a procedure with its type index and frame information.
inline std::string Block(const std::string& name, int segment, uint32_t offset, uint32_t length) {
  return Record(0x0A, Name(name) + B(segment) + Off(segment, offset) + Off(segment, length) + B(0));
}
inline std::string Procedure(const std::string& name, int segment, uint32_t offset, uint32_t length,
                             uint32_t typeIndex, uint32_t oldFp, uint16_t returnOffset) {
  std::string body = Name(name) + B(segment) + Off(segment, offset) + Off(segment, length) + B(0x40);
  if (!name.empty()) body += Index(typeIndex);
  return Record(0x0A, body + Off(segment, oldFp) + W(returnOffset));
}
inline std::string BlockEnd() { return Record(0x0C, ""); }
inline std::string EndOfFile() { return Record(0x0E, ""); }
inline std::string Ancestor(const std::string& name) { return Record(0x10, Name(name)); }

struct Local {
  int info;  // segment information; bit 5 or 6 asks for a pointer to the type
  uint32_t offset;
  std::string name;
  std::string type;  // a type reference
};
inline std::string Locals(const std::vector<Local>& entries) {
  std::string body;
  for (const Local& l : entries) body += B(l.info) + Off(l.info, l.offset) + Name(l.name) + l.type;
  return Record(0x12, body);
}
inline std::string Types(const std::string& leaves) { return Record(0x14, leaves); }

struct Public {
  uint32_t offset;
  std::string name;
  std::string type;
};
inline std::string Publics(int segment, const std::vector<Public>& entries) {
  std::string body = B(segment);
  for (const Public& p : entries) body += Off(segment, p.offset) + Name(p.name) + p.type;
  return Record(0x16, body);
}

// Type-definition leaves, each ending with the "j" that closes it.
inline std::string List(const std::string& items) { return B(0x5C) + items + End(); }
inline std::string ProcedureType(const std::string& returnType, uint32_t params) {
  std::string body = B(0x5B) + returnType + Num(params);
  if (params) body += NoType();
  return body + End();
}
// Members: the list of types and the list of names must come first.
inline std::string StructType(uint32_t size, uint32_t members, const std::string& tag) {
  return B(0x5D) + Num(size) + Num(members) + NoType() + NoType() + (tag.empty() ? "" : Str(tag)) + End();
}
inline std::string ArrayType(uint32_t total, const std::string& element) { return B(0x5E) + Num(total) + element + End(); }
inline std::string PointerType(int size, const std::string& target) { return B(0x63) + B(size) + target + End(); }
inline std::string EnumType(const std::string& tag) {
  return B(0x6C) + Num(0) + B(0x5F) + Str(tag) + NoType() + NoType() + Num(0) + End();
}
inline std::string BitFieldType(uint32_t a, uint32_t b, const std::string& name) {
  return B(0x6D) + Num(a) + Num(b) + (name.empty() ? "" : Str(name)) + End();
}

}  // namespace omfwriter
