// The Cosmic C object file reader for the CPU16: the file header (byte order by a flag),
// the section headers with their relocation, section contents written through the load
// writer (never the "debug" section), the line and function table, the "debug" section
// with the C symbols and types of each module (in two passes), the frame size of each
// function found by reading its prologue back from the target, and the low-level symbols.
// The debug section is read into memory whole (its size checked against the file first),
// and every offset inside it is checked before it is used; everything is released on
// every exit because it lives in this file's per-load state.
// Deliberately left out: format detection and statistics (the load command does those).
#include "loaders/cosmic.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "expr/expr.h"
#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "shell/messages.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "target/bdm_commands.h"

namespace loaders {
namespace cosmic {

using symbols::ElementHandle;

namespace {

constexpr const char* kSource = "locosm";
constexpr size_t kPiece = 256;
constexpr int kMaxMemberDepth = 10;
// Type numbers of the types this reader makes, apart from the basic ones.
constexpr uint32_t kDerivedBase = 0x10000000u, kStructBase = 0x20000000u, kBitFieldBase = 0x30000000u,
                   kChrType = 0x3FFFFFFFu;

constexpr int kGlobal = 0, kLocal = 2, kParam = 3;

struct Section {
  std::string name;
  uint32_t load = 0, link = 0, position = 0, size = 0;
};

struct ModuleRef {
  ElementHandle module = 0;
  uint32_t offset = 0;  // into the debug section
  uint32_t nameOffset = 0, blocks = 0;
};

struct State {
  std::FILE* file = nullptr;
  bool little = false;
  long fileSize = 0;
  std::vector<Section> sections;
  std::vector<ModuleRef> modules;  // in line-table order
  std::vector<uint8_t> debug;      // the debug section's contents
  long debugPosition = 0;
  // The functions of this load by module and name: the database's own search by name is
  // linear, and the line table and the debug section ask for every function more than once.
  std::map<std::pair<ElementHandle, std::string>, ElementHandle> functions;
  std::map<std::string, ElementHandle> moduleNames;
  // Frame analysis of the function being read.
  bool frameKnown = false;
  int32_t frameSize = 0;
};

State g_state;
State& St() { return g_state; }

int Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  shell::LoadErrorBoxV(kSource, 1, format, args);
  va_end(args);
  return 1;
}
int ReadError(int site) { return Fail("Error %d in reading object file.", site); }

uint16_t U16(const uint8_t* p) {
  return St().little ? static_cast<uint16_t>(p[0] | p[1] << 8) : static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t U32(const uint8_t* p) {
  return St().little ? (U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16)
                     : (static_cast<uint32_t>(U16(p)) << 16 | U16(p + 2));
}

bool ReadAt(long position, void* buffer, size_t count) {
  State& s = St();
  return position >= 0 && std::fseek(s.file, position, SEEK_SET) == 0 && std::fread(buffer, 1, count, s.file) == count;
}

// A relative address of section n (from 1); false for a section the file does not have.
bool Relocate(uint32_t address, int n, uint32_t* out) {
  State& s = St();
  if (n == 0) {
    *out = address;
    return true;
  }
  if (n > static_cast<int>(s.sections.size())) return false;
  const Section& c = s.sections[static_cast<size_t>(n - 1)];
  *out = address + c.load - (c.link & 0xFFFF);
  return true;
}

// The module name of a file name: the path before the last "\\" or ":" removed, cut at
// the first ".".
std::string ModuleName(const std::string& fileName, const char* separators) {
  const size_t sep = fileName.find_last_of(separators);
  std::string name = sep == std::string::npos ? fileName : fileName.substr(sep + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The line table names a module in every entry; the database's search by name is linear.
ElementHandle FindOrCreateModule(const std::string& name) {
  auto& known = St().moduleNames;
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  ElementHandle m = symbols::FindModule(name.c_str());
  if (!m) m = symbols::CreateModule(name.c_str());
  if (m) known[name] = m;
  return m;
}

// Every function the database holds before this load (a load that does not clear the
// table finds them again by name).
void KnowExistingFunctions() {
  auto& known = St().functions;
  for (ElementHandle m = symbols::GetFirstModule(); m; m = symbols::NextElement(m))
    for (ElementHandle f = symbols::GetFirstFunction(m); f; f = symbols::NextElement(f)) {
      char name[80] = {};
      symbols::GetFunctionName(f, name, sizeof name);
      known.emplace(std::make_pair(m, std::string(name)), f);
    }
}

ElementHandle FindFunction(ElementHandle module, const std::string& name) {
  auto& known = St().functions;
  auto it = known.find({module, name});
  return it != known.end() ? it->second : 0;
}

ElementHandle FindOrCreateFunction(ElementHandle module, const std::string& name) {
  ElementHandle f = FindFunction(module, name);
  if (f) return f;
  f = symbols::CreateFunction(module, name.c_str());
  if (f) St().functions[{module, name}] = f;
  return f;
}

// ------------------------------------------------------------------ code
int WriteCode() {
  State& s = St();
  uint8_t piece[kPiece];
  for (const Section& c : s.sections) {
    if (!c.position || !c.size || c.name == "debug") continue;
    if (std::fseek(s.file, static_cast<long>(c.position), SEEK_SET) != 0)
      return Fail("File read error. Can't move to position inside file");
    for (uint32_t done = 0; done < c.size;) {
      const uint32_t n = c.size - done < kPiece ? c.size - done : static_cast<uint32_t>(kPiece);
      if (std::fread(piece, 1, n, s.file) != n) return ReadError(3);
      if (WriteLoadData(c.load + done, n, piece)) return Fail("Error assign mem.");
      done += n;
    }
  }
  return 0;
}

// ------------------------------------------------------------ line table
int ReadLineTable(long position, uint16_t count) {
  State& s = St();
  if (std::fseek(s.file, position, SEEK_SET) != 0) return Fail("File read error. Can't move to position inside file");
  ElementHandle function = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t head[5];
    if (std::fread(head, 1, sizeof head, s.file) != sizeof head) return ReadError(4);
    char text[256];
    if (head[4] && std::fread(text, 1, head[4], s.file) != head[4]) return ReadError(5);
    text[head[4]] = '\0';
    uint32_t address = 0;
    if (!Relocate(U16(head), head[3], &address)) return Fail("# sections > MAX # in object file.");
    const std::string all(text, strnlen(text, head[4]));
    const size_t tilde = all.find('~');
    std::string filePart = all.substr(0, tilde), functionName;
    uint16_t line = 0;
    std::string rest = tilde == std::string::npos ? std::string() : all.substr(tilde + 1);
    const size_t colon = tilde == std::string::npos ? std::string::npos : rest.rfind(':');
    if (colon != std::string::npos) {
      line = static_cast<uint16_t>(std::strtoul(rest.c_str() + colon + 1, nullptr, 10));
      functionName = rest.substr(0, colon);
    } else {
      functionName = rest;
    }
    ElementHandle module = FindOrCreateModule(ModuleName(filePart, "\\:"));
    if (!module) return 1;  // the user aborted
    switch (head[2]) {
      case 4:
        function = FindOrCreateFunction(module, functionName);
        if (function) {
          symbols::SetFunctionQuit(function, address);
          if (symbols::GetFunctionEnd(function) < address) symbols::SetFunctionEnd(function, address);
        }
        break;
      case 8: symbols::LineInstall(module, line, address); break;
      case 16:
        function = FindOrCreateFunction(module, functionName);
        if (function && symbols::GetFunctionEnd(function) == 0)
          symbols::SetFunctionEnd(function, address ? address - 1 : address);
        break;
      case 32: {
        s.frameKnown = false;
        s.frameSize = 0;
        symbols::LineInstall(module, line, address);
        function = FindOrCreateFunction(module, functionName);
        if (function) symbols::SetFunctionStart(function, address);
        ElementHandle symbol = symbols::CreateSymbol(module, functionName.c_str(), kGlobal);
        if (symbol) {
          symbols::SetSymbolValue(symbol, address);
          symbols::SetSymbolClass(symbol, 0x20);
        }
        break;
      }
      case 64:
        symbols::SetFileName(module, all.c_str());
        s.modules.push_back(ModuleRef{module, address, 0, 0});
        break;
      default: break;
    }
  }
  return 0;
}

// ------------------------------------------------------------ debug section
// Bounds-checked reads inside the debug section.
bool Debug32(uint32_t offset, uint32_t* value) {
  const std::vector<uint8_t>& d = St().debug;
  if (offset > d.size() || d.size() - offset < 4) return false;
  *value = U32(d.data() + offset);
  return true;
}

// The NUL-terminated text at offset (at most max characters) and the byte after its NUL.
bool DebugText(uint32_t offset, size_t max, std::string* text, int* after) {
  const std::vector<uint8_t>& d = St().debug;
  if (offset >= d.size()) return false;
  const char* start = reinterpret_cast<const char*>(d.data() + offset);
  const size_t room = d.size() - offset;
  const size_t n = strnlen(start, room);
  text->assign(start, n < max ? n : max);
  if (after) *after = n + 1 < room ? d[offset + n + 1] : -1;
  return true;
}

struct Record {
  uint32_t position = 0;  // in the debug section
  uint32_t nameOffset = 0, value = 0, dimensions = 0;
  uint8_t base = 0;
  uint32_t steps = 0;  // 24 bits, twelve 2-bit steps from the top down
  std::string name;
  int storage = -1;
};

bool ReadRecord(uint32_t offset, Record* r) {
  const std::vector<uint8_t>& d = St().debug;
  if (offset > d.size() || d.size() - offset < 16) return false;
  const uint8_t* p = d.data() + offset;
  r->position = offset;
  r->nameOffset = U32(p);
  r->value = U32(p + 4);
  r->base = p[8];
  r->steps = static_cast<uint32_t>(p[9]) << 16 | static_cast<uint32_t>(p[10]) << 8 | p[11];
  r->dimensions = U32(p + 12);
  if (r->nameOffset && !DebugText(r->nameOffset, 127, &r->name, &r->storage)) return false;
  return true;
}

ElementHandle BasicType(int id) {
  char name[80] = {};
  int size = 0;
  symbols::GetBaseTypeName(static_cast<uint32_t>(id), name, &size);
  ElementHandle t = symbols::CreateType(static_cast<uint32_t>(id), name);
  if (!t) return 0;
  symbols::SetTypeClass(t, 0);
  symbols::SetTypeFlag(t, id);
  symbols::SetTypeValue(t, static_cast<uint32_t>(size));
  return t;
}

int BasicId(uint8_t code) {
  switch (code) {
    case 8: case 10: case 74: case 75: return 1;
    case 9: return 2;
    case 16: case 24: case 76: case 77: case 78: return 3;
    case 17: case 26: return 4;
    case 32: return 5;
    case 33: return 6;
    case 40: return 7;
    case 41: case 42: return 8;
    case 80: return 9;
    default: return -1;
  }
}

int TypeSize(ElementHandle t) { return t ? expr::SizeOfType(t) : 0; }

ElementHandle BuildType(const Record& r, int depth, bool* failed);

// A structure or union whose member list lies at listOffset.
ElementHandle Structure(int typeClass, uint32_t listOffset, int depth, bool* failed) {
  if (listOffset == 0) {
    shell::LoadErrorBox(kSource, 2, "Warning! A type index is 0000.");
    return 0;
  }
  ElementHandle t = symbols::CreateType(kStructBase + listOffset, "");
  if (!t) return 0;
  // A list already read or being read (another symbol of the same structure, or a member
  // that contains it) is not read again.
  if (symbols::GetTypeClass(t) == typeClass) return t;
  symbols::SetTypeClass(t, typeClass);
  if (depth >= kMaxMemberDepth) return t;
  ElementHandle previous = 0;
  uint32_t size = 0;
  for (uint32_t at = listOffset;; at += 16) {
    Record m;
    if (!ReadRecord(at, &m) || m.nameOffset == 0) break;
    if (m.storage != '\t') {
      Fail("Illegal storage type found in object file.");
      *failed = true;
      return t;
    }
    ElementHandle member = symbols::CreateType(kDerivedBase + at + 12, m.name.c_str());
    if (!member) continue;
    symbols::SetTypeClass(member, 11);
    symbols::SetTypeValue(member, m.value);
    ElementHandle memberType = BuildType(m, depth + 1, failed);
    if (*failed) return t;
    symbols::SetTypeType(member, memberType);
    const uint32_t end = m.value + static_cast<uint32_t>(TypeSize(memberType));
    if (end > size) size = end;
    symbols::SetTypeMember(previous ? previous : t, member);
    previous = member;
  }
  if (typeClass == 9 || !symbols::GetTypeValue(t)) symbols::SetTypeValue(t, size);
  return t;
}

// The chain of derivations over the base type; the result is the outermost type.
ElementHandle BuildType(const Record& r, int depth, bool* failed) {
  std::vector<int> steps;  // 1 pointer, 3 array; outermost first
  for (int i = 0; i < 12; ++i) {
    const int code = static_cast<int>((r.steps >> (22 - 2 * i)) & 3);
    if (code == 1 || code == 3) steps.push_back(code);
  }
  // The dimension table: one entry per array step, then the base's own entry.
  uint32_t entry = r.dimensions;
  std::vector<uint32_t> dims;
  for (int code : steps) {
    uint32_t d = 0;
    if (code == 3) {
      Debug32(entry, &d);
      entry += 4;
    }
    dims.push_back(d);
  }
  ElementHandle base = 0;
  if (r.base == 72 || r.base == 73) {
    uint32_t list = 0;
    Debug32(entry, &list);
    base = Structure(r.base == 72 ? 8 : 9, list, depth, failed);
  } else if (r.base == 25) {
    uint32_t field = 0;
    Debug32(r.dimensions, &field);
    ElementHandle chr = symbols::CreateType(kChrType, "CHR");
    if (chr) {
      symbols::SetTypeClass(chr, 0);
      symbols::SetTypeFlag(chr, 4);
      symbols::SetTypeValue(chr, 2);
    }
    base = symbols::CreateType(kBitFieldBase + r.position, "");
    if (base) {
      symbols::SetTypeClass(base, 12);
      symbols::SetTypeExtVal(base, field & 0xFF);
      symbols::SetTypeValue(base, 15 - ((field >> 8) & 0xFF));
      symbols::SetTypeType(base, chr);
    }
  } else if (BasicId(r.base) > 0) {
    base = BasicType(BasicId(r.base));
  }
  // From the innermost step outwards, so each array knows its element's size.
  ElementHandle inner = base;
  for (size_t k = steps.size(); k-- > 0;) {
    ElementHandle t = symbols::CreateType(kDerivedBase + r.position + static_cast<uint32_t>(k), "");
    if (!t) return 0;
    symbols::SetTypeType(t, inner);
    if (steps[k] == 1) {
      symbols::SetTypeClass(t, 4);
      symbols::SetTypeFlag(t, 6);
      symbols::SetTypeValue(t, 4);
    } else {
      symbols::SetTypeClass(t, 10);
      symbols::SetTypeExtVal(t, dims[k]);
      symbols::SetTypeValue(t, dims[k] * static_cast<uint32_t>(TypeSize(inner)));
    }
    inner = t;
  }
  return inner;
}

// The frame size from the first instructions of the function: a PSHM with bit 3 of its mask
// makes a frame of 2; otherwise the first or the second instruction is an AIS, in its
// 8-bit form (0x3F) or its 16-bit form (0x373F and the offset word).
void AnalysePrologue(uint32_t start) {
  State& s = St();
  s.frameKnown = false;
  s.frameSize = 0;
  uint16_t w = 0;
  if (target::BdmReadDataWord(start, &w) != 0) return;
  s.frameKnown = true;
  if ((w >> 8) == 0x34 && (w & 0x08)) {
    s.frameSize = 2;
    return;
  }
  for (uint32_t at = start, n = 0; n < 2; ++n) {
    if ((w >> 8) == 0x3F) {
      s.frameSize = -static_cast<int8_t>(w & 0xFF);
      return;
    }
    if (w == 0x373F) {
      uint16_t offset = 0;
      if (target::BdmReadDataWord(at + 2, &offset) == 0) s.frameSize = -static_cast<int16_t>(offset);
      return;
    }
    at += 2;
    if (target::BdmReadDataWord(at, &w) != 0) return;
  }
}

// The address of a static symbol, relocated by the section its link address falls in.
uint32_t RelocateStatic(uint32_t value) {
  for (const Section& c : St().sections) {
    const uint32_t link = c.link & 0xFFFF;
    if (c.name != "debug" && value >= link && value - link < c.size) return value + c.load - link;
  }
  return value;
}

// One symbol record; false after a reported failure.
bool MakeSymbol(ElementHandle scope, ElementHandle function, const Record& r, bool* firstParam,
                ElementHandle* firstParamSymbol) {
  State& s = St();
  int kind = function ? kLocal : kGlobal;
  int symbolClass = 0x10;
  uint32_t value = r.value;
  const int32_t offset = static_cast<int32_t>(r.value);
  switch (r.storage) {
    case 2:
      kind = kParam;
      symbolClass = 0x30;
      value = static_cast<uint32_t>(offset + s.frameSize + 6);
      break;
    case 3:
      symbolClass = 0x30;
      if (!s.frameKnown && offset > s.frameSize) s.frameSize = offset;
      value = static_cast<uint32_t>(s.frameSize - offset);
      break;
    case 4: case 5: symbolClass = 0x40; break;
    case 7:
      if (!*firstParam) {
        Fail("Illegal class of first argument in function.");
        return false;
      }
      kind = kParam;
      symbolClass = 0x30;
      value = static_cast<uint32_t>(offset + s.frameSize + 2);
      break;
    case 1: case 6: case 8:
      symbolClass = 0x20;
      value = RelocateStatic(r.value);
      break;
    default: break;
  }
  if (!function && (kind == kParam || kind == kLocal)) kind = kGlobal;
  bool failed = false;
  ElementHandle type = BuildType(r, 0, &failed);
  if (failed) return false;
  ElementHandle symbol = symbols::CreateSymbol(function ? function : scope, r.name.c_str(), kind);
  if (symbol) {
    symbols::SetSymbolValue(symbol, value);
    symbols::SetSymbolClass(symbol, symbolClass);
    if (type) symbols::SetSymbolTypeHandle(symbol, type);
  }
  if (kind == kParam) {
    if (*firstParam && symbol) *firstParamSymbol = symbol;
    *firstParam = false;
  }
  return true;
}

// A run of symbol records from offset, ended by a name offset of 0.
bool SymbolRun(ElementHandle module, ElementHandle function, uint32_t offset, ElementHandle* firstParam) {
  bool first = true;
  for (uint32_t at = offset;; at += 16) {
    Record r;
    if (!ReadRecord(at, &r)) return true;  // the run ends with the section
    if (r.nameOffset == 0) return true;
    if (!MakeSymbol(module, function, r, &first, firstParam)) return false;
  }
}

int ReadFunctionBlocks(ElementHandle module, uint32_t offset) {
  State& s = St();
  // A chain longer than the section can hold has a next offset that points back.
  for (size_t blocks = 0; offset; ++blocks) {
    if (offset >= s.debug.size() || blocks > s.debug.size() / 8) return ReadError(9);
    uint32_t nameOffset = 0, next = 0;
    std::string name;
    if (!Debug32(offset, &nameOffset) || !Debug32(offset + 4, &next) || !DebugText(nameOffset, 127, &name, nullptr))
      return ReadError(10);
    ElementHandle function = FindFunction(module, name);
    if (!function) return Fail("Object file error. Function was not defined in debug section.");
    AnalysePrologue(symbols::GetFunctionStart(function));
    ElementHandle firstParam = 0;
    if (!SymbolRun(module, function, offset + 8, &firstParam)) return 1;
    const int32_t frame = s.frameSize;
    int32_t returnOffset = frame + 2;
    if (firstParam)
      returnOffset = static_cast<int32_t>(symbols::GetSymbolValue(firstParam)) +
                     TypeSize(symbols::GetSymbolType(firstParam));
    symbols::SetFunctionReturnOffset(function, returnOffset);
    symbols::SetFunctionOldFpOffset(function, frame - 2);
    offset = next;
  }
  return 0;
}

int ReadDebugSection() {
  State& s = St();
  const Section* debug = nullptr;
  for (const Section& c : s.sections)
    if (c.name == "debug") debug = &c;
  if (!debug || !debug->position || !debug->size) return Fail("No C debug information in file.");
  if (static_cast<uint64_t>(debug->position) + debug->size > static_cast<uint64_t>(s.fileSize)) return ReadError(6);
  s.debug.resize(debug->size);
  s.debugPosition = static_cast<long>(debug->position);
  if (!ReadAt(s.debugPosition, s.debug.data(), s.debug.size())) return ReadError(7);
  // Pass 1: each module's two offsets.
  for (ModuleRef& m : s.modules)
    if (!Debug32(m.offset, &m.nameOffset) || !Debug32(m.offset + 4, &m.blocks)) return ReadError(8);
  // Pass 2: names, module symbols and function blocks.
  for (const ModuleRef& m : s.modules) {
    std::string text;
    if (!DebugText(m.nameOffset, 128, &text, nullptr)) return ReadError(11);
    const size_t sep = text.find_last_of("\\:");
    std::string name = sep == std::string::npos ? text : text.substr(sep + 1);
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] != '.') continue;
      if (name.compare(i, 2, "..") == 0 || name.compare(i, 2, ".\\") == 0) {
        ++i;
        continue;
      }
      name.resize(i);
      break;
    }
    ElementHandle module = FindOrCreateModule(name);
    if (!module) return 1;
    ElementHandle none = 0;
    s.frameKnown = false;
    s.frameSize = 0;
    if (!SymbolRun(module, 0, m.offset + 8, &none)) return 1;
    if (int r = ReadFunctionBlocks(module, m.blocks)) return r;
  }
  return 0;
}

// ------------------------------------------------------- low-level symbols
int ReadLowLevel(uint32_t position, uint32_t size) {
  State& s = St();
  if (std::fseek(s.file, static_cast<long>(position), SEEK_SET) != 0) return Fail("ASM ERROR");
  ElementHandle module = 0;
  for (uint32_t used = 0; used < size;) {
    uint8_t head[5];
    if (std::fread(head, 1, sizeof head, s.file) != sizeof head) return Fail("Error when reading lowlevel symbol table.");
    if (head[4] >= 80) return Fail("Lowlevel symbolname too long.");
    char name[81] = {};
    if (head[4] && std::fread(name, 1, head[4], s.file) != head[4])
      return Fail("Error when reading lowlevel symbol table.");
    used += 5u + head[4];
    std::string text(name, strnlen(name, head[4]));
    if (!text.empty() && text[0] == '\t') {
      module = FindOrCreateModule(ModuleName(text.substr(1), "\\/:"));
      if (!module) return 1;
      continue;
    }
    if (!module || text.empty()) continue;
    uint32_t value = 0;
    if (!Relocate(U16(head), head[3], &value)) return Fail("# sections > MAX # in object file.");
    ElementHandle symbol = symbols::CreateSymbol(module, text.c_str(), kGlobal);
    if (symbol) {
      symbols::SetSymbolValue(symbol, value);
      symbols::SetSymbolClass(symbol, 0x20);
    }
  }
  return 0;
}

int Load(int mode) {
  State& s = St();
  uint8_t header[26];
  if (std::fseek(s.file, 0, SEEK_END) != 0 || (s.fileSize = std::ftell(s.file)) < 0)
    return Fail("File read error. Can't locate position in file.");
  if (!ReadAt(0, header, sizeof header)) return Fail("Missing object file header.");
  s.little = (header[1] & 0x20) != 0;
  const uint16_t sectionCount = U16(header + 4);
  const uint16_t lineCount = U16(header + 8);
  const uint32_t linePosition = U32(header + 14);
  const uint32_t lowPosition = U32(header + 18);
  const uint32_t lowSize = U32(header + 22);
  uint8_t raw[40];
  for (uint16_t i = 0; i < sectionCount; ++i) {
    if (std::fread(raw, 1, sizeof raw, s.file) != sizeof raw) return Fail("Missing object section header.");
    Section c;
    c.name.assign(reinterpret_cast<const char*>(raw + 2), strnlen(reinterpret_cast<const char*>(raw + 2), 14));
    c.load = U32(raw + 16);
    c.link = U32(raw + 20);
    c.position = U32(raw + 24);
    c.size = U32(raw + 28);
    s.sections.push_back(std::move(c));
  }
  if (mode != kModeSymbols)
    if (int r = WriteCode()) return r;
  if (mode == kModeCode) return 0;
  KnowExistingFunctions();
  if (int r = ReadLineTable(static_cast<long>(linePosition), lineCount)) return r;
  if (int r = ReadDebugSection()) return r;
  if (lowPosition)
    if (int r = ReadLowLevel(lowPosition, lowSize)) return r;
  return 0;
}

}  // namespace
}  // namespace cosmic

int loadCosmic(std::FILE* file, int mode) {
  using namespace cosmic;
  St() = State{};
  if (!file) return 1;
  St().file = file;
  const int result = Load(mode);
  St() = State{};  // releases the tables, also after a failure
  return result;
}

void InstallCosmicReader() { SetFormatReader(Format::Cosmic, loadCosmic); }

}  // namespace loaders
