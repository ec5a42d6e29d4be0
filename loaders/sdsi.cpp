// The SDSI object file reader: the header with its magic and byte-order word, the data
// records written 32 bytes at a time from each section's advancing address, and the symbol
// table of variable-length records: modules, functions with their argument lists, nested
// blocks (10 levels; deeper ones are skipped with their contents), variables of every
// storage with location lists, and line numbers. Types are only registered here with the
// file position of their description; sdsi_types.cpp builds them on first use from the
// file the load command keeps open.
// Every count and length read from the file is bounded (names 255, extra values 64, block
// depth, nested scopes), and the reading stops at the end of the symbol table or the file.
// Deliberately left out: format detection and statistics (the load command does those).
#include "loaders/sdsi.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "loaders/sdsi_internal.h"
#include "shell/messages.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace loaders {
namespace sdsi {

namespace {

// Reads an SDSI file in up to two passes, symbols into the symbol database and then section data
// through the load writer. ReadHeader has to succeed first: it sets the byte-order flags behind
// Field16 and Field32 and the header that CurrentHeader returns. ReadSymbols takes records one by
// one from ReadRecord and tracks the open module, function and blocks in a Reader, from which
// Variable finds the owner of each symbol. The file position is shared state as well, so a helper
// that reads ahead or jumps must leave it where the main loop can go on.
constexpr const char* kSource = "sdsi";
constexpr int kMaxBlocks = 10;
// Kinds passed to CreateSymbol. In CurrentScope, kGlobal and kMod select the open module, kLocal
// and kParam the open function, and kBlock the innermost block.
constexpr int kGlobal = 0, kMod = 1, kLocal = 2, kParam = 3, kBlock = 4;

Header g_header;
bool g_swap16 = false, g_lowFirst = true;

void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  shell::LoadErrorBoxV(kSource, 1, format, args);
  va_end(args);
}

// The start address is kept here because the block itself is created later, or never if no symbol
// turns up in it.
struct OpenBlock {
  ElementHandle handle = 0;  // created on the block's first symbol
  uint32_t start = 0;
};

// A handle of 0 means that nothing is open or that creation failed. The innermost block is last in
// blocks, and kind only matters while blocks is empty.
struct Reader {
  std::FILE* file = nullptr;
  long end = 0;  // of the symbol table
  ElementHandle module = 0;
  ElementHandle function = 0;
  int kind = kMod;
  bool lines = false;
  std::vector<OpenBlock> blocks;
};

// Skips records up to the end record that closes the one just read (same-kind nesting).
bool SkipTo(Reader& rd, int open1, int open2, int close1, int close2) {
  // The opening record has already been read, hence 1. Both openers share the counter: struct,
  // union, union end, struct end runs 1, 2, 1, 0.
  int depth = 1;
  Record r;
  while (depth > 0) {
    const int got = ReadRecord(rd.file, &r);
    // The end of the file counts as a normal stop; only a corrupt record returns false.
    if (got <= 0) return got == 0;
    if (r.type == open1 || r.type == open2) ++depth;
    else if (r.type == close1 || r.type == close2) --depth;
  }
  return true;
}

ElementHandle CurrentScope(Reader& rd, int* kind) {
  if (!rd.blocks.empty()) {
    // Blocks come into being with their first symbol, outer ones first.
    ElementHandle parent = rd.function;
    for (OpenBlock& b : rd.blocks) {
      // Without a function, parent stays 0, no block is created and the caller gets 0 as the
      // scope.
      if (!b.handle && parent) {
        // The index in the vector is the nesting level: 0 for the outermost block, 2 for the
        // third.
        b.handle = symbols::CreateBlock(parent, static_cast<int>(&b - rd.blocks.data()));
        if (b.handle) symbols::SetBlockStart(b.handle, b.start);
      }
      parent = b.handle;
    }
    *kind = kBlock;
    return parent;
  }
  *kind = rd.kind;
  return rd.kind == kLocal || rd.kind == kParam ? rd.function : rd.module;
}

int ClassOf(int type) {
  switch (type) {
    case kLocationList: return 0x50;
    case kFrame: return 0x30;
    case kRegister: return 0x40;
    default: return 0x20;
  }
}

// A variable record (2, 8, 0x60, "a", "f"); false after a shown error.
bool Variable(Reader& rd, const Record& r, bool parameter) {
  // For parameters the block list is empty, since ReadSymbols clears it before calling Arguments,
  // so this lookup creates no blocks.
  int kind = kMod;
  ElementHandle scope = CurrentScope(rd, &kind);
  if (parameter) {
    scope = rd.function;
    kind = kParam;
  }
  // The ranges of a location list follow it, one record each.
  std::vector<Record> ranges;
  // For a location list, b is the number of ranges. They are read before any early return below;
  // otherwise the caller would take the range records for records of its own.
  if (r.type == kLocationList) {
    for (uint32_t i = 0; i < r.b; ++i) {
      Record range;
      const int got = ReadRecord(rd.file, &range);
      if (got < 0) return false;
      if (got == 0) break;
      ranges.push_back(std::move(range));
    }
  }
  // Names starting with '@' are passed over without counting as an error.
  if (!r.name.empty() && r.name[0] == '@') return true;
  if (!scope) {
    Fail("Failed to create symbol %s(no owner)", r.name.c_str());
    return false;
  }
  bool ok = true;
  ElementHandle type = TypeOfWord(r, &ok);
  if (!ok) return false;
  ElementHandle symbol = symbols::CreateSymbol(scope, r.name.c_str(), kind);
  // A symbol that could not be created is skipped and loading goes on, unlike a missing owner,
  // which ends it.
  if (!symbol) return true;
  symbols::SetSymbolValue(symbol, r.type == kLocationList ? 0 : r.b);
  symbols::SetSymbolClass(symbol, ClassOf(r.type));
  if (type) symbols::SetSymbolTypeHandle(symbol, type);
  for (const Record& range : ranges) {
    // Bits 28 to 30 of the first extra word choose the location, and the top bit is masked off:
    // 0xA0000000 shifts to 10, leaves 2 and gives 0x30. The codes match those of ClassOf for
    // register, frame and everything else.
    const uint32_t where = range.extra.empty() ? 0 : (range.extra[0] >> 28) & 7;
    const uint8_t location = where == 1 ? 0x40 : where == 2 ? 0x30 : 0x20;
    symbols::AddSymbolRange(symbol, range.a, range.b, location);
  }
  return true;
}

// The argument list of a function: the record after the function record gives its offset
// in the symbol table.
bool Arguments(Reader& rd) {
  Record pointer;
  const int got = ReadRecord(rd.file, &pointer);
  if (got <= 0) return got == 0;
  // An offset of 0 means the function has no argument list.
  if (pointer.b == 0) return true;
  const long back = std::ftell(rd.file);
  // The offset counts from the start of the symbol table: a table at 0x400 and an offset of 0x120
  // give 0x520. The test for a negative value matters where long has 32 bits.
  const long at = static_cast<long>(CurrentHeader().symbolPosition) + static_cast<long>(pointer.b);
  if (at < 0 || std::fseek(rd.file, at, SEEK_SET) != 0) {
    Fail("fseek is failed");
    return false;
  }
  Record r;
  if (ReadRecord(rd.file, &r) <= 0 || r.type != kScope) {
    Fail("Begin of argument class expected");
    return false;
  }
  for (;;) {
    const int n = ReadRecord(rd.file, &r);
    if (n < 0) return false;
    if (n == 0 || r.type == kScopeEnd) break;
    if (r.type == kScope) {
      if (!SkipTo(rd, kScope, kScope, kScopeEnd, kScopeEnd)) return false;
      continue;
    }
    if (r.type == kFrame || r.type == kRegister || r.type == kAddress2 || r.type == kAddress8 || r.type == kLocationList)
      if (!Variable(rd, r, true)) return false;
  }
  // Returns to the record after the pointer record. The seek also clears an end-of-file state left
  // by a list that ran to the end of the file.
  if (std::fseek(rd.file, back, SEEK_SET) != 0) {
    Fail("fseek is failed");
    return false;
  }
  return true;
}

// Case is ignored, so "MAIN.C" qualifies and "main.cpp" does not. The cast to unsigned char is
// needed because tolower is undefined for negative values other than EOF.
bool ExtensionTakesLines(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = fileName.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "c" || ext == "asm";
}

int ReadSymbols(std::FILE* file, const Header& h) {
  Reader rd;
  rd.file = file;
  rd.end = static_cast<long>(h.symbolPosition) + static_cast<long>(h.symbolSize);
  if (std::fseek(file, static_cast<long>(h.symbolPosition), SEEK_SET) != 0) {
    Fail("fseek is failed");
    return 1;
  }
  Record r;
  for (;;) {
    // The limit is tested between records only, so a record that begins before the end is read
    // whole.
    if (std::ftell(file) >= rd.end) break;
    const int got = ReadRecord(file, &r);
    if (got < 0) return 1;
    if (got == 0) break;
    bool ok = true;
    switch (r.type) {
      case kModule: {
        // The module is named after the bare file name without its last extension:
        // "src/main.old.c" gives "main.old". SetFileName still receives the full name.
        const size_t sep = r.name.find_last_of("\\/:");
        std::string base = sep == std::string::npos ? r.name : r.name.substr(sep + 1);
        const size_t dot = base.rfind('.');
        std::string moduleName = dot == std::string::npos ? base : base.substr(0, dot);
        rd.module = symbols::CreateModule(moduleName.c_str());
        if (!rd.module) return 1;  // the user aborted
        symbols::SetFileName(rd.module, r.name.c_str());
        rd.lines = ExtensionTakesLines(r.name);
        rd.kind = kMod;
        rd.function = 0;
        rd.blocks.clear();
        break;
      }
      case kModuleEnd:
        rd.function = 0;
        rd.blocks.clear();
        // With at most 49 bytes of the table left, whatever follows belongs to "_Global": in a
        // table ending at 1000, that means a position of 951 or later. An existing "_Global" is
        // reused.
        if (std::ftell(file) >= rd.end - 49) {
          rd.module = symbols::FindModule("_Global");
          if (!rd.module) rd.module = symbols::CreateModule("_Global");
          if (!rd.module) return 1;
          rd.kind = kGlobal;
          rd.lines = false;
        } else {
          // Until the next module record there is no owner, so a function found here ends the load
          // with an error.
          rd.module = 0;
        }
        break;
      case kFunction: {
        if (!rd.module) {
          Fail("Failed to create symbol %s(no owner)", r.name.c_str());
          return 1;
        }
        rd.blocks.clear();
        rd.function = symbols::CreateFunction(rd.module, r.name.c_str());
        if (rd.function) {
          symbols::SetFunctionStart(rd.function, r.b);
          symbols::SetFunctionReturnOffset(rd.function, 4);
          ElementHandle type = TypeOfWord(r, &ok);
          if (!ok) return 1;
          if (type) symbols::SetFunctionReturntype(rd.function, type);
        }
        if (rd.lines && r.line) symbols::LineInstall(rd.module, r.line, r.b);
        if (rd.function && !Arguments(rd)) return 1;
        // Set after Arguments, so that variables from here to the function's end become locals.
        rd.kind = kLocal;
        continue;  // the line is installed
      }
      case kFunctionEnd:
        // The stored end is the record's address plus 3: 0x1040 gives 0x1043.
        if (rd.function) symbols::SetFunctionEnd(rd.function, r.b + 3);
        rd.function = 0;
        rd.blocks.clear();
        rd.kind = kMod;
        break;
      case kBlockStart:
        if (rd.blocks.size() >= kMaxBlocks) {
          // SkipTo also consumes the matching end record of the eleventh block, so the next block
          // end seen here closes the tenth.
          if (!SkipTo(rd, kBlockStart, kBlockStart, kBlockEnd, kBlockEnd)) return 1;
          continue;
        }
        rd.blocks.push_back(OpenBlock{0, r.b});
        break;
      case kBlockEnd:
        if (!rd.blocks.empty()) {
          // A block that held no symbols has no handle and only leaves the list.
          if (rd.blocks.back().handle) symbols::SetBlockEnd(rd.blocks.back().handle, r.b);
          rd.blocks.pop_back();
        }
        break;
      case kLocationList:
      case kFrame:
      case kRegister:
      case kAddress2:
      case kAddress8:
        if (!Variable(rd, r, false)) return 1;
        break;
      case kPlaceholder:
        // The file position plus kTypeOffset is the key of the type; the lookup keeps an already
        // registered type from being created twice.
        if (!symbols::FindType(static_cast<uint32_t>(r.position) + kTypeOffset))
          symbols::CreateTypeAt(static_cast<uint32_t>(r.position) + kTypeOffset, static_cast<uint32_t>(r.position));
        break;
      case kStruct:
      case kUnion:
        // Struct and union are skipped as a pair so that one nested in the other is counted.
        if (!SkipTo(rd, kStruct, kUnion, kStructEnd, kUnionEnd)) return 1;
        continue;
      case kEnum:
        if (!SkipTo(rd, kEnum, kEnum, kEnumEnd, kEnumEnd)) return 1;
        continue;
      case kScope:
        if (!SkipTo(rd, kScope, kScope, kScopeEnd, kScopeEnd)) return 1;
        continue;
      default: break;
    }
    // Reached by cases that end in break; those that end in continue install no line here.
    if (rd.lines && r.line && rd.module) symbols::LineInstall(rd.module, r.line, r.b);
  }
  return 0;
}

int WriteCode(std::FILE* file, const Header& h) {
  // The section entries follow the 68-byte header and two tables: with table1 = 2 and table2 = 1
  // they start at 68 + 48 + 20 = 136. Three sections of 28 bytes then put the data records at 220.
  const long tables = 68 + 24L * h.table1 + 20L * h.table2;
  // Holds the next write address of each section, so several records for one section land one
  // after another in file order.
  std::vector<uint32_t> current(h.sections);
  uint8_t raw[28];
  if (std::fseek(file, tables, SEEK_SET) != 0) {
    Fail("fseek is failed");
    return 1;
  }
  for (uint8_t i = 0; i < h.sections; ++i) {
    if (std::fread(raw, 1, 28, file) != 28) {
      Fail("fseek is failed");
      return 1;
    }
    current[i] = Field32(raw + 4);
  }
  const long records = tables + 28L * h.sections;
  uint8_t piece[32];
  for (uint16_t i = 0; i < h.dataRecords; ++i) {
    uint8_t d[16];
    // The seek is needed for every record because reading the previous record's data moved the
    // file position.
    if (std::fseek(file, records + 16L * i, SEEK_SET) != 0 || std::fread(d, 1, 16, file) != 16) {
      Fail("fseek is failed");
      return 1;
    }
    const uint8_t section = d[0];
    const uint32_t offset = Field32(d + 4);
    const uint32_t count = Field32(d + 12);
    // Must come before current is indexed below, as the section number is read from the file.
    if (section >= h.sections) {
      Fail("\nFailed to write data into memory");
      return 1;
    }
    if (std::fseek(file, static_cast<long>(h.dataPosition) + static_cast<long>(offset), SEEK_SET) != 0) {
      Fail("fseek is failed");
      return 1;
    }
    for (uint32_t done = 0; done < count;) {
      // A count of 70 is written as 32, 32 and 6 bytes.
      const uint32_t n = count - done < 32 ? count - done : 32;
      if (std::fread(piece, 1, n, file) != n || WriteLoadData(current[section], n, piece)) {
        Fail("\nFailed to write data into memory");
        return 1;
      }
      current[section] += n;
      done += n;
    }
  }
  return 0;
}

}  // namespace

uint16_t Field16(const uint8_t* p) {
  return g_swap16 ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Byte order within each half and the order of the halves are separate settings. Bytes 01 02 03 04
// give 0x04030201 with g_swap16 off and g_lowFirst on, 0x01020304 with both reversed, and
// 0x03040102 with both on.
uint32_t Field32(const uint8_t* p) {
  const uint32_t first = Field16(p), second = Field16(p + 2);
  return g_lowFirst ? (first | second << 16) : (first << 16 | second);
}

const Header& CurrentHeader() { return g_header; }

// Returns 1 without a message when the header does not fit, and puts the file position back. The
// caller's header and g_header are written only on success.
int ReadHeader(std::FILE* file, Header* h) {
  const long back = std::ftell(file);
  uint8_t raw[68];
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(raw, 1, sizeof raw, file) != sizeof raw) {
    std::fseek(file, back, SEEK_SET);
    return 1;
  }
  // Magic and byte-order word as the host (little-endian) reads them.
  uint16_t magic = static_cast<uint16_t>(raw[0] | raw[1] << 8);
  uint16_t order = static_cast<uint16_t>(raw[2] | raw[3] << 8);
  // A swapped magic means the order word was read swapped too, so both are turned: bytes AB CD 01
  // 00 give an order of 0x0100.
  if (magic == 0xCDAB) {
    magic = 0xABCD;
    order = static_cast<uint16_t>(order >> 8 | order << 8);
  }
  if (magic != 0xABCD || order == 0x0900) {
    std::fseek(file, back, SEEK_SET);
    return 1;
  }
  // Has to precede every Field16 and Field32 call below, as they depend on these flags.
  g_swap16 = !(order == 0x0100 || order == 0x0400);
  g_lowFirst = order == 0x0100 || order == 0x0300;
  for (int at : {8, 10, 12}) {
    // Each of these words may be 0 or at least 3; 1 or 2 rejects the file.
    const uint16_t v = Field16(raw + at);
    if (v != 0 && v < 3) {
      std::fseek(file, back, SEEK_SET);
      return 1;
    }
  }
  Header r;
  r.order = order;
  r.dataRecords = Field16(raw + 14);
  r.table1 = raw[16];
  r.table2 = raw[17];
  r.sections = raw[18];
  r.sizeChar = raw[20];
  r.sizeShort = raw[21];
  r.sizeInt = raw[22];
  r.sizeLong = raw[23];
  r.sizeFloat = raw[24];
  r.sizeDouble = raw[25];
  r.sizePointer = raw[28];
  r.dataPosition = Field32(raw + 40);
  r.symbolPosition = Field32(raw + 48);
  r.symbolSize = Field32(raw + 52);
  *h = r;
  g_header = r;
  return 0;
}

// Returns 1 for a full record, 0 when the file ends, even inside a record, and -1 after a shown
// error. On 0 the fields may be partly filled and must not be used.
int ReadRecord(std::FILE* file, Record* r) {
  r->position = std::ftell(file);
  uint8_t head[16];
  if (std::fread(head, 1, sizeof head, file) != sizeof head) return 0;
  r->type = head[0];
  r->byte1 = head[1];
  r->extraCount = head[2];
  r->flags = head[3];
  r->a = Field32(head + 4);
  r->line = Field16(head + 8);
  r->typeWord = Field16(head + 10);
  r->b = Field32(head + 12);
  r->name.clear();
  r->extra.clear();
  if (r->flags & 1) {
    for (;;) {
      const int c = std::fgetc(file);
      if (c == EOF) return 0;
      if (c == 0) break;
      // A name of 255 characters still passes; a 256th before the null fails.
      if (r->name.size() >= 255) {
        Fail("corrupt symbol table detected");
        return -1;
      }
      r->name.push_back(static_cast<char>(c));
    }
    // Only one leading underscore is removed: "__init" becomes "_init".
    if (!r->name.empty() && r->name[0] == '_') r->name.erase(0, 1);
  }
  if (r->extraCount > 64) {
    Fail("corrupt symbol table detected");
    return -1;
  }
  for (int i = 0; i < r->extraCount; ++i) {
    uint8_t v[4];
    if (std::fread(v, 1, 4, file) != 4) return 0;
    r->extra.push_back(Field32(v));
  }
  return 1;
}

}  // namespace sdsi

int loadSdsi(std::FILE* file, int mode) {
  using namespace sdsi;
  if (!file) return 1;
  Header h;
  if (ReadHeader(file, &h)) return 1;
  SetTypeFile(file);
  symbols::SetTypeCompleter(buildSdsiType);
  // Each of the two named modes leaves out one pass, and any other mode runs both. Symbols come
  // first, so an error there returns before any data is written.
  if (mode != kModeCode && ReadSymbols(file, h)) return 1;
  if (mode != kModeSymbols && WriteCode(file, h)) return 1;
  return 0;
}

void InstallSdsiReader() { SetFormatReader(Format::Sdsi, loadSdsi); }

}  // namespace loaders
