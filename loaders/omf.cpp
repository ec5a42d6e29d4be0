// The Intel OMF object file reader: records framed by a type byte, a 16-bit length and a
// checksum; content records go to target memory, module ancestors, block definitions,
// local and public symbols and line numbers into the symbol database. Code and symbols are
// always both loaded, whatever the load mode.
// Every field is read from the record buffer with its length checked, so a record that
// claims more than it holds ends the load with a message instead of reading beyond it.
// Deliberately left out: the type-definition leaves (omf_types.cpp); the external, segment
// and fixup records, which an absolute file does not need (their checksums are verified).
#include "loaders/omf.h"

#include <cstdarg>
#include <cstring>

#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "loaders/omf_internal.h"
#include "shell/messages.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace loaders {
namespace omf {

namespace {
State g_state;
constexpr const char* kSource = "omf";

// Record types.
constexpr int kModuleHeader = 0x02, kModuleEnd = 0x04, kContent = 0x06, kLineNumbers = 0x08,
              kBlockDefinition = 0x0A, kBlockEnd = 0x0C, kEndOfFile = 0x0E, kModuleAncestor = 0x10,
              kLocalSymbols = 0x12, kTypeDefinition = 0x14, kPublicDefinitions = 0x16,
              kExternalDefinitions = 0x18, kSegmentDefinitions = 0x20, kFixups = 0x22;

// Symbol kinds.
constexpr int kMod = 1, kLocal = 2, kParam = 3, kBlock = 4;

// The checksum text of each record kind; nullptr for a type the reader does not know.
const char* ChecksumText(int type) {
  switch (type) {
    case kModuleHeader: return "\nCheck sum is failed in module header record, file position %lx";
    case kModuleEnd: return "\nCheck sum is failed in module end record, file position %lx";
    case kContent: return "\nCheck sum is failed in content record, file position %lx";
    case kLineNumbers: return "\nCheck sum is failed in line numbers record, file position %lx";
    case kBlockDefinition: return "\nCheck sum is failed in block definition record, file position %lx";
    case kBlockEnd: return "\nCheck sum is failed in block end record, file position %lx";
    case kEndOfFile: return "\nCheck sum is failed in EOF record, file position %lx";
    case kModuleAncestor: return "\nCheck sum is failed in module ancestor record, file position %lx";
    case kLocalSymbols: return "\nCheck sum is failed in local symbols record, file position %lx";
    case kTypeDefinition: return "\nCheck sum is failed in type definition record, file position %lx";
    case kPublicDefinitions: return "\nCheck sum is failed in public definition record, file position %lx";
    case kExternalDefinitions: return "\nCheck sum is failed in external definitions record, file position %lx";
    case kSegmentDefinitions: return "\nCheck sum is failed in segment definitiion record, file position %lx";
    case kFixups: return "\nCheck sum is failed in fixup record, file position %lx";
    default: return nullptr;
  }
}

}  // namespace

State& St() { return g_state; }

long Here() { return St().recordStart + 3 + static_cast<long>(St().at); }

bool Byte(uint8_t* value) {
  State& s = St();
  if (s.at >= s.record.size()) return false;
  *value = s.record[s.at++];
  return true;
}

bool PeekByte(uint8_t* value) {
  State& s = St();
  if (s.at >= s.record.size()) return false;
  *value = s.record[s.at];
  return true;
}

bool Word(uint32_t* value) {
  uint8_t lo = 0, hi = 0;
  if (!Byte(&lo) || !Byte(&hi)) return false;
  *value = lo | (static_cast<uint32_t>(hi) << 8);
  return true;
}

bool Long(uint32_t* value) {
  uint32_t lo = 0, hi = 0;
  if (!Word(&lo) || !Word(&hi)) return false;
  *value = lo | (hi << 16);
  return true;
}

bool Name(std::string* name) {
  State& s = St();
  uint8_t n = 0;
  if (!Byte(&n) || s.record.size() - s.at < n) return false;
  name->assign(reinterpret_cast<const char*>(s.record.data() + s.at), n);
  // A name with a NUL inside it would be cut by the database anyway; cut it here.
  name->resize(std::strlen(name->c_str()));
  s.at += n;
  return true;
}

bool Index(uint32_t* value) {
  uint8_t first = 0, second = 0;
  if (!Byte(&first)) return false;
  if (first < 0x80) {
    *value = first;
    return true;
  }
  if (!Byte(&second)) return false;
  *value = (first & 0x7Fu) * 256u + second;
  return true;
}

bool IsWideSegment(uint8_t segmentInfo) {
  const int t = segmentInfo & 0x0F;
  return t == 8 || t == 9 || t == 10 || t == 14 || t == 15;
}

bool Offset(uint8_t segmentInfo, uint32_t* value) {
  return IsWideSegment(segmentInfo) ? Long(value) : Word(value);
}

void Fail(const char* format, ...) {
  State& s = St();
  if (!s.ok) return;
  va_list args;
  va_start(args, format);
  shell::LoadErrorBoxV(kSource, 1, format, args);
  va_end(args);
  s.ok = false;
}

bool Short() {
  Fail("\ninvalid record length, file position %lx", St().recordStart);
  return false;
}

namespace {

// Reads one record into the buffer and verifies its checksum. false at the end of the
// file or on any error (the message is shown, except for a clean end-of-file record).
bool ReadRecord(int* type) {
  State& s = St();
  s.recordStart = std::ftell(s.file);
  const int t = std::fgetc(s.file);
  if (t == EOF) {
    Fail("\nunexpected end of file, file position %lx", s.recordStart);
    return false;
  }
  *type = t;
  const char* checksumText = ChecksumText(t);
  if (!checksumText) {
    Fail("\nunknown record type, file position %lx", s.recordStart);
    return false;
  }
  uint8_t length[2];
  size_t got = std::fread(length, 1, 2, s.file);
  const uint32_t l = got == 2 ? length[0] | (static_cast<uint32_t>(length[1]) << 8) : 0;
  s.record.resize(l);
  if (got != 2 || (l && std::fread(s.record.data(), 1, l, s.file) != l)) {
    // Cut short by the end of the file: its checksum cannot be right.
    Fail(checksumText, s.recordStart);
    return false;
  }
  uint32_t sum = static_cast<uint32_t>(t) + length[0] + length[1];
  for (uint8_t b : s.record) sum += b;
  if ((sum & 0xFF) != 0 || l == 0) {
    Fail(checksumText, s.recordStart);
    return false;
  }
  s.record.pop_back();  // the checksum
  s.at = 0;
  return true;
}

ElementHandle CurrentModule() { return St().scopes.front().handle; }

void ModuleAncestor() {
  State& s = St();
  std::string name;
  if (!Name(&name)) {
    Short();
    return;
  }
  ElementHandle module = symbols::CreateModule(name.c_str());
  if (!module) {
    s.ok = false;  // the user aborted (the database has said so)
    return;
  }
  symbols::SetFileName(module, (name + ".c").c_str());
  s.scopes.assign(1, Scope{module, kMod});
  s.paramsLeft = 0;
}

void Content() {
  uint8_t segment = 0;
  uint32_t offset = 0;
  if (!Byte(&segment) || !Offset(segment, &offset)) {
    Short();
    return;
  }
  State& s = St();
  const uint32_t count = static_cast<uint32_t>(s.record.size() - s.at);
  if (count && WriteLoadData(offset, count, s.record.data() + s.at)) Fail("\nFailed to write data into memory");
}

void LineNumbers() {
  State& s = St();
  uint8_t segment = 0;
  if (!Byte(&segment)) {
    Short();
    return;
  }
  while (s.ok && s.at < s.record.size()) {
    uint32_t offset = 0, line = 0;
    if (!Offset(segment, &offset) || !Word(&line)) {
      Short();
      return;
    }
    // The line table belongs to the module, whatever block is open.
    if (!symbols::LineInstall(CurrentModule(), static_cast<uint16_t>(line), offset))
      Fail("Fail to install the line symbol at %lx", static_cast<unsigned long>(offset));
  }
}

// The type of a procedure block: a predefined or defined type by its index.
ElementHandle TypeByIndex(uint32_t index) {
  if (index < 32) return Predefined(index);
  return symbols::FindType(index);
}

void BlockDefinition() {
  State& s = St();
  std::string name;
  uint8_t segment = 0, flags = 0;
  uint32_t offset = 0, length = 0;
  if (!Name(&name) || !Byte(&segment) || !Offset(segment, &offset) || !Offset(segment, &length) || !Byte(&flags)) {
    Short();
    return;
  }
  if (flags & 0x40) {
    uint32_t typeIndex = 0, oldFp = 0, returnOffset = 0;
    if ((!name.empty() && !Index(&typeIndex)) || !Offset(segment, &oldFp) || !Word(&returnOffset)) {
      Short();
      return;
    }
    ElementHandle function = symbols::CreateFunction(CurrentModule(), name.c_str());
    uint32_t params = 0;
    if (function) {
      symbols::SetFunctionStart(function, offset);
      symbols::SetFunctionEnd(function, offset + length - 1);
      symbols::SetFunctionOldFpOffset(function, static_cast<int32_t>(oldFp));
      symbols::SetFunctionReturnOffset(function, static_cast<int32_t>(returnOffset));
      ElementHandle procedure = typeIndex ? TypeByIndex(typeIndex) : 0;
      if (procedure && symbols::GetTypeClass(procedure) == 14) {
        symbols::SetFunctionReturntype(function, symbols::GetTypeType(procedure, 0));
        params = symbols::GetTypeValue(procedure);
      }
    }
    s.scopes.push_back(Scope{function, kLocal});
    s.paramsLeft = params;
    return;
  }
  const Scope& parent = s.scopes.back();
  // A block needs a function or a block around it; one at module level has no scope.
  ElementHandle block = parent.kind == kMod || !parent.handle ? 0 : symbols::CreateBlock(parent.handle, 2);
  if (block) {
    symbols::SetBlockStart(block, offset);
    symbols::SetBlockEnd(block, offset + length);
  }
  s.scopes.push_back(Scope{block, kBlock});
  s.paramsLeft = 0;
}

void BlockEnd() {
  State& s = St();
  if (s.scopes.size() > 1) s.scopes.pop_back();
  s.paramsLeft = 0;
}

void LocalSymbols() {
  State& s = St();
  while (s.ok && s.at < s.record.size()) {
    uint8_t info = 0;
    uint32_t offset = 0;
    std::string name;
    if (!Byte(&info) || !Offset(info, &offset) || !Name(&name)) {
      Short();
      return;
    }
    ElementHandle type = 0;
    if (!TypeRef(&type)) return;
    const int segmentType = info & 0x0F;
    if (segmentType >= 11 && segmentType <= 13) {
      Fail("\nunknown segment type, file position %lx", s.recordStart);
      return;
    }
    const int symbolClass = segmentType == 4 || segmentType == 5 ? 0x30 : 0x20;
    if (info & 0x60) {
      ElementHandle pointer = symbols::CreateType(s.counter++, "");
      if (pointer) {
        symbols::SetTypeClass(pointer, 4);
        symbols::SetTypeFlag(pointer, (info & 0x20) ? 6 : 4);
        symbols::SetTypeType(pointer, type);
      }
      type = pointer;
    }
    const Scope& scope = s.scopes.back();
    int kind = scope.kind;
    if (s.paramsLeft && scope.kind == kLocal) {
      kind = kParam;
      --s.paramsLeft;
    }
    if (!scope.handle) continue;
    ElementHandle symbol = symbols::CreateSymbol(scope.handle, name.c_str(), kind);
    if (!symbol) continue;
    symbols::SetSymbolValue(symbol, offset);
    symbols::SetSymbolClass(symbol, symbolClass);
    if (type) symbols::SetSymbolTypeHandle(symbol, type);
  }
}

void PublicDefinitions() {
  State& s = St();
  uint8_t segment = 0;
  if (!Byte(&segment)) {
    Short();
    return;
  }
  while (s.ok && s.at < s.record.size()) {
    uint32_t offset = 0;
    std::string name;
    if (!Offset(segment, &offset) || !Name(&name)) {
      Short();
      return;
    }
    ElementHandle type = 0;
    if (!TypeRef(&type)) return;
    ElementHandle symbol = symbols::CreateSymbol(s.publicModule, name.c_str(), 0);
    if (!symbol) continue;
    symbols::SetSymbolValue(symbol, offset);
    symbols::SetSymbolClass(symbol, 0x20);
    if (type) symbols::SetSymbolTypeHandle(symbol, type);
  }
}

}  // namespace
}  // namespace omf

int LoadOmf(std::FILE* file) {
  using namespace omf;
  State& s = St();
  s = State{};
  s.file = file;
  symbols::SetStackRegisterName("FRAM01");
  if (!file) return 1;
  s.publicModule = symbols::CreateModule("_Public");
  if (!s.publicModule) return 1;
  s.scopes.assign(1, Scope{s.publicModule, kMod});
  while (s.ok) {
    int type = 0;
    if (!ReadRecord(&type)) break;
    switch (type) {
      case kModuleEnd:
        if (!s.record.empty() && s.record[0] == 1)
          Fail("\ninvalid module in module end record, file position %lx", s.recordStart);
        break;
      case kContent: Content(); break;
      case kLineNumbers: LineNumbers(); break;
      case kBlockDefinition: BlockDefinition(); break;
      case kBlockEnd: BlockEnd(); break;
      case kEndOfFile: return 0;
      case kModuleAncestor: ModuleAncestor(); break;
      case kLocalSymbols: LocalSymbols(); break;
      case kTypeDefinition: ReadTypeDefinitions(); break;
      case kPublicDefinitions: PublicDefinitions(); break;
      default: break;  // module header, externals, segments, fixups: checksum only
    }
  }
  return 1;
}

namespace {
int ReadOmf(std::FILE* file, int mode) {
  (void)mode;
  return LoadOmf(file);
}
}  // namespace

void InstallOmfReader() { SetFormatReader(Format::IntelOmf, ReadOmf); }

void ResetOmf() { omf::St() = omf::State{}; }

}  // namespace loaders
