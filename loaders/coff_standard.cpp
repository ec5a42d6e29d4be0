// The standard COFF symbol table: 18-byte records with auxiliary entries, read by storage
// class into modules (file records), functions (".bf"/".ef"), blocks (".bb"/".eb"),
// symbols, structure, union and enumeration tags with their members, typedefs and bit
// fields. Basic types map to the predefined numbers -1..-10; tags use their record number;
// members, enumerators and derived types count down from -20 over the whole run.
// The block stack holds at most 40 entries; a push beyond them is refused and reported.
// Deliberately left out: the file's headers and tables (coff.cpp).
#include <cstdarg>
#include <cstring>

#include "loaders/coff_internal.h"
#include "shell/abort_box.h"
#include "shell/messages.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace loaders::coff {

namespace {

constexpr const char* kSource = "lomcoff";
// Applies to names from the string table; a name held in the record itself has at most 8
// characters.
constexpr size_t kNameLimit = 63;
constexpr size_t kStackLimit = 40;

constexpr int kBlockKind = 0, kFunctionKind = 1, kFileKind = 2, kStructKind = 3, kEnumKind = 5;
constexpr int kGlobal = 0, kMod = 1, kLocal = 2, kParam = 3, kBlock = 4;
// The predefined type that bit fields are given; MakePredefined creates it before the first record
// is read.
constexpr uint32_t kUnsignedChar = static_cast<uint32_t>(-3);

void Message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  shell::LoadErrorBoxV(kSource, 1, format, args);
  va_end(args);
}

// One open scope or tag. kind decides which records may add to the entry and which end record may
// close it.
struct Entry {
  ElementHandle handle = 0;
  int kind = 0;
  ElementHandle lastMember = 0;  // the end of a tag's member chain
};

// One record with its auxiliary entry.
struct Record {
  // The record's index in the table with auxiliary entries counted in, since tag references and
  // line entries use the same count.
  uint32_t number = 0;
  std::string name;
  uint32_t value = 0;
  uint16_t type = 0;
  uint8_t storage = 0;
  bool hasAux = false;
  uint8_t aux[kSymbolSize] = {};
  int basic() const { return type & 0x0F; }
  // Six 2-bit codes lie above the 4-bit basic type, number 0 lowest. Type 0x0064 has basic type 4,
  // code 2 at position 0 and code 1 at position 1. Code 1 is a pointer, 2 a function, 3 an array,
  // 0 none.
  int derivation(int i) const { return (type >> (4 + 2 * i)) & 3; }
};

// State of one pass over the table. fileModule follows the file records, while external keeps the
// module for storage class 2 symbols at file level.
struct Reader {
  std::vector<Entry> stack;
  ElementHandle external = 0;
  ElementHandle fileModule = 0;
  ElementHandle declared = 0;  // the function the next ".bf" opens
  uint32_t declaredRecord = 0;
  // Set while the last declared function had a blank name; symbols inside it then go to the file's
  // module instead of the function.
  bool blankFunction = false;
  // The tag index last read from an auxiliary entry, reused by records that refer to a tag without
  // carrying its index.
  uint32_t lastTag = 0;

  bool Push(ElementHandle handle, int kind, uint32_t record) {
    if (stack.size() >= kStackLimit) {
      Message("Blocknesting too deep record %ld.", static_cast<long>(record));
      return false;
    }
    stack.push_back(Entry{handle, kind, 0});
    return true;
  }
  // The pointer goes into the stack's storage, so it must not be used after a Pop. A push leaves
  // it valid, because the full capacity is reserved at the start and Push refuses to exceed it.
  Entry* Top() {
    if (stack.empty()) {
      Message("Blockstack is empty.");
      return nullptr;
    }
    return &stack.back();
  }
  void Pop() {
    if (stack.empty()) Message("Blockstack is empty.");
    else stack.pop_back();
  }
};

bool IsSierra() { return std::strcmp(symbols::GetCompilerName(), "Sierra") == 0; }

bool HasArray(const Record& r) {
  for (int i = 0; i < 6; ++i)
    if (r.derivation(i) == 3) return true;
  return false;
}

// The type number of the basic type, or the tag index for structures, unions and
// enumerations (taken from the auxiliary entry where it carries one, else the last one).
uint32_t BasicNumber(Reader& rd, const Record& r) {
  // Indexed by the basic type code. The zeros at 8 to 11 aren't reached, as those codes return
  // above with a tag index.
  static constexpr int32_t kMap[16] = {-1, -10, -2, -4, -4, -6, -8, -9, 0, 0, 0, 0, -3, -5, -5, -7};
  const int basic = r.basic();
  if (basic >= 8 && basic <= 11) {
    // The auxiliary entry starts with a tag index for a plain structure, union or enumeration, for
    // an array, and for a pointer to a structure. Otherwise those bytes aren't taken as one and
    // the last index stands.
    const bool carries = (r.derivation(0) == 0 && basic <= 10) || HasArray(r) || (r.derivation(0) == 1 && basic == 8);
    if (r.hasAux && carries) rd.lastTag = U32(r.aux);
    return rd.lastTag;
  }
  // An int of that tool chain is a long: number -6 with 4 bytes instead of -4 with 2.
  if (IsSierra() && basic == 4) return static_cast<uint32_t>(-6);
  // An unsigned int of that tool chain is an unsigned long.
  if (IsSierra() && basic == 14) return static_cast<uint32_t>(-7);
  return static_cast<uint32_t>(kMap[basic]);
}

// The symbol's type with its derivations; *ok is false after "Unknown dt_type.".
ElementHandle BuildType(Reader& rd, const Record& r, bool* ok) {
  *ok = true;
  int highest = -1;
  for (int i = 0; i < 6; ++i)
    if (r.derivation(i)) highest = i;
  // The codes must fill the positions from 0 up without a gap. Type 0x0044 has code 0 at position
  // 0 and a pointer at position 1, so it is refused.
  for (int i = 0; i < highest; ++i)
    if (r.derivation(i) == 0) {
      Message("Unknown dt_type.");
      *ok = false;
      return 0;
    }
  ElementHandle t = symbols::CreateType(BasicNumber(rd, r), "");
  uint32_t running = t ? symbols::GetTypeValue(t) : 0;
  int dimension = 0;
  // If the basic type could not be created, the loop doesn't run and the result is 0 with *ok
  // still true; callers therefore test both.
  for (int i = 0; i <= highest && t; ++i) {
    const int code = r.derivation(i);
    // Each derivation gets a fresh number. The counter outlives the load, so a second file doesn't
    // reuse the numbers of the first.
    ElementHandle wrapped = symbols::CreateType(Run().counter--, "");
    if (!wrapped) return 0;
    symbols::SetTypeType(wrapped, t);
    if (code == 1) {
      symbols::SetTypeClass(wrapped, 4);
    } else if (code == 2) {
      symbols::SetTypeClass(wrapped, 14);
    } else {
      uint32_t size = 0;
      // The entry has room for four 16-bit dimensions, at bytes 8 to 15; further ones count as
      // size 0. An array of 10 two-byte elements gets the value 20 and the extra value 10. A size
      // of 0 leaves the running total as it was.
      if (r.hasAux && dimension < 4) size = U16(r.aux + 8 + 2 * dimension);
      ++dimension;
      if (size) running *= size;
      symbols::SetTypeClass(wrapped, 10);
      symbols::SetTypeValue(wrapped, running);
      symbols::SetTypeExtVal(wrapped, size);
    }
    t = wrapped;
  }
  return t;
}

// Links a member or enumerator behind the last one of the tag on top.
void Append(Reader& rd, int kind, ElementHandle item) {
  Entry* top = rd.Top();
  if (!top) return;
  // A wrong kind of entry on top is reported; a missing item is dropped silently.
  if (top->kind != kind || !item) {
    if (top->kind != kind) Message("Blocknesting error.");
    return;
  }
  if (!top->lastMember) {
    // A tag read again: continue behind the members it already has.
    ElementHandle m = symbols::GetTypeMember(top->handle);
    // The guard ends the walk if the existing chain runs in a circle.
    for (int guard = 0; m && guard < 100000; ++guard) {
      top->lastMember = m;
      m = symbols::GetTypeMember(m);
    }
  }
  // The tag itself holds the first item, and each item holds the next, so members stay in record
  // order.
  symbols::SetTypeMember(top->lastMember ? top->lastMember : top->handle, item);
  top->lastMember = item;
}

// Creates the function and remembers it, but opens no scope: the following ".bf" record pushes it.
// Functions are accepted at file level only.
void DeclareFunction(Reader& rd, const Record& r, const std::string& name, bool blank) {
  Entry* top = rd.Top();
  if (!top) return;
  if (top->kind != kFileKind) {
    Message("Block nesting error when declaring function.");
    return;
  }
  uint32_t size = 0;
  if (r.hasAux && (r.storage == 2 || r.storage == 3)) size = U32(r.aux + 4);
  ElementHandle f = symbols::CreateFunction(rd.fileModule, blank ? " " : name.c_str());
  if (!f) return;
  symbols::SetFunctionStart(f, r.value);
  // The end is the last address inside: start 0x1000 with size 0x20 gives 0x101F.
  symbols::SetFunctionEnd(f, r.value + size - 1);
  rd.declared = f;
  // Line entries carry the index of the function's symbol, not that of its ".bf" record, so it is
  // kept until then.
  rd.declaredRecord = r.number;
  rd.blankFunction = blank;
}

void Ordinary(Reader& rd, const Record& r) {
  std::string name = r.name;
  for (char& c : name)
    if (c == '.') c = '@';
  // A blank record makes no symbol and goes straight to DeclareFunction, without the derivation
  // test that named symbols must pass.
  const bool blank = name.find_first_not_of(' ') == std::string::npos;
  if (!blank) {
    Entry* top = rd.Top();
    if (!top) return;
    ElementHandle scope = 0;
    int kind = kMod;
    if (top->kind == kFileKind) {
      // At file level storage class 2 is external and goes to the shared module as a global; the
      // rest stays in the file's own module.
      scope = r.storage == 2 ? rd.external : top->handle;
      kind = r.storage == 2 ? kGlobal : kMod;
    } else if (rd.blankFunction) {
      scope = rd.fileModule;
      kind = kMod;
    } else if (top->kind == kFunctionKind) {
      scope = top->handle;
      kind = r.storage == 9 || r.storage == 17 ? kParam : kLocal;
    } else if (top->kind == kBlockKind) {
      scope = top->handle;
      kind = kBlock;
    } else {
      Message("Symbol declared in the wrong kind of block.");
      return;
    }
    // Automatic variables and arguments (1, 9) get class 0x30, register variables and register
    // parameters (4, 17) 0x40, and the others 0x20 with a plain address.
    int symbolClass = 0x20;
    if (r.storage == 1 || r.storage == 9) symbolClass = 0x30;
    else if (r.storage == 4 || r.storage == 17) symbolClass = 0x40;
    bool ok = true;
    ElementHandle type = BuildType(rd, r, &ok);
    ElementHandle symbol = scope ? symbols::CreateSymbol(scope, name.c_str(), kind) : 0;
    if (!symbol) return;
    if (!symbols::SetSymbolValue(symbol, r.value) || !symbols::SetSymbolClass(symbol, symbolClass)) return;
    // With a malformed derivation the symbol is kept, without a type.
    if (ok && type) symbols::SetSymbolTypeHandle(symbol, type);
    // Only a symbol whose lowest derivation is a function goes on to be declared as one.
    if (r.derivation(0) != 2) return;
  }
  DeclareFunction(rd, r, name, blank);
}

// Whether the auxiliary entry means something for this record.
bool AuxUsed(const Record& r) {
  // For these storage classes the entry has a meaning whatever the type is.
  switch (r.storage) {
    case 3: case 10: case 12: case 15: case 18: case 100: case 101: case 102: case 103: return true;
    default: break;
  }
  if (r.basic() >= 8 && r.basic() <= 10) return true;
  if (HasArray(r)) return true;
  return r.storage == 2 && r.derivation(0) == 2;
}

// Returns false when the reader must end.
bool Handle(Reader& rd, const Record& r) {
  // A record without a basic type whose auxiliary entry would mean nothing is dropped whole, not
  // just its entry.
  if (r.hasAux && r.basic() == 0 && !AuxUsed(r)) {
    Message("Unknown auxilary information in record %d.", static_cast<int>(r.number));
    return true;
  }
  const uint8_t c = r.storage;
  switch (c) {
    case 7: Message("The file contains unresolved symbols."); return true;
    case 8:
    case 11: {
      bool ok = true;
      ElementHandle type = BuildType(rd, r, &ok);
      // A member gets a counter number, not its record number, as nothing refers to it by index;
      // it is reached through its tag's chain.
      ElementHandle m = symbols::CreateType(Run().counter--, r.name.c_str());
      if (!m) return true;
      symbols::SetTypeValue(m, r.value);
      symbols::SetTypeClass(m, 11);
      if (ok && type) symbols::SetTypeType(m, type);
      Append(rd, kStructKind, m);
      return true;
    }
    case 10:
    case 12: {
      // The record number becomes the type number, which is what makes the tag indexes returned by
      // BasicNumber find this type.
      ElementHandle t = symbols::CreateType(r.number, r.name.c_str());
      if (!t) return true;
      symbols::SetTypeValue(t, r.hasAux ? U16(r.aux + 6) : 0);
      symbols::SetTypeClass(t, c == 10 ? 8 : 9);
      // The tag stays on top until its storage class 102 record, so the members in between are
      // appended to it.
      rd.Push(t, kStructKind, r.number);
      return true;
    }
    case 13:
      if (ElementHandle t = symbols::CreateType(r.number, r.name.c_str())) symbols::SetTypeClass(t, 7);
      return true;
    case 15: {
      ElementHandle t = symbols::CreateType(r.number, r.name.c_str());
      if (!t) return true;
      symbols::SetTypeClass(t, 2);
      symbols::SetTypeFlag(t, 1);
      if (r.hasAux) symbols::SetTypeValue(t, U16(r.aux + 6));
      rd.Push(t, kEnumKind, r.number);
      return true;
    }
    case 16: {
      ElementHandle e = symbols::CreateType(Run().counter--, r.name.c_str());
      if (!e) return true;
      symbols::SetTypeValue(e, r.value);
      symbols::SetTypeClass(e, 13);
      Append(rd, kEnumKind, e);
      return true;
    }
    case 18: {
      ElementHandle b = symbols::CreateType(r.number, r.name.c_str());
      if (!b) return true;
      const uint32_t width = r.hasAux ? U16(r.aux + 6) : 0;
      // The value is the last bit of the field: first bit 4 and width 3 give 6, with the width
      // kept as the extra value.
      symbols::SetTypeValue(b, r.value + width - 1);
      symbols::SetTypeExtVal(b, width);
      symbols::SetTypeClass(b, 12);
      symbols::SetTypeType(b, symbols::FindType(kUnsignedChar));
      Append(rd, kStructKind, b);
      return true;
    }
    case 100: {
      Entry* top = rd.Top();
      if (!top) return true;
      if (r.name == ".bb") {
        // A block needs an enclosing block or function; directly at file level it is refused.
        if (top->kind != kBlockKind && top->kind != kFunctionKind) {
          Message("Block end and begin do not match.");
          return true;
        }
        ElementHandle block = top->handle ? symbols::CreateBlock(top->handle, 0) : 0;
        if (!block) return true;
        symbols::SetBlockStart(block, r.value);
        rd.Push(block, kBlockKind, r.number);
        return true;
      }
      if (top->kind != kBlockKind) {
        Message("Block begin and end do not match.");
        return true;
      }
      // Copied first, because top points into the stack and is no longer valid after Pop.
      ElementHandle block = top->handle;
      rd.Pop();
      symbols::SetBlockEnd(block, r.value);
      return true;
    }
    case 101: {
      if (r.name == ".bf") {
        if (!rd.declared) {
          Message("Function missmatch.");
          return true;
        }
        if (!rd.Push(rd.declared, kFunctionKind, r.number)) return true;
        // The frame layout is fixed here: the old frame pointer at offset 0 and the return address
        // 4 above it, the same distance as in the Introl frame pass.
        symbols::SetFunctionOldFpOffset(rd.declared, 0);
        symbols::SetFunctionReturnOffset(rd.declared, 4);
        const uint32_t line = r.hasAux ? U16(r.aux + 4) : 0;
        Run().lastBfLine = line;
        InstallCoffLines(rd.fileModule, rd.declaredRecord, line - 1);
        return true;
      }
      Entry* top = rd.Top();
      if (!top) return true;
      if (top->kind != kFunctionKind) {
        Message("Function end and begin do not match.");
        return true;
      }
      rd.Pop();
      return true;
    }
    case 102: {
      Entry* top = rd.Top();
      if (!top) return true;
      if (top->kind == kStructKind || top->kind == 4 || top->kind == kEnumKind) rd.Pop();
      else Message("Block end and begin do not match.");
      return true;
    }
    case 103: {
      Entry* top = rd.Top();
      if (!top) return true;
      // File records have no end record, so one is accepted only when the functions, blocks and
      // tags before it have been closed.
      if (top->kind != kFileKind) {
        Message("Block end and begin do not match.");
        return true;
      }
      std::string fileName = r.name;
      // The name may fill all 18 bytes of the entry without a NUL, hence the bounded length.
      if (r.hasAux) fileName.assign(reinterpret_cast<const char*>(r.aux), strnlen(reinterpret_cast<const char*>(r.aux), kSymbolSize));
      ElementHandle module = symbols::CreateModule(ModuleNameOf(fileName).c_str());
      if (!module) return false;  // the user aborted
      if (symbols::SetFileName(module, fileName.c_str()) && r.basic() == 0) {
        // The file entry is pointed at the new module instead of pushing another, so the stack
        // doesn't grow with the number of files.
        top->handle = module;
        rd.fileModule = module;
      }
      // Here the base is the line of the last ".bf" read, which is kept in the run state and so
      // may stem from an earlier load.
      if (St().fileLines) InstallCoffLines(module, r.number, Run().lastBfLine);
      return true;
    }
    case 104: return true;
    case 105:
    case 106:
      // Shown once per load, however many such records there are.
      if (!St().aliasShown) Message("C_ALIAS and C_HIDDEN tag not supported.");
      St().aliasShown = true;
      return true;
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 14: case 17:
      Ordinary(rd, r);
      return true;
    default:
      // Printed as a signed byte, so storage class 255 shows as -1.
      Message("Unknown storage class %d.", static_cast<int>(static_cast<int8_t>(c)));
      return true;
  }
}

bool MakePredefined() {
  struct Base {
    int32_t number;
    int flag;
    uint32_t size;
  };
  // Number, flag and size in bytes of the types that BasicNumber's table names; -4, for instance,
  // has flag 3 and 2 bytes. They must exist before the first record, since later lookups by number
  // rely on their class and size.
  static constexpr Base kBases[10] = {{-1, 0, 0}, {-2, 1, 1}, {-3, 2, 1}, {-4, 3, 2}, {-5, 4, 2},
                                      {-6, 5, 4}, {-7, 6, 4}, {-8, 7, 4}, {-9, 8, 8}, {-10, 9, 0}};
  for (const Base& b : kBases) {
    ElementHandle t = symbols::CreateType(static_cast<uint32_t>(b.number), "");
    if (!t) return false;
    symbols::SetTypeClass(t, 0);
    symbols::SetTypeFlag(t, b.flag);
    symbols::SetTypeValue(t, b.size);
  }
  return true;
}

}  // namespace

int ReadStandardSymbols() {
  State& s = St();
  symbols::SetStackRegisterName("A6");
  for (int i = 0; i < 16; ++i) symbols::SetRegNameIndex(i, i);
  Reader rd;
  // Keeps the pointers handed out by Top valid across pushes, as the storage never has to move.
  rd.stack.reserve(kStackLimit);
  if (!SeekTo(s.symbolTable)) {
    Message("Failed to seek to symbol table.");
    return 1;
  }
  if (!MakePredefined()) return 1;
  rd.external = symbols::CreateModule("");
  if (!rd.external) return 1;
  rd.fileModule = rd.external;
  // The bottom entry lets symbols ahead of the first file record find a file level to belong to.
  rd.Push(rd.external, kFileKind, 0);
  uint8_t raw[kSymbolSize];
  for (uint32_t n = 0; n < s.symbolCount; ++n) {
    if (std::fread(raw, 1, sizeof raw, s.file) != sizeof raw) {
      Message("Failed to read from objectfile.");
      return 1;
    }
    // Checked for each record, so a user's abort takes effect in the middle of a long table.
    if (shell::AbortBox().aborted) return 1;
    Record r;
    r.number = n;
    // Four zero bytes mean that the next four hold an offset into the string table; otherwise the
    // eight bytes are the name itself, without a NUL when it is full.
    if (raw[0] == 0 && raw[1] == 0 && raw[2] == 0 && raw[3] == 0) {
      // Offset 0 lies on the table's length word: the record has no name.
      const uint32_t offset = U32(raw + 4);
      if (offset && !StringAt(offset, kNameLimit, &r.name)) {
        Message("Load symbols failed");
        return 1;
      }
    } else {
      r.name.assign(reinterpret_cast<const char*>(raw), strnlen(reinterpret_cast<const char*>(raw), 8));
    }
    // One leading underscore is removed: "_main" becomes "main" and "__x" becomes "_x". A name
    // left empty becomes a single space, which Ordinary treats as blank.
    if (!r.name.empty() && r.name[0] == '_') r.name.erase(0, 1);
    if (r.name.empty()) r.name = " ";
    r.value = U32(raw + 8);
    r.type = U16(raw + 14);
    r.storage = raw[16];
    const uint8_t auxCount = raw[17];
    if (auxCount) {
      if (auxCount != 1) {
        Message("Illegal number of aux entries.");
        // Step over the entries so that the next record is a symbol again.
        for (uint8_t i = 0; i < auxCount && n + 1 < s.symbolCount; ++i, ++n)
          if (std::fread(raw, 1, sizeof raw, s.file) != sizeof raw) break;
        // The symbol itself is dropped along with its entries.
        continue;
      }
      if (std::fread(r.aux, 1, sizeof r.aux, s.file) != sizeof r.aux) {
        Message("Failed to read from objectfile.");
        return 1;
      }
      r.hasAux = true;
      // The auxiliary entry takes up an index too; without this step the later record numbers
      // would no longer match the tag and line references.
      ++n;
    }
    if (!Handle(rd, r)) return 1;
  }
  return 0;
}

}  // namespace loaders::coff
