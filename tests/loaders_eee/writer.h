// Builds small IEEE-695 object files for the loader tests: the record encodings (numbers,
// names, heads), the part table of a module header, and helpers for blocks, variables,
// lines, types and C++ class records. Test code only; it writes exactly the subset of the
// format the loader reads.
// Left out: anything the loader skips (environment and ADX parts stay empty).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace eeewriter {

inline std::string Num(uint32_t v) {
  if (v < 0x80) return std::string(1, static_cast<char>(v));
  std::string out;
  int n = v > 0xFFFFFF ? 4 : v > 0xFFFF ? 3 : v > 0xFF ? 2 : 1;
  out.push_back(static_cast<char>(0x80 + n));
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
inline std::string Num4(uint32_t v) {
  std::string out(1, static_cast<char>(0x84));
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
inline std::string Nums(std::initializer_list<uint32_t> values) {
  std::string out;
  for (uint32_t v : values) out += Num(v);
  return out;
}
inline std::string Id(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
inline std::string B(int byte) { return std::string(1, static_cast<char>(byte)); }

// Data part.
inline std::string Asp(uint32_t section, uint32_t address) { return B(0xE2) + B(0xD0) + Num(section) + Num(address); }
inline std::string Ld(const std::vector<uint8_t>& bytes) {
  return B(0xED) + Num(static_cast<uint32_t>(bytes.size())) + std::string(bytes.begin(), bytes.end());
}
inline std::string Re(uint32_t n) { return B(0xF7) + Num(n); }
inline std::string Asg() { return B(0xE2) + B(0xC7); }

// Section part.
inline std::string St(uint32_t index, const std::string& letters, const std::string& name) {
  std::string out = B(0xE6) + Num(index);
  for (char c : letters) out += B(0xC0 + (c - 'A' + 1));
  return out + Id(name);
}
inline std::string Ass(uint32_t index, uint32_t size) { return B(0xE2) + B(0xCC) + Num(index) + Num(size); }

// External part: a public with its attribute code and value.
inline std::string Public(uint32_t index, const std::string& name, uint32_t code, uint32_t value) {
  return B(0xE8) + Num(index) + Id(name) + B(0xF1) + B(0xC9) + Num(index) + Num(0) + Num(code) + B(0xE2) + B(0xC9) +
         Num(index) + Num(value);
}

// Debug part.
inline std::string Nn(uint32_t index, const std::string& name) { return B(0xF0) + Num(index) + Id(name); }
inline std::string Atn(uint32_t index, uint32_t type, uint32_t n3, std::initializer_list<uint32_t> numbers = {}) {
  return B(0xF1) + B(0xCE) + Num(index) + Num(type) + Num(n3) + Nums(numbers);
}
inline std::string Asn(uint32_t index, uint32_t value) { return B(0xE2) + B(0xCE) + Num(index) + Num(value); }
inline std::string Bb(uint32_t type, const std::string& name) { return B(0xF8) + Num(type) + Num(0) + Id(name); }
inline std::string Be(std::initializer_list<uint32_t> numbers = {}) { return B(0xF9) + Nums(numbers); }
inline std::string Ty(uint32_t index, char letter, const std::string& body) {
  return B(0xF2) + Num(index) + B(0xCE) + Num(static_cast<uint8_t>(letter)) + body;
}
struct Member {
  uint32_t type;
  std::string name;
  uint32_t offset;
};
inline std::string Struct(uint32_t index, char letter, uint32_t size, const std::vector<Member>& members) {
  std::string body = Num(size) + Num(static_cast<uint32_t>(members.size()));
  for (const Member& m : members) body += Num(m.type) + Id(m.name) + Num(m.offset);
  return Ty(index, letter, body);
}
inline std::string Enum(uint32_t index, uint32_t size, const std::vector<std::string>& names) {
  std::string body = Num(size) + Num(static_cast<uint32_t>(names.size()));
  for (const std::string& n : names) body += Id(n);
  return Ty(index, 'E', body);
}
// A function (4) or local block (6, empty name) head with its parameter count.
inline std::string Function(uint32_t type, const std::string& name, uint32_t returnType, uint32_t start, uint32_t params) {
  return Bb(type, name) + Nums({0, returnType, start, params});
}
inline std::string Auto(uint32_t index, const std::string& name, uint32_t type, uint32_t offset) {
  return Nn(index, name) + Atn(index, type, 1, {offset});
}
inline std::string Line(uint32_t line, uint32_t address) { return Atn(0, 0, 7, {line, 0}) + Asn(0, address); }

// C++ class record items.
inline std::string Value(uint32_t v) { return Asn(0, v); }
inline std::string NameItem(const std::string& s) { return Atn(0, 0, 65) + Id(s); }
// ATN 62 category 80 with its items (the count is taken from the list).
inline std::string ClassRecord(const std::vector<std::string>& items) {
  std::string out = Atn(0, 0, 62, {80, static_cast<uint32_t>(items.size())});
  for (const std::string& i : items) out += i;
  return out;
}

// One module: its parts as built by the helpers above.
struct Module {
  std::string name = "test";
  std::string data, section, external, debug, trailer;
};

// The whole file: each module is MB, AD, the eight part offsets, its parts and ME.
inline std::string File(const std::vector<Module>& modules) {
  std::string out;
  for (const Module& m : modules) {
    std::string head = B(0xE0) + Id("68HC16") + Id(m.name) + B(0xEC) + Num(8) + Num(4) + B(0xCD);
    size_t table = 8 * (2 + 1 + 5);
    uint32_t at = static_cast<uint32_t>(out.size() + head.size() + table);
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
