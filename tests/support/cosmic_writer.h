// Builds small Cosmic C object files for the loader tests, in either byte order: the
// 26-byte file header, 40-byte section headers, section contents, the line and function
// table, the low-level symbol table, and a "debug" section with module heads, function
// blocks, 16-byte symbol records, names with their storage class byte and dimension tables.
// Test code only, written from the layouts; it knows nothing of the reader.
// Left out: the header fields the format leaves unused (written as 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cosmicwriter {

// Derivation steps: twelve 2-bit codes in 24 bits, the outermost in the top bits.
inline uint32_t Steps(const std::vector<int>& outermostFirst) {
  uint32_t v = 0;
  for (size_t i = 0; i < outermostFirst.size() && i < 12; ++i)
    v |= static_cast<uint32_t>(outermostFirst[i] & 3) << (22 - 2 * i);
  return v;
}
inline constexpr int kPointer = 1, kArray = 3;

class Bytes {
 public:
  explicit Bytes(bool little) : little_(little) {}
  std::vector<uint8_t> data;
  uint32_t Here() const { return static_cast<uint32_t>(data.size()); }
  void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    if (little_) {
      U8(v & 0xFF);
      U8(v >> 8 & 0xFF);
    } else {
      U8(v >> 8 & 0xFF);
      U8(v & 0xFF);
    }
  }
  void U32(uint32_t v) {
    if (little_) {
      U16(v & 0xFFFF);
      U16(v >> 16);
    } else {
      U16(v >> 16);
      U16(v & 0xFFFF);
    }
  }
  void Str(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
  void Patch32(uint32_t at, uint32_t v) {
    Bytes b(little_);
    b.U32(v);
    for (int i = 0; i < 4; ++i) data[at + static_cast<uint32_t>(i)] = b.data[static_cast<size_t>(i)];
  }

 private:
  bool little_;
};

// The debug section: texts, dimension tables, module heads and function blocks.
class Debug {
 public:
  explicit Debug(bool little) : b(little) { b.U32(0); }  // offset 0 names nothing
  // A name followed by its storage class byte.
  uint32_t Name(const std::string& name, int storage) {
    const uint32_t at = b.Here();
    b.Str(name);
    b.U8(0);
    b.U8(static_cast<uint32_t>(storage));
    return at;
  }
  uint32_t Text(const std::string& text) {
    const uint32_t at = b.Here();
    b.Str(text);
    b.U8(0);
    return at;
  }
  uint32_t Dims(const std::vector<uint32_t>& values) {
    const uint32_t at = b.Here();
    for (uint32_t v : values) b.U32(v);
    return at;
  }
  struct Sym {
    std::string name;
    int storage;
    uint32_t value;
    int base;
    uint32_t steps = 0;
    std::vector<uint32_t> dims = {};
  };
  // A run of records ended by a record with name offset 0; returns its offset.
  uint32_t Run(const std::vector<Sym>& symbols) {
    std::vector<uint32_t> names, dims;
    for (const Sym& s : symbols) {
      names.push_back(Name(s.name, s.storage));
      dims.push_back(s.dims.empty() ? 0 : Dims(s.dims));
    }
    const uint32_t at = b.Here();
    for (size_t i = 0; i < symbols.size(); ++i) Record(names[i], symbols[i].value, symbols[i].base, symbols[i].steps, dims[i]);
    Record(0, 0, 0, 0, 0);
    return at;
  }
  void Record(uint32_t nameOffset, uint32_t value, int base, uint32_t steps, uint32_t dims) {
    b.U32(nameOffset);
    b.U32(value);
    b.U8(static_cast<uint32_t>(base));
    b.U8(steps >> 16 & 0xFF);
    b.U8(steps >> 8 & 0xFF);
    b.U8(steps & 0xFF);
    b.U32(dims);
  }
  struct Function {
    std::string name;
    std::vector<Sym> symbols;
  };
  // A module head (name offset, first function block) with its module-level records and
  // its function blocks; returns the head's offset (the line table names it).
  uint32_t Module(const std::string& name, const std::vector<Sym>& statics, const std::vector<Function>& functions) {
    const uint32_t nameAt = Text(name);
    std::vector<uint32_t> functionNames;
    for (const Function& f : functions) functionNames.push_back(Text(f.name));
    // Symbol names and dimension tables of the blocks go before the heads.
    const uint32_t head = b.Here();
    b.U32(nameAt);
    b.U32(0);
    RunInline(statics);
    uint32_t previousNext = head + 4;
    for (size_t i = 0; i < functions.size(); ++i) {
      const uint32_t block = b.Here();
      b.Patch32(previousNext, block);
      b.U32(functionNames[i]);
      b.U32(0);
      previousNext = block + 4;
      RunInline(functions[i].symbols);
    }
    return head;
  }
  Bytes b;

 private:
  // Records right here; their names and tables go behind the section's current end and are
  // patched in afterwards.
  void RunInline(const std::vector<Sym>& symbols) {
    const uint32_t at = b.Here();
    for (size_t i = 0; i <= symbols.size(); ++i) Record(0, 0, 0, 0, 0);
    for (size_t i = 0; i < symbols.size(); ++i) {
      const Sym& s = symbols[i];
      const uint32_t name = Name(s.name, s.storage);
      const uint32_t dims = s.dims.empty() ? 0 : Dims(s.dims);
      const uint32_t base = at + static_cast<uint32_t>(16 * i);
      b.Patch32(base, name);
      b.Patch32(base + 4, s.value);
      b.data[base + 8] = static_cast<uint8_t>(s.base);
      b.data[base + 9] = static_cast<uint8_t>(s.steps >> 16);
      b.data[base + 10] = static_cast<uint8_t>(s.steps >> 8);
      b.data[base + 11] = static_cast<uint8_t>(s.steps);
      b.Patch32(base + 12, dims);
    }
  }
};

struct Section {
  std::string name;
  uint32_t load = 0, link = 0;
  std::vector<uint8_t> data;
};
struct LineEntry {
  uint16_t address;
  int kind;
  int section;
  std::string text;
};
struct LowSymbol {
  uint16_t value;
  int section;
  std::string name;
};

struct File {
  bool little = false;
  std::vector<Section> sections;
  std::vector<LineEntry> lines;
  std::vector<LowSymbol> low;
  int lineCountDelta = 0;

  std::string Build() const {
    Bytes out(little);
    const uint32_t headers = 26 + 40 * static_cast<uint32_t>(sections.size());
    uint32_t at = headers;
    std::vector<uint32_t> positions;
    for (const Section& s : sections) {
      positions.push_back(s.data.empty() ? 0 : at);
      at += static_cast<uint32_t>(s.data.size());
    }
    const uint32_t linePosition = at;
    Bytes table(little);
    for (const LineEntry& l : lines) {
      table.U16(l.address);
      table.U8(static_cast<uint32_t>(l.kind));
      table.U8(static_cast<uint32_t>(l.section));
      table.U8(static_cast<uint32_t>(l.text.size()));
      table.Str(l.text);
    }
    const uint32_t lowPosition = linePosition + table.Here();
    Bytes lowTable(little);
    for (const LowSymbol& s : low) {
      lowTable.U16(s.value);
      lowTable.U8(0);
      lowTable.U8(static_cast<uint32_t>(s.section));
      lowTable.U8(static_cast<uint32_t>(s.name.size()));
      lowTable.Str(s.name);
    }
    out.U8(0xC3);
    out.U8(little ? 0x20 : 0x00);
    out.U16(0);
    out.U16(static_cast<uint32_t>(sections.size()));
    out.U16(0);
    out.U16(static_cast<uint32_t>(static_cast<int>(lines.size()) + lineCountDelta));
    out.U32(0);
    out.U32(linePosition);
    out.U32(low.empty() ? 0 : lowPosition);
    out.U32(lowTable.Here());
    for (size_t i = 0; i < sections.size(); ++i) {
      const Section& s = sections[i];
      out.U16(0);
      std::string name = s.name;
      name.resize(14, '\0');
      out.Str(name);
      out.U32(s.load);
      out.U32(s.link);
      out.U32(positions[i]);
      out.U32(static_cast<uint32_t>(s.data.size()));
      out.U32(0);
      out.U32(0);
    }
    for (const Section& s : sections) out.data.insert(out.data.end(), s.data.begin(), s.data.end());
    out.data.insert(out.data.end(), table.data.begin(), table.data.end());
    out.data.insert(out.data.end(), lowTable.data.begin(), lowTable.data.end());
    return std::string(out.data.begin(), out.data.end());
  }
};

}  // namespace cosmicwriter
