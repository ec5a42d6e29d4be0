// IEEE-695 types completed on first use and the C++ class records read on demand: both
// read the file the load keeps open, at a position remembered during the load, and leave
// the reader where they found it so that nested completions and a running load go on.
// Deliberately left out: registering the types (the debug part does that).
#include <cstring>

#include "loaders/eee.h"
#include "loaders/eee_internal.h"
#include "expr/expr.h"
#include "loaders/load_state.h"
#include "symbols/functions.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace loaders {
namespace eee {
namespace {

// The file is only read while it is still the one the loaders keep open.
bool FileActive() {
  State& s = St();
  return s.file && Loaders().keptOpen == s.file;
}

struct SavedReader {
  long position = 0;
  int pushed = -1;
  bool cont = true, atEnd = false;
  SavedReader() {
    State& s = St();
    position = Position();
    pushed = s.pushed;
    cont = s.cont;
    atEnd = s.atEnd;
  }
  ~SavedReader() {
    State& s = St();
    Seek(position);
    s.cont = cont;
    s.atEnd = atEnd;
  }
};

ElementHandle TypeFor(uint32_t index) { return symbols::CreateType(TypeNumber(index), nullptr); }

ElementHandle Completed(uint32_t index) {
  ElementHandle t = TypeFor(index);
  if (t) symbols::CompleteType(t);
  return t;
}

int EnumFlag(uint32_t size) {
  switch (size) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 5;
    default: return 4;
  }
}

// The flag code and the predefined index of a basic type of a size and sign (1 byte 1/2,
// 2 bytes 3/4, 4 bytes 5/6 for signed/unsigned).
int SizedFlag(uint32_t size, bool isSigned) {
  const int flag = size == 1 ? 1 : size == 4 ? 5 : 3;
  return isSigned ? flag : flag + 1;
}
uint32_t SizedIndex(uint32_t size, bool isSigned) {
  const uint32_t index = size == 1 ? 2 : size == 4 ? 6 : 4;  // char, long, short
  return isSigned ? index : index + 1;
}

// The compiler's int: the size of an enumeration whose record does not give one.
constexpr uint32_t kIntSize = 2;

// A bit-field record of its own for one member, so that two members of one bit-field type
// never share a record (and its name and position).
ElementHandle BitFieldMember(const std::string& name, ElementHandle base, uint32_t width, uint32_t bitOffset) {
  ElementHandle rec = symbols::CreateType(NextSynthetic(), name.c_str());
  if (!rec) return 0;
  symbols::SetTypeClass(rec, 12);
  symbols::SetTypeType(rec, base);
  symbols::SetTypeExtVal(rec, width);
  symbols::SetTypeValue(rec, bitOffset + width - 1);
  return rec;
}

void Members(ElementHandle type, const TyRecord& ty) {
  ElementHandle previous = type;
  const bool general = ty.letter == 'G';
  for (const TyMember& m : ty.members) {
    ElementHandle mt = Completed(m.type);
    ElementHandle rec = 0;
    if (mt && symbols::GetTypeClass(mt) == 12) {
      // A 'g' member type: the offset is in bits.
      rec = BitFieldMember(m.name, symbols::GetTypeType(mt, 0), symbols::GetTypeExtVal(mt), m.offset);
    } else if (general && mt && (m.offset % 8 != 0 || m.bits != 8 * symbols::GetTypeValue(mt))) {
      // A 'G' member narrower than its type, or not on a byte: a bit field of that base.
      rec = BitFieldMember(m.name, mt, m.bits, m.offset);
    } else {
      rec = symbols::CreateType(NextSynthetic(), m.name.c_str());
      if (rec) {
        symbols::SetTypeClass(rec, 11);
        symbols::SetTypeType(rec, mt);
        symbols::SetTypeValue(rec, general ? m.offset / 8 : m.offset);
      }
    }
    if (!rec) return;
    symbols::SetTypeMember(previous, rec);
    previous = rec;
  }
}

void Enumerators(ElementHandle type, const TyRecord& ty) {
  ElementHandle previous = type;
  for (const TyMember& m : ty.members) {
    ElementHandle rec = symbols::CreateType(NextSynthetic(), m.name.c_str());
    if (!rec) return;
    symbols::SetTypeClass(rec, 13);
    symbols::SetTypeValue(rec, m.offset);
    symbols::SetTypeMember(previous, rec);
    previous = rec;
  }
}

void Fill(ElementHandle t, const TyRecord& ty) {
  char name[80] = {};
  symbols::GetTypeName(t, name, 64);
  switch (ty.letter) {
    case 'A': case 'a': case 'Z': {
      ElementHandle element = Completed(ty.a);
      uint32_t count = ty.letter == 'Z' ? ty.b + 1 : ty.c - ty.b + 1;
      symbols::SetTypeClass(t, ty.letter == 'Z' ? 10 : 3);
      symbols::SetTypeType(t, element);
      symbols::SetTypeExtVal(t, count);
      symbols::SetTypeValue(t, count * (element ? symbols::GetTypeValue(element) : 0));
      break;
    }
    case 'E': case 'N': {
      const uint32_t size = ty.a ? ty.a : kIntSize;
      symbols::SetTypeClass(t, 2);
      symbols::SetTypeFlag(t, EnumFlag(size));
      symbols::SetTypeValue(t, size);
      Enumerators(t, ty);
      break;
    }
    case 'S': case 'G': case 'U': {
      symbols::SetTypeClass(t, ty.letter == 'U' ? 9 : 8);
      symbols::SetTypeValue(t, ty.a);
      ElementHandle tag = name[0] ? FindTag(0, name) : 0;
      symbols::SetTypeExtVal(t, tag ? symbols::GetSymbolValue(tag) : 0);
      Members(t, ty);
      break;
    }
    case 'O': case 'P': {
      int flag = ty.letter == 'O' ? 4 : 6;
      symbols::SetTypeClass(t, 4);
      symbols::SetTypeFlag(t, flag);
      symbols::SetTypeValue(t, static_cast<uint32_t>(symbols::FlagCodeSize(flag)));
      symbols::SetTypeType(t, Completed(ty.a));
      break;
    }
    case 'T': case 'n': {
      // 'n' (a const or volatile qualifier) stands for its type like a typedef.
      ElementHandle base = Completed(ty.letter == 'n' ? ty.b : ty.a);
      symbols::SetTypeClass(t, 7);
      symbols::SetTypeType(t, base);
      if (base) symbols::SetTypeValue(t, symbols::GetTypeValue(base));
      break;
    }
    case 'R': {
      const bool isSigned = ty.c != 0;
      symbols::SetTypeClass(t, 6);
      symbols::SetTypeValue(t, ty.a);
      symbols::SetTypeExtVal(t, ty.b);
      symbols::SetTypeFlag(t, SizedFlag(ty.d, isSigned));
      // The base type the values are read and written as.
      symbols::SetTypeType(t, Completed(SizedIndex(ty.d, isSigned)));
      break;
    }
    case 'g': {
      // Without a base type the flag tells a signed or an unsigned int.
      ElementHandle base = Completed(ty.hasBase ? ty.c : SizedIndex(kIntSize, ty.a != 0));
      symbols::SetTypeClass(t, 12);
      symbols::SetTypeType(t, base);
      symbols::SetTypeExtVal(t, ty.b);
      break;
    }
    case 'X': case 'x': {
      ElementHandle result = Completed(ty.d);
      symbols::SetTypeClass(t, 14);
      symbols::SetTypeType(t, result);
      ElementHandle f = name[0] ? symbols::FindFunctionByName(name) : 0;
      if (f) symbols::SetFunctionReturntype(f, result);
      break;
    }
    case '!':
      symbols::SetTypeClass(t, 0);
      symbols::SetTypeFlag(t, 0);
      symbols::SetTypeValue(t, ty.a);
      break;
    default:
      symbols::SetTypeClass(t, 0);
      symbols::SetTypeFlag(t, 6);
      break;
  }
}

// Quiet item readers for the on-demand walks (a damaged record just ends the walk).
bool Value(uint32_t* v) {
  uint32_t index = 0;
  if (Peek() != kAS) return false;
  Get();
  return Get() == kLetterN && Number(&index) && Number(v);
}

bool Text(std::string* name) {
  uint32_t index = 0, type = 0, n3 = 0;
  if (Peek() != kAT) return false;
  Get();
  return Get() == kLetterN && Number(&index) && Number(&type) && Number(&n3) && n3 == 65 && Name(name);
}

// The head: the count, the code "T", the kind and the class name.
bool Head() {
  State& s = St();
  s.cont = true;
  uint32_t count = 0, code = 0, kind = 0;
  std::string name;
  if (!Number(&count) || count < 3 || !Value(&code) || code != 'T' || !Value(&kind) || !Text(&name)) {
    s.itemsLeft = 0;
    return false;
  }
  s.itemsLeft = count - 3;
  return true;
}

// One component of a class record: 'b' (base), 'm'/'v' (method) with their names, 'p' for one passed
// over, 0 at "s", an unknown identifier, a short record or the end.
int Component(std::string* first, std::string* second) {
  State& s = St();
  uint32_t& left = s.itemsLeft;
  uint32_t id = 0, v = 0;
  std::string a, b;
  if (left == 0 || !Value(&id)) return 0;
  --left;
  auto take = [&left](uint32_t n) {
    if (left < n) return false;
    left -= n;
    return true;
  };
  switch (id) {
    case 'b':
      if (!take(4) || !Value(&v) || !Text(first) || !Value(&v) || !Text(&b)) return 0;
      return 'b';
    case 'd':
      return take(3) && Value(&v) && Text(&a) && Text(&b) ? 'p' : 0;
    case 'm':
      if (!take(4) || !Value(&v) || !Text(first) || !Text(second) || !Value(&v)) return 0;
      return 'm';
    case 'v':
      if (!take(5) || !Value(&v) || !Text(first) || !Text(second) || !Value(&v) || !Value(&v)) return 0;
      return 'm';
    case 'o': {
      uint32_t f = 0;
      if (!take(2) || !Value(&f) || !Text(&a)) return 0;
      if (f & 4) return take(1) && Value(&v) ? 'p' : 0;
      return 'p';
    }
    case 'z':
      return take(4) && Text(&a) && Value(&v) && Text(&b) && Value(&v) ? 'p' : 0;
    default:
      return 0;
  }
}

// The evaluator's hooks. A class type carries its class record's position as its
// extended value; a method is named by the file position just after its component entry, so
// the next one is found by walking the record again past that point.
uint32_t HookBaseClass(uint32_t classType, const char* baseName) {
  uint32_t position = symbols::GetTypeExtVal(classType);
  if (!FileActive() || !position || !baseName) return 0;
  bool found = false;
  {
    SavedReader saved;
    uint32_t walk = St().itemsLeft;
    if (Seek(static_cast<long>(position)) && Head()) {
      std::string a, b;
      for (int k; !found && (k = Component(&a, &b)) != 0;) found = k == 'b' && a == baseName;
    }
    St().itemsLeft = walk;
  }
  ElementHandle tag = found ? FindTag(0, baseName) : 0;
  return tag ? symbols::GetSymbolType(tag) : 0;
}

uint32_t HookNextMethod(uint32_t classType, uint32_t method, char* name, int size) {
  uint32_t position = symbols::GetTypeExtVal(classType);
  if (!FileActive() || !position || !name || size <= 0) return 0;
  SavedReader saved;
  uint32_t result = 0;
  std::string m, l;
  if (SeekCxxClass(position)) {
    for (int start = 1; NextCxxMethod(start, &m, &l); start = 0) {
      uint32_t here = static_cast<uint32_t>(Position());
      if (here > method) {
        std::snprintf(name, static_cast<size_t>(size), "%s", m.c_str());
        result = here;
        break;
      }
    }
  }
  return result;
}

uint32_t HookFindMethod(uint32_t classType, char* name, int size) { return HookNextMethod(classType, 0, name, size); }

}  // namespace

void InstallCxxHooks() {
  expr::CxxHooks& hooks = expr::GetCxxHooks();
  hooks.getBaseClass = HookBaseClass;
  hooks.findMethod = HookFindMethod;
  hooks.nextMethod = HookNextMethod;
}

}  // namespace eee

void CompleteIeeeType(uint32_t position, uint32_t typeNumber) {
  using namespace eee;
  if (!FileActive()) return;
  // Types that refer to types still deferred complete them at once; a chain deeper than
  // this stops (its rest stays as registered) so that a damaged file cannot exhaust the stack.
  if (St().completionDepth >= 256) return;
  ElementHandle t = symbols::FindType(typeNumber);
  if (!t) return;
  ++St().completionDepth;
  struct Leave {
    ~Leave() { --St().completionDepth; }
  } leave;
  SavedReader saved;
  St().cont = true;
  // Type indexes inside the record mean what they meant in the types block that holds it.
  const uint32_t savedBase = St().base;
  St().base = BaseOfNumber(typeNumber);
  TyRecord ty;
  if (Seek(static_cast<long>(position)) && ReadTy(&ty)) Fill(t, ty);
  St().base = savedBase;
}

int SeekCxxClass(uint32_t position) {
  using namespace eee;
  if (!FileActive()) return 0;
  St().itemsLeft = 0;
  return Seek(static_cast<long>(position)) ? 1 : 0;
}

int GetCxxBaseClass(uint32_t position, std::string* baseName) {
  using namespace eee;
  if (!FileActive() || !position) return 0;
  SavedReader saved;
  uint32_t walk = St().itemsLeft;
  int result = 0;
  if (Seek(static_cast<long>(position)) && Head()) {
    std::string a, b;
    for (int k; (k = Component(&a, &b)) != 0;) {
      if (k == 'b') {
        *baseName = a;
        result = 1;
        break;
      }
    }
  }
  St().itemsLeft = walk;
  return result;
}

int NextCxxMethod(int start, std::string* methodName, std::string* linkageName) {
  using namespace eee;
  if (!FileActive()) return 0;
  if (start && !Head()) return 0;
  std::string a, b;
  for (int k; (k = Component(&a, &b)) != 0;) {
    if (k == 'm') {
      *methodName = a;
      *linkageName = b;
      return 1;
    }
  }
  St().itemsLeft = 0;
  return 0;
}

int FindCxxMethod(const char* name, std::string* linkageName) {
  std::string method, linkage;
  for (int start = 1; NextCxxMethod(start, &method, &linkage); start = 0) {
    if (method == name) {
      *linkageName = linkage;
      return 1;
    }
  }
  return 0;
}

}  // namespace loaders
