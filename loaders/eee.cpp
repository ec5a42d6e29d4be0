// The IEEE-695 reader's frame: the byte reader with its push-back byte, numbers, names and
// optional numbers, the type-number mapping with the predefined types, the module loop with
// its part table, and the data, section and external parts. The verbose trace goes to
// "EEE.dat" when the program runs with internal diagnostics.
// Deliberately left out: the debug part (eee_debug.cpp) and type completion with the C++
// class readers (eee_types.cpp).
#include "loaders/eee.h"

#include <cstring>

#include "loaders/eee_internal.h"
#include "loaders/load_state.h"
#include "loaders/load_writer.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "target/register_model.h"

namespace loaders {
namespace eee {

namespace {
State g_state;
constexpr const char* kSource = "eee";
// A data record never writes more than the processor can address.
constexpr uint64_t kAddressSpace = 0x100000;
}  // namespace

State& St() { return g_state; }

int Get() {
  State& s = St();
  if (s.pushed >= 0) {
    int b = s.pushed;
    s.pushed = -1;
    return b;
  }
  int b = s.file ? std::fgetc(s.file) : EOF;
  if (b == EOF) {
    s.atEnd = true;
    s.cont = false;
    return -1;
  }
  return b;
}

int Peek() {
  State& s = St();
  if (s.pushed >= 0) return s.pushed;
  int b = s.file ? std::fgetc(s.file) : EOF;
  if (b == EOF) {
    s.atEnd = true;
    return -1;
  }
  s.pushed = b;
  return b;
}

void Unget(int byte) {
  if (byte >= 0) St().pushed = byte;
}

long Position() {
  State& s = St();
  if (!s.file) return 0;
  long p = std::ftell(s.file);
  return s.pushed >= 0 ? p - 1 : p;
}

bool Seek(long position) {
  State& s = St();
  s.pushed = -1;
  s.atEnd = false;
  return s.file && position >= 0 && std::fseek(s.file, position, SEEK_SET) == 0;
}

bool Number(uint32_t* value) {
  int b = Get();
  if (b < 0) return false;
  if (b < 0x80) {
    *value = static_cast<uint32_t>(b);
    return true;
  }
  int n = b - 0x80;
  if (n > 8) {
    St().cont = false;
    return false;
  }
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    int c = Get();
    if (c < 0) return false;
    v = (v << 8) | static_cast<uint32_t>(c);
  }
  *value = v;
  return true;
}

bool Name(std::string* name) {
  int n = Get();
  if (n < 0) return false;
  if (n >= 0x80) {
    Trace(" string length exceeds 127\a\n");
    St().cont = false;
    return false;
  }
  name->clear();
  for (int i = 0; i < n; ++i) {
    int c = Get();
    if (c < 0) return false;
    name->push_back(static_cast<char>(c));
  }
  return true;
}

bool Optional(uint32_t* value) {
  int b = Peek();
  if (b < 0 || b >= 0x90) return false;
  return Number(value);
}

void SkipOptionals() {
  uint32_t v;
  while (St().cont && Optional(&v)) {
  }
}

bool Bytes(uint32_t count, std::vector<uint8_t>* out) {
  out->clear();
  for (uint32_t i = 0; i < count; ++i) {
    int c = Get();
    if (c < 0) return false;
    out->push_back(static_cast<uint8_t>(c));
  }
  return true;
}

bool Expect2(int first, int second) {
  if (Peek() != first) return false;
  Get();
  if (Peek() != second) {
    // One byte of look-ahead is pending: step back over the first byte as well.
    Seek(Position() - 1);
    return false;
  }
  Get();
  return true;
}

void Fail(int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  shell::LoadErrorBoxV(kSource, number, format, args);
  va_end(args);
  St().cont = false;
}

void Trace(const char* format, ...) {
  State& s = St();
  if (!s.verbose) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(s.verbose, format, args);
  va_end(args);
}

uint32_t BitReverse(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i) {
    r = (r << 1) | (v & 1u);
    v >>= 1;
  }
  return r;
}

namespace {

constexpr uint8_t kPredefined[26] = {0, 9, 1, 2, 3, 4, 5, 6, 8, 8, 7, 8, 8, 8, 0, 0, 5, 6, 6, 1, 5, 3, 4, 3, 3, 8};

// Flag code of a base type number: its own number for char .. double's neighbours, void
// takes the size-less code.
int BaseFlag(uint32_t number) { return number == 9 ? 8 : static_cast<int>(number); }

void MakePredefined(uint32_t number, uint32_t baseNumber) {
  State& s = St();
  if (number >= 32 || (s.predefinedMask & (1u << number))) return;
  s.predefinedMask |= 1u << number;
  char name[80] = {};
  int size = 0;
  symbols::GetBaseTypeName(baseNumber, name, &size);
  if (number == baseNumber) {
    ElementHandle t = symbols::CreateType(number, name);
    if (!t) return;
    symbols::SetTypeClass(t, 0);
    symbols::SetTypeFlag(t, BaseFlag(baseNumber));
    symbols::SetTypeValue(t, static_cast<uint32_t>(size));
    return;
  }
  MakePredefined(baseNumber, baseNumber);
  std::string pointerName = std::string(name) + " *";
  ElementHandle t = symbols::CreateType(number, pointerName.c_str());
  if (!t) return;
  symbols::SetTypeType(t, symbols::FindType(baseNumber));
  symbols::SetTypeClass(t, 4);
  symbols::SetTypeFlag(t, 5);
  symbols::SetTypeValue(t, 4);
}

}  // namespace

uint32_t TypeNumber(uint32_t index) {
  State& s = St();
  if (index >= 256) {
    auto own = s.defined.find(s.base);
    if (own != s.defined.end() && own->second.count(index)) return BitReverse(s.base + index);
    if (s.globalDefined.count(index)) return BitReverse(kGlobalTypesBase + index);
    return BitReverse(s.base + index);
  }
  bool pointer = index >= 32 && index < 64;
  uint32_t n = pointer ? index - 32 : index;
  uint32_t baseNumber = n <= 25 ? kPredefined[n] : 0;
  uint32_t number = pointer ? baseNumber + 15 : baseNumber;
  MakePredefined(number, baseNumber);
  return number;
}

// Member and enumerator records take numbers that no real type can have: none that bit-reversed
// is a predefined number (0-31, created on first use, possibly after the members), none in a
// block of numbers a types block uses, and none already taken.
uint32_t NextSynthetic() {
  State& s = St();
  for (;;) {
    const uint32_t c = s.counter++;
    if ((c & 0x07FFFFFFu) == 0) continue;
    if (s.defined.count(c & 0xFFF00000u)) continue;
    const uint32_t number = BitReverse(c);
    if (symbols::FindType(number)) continue;
    return number;
  }
}

ElementHandle FindTag(ElementHandle module, const std::string& name) {
  State& s = St();
  auto it = s.tags.find({module, name});
  if (it != s.tags.end()) return it->second;
  for (const auto& [key, symbol] : s.tags)
    if (key.second == name) return symbol;
  return 0;
}

namespace {

// Another entry of a list follows: the next byte starts a name or a number, not a record.
bool ListGoesOn() {
  int b = Peek();
  return b >= 0 && b < 0x80;
}

// Skips the fields of a record that is not read, up to the next record head.
void SkipToRecordHead() {
  State& s = St();
  for (int b; s.cont && (b = Peek()) >= 0;) {
    if (b == kNN || b == kAT || b == kTY || b == kBB || b == kBE) return;
    Get();
  }
}

}  // namespace

bool ReadTy(TyRecord* ty) {
  State& s = St();
  *ty = TyRecord{};
  if (Get() != kTY) return false;
  if (!Number(&ty->index)) return false;
  if (Get() != kLetterN) return false;
  uint32_t letter = 0;
  if (!Number(&ty->nameIndex) || !Number(&letter)) return false;
  ty->letter = static_cast<int>(letter);
  auto& members = ty->members;
  switch (ty->letter) {
    case 'S': case 'U':
      if (!Number(&ty->a)) return false;
      while (s.cont && ListGoesOn()) {
        TyMember m;
        if (!Name(&m.name) || !Number(&m.type) || !Number(&m.offset)) return false;
        members.push_back(std::move(m));
      }
      return s.cont;
    case 'G':
      if (!Number(&ty->a)) return false;
      while (s.cont && ListGoesOn()) {
        TyMember m;
        if (!Name(&m.name) || !Number(&m.type) || !Number(&m.offset) || !Number(&m.bits)) return false;
        members.push_back(std::move(m));
      }
      return s.cont;
    case 'N': {
      bool first = true;
      while (s.cont && ListGoesOn()) {
        TyMember m;
        if (!Name(&m.name) || !Number(&m.offset)) return false;
        // An empty first name carries the enumeration's size instead of a value.
        if (first && m.name.empty()) {
          ty->a = m.offset;
        } else {
          members.push_back(std::move(m));
        }
        first = false;
      }
      return s.cont;
    }
    case 'E':
      if (!Number(&ty->a)) return false;
      for (uint32_t i = 0; s.cont && ListGoesOn(); ++i) {
        TyMember m;
        if (!Name(&m.name)) return false;
        m.offset = i;
        members.push_back(std::move(m));
      }
      return s.cont;
    case 'g':
      if (!Number(&ty->a) || !Number(&ty->b)) return false;
      ty->hasBase = Optional(&ty->c);
      return s.cont;
    case 'R':
      return Number(&ty->a) && Number(&ty->b) && Number(&ty->c) && Number(&ty->d);
    case 'x': {
      uint32_t attribute = 0, frame = 0, mask = 0;
      if (!Number(&attribute) || !Number(&frame) || !Number(&mask) || !Number(&ty->d) || !Number(&ty->argCount))
        return false;
      if (ty->argCount != 0xFFFFFFFFu) {
        for (uint32_t i = 0; i < ty->argCount && s.cont; ++i) {
          uint32_t arg = 0;
          if (!Number(&arg)) return false;
        }
      }
      SkipOptionals();  // the lexical level and what some producers add
      return s.cont;
    }
    case 'X': {
      if (!Number(&ty->a) || !Number(&ty->d) || !Number(&ty->argCount)) return false;
      std::string argument;
      while (s.cont && ListGoesOn())
        if (!Name(&argument)) return false;
      return s.cont;
    }
    case 'Z':
      return Number(&ty->a) && Number(&ty->b);
    case 'A': case 'a':
      return Number(&ty->a) && Number(&ty->b) && Number(&ty->c);
    case 'O': case 'P': case 'T': case '!':
      return Number(&ty->a);
    case 'n':
      return Number(&ty->a) && Number(&ty->b);
    case 's':
      return Number(&ty->a) && Number(&ty->b);
    case 'V':
      return true;
    case 'c': case 'd': {
      std::string name;
      return Name(&name);
    }
    default:
      SkipToRecordHead();
      return s.cont;
  }
}

namespace {

// ---------------------------------------------------------------- data part
int ReadDataPart() {
  State& s = St();
  std::vector<uint8_t> bytes;
  while (s.cont) {
    int b = Get();
    if (b < 0) return 0;  // the part ends with the file
    uint32_t a = 0, v = 0;
    switch (b) {
      case kAS: {
        int c = Get();
        if (c == kLetterP) {
          if (!Number(&a) || !Number(&v)) return 6;
          s.loadAddress = v;
        } else if (c == kLetterW) {
          if (!Number(&a) || !Number(&v)) return 6;
        } else if (c == kLetterG) {
          return 0;
        } else if (c < 0) {
          return 6;
        } else {
          SkipOptionals();
        }
        break;
      }
      case kSB:
        if (!Number(&a)) return 6;
        break;
      case kLR:
        Trace("LR record\a\n");
        [[fallthrough]];
      case kLD: {
        uint32_t count = 0;
        if (!Number(&count) || !Bytes(count, &bytes)) return 6;
        uint32_t times = s.repeat ? s.repeat : 1;
        s.repeat = 1;
        for (uint32_t i = 0; i < times && count; ++i) {
          if (static_cast<uint64_t>(s.loadAddress & 0xFFFFF) + count > kAddressSpace) break;
          if (WriteLoadData(s.loadAddress, count, bytes.data())) {
            Fail(6, "Error assign mem.");
            return 6;
          }
          s.loadAddress += count;
        }
        break;
      }
      case kRE:
        if (!Number(&s.repeat)) return 6;
        break;
      case kIR:
        Trace("IR record\a\n");
        s.cont = false;
        return 6;
      case kLT:
        Trace("LT record\a\n");
        s.cont = false;
        return 6;
      default:
        Trace("unknown tag %X\n", b);
        return 0;
    }
  }
  return 6;
}

// ------------------------------------------------------------- section part
int ReadSectionPart() {
  State& s = St();
  while (s.cont) {
    int b = Get();
    if (b < 0) return 0;
    uint32_t index = 0, v = 0, w = 0;
    if (b == kST) {
      if (!Number(&index)) return 3;
      bool absolute = false, common = false, rom = false, data = false, shared = false;
      while (Peek() >= 0xC1 && Peek() <= 0xDA) {
        int letter = Get() - 0xC0 + 'A' - 1;
        absolute |= letter == 'A';
        common |= letter == 'C' || letter == 'E';
        rom |= letter == 'R';
        data |= letter == 'D';
        shared |= letter == 'M';
      }
      if (absolute && common) Trace("com abs sec\a\n");
      else if (absolute && rom) Trace("abs ROM data\n");
      else if (absolute && data) Trace("abs data\n");
      else if (absolute) Trace("abs code\n");
      else if (shared) Trace("shared data sec\a\n");
      else Trace("rel sec\a\n");
      std::string name;
      if (!Name(&name)) return 3;
      Trace(" Name\"%s\"", name.c_str());
      if (Optional(&v)) {
        Optional(&w);
        Trace(", parent %d, brother %d\n", static_cast<int>(v), static_cast<int>(w));
      } else {
        Trace("\n");
      }
    } else if (b == kSA) {
      if (!Number(&index)) return 3;
      SkipOptionals();
    } else if (b == kAS) {
      int c = Get();
      if (!Number(&index) || !Number(&v)) return 3;
      if (c == kLetterL || c == kLetterS) {
        if (index <= 20) s.sectionSize[index] = v;
      } else if (c == kLetterM) {
        Trace(" si %u, M-value %d\n", index, static_cast<int>(v));
      }
    } else {
      Trace("unknown tag <%x> ", b);
      return 0;
    }
  }
  return 3;
}

// ------------------------------------------------------------ external part
int ClassForAttribute(uint32_t code) {
  switch (code) {
    case 0: return 0;
    case 2: case 3: return 2;
    case 5: return 4;
    case 7: return 6;
    case 8: case 10: return 7;
    case 11: case 12: return 8;
    case 15: return 0;
    default: return -1;
  }
}

int ReadExternalPart() {
  State& s = St();
  s.global = symbols::FindModule("_Global");
  if (!s.global) s.global = symbols::CreateModule("_Global");
  if (!s.global) return 4;
  std::string name;
  uint32_t a = 0, b = 0, c = 0;
  while (s.cont) {
    long at = Position();
    int head = Get();
    if (head < 0) return 0;
    if (head == kNN || head == kNX) {
      if (!Number(&a) || !Name(&name)) return 4;
    } else if (head == kNI) {
      uint32_t index = 0;
      if (!Number(&index) || !Name(&name)) return 4;
      if (Get() != kAT || Get() != kLetterI || !Number(&a) || !Number(&b) || !Number(&c)) {
        if (!s.atEnd) Fail(4, "Bad ATI record at %lx", at);
        return 4;
      }
      SkipOptionals();  // the element count of an attribute definition 19
      // The class code comes from the type-index field (15 = code address); the attribute
      // definition (8, 16 or 19) only says how the value is defined.
      int symbolClass = ClassForAttribute(b);
      if (symbolClass < 0) {
        Fail(4, "Bad ATI record at %lx", at);
        return 4;
      }
      ElementHandle function = 0;
      std::string symbolName = name;
      if (b == 15) {
        size_t dot = name.find('.');
        std::string moduleName = dot == std::string::npos ? std::string() : name.substr(0, dot);
        symbolName = dot == std::string::npos ? name : name.substr(dot + 1);
        if (!moduleName.empty() && moduleName.back() != '#') {
          ElementHandle m = symbols::FindModule(moduleName.c_str());
          if (!m) m = symbols::CreateModule(moduleName.c_str());
          if (m) {
            function = symbols::GetFunction(m, symbolName.c_str());
            if (!function) function = symbols::CreateFunction(m, symbolName.c_str());
          }
        }
      }
      // A linker's public carries the C name with its leading "_"; a code address named
      // without a module part is such a public too.
      if ((b != 15 || name.find('.') == std::string::npos) && !symbolName.empty() && symbolName[0] == '_')
        symbolName.erase(0, 1);
      ElementHandle symbol = symbols::CreateSymbol(s.global, symbolName.c_str(), 0);
      if (Peek() == kAS) {
        Get();
        if (Peek() == kLetterI) {
          Get();
          uint32_t valueIndex = 0, value = 0;
          if (!Number(&valueIndex) || !Number(&value)) return 4;
          if (symbol) {
            symbols::SetSymbolValue(symbol, value);
            // Only a symbol with a value stays in the database; one without is dropped by
            // the next create, so it must not be remembered.
            s.globals[symbolName] = symbol;
          }
          if (function) symbols::SetFunctionStart(function, value);
        } else {
          Seek(Position() - 1);
        }
      }
      if (symbol) symbols::SetSymbolClass(symbol, symbolClass);
    } else if (head == kAT) {
      int letter = Get();
      if (letter != kLetterN && letter != kLetterX && letter != kLetterI) return 4;
      SkipOptionals();
    } else if (head == kWX) {
      SkipOptionals();
    } else if (head == kAS && Peek() == kLetterI) {
      Get();
      if (!Number(&a) || !Number(&b)) return 4;
    } else {
      return 0;
    }
  }
  return 4;
}

// ----------------------------------------------------------- module loop
bool ReadModuleHeader(uint32_t parts[8]) {
  State& s = St();
  std::string cpu, name;
  if (Get() != kMB || !Name(&cpu) || !Name(&name)) return false;
  Trace("CPU %s\n", cpu.c_str());
  Trace("Load Module: %s\n", name.c_str());
  if (Peek() == kAD) {
    Get();
    uint32_t bits = 0, units = 0, order = 0;
    if (!Number(&bits) || !Number(&units)) return false;
    int o = Peek();
    if (o == 0xCC || o == 0xCD) order = static_cast<uint32_t>(Get());
    Trace("%d bits, %d bytes  %cSB first\n", static_cast<int>(bits), static_cast<int>(units),
          order == 0xCC ? 'L' : 'M');
  }
  for (int i = 0; i < 8; ++i) parts[i] = 0;
  while (s.cont && Expect2(kAS, kLetterW)) {
    uint32_t n = 0, v = 0;
    if (!Number(&n) || !Number(&v) || n > 7) return false;
    parts[n] = v;
  }
  return s.cont;
}

}  // namespace
}  // namespace eee

int LoadIeee695(std::FILE* file, int mode) {
  using namespace eee;
  State& s = St();
  s = State{};
  s.file = file;
  s.mode = mode;
  if (shell::Startup().debug) s.verbose = std::fopen("EEE.dat", "wt");
  // The records name no frame register; the reader's default, A6, belongs to the other
  // processor family. On a CPU that has no such register the compiler's frame pointer is Z.
  symbols::SetStackRegisterName(target::GetRegister("A6") == -1 ? "Z" : "A6");
  for (int i = 0; i < 16; ++i) symbols::SetRegNameIndex(i, i);
  int result = 0;
  long moduleStart = Position();
  while (s.cont && result == 0) {
    if (!Seek(moduleStart) || Peek() != kMB) break;
    uint32_t parts[8];
    if (!ReadModuleHeader(parts)) {
      result = 1;
      break;
    }
    // Order: ADX, environment, data, section, external, debug, trailer.
    const int order[7] = {0, 1, 5, 2, 3, 4, 6};
    for (int k = 0; k < 7 && result == 0; ++k) {
      int part = order[k];
      if (!parts[part]) continue;
      if (part == 5 && mode == kModeSymbols) continue;
      if ((part == 3 || part == 4) && mode == kModeCode) continue;
      if (!Seek(static_cast<long>(parts[part]))) {
        result = part + 1;
        break;
      }
      s.cont = true;
      int r = 0;
      switch (part) {
        case 2: r = ReadSectionPart(); break;
        case 3: r = ReadExternalPart(); break;
        case 4: r = ReadDebugPart(); break;
        case 5: r = ReadDataPart(); break;
        case 6: Trace("Starting address: \n"); break;
        default: break;
      }
      result = r;
    }
    if (result || !parts[7]) break;
    // The next module follows the module end record.
    if (!Seek(static_cast<long>(parts[7])) || Get() != kME) break;
    // Modules follow each other; an end record that points back would read them forever.
    if (Position() <= moduleStart) break;
    moduleStart = Position();
    s.cont = true;
  }
  symbols::SetTypeCompleter(CompleteIeeeType);
  InstallCxxHooks();
  if (s.verbose) std::fclose(s.verbose);
  s.verbose = nullptr;
  return result;
}

void InstallIeee695Reader() {
  SetFormatReader(Format::Ieee695, LoadIeee695);
  eee::InstallCxxHooks();
}

void ResetIeee695() {
  eee::St() = eee::State{};
}

}  // namespace loaders
