// Builds IEEE-695 object files for the loader tests and benchmarks, record by record, in the
// layouts a conforming compiler and linker write (the byte examples of the shared notes on the
// debug records): numbers and names, NN and TY records with the TY name index, member and
// enumerator lists that carry no count, the field order of every type letter, block heads
// with their own fields (BB4/BB6 without a parameter count), variables, lines, the linker's
// NI/ATI/ASI publics, and the module head with its part table. Test code only.
// Left out: the environment and AD extension parts (empty), relocatable data, and anything a
// producer writes that no test needs. C++ class records follow the design's item layout.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace eeewriter {

// ---------------------------------------------------------------- encodings
// A number: 00-7F is the value; 8n is followed by n big-endian bytes.
inline std::string Num(uint32_t v) {
  if (v < 0x80) return std::string(1, static_cast<char>(v));
  std::string out;
  int n = v > 0xFFFFFF ? 4 : v > 0xFFFF ? 3 : v > 0xFF ? 2 : 1;
  out.push_back(static_cast<char>(0x80 + n));
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
// A negative value is written as its 32-bit two's complement in four bytes (-2 = 84 FF FF FF FE).
inline std::string Signed(int32_t v) {
  if (v >= 0) return Num(static_cast<uint32_t>(v));
  const auto u = static_cast<uint32_t>(v);
  std::string out(1, static_cast<char>(0x84));
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  return out;
}
inline std::string Num4(uint32_t v) {
  std::string out(1, static_cast<char>(0x84));
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
inline std::string Nums(std::initializer_list<int64_t> values) {
  std::string out;
  for (int64_t v : values) out += v < 0 ? Signed(static_cast<int32_t>(v)) : Num(static_cast<uint32_t>(v));
  return out;
}
// A name: a length byte then the characters; the empty name is the single byte 00.
inline std::string Id(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
inline std::string B(int byte) { return std::string(1, static_cast<char>(byte)); }

// Predefined type indexes (68HC16 sizes).
inline constexpr uint32_t kUnknown = 0, kVoid = 1, kChar = 2, kUChar = 3, kShort = 4, kUShort = 5, kLong = 6,
                          kULong = 7, kFloat = 10, kDouble = 11, kCode = 15;
inline constexpr uint32_t PointerTo(uint32_t predefined) { return 32 + predefined; }

// ------------------------------------------------------------------ NN / TY
inline std::string Nn(uint32_t nameIndex, const std::string& name) { return B(0xF0) + Num(nameIndex) + Id(name); }
// F2 type-index CE name-index type-code fields.
inline std::string Ty(uint32_t typeIndex, uint32_t nameIndex, char code, const std::string& fields) {
  return B(0xF2) + Num(typeIndex) + B(0xCE) + Num(nameIndex) + Num(static_cast<uint8_t>(code)) + fields;
}
// An NN naming the type, then the TY it names.
inline std::string NamedTy(uint32_t typeIndex, uint32_t nameIndex, const std::string& name, char code,
                           const std::string& fields) {
  return Nn(nameIndex, name) + Ty(typeIndex, nameIndex, code, fields);
}

struct Member {
  std::string name;
  uint32_t type;
  uint32_t offset;  // bytes, or the bit offset when the member's type is a 'g' record
};
// 'S' / 'U': size, then name, type index, offset per member; no count.
inline std::string Members(uint32_t size, const std::vector<Member>& members) {
  std::string body = Num(size);
  for (const Member& m : members) body += Id(m.name) + Num(m.type) + Num(m.offset);
  return body;
}
// 'g': signed flag, width, base type (left out when base is 0, as some files do).
inline std::string BitField(bool isSigned, uint32_t width, uint32_t base) {
  return Num(isSigned ? 1 : 0) + Num(width) + (base ? Num(base) : std::string());
}
struct BitMember {
  std::string name;
  uint32_t type;
  uint32_t bitOffset, bitSize;
};
// 'G': size, then name, type index, bit offset, bit size per member.
inline std::string GMembers(uint32_t size, const std::vector<BitMember>& members) {
  std::string body = Num(size);
  for (const BitMember& m : members) body += Id(m.name) + Num(m.type) + Num(m.bitOffset) + Num(m.bitSize);
  return body;
}
struct Enumerator {
  std::string name;
  int32_t value;
};
// 'N': an empty first name carrying the size (size 0 leaves that pair out), then name, value.
inline std::string Enumerators(uint32_t size, const std::vector<Enumerator>& values) {
  std::string body = size ? Id("") + Num(size) : std::string();
  for (const Enumerator& e : values) body += Id(e.name) + Signed(e.value);
  return body;
}
// 'E': size, then the names.
inline std::string SimpleEnumerators(uint32_t size, const std::vector<std::string>& names) {
  std::string body = Num(size);
  for (const std::string& n : names) body += Id(n);
  return body;
}
// 'R': low, high, signed flag, size in bytes.
inline std::string Subrange(int32_t low, int32_t high, bool isSigned, uint32_t size) {
  return Signed(low) + Signed(high) + Num(isSigned ? 1 : 0) + Num(size);
}
// 'x': attribute, frame type, push mask, return type, argument count, argument types, level.
// Unknown arguments: count -1 and no types.
inline std::string Procedure(uint32_t returnType, const std::vector<uint32_t>& args, bool argsKnown = true) {
  std::string body = Nums({0, 0, 0}) + Num(returnType);
  if (!argsKnown) return body + Signed(-1) + Num(0);
  body += Num(static_cast<uint32_t>(args.size()));
  for (uint32_t a : args) body += Num(a);
  return body + Num(0);
}

// -------------------------------------------------------------- block heads
// F8 kind size name ...; the size is 0 (unknown).
inline std::string BbHead(uint32_t kind, const std::string& name) { return B(0xF8) + Num(kind) + Num(0) + Id(name); }
inline std::string Bb1(const std::string& module) { return BbHead(1, module); }
inline std::string Bb2() { return BbHead(2, ""); }
inline std::string Bb3(const std::string& module) { return BbHead(3, module); }
// BB4 / BB6: stack space, type index, start address (no parameter count).
inline std::string Bb4(const std::string& name, uint32_t typeIndex, uint32_t start, uint32_t stack = 0) {
  return BbHead(4, name) + Num(stack) + Num(typeIndex) + Num(start);
}
inline std::string Bb6(const std::string& name, uint32_t typeIndex, uint32_t start, uint32_t stack = 0) {
  return BbHead(6, name) + Num(stack) + Num(typeIndex) + Num(start);
}
// An unnamed BB6: a nested block.
inline std::string Block(uint32_t start) { return Bb6("", 0, start); }
inline std::string Bb5(const std::string& file, std::initializer_list<int64_t> date = {}) {
  return BbHead(5, file) + Nums(date);
}
inline std::string Bb10(const std::string& module, const std::string& objectFile, uint32_t tool,
                        const std::string& version, std::initializer_list<int64_t> date) {
  return BbHead(10, module) + Id(objectFile) + Num(tool) + Id(version) + Nums(date);
}
inline std::string Bb11(uint32_t sectionType, uint32_t sectionIndex, uint32_t start) {
  return BbHead(11, "") + Num(sectionType) + Num(sectionIndex) + Num(start);
}
inline std::string Be() { return B(0xF9); }
// BE of BB4/BB6 with the last byte, of BB11 with the section size.
inline std::string Be(uint32_t value) { return B(0xF9) + Num(value); }

// ------------------------------------------------------------ variables
// F1 CE name-index type-index n3 fields.
inline std::string Atn(uint32_t nameIndex, uint32_t typeIndex, uint32_t n3, std::initializer_list<int64_t> fields = {}) {
  return B(0xF1) + B(0xCE) + Num(nameIndex) + Num(typeIndex) + Num(n3) + Nums(fields);
}
inline std::string Asn(uint32_t nameIndex, uint32_t value) { return B(0xE2) + B(0xCE) + Num(nameIndex) + Num(value); }
inline std::string Auto(uint32_t ni, const std::string& name, uint32_t type, int32_t frameOffset) {
  return Nn(ni, name) + Atn(ni, type, 1, {frameOffset});
}
inline std::string Register(uint32_t ni, const std::string& name, uint32_t type, uint32_t reg) {
  return Nn(ni, name) + Atn(ni, type, 2, {reg});
}
inline std::string Static(uint32_t ni, const std::string& name, uint32_t type, uint32_t address) {
  return Nn(ni, name) + Atn(ni, type, 3) + Asn(ni, address);
}
inline std::string Global(uint32_t ni, const std::string& name, uint32_t type, uint32_t address) {
  return Nn(ni, name) + Atn(ni, type, 8) + Asn(ni, address);
}
// A line entry through an NN (written once with an empty name) that serves every line.
inline std::string Line(uint32_t ni, uint32_t line, uint32_t address, uint32_t column = 0) {
  return Atn(ni, 0, 7, {line, column}) + Asn(ni, address);
}

// -------------------------------------------------------- external part
// NI, ATI (type index, attribute definition, an element count for 19), ASI.
inline std::string Public(uint32_t ni, const std::string& name, uint32_t typeIndex, uint32_t value,
                          uint32_t attribute = 19) {
  std::string out = B(0xE8) + Num(ni) + Id(name) + B(0xF1) + B(0xC9) + Num(ni) + Num(typeIndex) + Num(attribute);
  if (attribute == 19) out += Num(1);
  return out + B(0xE2) + B(0xC9) + Num(ni) + Num(value);
}

// ------------------------------------------------------------ data part
inline std::string Sb(uint32_t section) { return B(0xE5) + Num(section); }
inline std::string Asp(uint32_t section, uint32_t address) { return B(0xE2) + B(0xD0) + Num(section) + Num(address); }
inline std::string Ld(const std::vector<uint8_t>& bytes) {
  return B(0xED) + Num(static_cast<uint32_t>(bytes.size())) + std::string(bytes.begin(), bytes.end());
}
inline std::string Re(uint32_t n) { return B(0xF7) + Num(n); }
inline std::string Asg() { return B(0xE2) + B(0xC7); }
// Code at an address of section 1.
inline std::string Code(uint32_t address, const std::vector<uint8_t>& bytes) { return Sb(1) + Asp(1, address) + Ld(bytes); }

// --------------------------------------------------------- section part
inline std::string St(uint32_t index, const std::string& letters, const std::string& name) {
  std::string out = B(0xE6) + Num(index);
  for (char c : letters) out += B(0xC0 + (c - 'A' + 1));
  return out + Id(name);
}
inline std::string Ass(uint32_t index, uint32_t size) { return B(0xE2) + B(0xD3) + Num(index) + Num(size); }

// ------------------------------------------------ C++ class records
// ATN 62, category 80, with its items (value items are ASN, name items ATN 65).
inline std::string Value(uint32_t v) { return Asn(0, v); }
inline std::string NameItem(const std::string& s) { return Atn(0, 0, 65) + Id(s); }
inline std::string ClassRecord(const std::vector<std::string>& items) {
  std::string out = Atn(0, 0, 62, {80, static_cast<int64_t>(items.size())});
  for (const std::string& i : items) out += i;
  return out;
}

// ----------------------------------------------------------- the module
struct Module {
  std::string processor = "68HC16";
  std::string name = "test";
  std::string data, section, external, debug, trailer;
};

// MB processor module, AD 8 bits per unit, 4 units in an address, MSB first, the eight part
// offsets (ASW0-7: AD extension, environment, section, external, debug, data, trailer,
// module end), the parts, and ME. Modules follow each other.
inline std::string File(const std::vector<Module>& modules) {
  std::string out;
  for (const Module& m : modules) {
    std::string head = B(0xE0) + Id(m.processor) + Id(m.name) + B(0xEC) + Num(8) + Num(4) + B(0xCD);
    const size_t table = 8 * (2 + 1 + 5);
    const uint32_t at = static_cast<uint32_t>(out.size() + head.size() + table);
    uint32_t offsets[8] = {};
    std::string body;
    const std::string* parts[7] = {nullptr, nullptr, &m.section, &m.external, &m.debug, &m.data, &m.trailer};
    for (int i = 2; i < 7; ++i) {
      if (parts[i]->empty()) continue;
      offsets[i] = at + static_cast<uint32_t>(body.size());
      body += *parts[i];
    }
    offsets[7] = at + static_cast<uint32_t>(body.size());
    body += B(0xE1);
    for (int i = 0; i < 8; ++i) head += B(0xE2) + B(0xD7) + Num(static_cast<uint32_t>(i)) + Num4(offsets[i]);
    out += head + body;
  }
  return out;
}

}  // namespace eeewriter
