// Builds small linked COFF object files for the loader tests and benchmarks, in either byte
// order: the 20-byte file header, an optional header, 40-byte section headers, section
// contents, 6-byte line entries, the 18-byte symbol records of both dialects (the standard
// layout with auxiliary entries, and the Introl records with their tags), and the string
// table with its leading length word.
// Test code only, written from the published layouts; it knows nothing of the reader.
// Left out: relocation entries (a section only claims to have them).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace coffwriter {

inline constexpr uint16_t kIntrol = 0x0181, kStandard = 0x0150, kStandard2 = 0x032B, kFileLines = 0x0330;

// Storage classes and derivation codes of the standard dialect.
inline constexpr int kAuto = 1, kExternal = 2, kStatic = 3, kRegister = 4, kMemberOfStruct = 8, kArgument = 9,
                     kStructTag = 10, kMemberOfUnion = 11, kUnionTag = 12, kTypedef = 13, kEnumTag = 15,
                     kEnumerator = 16, kRegisterParam = 17, kBitField = 18, kBlock = 100, kFunction = 101,
                     kEndOfStruct = 102, kFile = 103, kAlias = 105, kHidden = 106;
inline constexpr uint16_t kChar = 2, kShort = 3, kInt = 4, kLong = 5, kStruct = 8, kEnum = 10, kUnsignedInt = 14;
inline constexpr uint16_t Pointer(uint16_t basic) { return static_cast<uint16_t>(basic | 1 << 4); }
inline constexpr uint16_t FunctionOf(uint16_t basic) { return static_cast<uint16_t>(basic | 2 << 4); }
inline constexpr uint16_t ArrayOf(uint16_t basic) { return static_cast<uint16_t>(basic | 3 << 4); }

using Raw = std::array<uint8_t, 18>;

class Coff {
 public:
  Coff(uint16_t magic, bool bigEndian) : magic_(magic), big_(bigEndian) {}

  struct Line {
    uint32_t addressOrIndex;
    uint16_t line;
  };
  struct Section {
    std::string name;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    uint32_t flags = 0x20;
    std::vector<Line> lines;
    uint16_t relocationCount = 0;
    bool noRawPointer = false;  // raw-data offset 0
  };

  std::vector<Section> sections;
  std::string optional;  // the optional header's bytes

  // Puts a string into the table; returns its offset (counted from the table's start).
  uint32_t String(const std::string& s) {
    const uint32_t at = 4 + static_cast<uint32_t>(strings_.size());
    strings_ += s;
    strings_.push_back('\0');
    return at;
  }

  // A standard symbol record; names of more than 8 characters go to the string table.
  // Returns its record number.
  uint32_t Symbol(const std::string& name, uint32_t value, uint16_t type, int storage, const Raw* aux = nullptr,
                  int16_t section = 1) {
    Raw r{};
    if (name.size() > 8) {
      Put32(r.data() + 4, String(name));
    } else {
      for (size_t i = 0; i < name.size(); ++i) r[i] = static_cast<uint8_t>(name[i]);
    }
    Put32(r.data() + 8, value);
    Put16(r.data() + 12, static_cast<uint16_t>(section));
    Put16(r.data() + 14, type);
    r[16] = static_cast<uint8_t>(storage);
    r[17] = aux ? 1 : 0;
    return Add(r, aux);
  }
  uint32_t Symbol(const std::string& name, uint32_t value, uint16_t type, int storage, const Raw& aux,
                  int16_t section = 1) {
    return Symbol(name, value, type, storage, &aux, section);
  }
  // A record with a chosen number of auxiliary entries that follow it (all empty).
  uint32_t SymbolWithAuxCount(const std::string& name, int storage, int auxCount) {
    Raw r{};
    for (size_t i = 0; i < name.size() && i < 8; ++i) r[i] = static_cast<uint8_t>(name[i]);
    r[16] = static_cast<uint8_t>(storage);
    r[17] = static_cast<uint8_t>(auxCount);
    const uint32_t n = Add(r, nullptr);
    for (int i = 0; i < auxCount; ++i) records_.push_back(Raw{});
    return n;
  }
  // An Introl record: name offset, value, type index, second index, tag, flags.
  uint32_t Introl(const std::string& name, uint32_t value, uint32_t type, uint32_t second, int tag, int flags) {
    Raw r{};
    Put32(r.data(), String(name));
    Put32(r.data() + 4, value);
    Put32(r.data() + 8, type);
    Put32(r.data() + 12, second);
    r[16] = static_cast<uint8_t>(tag);
    r[17] = static_cast<uint8_t>(flags);
    return Add(r, nullptr);
  }
  // A raw 18-byte record as it stands (for names with chosen string offsets).
  uint32_t RawRecord(const Raw& r) { return Add(r, nullptr); }
  uint32_t NextRecord() const { return static_cast<uint32_t>(records_.size()); }

  // Auxiliary entries of the standard dialect.
  Raw AuxTag(uint32_t tagIndex, uint16_t size = 0) const {
    Raw a{};
    Put32(a.data(), tagIndex);
    Put16(a.data() + 6, size);
    return a;
  }
  Raw AuxFunction(uint32_t tagIndex, uint32_t functionSize) const {
    Raw a{};
    Put32(a.data(), tagIndex);
    Put32(a.data() + 4, functionSize);
    return a;
  }
  Raw AuxArray(uint32_t tagIndex, std::array<uint16_t, 4> dimensions) const {
    Raw a{};
    Put32(a.data(), tagIndex);
    for (int i = 0; i < 4; ++i) Put16(a.data() + 8 + 2 * i, dimensions[i]);
    return a;
  }
  Raw AuxLine(uint16_t line) const {
    Raw a{};
    Put16(a.data() + 4, line);
    return a;
  }
  static Raw AuxFile(const std::string& name) {
    Raw a{};
    for (size_t i = 0; i < name.size() && i < 18; ++i) a[i] = static_cast<uint8_t>(name[i]);
    return a;
  }

  // Overrides for damaged files.
  int64_t symbolCountOverride = -1;
  int64_t symbolTableOverride = -1;

  std::string Build() const {
    std::string out;
    const uint32_t headers = 20 + static_cast<uint32_t>(optional.size() + 40 * sections.size());
    std::vector<uint32_t> raw(sections.size()), lines(sections.size());
    uint32_t at = headers;
    for (size_t i = 0; i < sections.size(); ++i) {
      raw[i] = sections[i].noRawPointer ? 0 : at;
      at += static_cast<uint32_t>(sections[i].data.size());
    }
    for (size_t i = 0; i < sections.size(); ++i) {
      lines[i] = sections[i].lines.empty() ? 0 : at;
      at += static_cast<uint32_t>(6 * sections[i].lines.size());
    }
    const uint32_t symbolTable = records_.empty() ? 0 : at;
    std::string h(20, '\0');
    Put16(h, 0, magic_);
    Put16(h, 2, static_cast<uint16_t>(sections.size()));
    Put32(h, 4, 0x12345678);
    Put32(h, 8, symbolTableOverride >= 0 ? static_cast<uint32_t>(symbolTableOverride) : symbolTable);
    Put32(h, 12, symbolCountOverride >= 0 ? static_cast<uint32_t>(symbolCountOverride)
                                          : static_cast<uint32_t>(records_.size()));
    Put16(h, 16, static_cast<uint16_t>(optional.size()));
    Put16(h, 18, 0);
    out += h + optional;
    for (size_t i = 0; i < sections.size(); ++i) {
      const Section& s = sections[i];
      std::string sh(40, '\0');
      for (size_t k = 0; k < s.name.size() && k < 8; ++k) sh[k] = s.name[k];
      Put32(sh, 8, s.address);
      Put32(sh, 12, s.address);
      Put32(sh, 16, static_cast<uint32_t>(s.data.size()));
      Put32(sh, 20, raw[i]);
      Put32(sh, 24, 0);
      Put32(sh, 28, lines[i]);
      Put16(sh, 32, s.relocationCount);
      Put16(sh, 34, static_cast<uint16_t>(s.lines.size()));
      Put32(sh, 36, s.flags);
      out += sh;
    }
    for (const Section& s : sections) out.append(s.data.begin(), s.data.end());
    for (const Section& s : sections)
      for (const Line& l : s.lines) {
        std::string e(6, '\0');
        Put32(e, 0, l.addressOrIndex);
        Put16(e, 4, l.line);
        out += e;
      }
    for (const Raw& r : records_) out.append(r.begin(), r.end());
    std::string length(4, '\0');
    Put32(length, 0, static_cast<uint32_t>(4 + strings_.size()));
    out += length + strings_;
    return out;
  }

 private:
  uint32_t Add(const Raw& r, const Raw* aux) {
    const uint32_t n = static_cast<uint32_t>(records_.size());
    records_.push_back(r);
    if (aux) records_.push_back(*aux);
    return n;
  }
  void Put16(uint8_t* p, uint16_t v) const {
    p[big_ ? 0 : 1] = static_cast<uint8_t>(v >> 8);
    p[big_ ? 1 : 0] = static_cast<uint8_t>(v);
  }
  void Put32(uint8_t* p, uint32_t v) const {
    Put16(p + (big_ ? 0 : 2), static_cast<uint16_t>(v >> 16));
    Put16(p + (big_ ? 2 : 0), static_cast<uint16_t>(v));
  }
  void Put16(std::string& s, size_t at, uint16_t v) const { Put16(reinterpret_cast<uint8_t*>(&s[at]), v); }
  void Put32(std::string& s, size_t at, uint32_t v) const { Put32(reinterpret_cast<uint8_t*>(&s[at]), v); }

  uint16_t magic_;
  bool big_;
  std::vector<Raw> records_;
  std::string strings_;
};

}  // namespace coffwriter
