// The COFF object file reader's frame: the file header with byte order and dialect, the
// optional header (where the "Sierra" tool chain is recognised), the section headers and
// contents written through the load writer, the relocation check, the line entries, the
// string table, and the hand-over to the symbol-table reader of the dialect.
// Every count and offset of the file is checked against what can be read: a short read, an
// offset beyond the file or a string offset beyond the table ends the load with a message.
// Deliberately left out: the symbol-table readers (coff_introl.cpp, coff_standard.cpp).
#include "loaders/coff.h"

#include <cstdarg>
#include <cstring>

#include "loaders/coff_internal.h"
#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "shell/messages.h"
#include "symbols/lines.h"
#include "symbols/modules.h"

namespace loaders {
namespace coff {

namespace {
// Holds the file handle, byte order, dialect flags and tables of the load in progress; LoadCoff
// clears it before and after each load.
State g_state;
// Kept apart from the load state because LoadCoff leaves it in place when a load ends; ResetCoff
// clears both.
RunState g_run;
constexpr const char* kSource = "coff";
constexpr size_t kPiece = 256;

int Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns 1 so that a caller can report and fail in a single return statement.
int Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  shell::LoadErrorBoxV(kSource, 1, format, args);
  va_end(args);
  return 1;
}

bool ReadExactly(void* buffer, size_t count) { return std::fread(buffer, 1, count, St().file) == count; }

}  // namespace

State& St() { return g_state; }
RunState& Run() { return g_run; }

// Follows the byte order in the load state, so that must be set from the magic number first. Bytes
// 12 34 give 0x1234 big-endian and 0x3412 little-endian.
uint16_t U16(const uint8_t* p) {
  return St().bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

// Byte order applies twice, inside each half and between the halves: bytes 00 01 02 03 give
// 0x00010203 big-endian and 0x03020100 little-endian.
uint32_t U32(const uint8_t* p) {
  const uint32_t a = U16(p), b = U16(p + 2);
  return St().bigEndian ? (a << 16 | b) : (b << 16 | a);
}

// Offsets count from where the file stood when LoadCoff was called, not necessarily from byte 0.
bool SeekTo(uint32_t offset) {
  State& s = St();
  return std::fseek(s.file, s.base + static_cast<long>(offset), SEEK_SET) == 0;
}

// A text without a closing NUL ends at the end of the table, and one longer than max is cut. An
// offset beyond the table returns false and leaves name untouched.
bool StringAt(uint32_t offset, size_t max, std::string* name) {
  const std::vector<char>& t = St().strings;
  if (offset >= t.size()) return false;
  const char* start = t.data() + offset;
  const size_t room = t.size() - offset;
  const void* end = std::memchr(start, 0, room);
  size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - start) : room;
  name->assign(start, n < max ? n : max);
  return true;
}

// Cuts at the first dot, not the last: "C:\src\main.v2.c" gives "main".
std::string ModuleNameOf(const std::string& fileName) {
  const size_t sep = fileName.find_last_of("\\/>:");
  std::string name = sep == std::string::npos ? fileName : fileName.substr(sep + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void InstallCoffLines(ElementHandle module, uint32_t symbolIndex, uint32_t baseLine) {
  State& s = St();
  auto it = s.lineRuns.find(symbolIndex);
  if (it == s.lineRuns.end() || !module) return;
  for (size_t start : it->second) {
    for (size_t i = start + 1; i < s.lines.size() && s.lines[i].line != 0; ++i) {
      const uint16_t line = static_cast<uint16_t>(baseLine + s.lines[i].line);
      if (!symbols::LineInstall(module, line, s.lines[i].address)) return;
    }
  }
}

namespace {

// Step 6: each section's bytes in pieces of 256.
int WriteSections(int mode) {
  State& s = St();
  uint8_t piece[kPiece];
  for (const Section& section : s.sections) {
    if ((section.flags & kFlagBss) || section.size == 0 || section.rawData == 0) continue;
    if (static_cast<int32_t>(section.rawData) < 0) return Error("Illegal negative raw data pointer in object file");
    if (!SeekTo(section.rawData)) return Error("File read error. Can't move to position inside file");
    // A section of 600 bytes goes out in pieces of 256, 256 and 88.
    for (uint32_t done = 0; done < section.size;) {
      const uint32_t n = section.size - done < kPiece ? section.size - done : static_cast<uint32_t>(kPiece);
      if (!ReadExactly(piece, n)) return Error("Error in reading object file.");
      // Symbols-only mode still reads the bytes, so a truncated section fails in that mode too.
      if (mode != kModeSymbols && WriteLoadData(section.physical + done, n, piece)) return Error("Error assign mem.");
      done += n;
    }
  }
  return 0;
}

// Step 9: the line entries of every code section, converted.
int ReadLines() {
  State& s = St();
  uint8_t entry[6];
  for (const Section& section : s.sections) {
    if (!section.lineCount || (section.flags & (kFlagData | kFlagBss))) continue;
    // A zero pointer is refused as well, since this section claims to have line entries.
    if (static_cast<int32_t>(section.lineNumbers) <= 0)
      return Error("Illegal negative line number pointer in object file");
    if (!SeekTo(section.lineNumbers))
      return Error("File seek error. Can't move to position %lXh inside file",
                   static_cast<unsigned long>(section.lineNumbers));
    for (uint16_t i = 0; i < section.lineCount; ++i) {
      const long at = std::ftell(s.file);
      if (!ReadExactly(entry, sizeof entry)) return Error("File read error at %lxh.", at);
      LineEntry e{U32(entry), U16(entry + 4)};
      // In a line-0 entry the address field holds a symbol index. The position stored is that of
      // the marker itself, which is why InstallCoffLines starts one entry later.
      if (e.line == 0) s.lineRuns[e.address].push_back(s.lines.size());
      s.lines.push_back(e);
    }
  }
  return 0;
}

// Step 10: from the end of the symbol table to the end of the file.
int ReadStringTable() {
  State& s = St();
  // Computed in 64 bits so that a huge symbol count cannot wrap round to a small offset and pass
  // the length check below.
  const uint64_t start = static_cast<uint64_t>(s.symbolTable) + kSymbolSize * static_cast<uint64_t>(s.symbolCount);
  if (std::fseek(s.file, 0, SEEK_END) != 0) return Error("File read error. Can't read filesize.");
  const long end = std::ftell(s.file);
  if (end < 0) return Error("File read error. Can't read filesize.");
  const uint64_t size = static_cast<uint64_t>(end - s.base);
  // Equality is allowed: the file then simply has an empty string table.
  if (start > size) return Error("Invalid file length");
  if (!SeekTo(static_cast<uint32_t>(start)))
    return Error("File seek error. Can't move to position %lXh inside file", static_cast<unsigned long>(start));
  s.strings.resize(static_cast<size_t>(size - start));
  if (!s.strings.empty() && !ReadExactly(s.strings.data(), s.strings.size()))
    return Error("File read error at %lxh.", static_cast<long>(start));
  return 0;
}

// Returns 0 on success. The headers are read in sequence without seeking, so their order here must
// match the file; later steps seek for themselves.
int Load(int mode) {
  State& s = St();
  if (!symbols::CreateModule("_LINKER")) return 1;
  symbols::SetStackRegisterName("Z");
  uint8_t header[20];
  if (!ReadExactly(header, sizeof header)) return Error("Error in reading object file.");
  // The magic is always read low byte first, so a big-endian file shows up swapped: bytes 01 50
  // read as 0x5001 and select big-endian. This must precede the first U16 or U32 call.
  switch (header[0] | header[1] << 8) {
    case 0x0181: s.introl = true; break;
    case 0x8101: s.introl = s.bigEndian = true; break;
    case 0x0150: case 0x032B: break;
    case 0x5001: case 0x2B03: s.bigEndian = true; break;
    case 0x0330: s.fileLines = true; break;
    default: return 1;
  }
  const uint16_t sectionCount = U16(header + 2);
  s.symbolTable = U32(header + 8);
  s.symbolCount = U32(header + 12);
  uint32_t optional = U16(header + 16);
  uint8_t piece[kPiece];
  bool sierra = false;
  // Reading through the optional header also leaves the file positioned at the first section
  // header.
  while (optional) {
    const size_t n = optional < kPiece ? optional : kPiece;
    if (!ReadExactly(piece, n)) return Error("Error in reading object file.");
    sierra = n >= 2 && piece[0] == 0x01 && piece[1] == 0x07;
    optional -= static_cast<uint32_t>(n);
  }
  if (sierra) symbols::SetCompilerName("Sierra");
  uint8_t raw[40];
  for (uint16_t i = 0; i < sectionCount; ++i) {
    if (!ReadExactly(raw, sizeof raw)) return Error("Error in reading object file.");
    Section c;
    // A name that fills all 8 bytes has no NUL, hence the bounded length.
    c.name.assign(reinterpret_cast<const char*>(raw), strnlen(reinterpret_cast<const char*>(raw), 8));
    c.physical = U32(raw + 8);
    c.virtualAddress = U32(raw + 12);
    c.size = U32(raw + 16);
    c.rawData = U32(raw + 20);
    c.relocations = U32(raw + 24);
    c.lineNumbers = U32(raw + 28);
    c.relocationCount = U16(raw + 32);
    c.lineCount = U16(raw + 34);
    c.flags = U32(raw + 36);
    s.sections.push_back(std::move(c));
  }
  if (int r = WriteSections(mode)) return r;
  // Code-only loads end here, so their relocation, line and string data are never examined.
  if (mode == kModeCode) return 0;
  for (const Section& c : s.sections)
    if (c.relocations || c.relocationCount) return Error("Illegal reloctable reference in object file.");
  if (int r = ReadLines()) return r;
  if (int r = ReadStringTable()) return r;
  if (s.introl) {
    // An Introl file without symbols counts as a successful load.
    if (!s.symbolTable || !s.symbolCount) return 0;
    if (ReadIntrolSymbols()) return Error("Load symbols failed");
    IntrolFramePass();
    return 0;
  }
  return ReadStandardSymbols();
}

}  // namespace
}  // namespace coff

// The file stays open on return; closing it is left to the caller.
int LoadCoff(std::FILE* file, int mode) {
  using namespace coff;
  State& s = St();
  s = State{};
  if (!file) return 1;
  s.file = file;
  const long at = std::ftell(file);
  s.base = at < 0 ? 0 : at;
  const int result = Load(mode);
  // The headers and tables are released; only the run state stays.
  s = State{};
  return result;
}

void InstallCoffReader() { SetFormatReader(Format::Coff, LoadCoff); }

void ResetCoff() {
  coff::St() = coff::State{};
  coff::Run() = coff::RunState{};
}

}  // namespace loaders
