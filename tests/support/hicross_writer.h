// A writer of small HI-CROSS programs for the plug-in's tests: the absolute file (header,
// code records, unit object lists, type-size record, directory), one object file per unit
// (header, structure record, procedure debug records, directory with source files and
// objects), and helpers for C sources and source positions.
//
// Layout choices where the file description leaves a field open (they match what the
// plug-in documents): fixed big-endian words and longs only in headers and code records
// and for the directory word; every other count, position and size is a number; a
// reference list is a count and that many numbers; a type string is a name and a number;
// object indexes count from 0 in the object file's list; source positions count from 1.
// Numbers inside type strings set bit 6 in their continuation bytes, so that no byte of a
// type string is 0.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace hicross {

struct Out {
  std::vector<uint8_t> b;
  size_t Pos() const { return b.size(); }
  void Byte(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void Word(uint32_t v) {
    Byte(static_cast<int>(v >> 8));
    Byte(static_cast<int>(v));
  }
  void Long(uint32_t v) {
    Word(v >> 16);
    Word(v & 0xFFFF);
  }
  // 7 value bits per continuation byte, least significant first; the final byte has
  // bit 7 set, the sign in bit 6 and the last 6 value bits.
  void Num(int64_t v) {
    uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
    while (m >= 64) {
      Byte(static_cast<int>(m & 0x7F));
      m >>= 7;
    }
    Byte(static_cast<int>(0x80 | (v < 0 ? 0x40 : 0) | m));
  }
  void Name(const std::string& s) {
    for (char c : s) Byte(static_cast<uint8_t>(c));
    Byte(0);
  }
  void Raw(const std::vector<uint8_t>& bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }
  void Tag(char c) { Byte(static_cast<uint8_t>(c)); }
  std::string Text() const { return std::string(b.begin(), b.end()); }
};

// A type number inside a type string: 6 value bits a byte, bit 7 on the final byte.
inline std::string TypeNumber(int32_t v) {
  std::string s;
  uint32_t m = static_cast<uint32_t>(v < 0 ? -v : v);
  while (m >= 64) {
    s += static_cast<char>(0x40 | (m & 0x3F));
    m >>= 6;
  }
  s += static_cast<char>(0x80 | (v < 0 ? 0x40 : 0) | m);
  return s;
}
inline std::string Array(int32_t count, int32_t elementSize, const std::string& element) {
  return "[" + TypeNumber(count) + TypeNumber(0) + TypeNumber(elementSize) + element;
}
inline std::string StructRef(int32_t index, const std::string& name = "") {
  return (name.empty() ? "" : "/" + name + "/") + "X" + TypeNumber(index);
}

struct Member {
  std::string name;
  char kind = 'F';  // 'F' field, 'B' bit field
  int32_t offset = 0, size = 2, width = 0, bit = 0;
  std::string type = "i";
};
struct Structure {
  std::vector<Member> members;
};
struct Local {
  std::string name;
  char kind = 'L';  // 'L' frame-relative, 'S' static
  int32_t value = 0, size = 2;
  std::string type = "i";
};
struct Procedure {
  std::string name;
  uint32_t address = 0;
  int32_t codeSize = 2;
  int32_t r = 0;
  uint32_t firstPosition = 1;
  std::vector<std::pair<int32_t, int32_t>> references;  // (position delta, address delta)
  std::vector<Local> locals;
};
struct Global {
  std::string name;
  uint32_t address = 0;
  std::string type = "i";
  int32_t size = 2;
};
struct Unit {
  std::string name;          // as the absolute file lists it ("main.o")
  std::string source;        // the object file's first source file ("" = none)
  char language = 'C';
  bool writeObject = true;
  std::vector<Structure> structures;
  std::vector<std::string> imports;  // objects of kind 'I' (listed first)
  std::vector<Procedure> procedures;
  std::vector<Global> globals;
};
struct CodeRecord {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
};
struct Program {
  std::vector<CodeRecord> code;
  std::vector<Unit> units;
  int32_t dataPointerSize = 2, functionPointerSize = 4;
};

inline void Header(Out& o, int kind) {
  o.Byte(0xFE);
  o.Byte(kind);
  for (int i = 0; i < 5; ++i) o.Word(static_cast<uint32_t>(i + 1));
  for (int i = 0; i < 5; ++i) o.Name("h" + std::to_string(i));
}

inline void Directory(Out& o, size_t start) {
  o.Word(static_cast<uint32_t>(o.Pos() + 2 - start));
}

inline std::vector<uint8_t> ObjectFile(const Unit& u) {
  Out o;
  Header(o, 0x80);
  // Procedure debug records.
  std::vector<size_t> debug;
  for (const Procedure& p : u.procedures) {
    debug.push_back(o.Pos());
    o.Tag('P');
    o.Num(0);
    o.Num(p.codeSize);
    for (int32_t i = 0; i < p.codeSize; ++i) o.Byte(0x27);
    o.Tag('F');
    o.Num(1);  // one register entry: a byte and three numbers
    o.Byte(1);
    o.Num(1);
    o.Num(2);
    o.Num(3);
    o.Tag('R');
    o.Num(0);
    o.Num(p.firstPosition);
    o.Num(0);
    o.Num(static_cast<int64_t>(p.references.size()));
    for (const auto& [dp, da] : p.references) {
      o.Num(dp);
      o.Num(da);
    }
    o.Tag('S');
    o.Num(0);
    o.Num(static_cast<int64_t>(p.locals.size()));
    for (const Local& l : p.locals) {
      o.Name(l.name);
      o.Byte(l.kind);
      o.Num(l.value);
      o.Num(l.size);
      o.Name(l.type);
      o.Num(0);
    }
  }
  const size_t structures = o.Pos();
  o.Tag('X');
  o.Num(static_cast<int64_t>(u.structures.size()));
  for (const Structure& s : u.structures) {
    o.Tag('S');
    o.Num(0);
    o.Num(static_cast<int64_t>(s.members.size()));
    for (const Member& m : s.members) {
      o.Name(m.name);
      o.Byte(m.kind);
      o.Num(m.offset);
      o.Num(m.size);
      if (m.kind == 'B') {
        o.Num(m.width);
        o.Num(m.bit);
      }
      o.Name(m.type);
      o.Num(0);
    }
  }
  const size_t dir = o.Pos();
  o.Tag('D');
  o.Num(0);  // enumerations
  o.Num(static_cast<int64_t>(structures));
  o.Num(0);
  o.Byte(0);
  o.Byte(u.language);
  o.Byte(0);
  o.Tag('U');
  o.Num(u.source.empty() ? 0 : 2);
  if (!u.source.empty()) {
    o.Name(u.source);
    o.Num(0);
    o.Name("other.h");
    o.Num(0);
  }
  o.Tag('L');  // a segment list
  o.Num(1);
  o.Name("CODE");
  o.Byte(0);
  o.Byte(0);
  o.Tag('O');
  o.Num(static_cast<int64_t>(u.imports.size() + u.procedures.size() + u.globals.size()));
  auto object = [&](char kind, const std::string& name, const std::string& type, char second, int32_t r,
                    size_t debugPos) {
    o.Byte(kind);
    o.Name(name);
    o.Name(type);
    o.Num(0);
    o.Byte(second);
    if (second == 'V') {
      o.Num(0);
      o.Num(0);
      o.Num(1);  // a reference list of one
      o.Num(7);
    } else if (second == 'P') {
      o.Num(r);
      o.Num(0);
    }
    o.Num(0);
    o.Num(static_cast<int64_t>(debugPos));
    o.Num(3);  // a byte stream of three bytes
    o.Byte(1);
    o.Byte(2);
    o.Byte(3);
  };
  for (const std::string& i : u.imports) object('I', i, "i", 'V', 0, 0);
  for (size_t i = 0; i < u.procedures.size(); ++i) {
    object('P', u.procedures[i].name, "(v", 'P', u.procedures[i].r, debug[i]);
  }
  for (const Global& g : u.globals) object('V', g.name, g.type, 'V', 0, 0);
  Directory(o, dir);
  return o.b;
}

inline std::vector<uint8_t> AbsoluteFile(const Program& p) {
  Out o;
  Header(o, 0x81);
  o.Long(0);  // start address
  for (const CodeRecord& c : p.code) {
    o.Word(static_cast<uint32_t>(c.bytes.size()));
    o.Long(c.address);
    o.Raw(c.bytes);
  }
  o.Word(0);
  std::vector<size_t> lists;
  for (const Unit& u : p.units) {
    lists.push_back(o.Pos());
    o.Tag('O');
    const size_t n = u.imports.size() + u.procedures.size() + u.globals.size();
    o.Num(static_cast<int64_t>(n - u.imports.size() + 1));  // plus one constant
    o.Num(0);
    o.Num(0);
    int32_t index = static_cast<int32_t>(u.imports.size());
    for (const Procedure& pr : u.procedures) {
      o.Num(index++);
      o.Byte(0);
      o.Name(pr.name);
      o.Name("");
      o.Byte('P');
      o.Num(pr.codeSize);
      o.Num(pr.address);
      o.Num(0);
      o.Num(0);
    }
    for (const Global& g : u.globals) {
      o.Num(index++);
      o.Byte(0);
      o.Name(g.name);
      o.Name("");
      o.Byte('V');
      o.Num(g.size);
      o.Num(g.address);
      o.Num(1);
      o.Num(0);
      o.Num(0);
    }
    o.Num(999);  // a constant
    o.Byte(0);
    o.Name("K");
    o.Name("");
    o.Byte('C');
    o.Num(1);
    o.Num(2);
  }
  const size_t typeSizes = o.Pos();
  for (int i = 0; i < 6; ++i) o.Num(i + 1);
  o.Num(p.dataPointerSize);
  o.Num(p.functionPointerSize);
  const size_t dir = o.Pos();
  o.Tag('A');
  o.Num(0);
  o.Num(0);
  o.Num(static_cast<int64_t>(typeSizes));
  o.Byte(0);
  o.Byte(0);
  for (int i = 0; i < 4; ++i) o.Num(0);
  o.Num(static_cast<int64_t>(p.units.size()));
  o.Num(0);
  for (size_t i = 0; i < p.units.size(); ++i) {
    o.Name(p.units[i].name);
    o.Byte(0);
    o.Num(static_cast<int64_t>(lists[i]));
    o.Num(0);
    o.Num(0);
  }
  Directory(o, dir);
  return o.b;
}

// A C source of n lines ("line k" on line k), lines ended by eol.
inline std::string CSource(int lines, const std::string& eol = "\n") {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += "  line " + std::to_string(i) + eol;
  return s;
}
// The 1-based position of the first character after the indentation of line (as CSource
// writes it: two blanks in front).
inline uint32_t PositionOfLine(const std::string& text, int line) {
  int current = 1;
  size_t i = 0;
  while (current < line && i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++current;
    }
    ++i;
  }
  return static_cast<uint32_t>(i + 3);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The absolute file and every unit's object file into dir; returns the absolute file's path.
inline std::string WriteProgram(const std::string& dir, const Program& p, const std::string& name = "prog.abs") {
  for (const Unit& u : p.units) {
    if (!u.writeObject) continue;
    std::string file = u.name;
    if (file.find('.') == std::string::npos) file += ".o";
    WriteFile(dir + "/" + file, ObjectFile(u));
  }
  const std::string path = dir + "/" + name;
  WriteFile(path, AbsoluteFile(p));
  return path;
}

}  // namespace hicross
