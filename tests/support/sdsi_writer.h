// Builds small SDSI object files for the loader tests, in any of the byte orders the
// byte-order word names: the 68-byte header, the two skipped tables, section entries, data
// records with their contents, and the symbol table of records (16-byte head, name,
// extra values). Records are added in file order; each add returns the record's file
// position, which type references and argument-list offsets use.
// Test code only, written from the layouts; it knows nothing of the reader.
// Left out: the header fields the format leaves unused (written as 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sdsiwriter {

// Type words.
inline constexpr uint16_t kVoid = 1, kChar = 2, kShort = 3, kInt = 4, kLong = 5, kStructType = 9, kUnionType = 10,
                          kBitFieldType = 11, kEnumType = 12, kUnsigned = 0x20;
inline constexpr uint16_t First(int d) { return static_cast<uint16_t>((d & 7) << 8); }
inline constexpr uint16_t Second(int d) { return static_cast<uint16_t>((d & 7) << 11); }
inline constexpr int kFunctionOf = 2, kArrayOf = 3, kPointerTo = 4;

struct Rec {
  int type = 0;
  uint32_t a = 0;
  uint16_t line = 0;
  uint16_t typeWord = 0;
  uint32_t b = 0;
  std::string name;
  bool named = true;
  std::vector<uint32_t> extra = {};
  int extraCount = -1;  // overrides the count written (damaged files)
};

class Sdsi {
 public:
  // order: the byte-order word; swappedMagic: the magic is stored so that it reads 0xCDAB.
  Sdsi(uint16_t order, bool swappedMagic) : order_(order), swappedMagic_(swappedMagic) {}

  uint8_t table1 = 1, table2 = 2;
  uint8_t sizeInt = 2, sizePointer = 2;
  uint16_t checked[3] = {0, 3, 0};  // the fields at 8, 10 and 12
  std::vector<uint32_t> sections;   // start addresses
  struct Data {
    uint8_t section;
    std::vector<uint8_t> bytes;
  };
  std::vector<Data> data;  // fix these before adding records

  uint32_t Add(const Rec& r) {
    const uint32_t at = SymbolBase() + static_cast<uint32_t>(symbols_.size());
    Put(symbols_, r);
    records_.push_back(at);
    return at;
  }
  // Sets value B of the record at position at (for offsets known only later).
  void SetB(uint32_t at, uint32_t b) {
    const size_t o = at - SymbolBase() + 12;
    std::string v = U32(b);
    for (int i = 0; i < 4; ++i) symbols_[o + static_cast<size_t>(i)] = v[static_cast<size_t>(i)];
  }
  uint32_t SymbolBase() const {
    return 68 + 24u * table1 + 20u * table2 + 28u * static_cast<uint32_t>(sections.size()) +
           16u * static_cast<uint32_t>(data.size());
  }
  uint32_t SymbolEnd() const { return SymbolBase() + static_cast<uint32_t>(symbols_.size()); }

  std::string Build() const {
    std::string h(68, '\0');
    if (swappedMagic_) {
      h[0] = '\xAB', h[1] = '\xCD';
      h[2] = static_cast<char>(order_ >> 8), h[3] = static_cast<char>(order_ & 0xFF);
    } else {
      h[0] = '\xCD', h[1] = '\xAB';
      h[2] = static_cast<char>(order_ & 0xFF), h[3] = static_cast<char>(order_ >> 8);
    }
    Set(h, 8, U16(checked[0]));
    Set(h, 10, U16(checked[1]));
    Set(h, 12, U16(checked[2]));
    Set(h, 14, U16(static_cast<uint16_t>(data.size())));
    h[16] = static_cast<char>(table1);
    h[17] = static_cast<char>(table2);
    h[18] = static_cast<char>(sections.size());
    h[20] = 1, h[21] = 2, h[22] = static_cast<char>(sizeInt), h[23] = 4, h[24] = 4, h[25] = 8;
    h[28] = static_cast<char>(sizePointer);
    const uint32_t dataPosition = SymbolEnd();
    Set(h, 40, U32(dataPosition));
    Set(h, 48, U32(SymbolBase()));
    Set(h, 52, U32(static_cast<uint32_t>(symbols_.size())));
    std::string out = h + std::string(24u * table1 + 20u * table2, '\x5A');
    for (uint32_t start : sections) {
      std::string e(28, '\0');
      Set(e, 4, U32(start));
      Set(e, 8, U32(0x1234));
      out += e;
    }
    std::string contents;
    for (const Data& d : data) {
      std::string e(16, '\0');
      e[0] = static_cast<char>(d.section);
      Set(e, 4, U32(static_cast<uint32_t>(contents.size())));
      Set(e, 12, U32(static_cast<uint32_t>(d.bytes.size())));
      out += e;
      contents.append(d.bytes.begin(), d.bytes.end());
    }
    return out + symbols_ + contents;
  }

 private:
  bool Swap16() const { return !(order_ == 0x0100 || order_ == 0x0400); }
  bool LowFirst() const { return order_ == 0x0100 || order_ == 0x0300; }
  std::string U16(uint16_t v) const {
    std::string s(2, '\0');
    s[Swap16() ? 0 : 1] = static_cast<char>(v >> 8);
    s[Swap16() ? 1 : 0] = static_cast<char>(v & 0xFF);
    return s;
  }
  std::string U32(uint32_t v) const {
    const std::string lo = U16(static_cast<uint16_t>(v)), hi = U16(static_cast<uint16_t>(v >> 16));
    return LowFirst() ? lo + hi : hi + lo;
  }
  static void Set(std::string& s, size_t at, const std::string& v) { s.replace(at, v.size(), v); }
  void Put(std::string& out, const Rec& r) const {
    std::string head(16, '\0');
    head[0] = static_cast<char>(r.type);
    head[2] = static_cast<char>(r.extraCount >= 0 ? r.extraCount : static_cast<int>(r.extra.size()));
    head[3] = r.named ? 1 : 0;
    Set(head, 4, U32(r.a));
    Set(head, 8, U16(r.line));
    Set(head, 10, U16(r.typeWord));
    Set(head, 12, U32(r.b));
    out += head;
    if (r.named) out += r.name + std::string(1, '\0');
    for (uint32_t v : r.extra) out += U32(v);
  }

  uint16_t order_;
  bool swappedMagic_;
  std::string symbols_;
  std::vector<uint32_t> records_;
};

}  // namespace sdsiwriter
