// The SDSI reader's types: the type word of a record (basic type, unsigned bit, two
// derivations), basic types by the header's sizes, and buildSdsiType, which completes a
// type registered with the file position of its description: a record's derived types, a
// typedef placeholder, a structure or union with its members, an enumeration with its
// constants. The types a completed type reaches (members' types, pointer targets) are
// completed at once, so the evaluator never meets a half-built type behind a member; a
// type's position is cleared before it is built, which ends self-references.
// Deliberately left out: the load pass (sdsi.cpp).
#include <cstdarg>

#include "expr/expr.h"
#include "loaders/load_state.h"
#include "loaders/sdsi_internal.h"
#include "shell/messages.h"
#include "symbols/types.h"

namespace loaders::sdsi {

namespace {

constexpr const char* kSource = "sdsi";
constexpr int kMaxCompletionDepth = 32;
// Members and enumeration constants: numbered by their record, apart from the records' own
// derived types.
constexpr uint32_t kItemBit = 0x80000000u;

std::FILE* g_typeFile = nullptr;
int g_depth = 0;

void Fail(const char* text) { shell::LoadErrorBox(kSource, 2, "%s", text); }

ElementHandle Basic(int id, int flag, uint32_t size, const char* name) {
  ElementHandle t = symbols::CreateType(static_cast<uint32_t>(id), name);
  if (!t) return 0;
  symbols::SetTypeClass(t, 0);
  symbols::SetTypeFlag(t, flag);
  symbols::SetTypeValue(t, size);
  return t;
}

ElementHandle BaseNumbered(int id) {
  char name[80] = {};
  int size = 0;
  symbols::GetBaseTypeName(static_cast<uint32_t>(id), name, &size);
  return Basic(id, id, static_cast<uint32_t>(size), name);
}

// The basic id of a size: signed char/short/long by byte count.
int IdForSize(int size, bool isUnsigned) {
  if (size <= 1) return isUnsigned ? 2 : 1;
  if (size == 2) return isUnsigned ? 4 : 3;
  return isUnsigned ? 6 : 5;
}

// While a type is being built, completes t now, keeping the file where the caller reads
// (during the load itself every type stays deferred).
void CompleteNow(ElementHandle t) {
  if (g_depth == 0 || !t || !symbols::GetTypePos(t) || !g_typeFile) return;
  const long back = std::ftell(g_typeFile);
  symbols::CompleteType(t);
  std::fseek(g_typeFile, back, SEEK_SET);
}

bool ValidDerivation(int d) { return d == 0 || d >= 2; }

ElementHandle Base(const Record& r, bool* ok) {
  const Header& h = CurrentHeader();
  const int basic = r.typeWord & 0x0F;
  const bool isUnsigned = (r.typeWord & 0x20) != 0;
  switch (basic) {
    case 0: return 0;
    case 1: return BaseNumbered(9);
    case 2: return BaseNumbered(isUnsigned ? 2 : 1);
    case 3: return BaseNumbered(isUnsigned ? 4 : 3);
    case 4: return BaseNumbered(IdForSize(h.sizeInt <= 2 ? 2 : 4, isUnsigned));
    case 5: return BaseNumbered(isUnsigned ? 6 : 5);
    case 6: return BaseNumbered(7);
    case 7: case 8: return BaseNumbered(8);
    case 9: case 10: case 12: {
      // A type registered before keeps its state: registering it again would make a
      // completed description be read once more.
      ElementHandle t = symbols::FindType(r.a + kTypeOffset);
      if (!t) t = symbols::CreateTypeAt(r.a + kTypeOffset, r.a);
      CompleteNow(t);
      return t;
    }
    case 11: {
      const uint32_t width = r.extra.size() > 0 ? r.extra[0] : 0;
      const uint32_t offset = r.extra.size() > 1 ? r.extra[1] : 0;
      const uint32_t word = r.extra.size() > 2 ? r.extra[2] : 0;
      if (word != 1 && word != 2 && word != 4) {
        Fail("\nInvalid size of the bit field word");
        *ok = false;
        return 0;
      }
      ElementHandle t = symbols::CreateType((static_cast<uint32_t>(r.position) + kTypeOffset) | kItemBit, "");
      if (!t) return 0;
      symbols::SetTypeClass(t, 12);
      symbols::SetTypeValue(t, offset + width - 1);
      symbols::SetTypeExtVal(t, width);
      symbols::SetTypeType(t, BaseNumbered(IdForSize(static_cast<int>(word), true)));
      return t;
    }
    default:
      Fail("\nInvalid basic type");
      *ok = false;
      return 0;
  }
}

// Makes t the derivation d over inner; arrays take the next extra value as dimension.
void Derive(ElementHandle t, int d, ElementHandle inner, const Record& r, size_t* dimension) {
  if (!t) return;
  symbols::SetTypeType(t, inner);
  if (d == 2) {
    symbols::SetTypeClass(t, 14);
  } else if (d == 3) {
    const uint32_t n = *dimension < r.extra.size() ? r.extra[*dimension] : 0;
    ++*dimension;
    symbols::SetTypeClass(t, 10);
    symbols::SetTypeExtVal(t, n);
    symbols::SetTypeValue(t, n * static_cast<uint32_t>(inner ? expr::SizeOfType(inner) : 0));
  } else {
    const uint32_t size = CurrentHeader().sizePointer;
    symbols::SetTypeClass(t, 4);
    symbols::SetTypeFlag(t, size == 2 ? 4 : 6);
    symbols::SetTypeValue(t, size);
  }
}

// Builds the derivations of r into outer (numbered first, the inner one first + 1).
ElementHandle Chain(const Record& r, ElementHandle outer, uint32_t first, bool* ok) {
  const int d1 = (r.typeWord >> 8) & 7, d2 = (r.typeWord >> 11) & 7;
  if (!ValidDerivation(d1) || !ValidDerivation(d2)) {
    Fail("\nInvalid type qualifier");
    *ok = false;
    return 0;
  }
  ElementHandle base = Base(r, ok);
  if (!*ok) return 0;
  size_t dimension = 0;
  if (d1 && d2) {
    ElementHandle inner = symbols::CreateType(first + 1, "");
    Derive(inner, d2, base, r, &dimension);
    Derive(outer, d1, inner, r, &dimension);
  } else {
    Derive(outer, d1 ? d1 : d2, base, r, &dimension);
  }
  return outer;
}

bool HasDerivation(const Record& r) { return ((r.typeWord >> 8) & 0x3F) != 0; }

// A member's or constant's type as it is used: through a typedef or alias.
ElementHandle Used(ElementHandle t) {
  if (!t) return 0;
  const int c = symbols::GetTypeClass(t);
  if (c == 5 || c == 7) {
    ElementHandle to = symbols::GetTypeType(t, 0);
    if (to) return to;
  }
  return t;
}

void Aggregate(const Record& head, ElementHandle t) {
  const bool isEnum = head.type == kEnum;
  symbols::SetTypeClass(t, isEnum ? 2 : head.type == kStruct ? 8 : 9);
  symbols::SetTypeValue(t, head.b);
  if (!head.name.empty()) symbols::SetTypeName(t, head.name.c_str());
  if (isEnum) symbols::SetTypeFlag(t, IdForSize(static_cast<int>(head.b), false));
  ElementHandle previous = 0;
  Record r;
  for (int nested = 0;;) {
    if (ReadRecord(g_typeFile, &r) <= 0) return;
    if (r.type == kStruct || r.type == kUnion || r.type == kEnum) {
      ++nested;
      continue;
    }
    if (r.type == kStructEnd || r.type == kUnionEnd || r.type == kEnumEnd) {
      if (nested-- == 0) return;
      continue;
    }
    if (nested) continue;
    if (isEnum || r.type == kMember) {
      ElementHandle item =
          symbols::CreateType((static_cast<uint32_t>(r.position) + kTypeOffset) | kItemBit, r.name.c_str());
      if (!item) continue;
      symbols::SetTypeClass(item, isEnum ? 13 : 11);
      symbols::SetTypeValue(item, r.b);
      if (!isEnum) {
        bool ok = true;
        ElementHandle type = TypeOfWord(r, &ok);
        if (!ok) return;
        CompleteNow(type);
        symbols::SetTypeType(item, Used(type));
      }
      symbols::SetTypeMember(previous ? previous : t, item);
      previous = item;
    }
  }
}

}  // namespace

void SetTypeFile(std::FILE* file) { g_typeFile = file; }

ElementHandle TypeOfWord(const Record& r, bool* ok) {
  if (HasDerivation(r)) {
    const int d1 = (r.typeWord >> 8) & 7, d2 = (r.typeWord >> 11) & 7;
    if (!ValidDerivation(d1) || !ValidDerivation(d2)) {
      Fail("\nInvalid type qualifier");
      *ok = false;
      return 0;
    }
    const int basic = r.typeWord & 0x0F;
    if (basic >= 13) {
      Fail("\nInvalid basic type");
      *ok = false;
      return 0;
    }
    const uint32_t number = static_cast<uint32_t>(r.position) + kTypeOffset;
    ElementHandle t = symbols::FindType(number);
    return t ? t : symbols::CreateTypeAt(number, static_cast<uint32_t>(r.position));
  }
  return Base(r, ok);
}

void buildSdsiType(uint32_t position, uint32_t type) {
  // Only the file the last SDSI load kept open describes these types.
  std::FILE* file = g_typeFile;
  if (!file || file != Loaders().keptOpen || g_depth >= kMaxCompletionDepth) return;
  ElementHandle t = symbols::FindType(type);
  if (!t) return;
  Header h;
  if (ReadHeader(file, &h)) return;
  ++g_depth;
  Record r;
  if (std::fseek(file, static_cast<long>(position), SEEK_SET) == 0 && ReadRecord(file, &r) > 0) {
    bool ok = true;
    switch (r.type) {
      case kAddress2: case kAddress8: case kFunction: case kFrame: case kRegister: case kLocationList:
        Chain(r, t, type, &ok);
        break;
      case kPlaceholder: {
        symbols::SetTypeClass(t, 7);
        if (!r.name.empty()) symbols::SetTypeName(t, r.name.c_str());
        ElementHandle target = 0;
        if (HasDerivation(r)) target = Chain(r, symbols::CreateType(type + 1, ""), type + 1, &ok);
        else target = Base(r, &ok);
        symbols::SetTypeType(t, target);
        break;
      }
      case kStruct: case kUnion: case kEnum: Aggregate(r, t); break;
      default: break;
    }
  }
  --g_depth;
}

}  // namespace loaders::sdsi
