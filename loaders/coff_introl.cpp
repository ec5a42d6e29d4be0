// The Introl symbol table: 18-byte records that carry their own tags (functions, symbols,
// blocks, files, locals, parameters and type records numbered by their record number), and
// the frame-offset pass that derives each function's old frame pointer and return offsets
// from the highest frame-relative local the reader saw in it.
// Deliberately left out: the file's headers and tables (coff.cpp).
#include <cstring>

#include "expr/expr.h"
#include "loaders/coff_internal.h"
#include "shell/messages.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace loaders::coff {

namespace {

constexpr const char* kSource = "lointrol";
constexpr size_t kNameLimit = 143;
constexpr int kMaxDepth = 20;  // reaching it refuses the block

constexpr int kGlobal = 0, kLocal = 2, kParam = 3, kBlock = 4;

// What the reader carries from record to record. function is 0 outside a function; records that
// need one are then skipped, or fall back to the module.
struct Introl {
  ElementHandle module = 0;
  ElementHandle function = 0;
  std::vector<ElementHandle> blocks;  // the open blocks; back() is the current one
  // A working copy: the end record (tag 4) stores it in the load's frames, so a function without
  // an end record gets no frame offsets.
  FrameRecord frame;
  bool frameRecorded = false;
};

// Basic type code of a type record's flags -> base type (its flag code).
int FlagFrom(uint8_t f) {
  // The mapping is not one to one: codes 1 and 3 both give flag 1, codes 2 and 6 both give flag 2.
  // A code above 10 gives 0 instead of reading past the table.
  static constexpr int kMap[11] = {9, 1, 2, 1, 3, 5, 2, 4, 6, 7, 8};
  return f <= 10 ? kMap[f] : 0;
}

// Refers to a type by its record number alone, so a record can point to a type whose own record
// comes later in the table.
ElementHandle TypeOf(uint32_t number) { return symbols::CreateType(number, ""); }

void Message(const char* text) { shell::LoadErrorBox(kSource, 1, "%s", text); }

// Returns 0 when there is no scope or the symbol can't be created, so callers may pass a scope
// that failed earlier. A type number of 0 means the record names no type, and none is set.
ElementHandle NewSymbol(ElementHandle scope, const std::string& name, int kind, int symbolClass, uint32_t value,
                        uint32_t type) {
  if (!scope) return 0;
  ElementHandle symbol = symbols::CreateSymbol(scope, name.c_str(), kind);
  if (!symbol) return 0;
  symbols::SetSymbolValue(symbol, value);
  symbols::SetSymbolClass(symbol, symbolClass);
  if (type) symbols::SetSymbolType(symbol, type);
  return symbol;
}

// A type record numbered n with its class.
ElementHandle TypeRecord(uint32_t n, const std::string& name, int typeClass) {
  ElementHandle t = symbols::CreateType(n, name.c_str());
  if (t) symbols::SetTypeClass(t, typeClass);
  return t;
}

// A link of 0 means no link; without the test, type number 0 would be created and attached.
void SetMember(ElementHandle t, uint32_t x) {
  if (t && x) symbols::SetTypeMember(t, TypeOf(x));
}
void SetTarget(ElementHandle t, uint32_t type) {
  if (t && type) symbols::SetTypeType(t, TypeOf(type));
}

// Runs one record; false when the reader must stop.
bool Handle(Introl& r, const std::string& name, uint32_t v, uint32_t t, uint32_t x, uint8_t tag, uint8_t f,
            uint32_t n) {
  const int low = f & 0x0F;
  switch (tag) {
    case 1:
    case 2:
      // Flag 0x10 makes a tag 1 or 2 record a function. Frame and blocks are reset before the
      // handle is checked, so after a failed creation later records don't attach to the previous
      // function.
      if (f == 0x10) {
        r.function = symbols::CreateFunction(r.module, name.c_str());
        r.frame = FrameRecord{r.function, 0, 0};
        r.frameRecorded = false;
        r.blocks.clear();
        if (!r.function) return true;
        symbols::SetFunctionStart(r.function, v);
        if (t) symbols::SetFunctionReturntype(r.function, TypeOf(t));
        // The function's name also becomes a module symbol at its start address, without a type.
        NewSymbol(r.module, name, kGlobal, 0x20, v, 0);
        return true;
      }
      if (name.empty()) return true;
      // A tag 2 symbol goes to the innermost scope there is: the current block, else the function,
      // else the module. Tag 1 goes straight to the module.
      if (tag == 2 && !r.blocks.empty() && r.blocks.back())
        NewSymbol(r.blocks.back(), name, kBlock, 0x20 | low, v, t);
      else if (tag == 2 && r.function)
        NewSymbol(r.function, name, kLocal, 0x20 | low, v, t);
      else
        NewSymbol(r.module, name, kGlobal, 0x20 | low, v, t);
      return true;
    case 3:
      if (!name.empty()) NewSymbol(r.module, name, kGlobal, 0x20 | low, v, 0);
      return true;
    case 4:
      if (r.function) {
        // v is the first address after the function: an end record with 0x1010 gives an end of
        // 0x100F.
        symbols::SetFunctionEnd(r.function, v - 1);
        St().frames.push_back(r.frame);
      }
      r.function = 0;
      r.blocks.clear();
      return true;
    case 5: case 6: case 9: return true;
    case 7: {
      // With 19 blocks open, the next one fails the test (19 + 1 >= 20). Returning false ends the
      // whole symbol load, not just this block.
      if (static_cast<int>(r.blocks.size()) + 1 >= kMaxDepth) {
        Message("Block nesting to deep.");
        return false;
      }
      ElementHandle parent = r.blocks.empty() ? r.function : r.blocks.back();
      ElementHandle block = parent ? symbols::CreateBlock(parent, static_cast<int>(r.blocks.size())) : 0;
      if (block) symbols::SetBlockStart(block, v);
      // Pushed even when the block is 0, so that the matching end record pops this entry and not
      // the enclosing block's.
      r.blocks.push_back(block);
      return true;
    }
    case 8:
      // Unlike too deep a nesting, a surplus block end is reported and reading goes on.
      if (r.blocks.empty()) {
        Message("Illegal block end information in object file");
        return true;
      }
      if (r.blocks.back()) symbols::SetBlockEnd(r.blocks.back(), v);
      r.blocks.pop_back();
      return true;
    case 20:
      if (ElementHandle h = TypeRecord(n, name, 0)) {
        symbols::SetTypeValue(h, 0);
        symbols::SetTypeFlag(h, FlagFrom(f));
      }
      return true;
    case 21:
      if (ElementHandle h = TypeRecord(n, name, 1)) {
        symbols::SetTypeValue(h, v);
        symbols::SetTypeExtVal(h, x);
        symbols::SetTypeFlag(h, FlagFrom(f));
        SetTarget(h, t);
      }
      return true;
    case 22:
      if (ElementHandle h = TypeRecord(n, name, 2)) {
        symbols::SetTypeFlag(h, FlagFrom(f));
        SetMember(h, x);
      }
      return true;
    case 23:
      if (ElementHandle h = TypeRecord(n, name, 3)) {
        symbols::SetTypeValue(h, v);
        SetTarget(h, t);
        SetMember(h, x);
      }
      return true;
    case 24:
      if (ElementHandle h = TypeRecord(n, name, 4)) {
        symbols::SetTypeFlag(h, FlagFrom(f));
        SetTarget(h, t);
      }
      return true;
    case 25: SetTarget(TypeRecord(n, name, 5), t); return true;
    case 26:
      if (ElementHandle h = TypeRecord(n, name, 6)) {
        symbols::SetTypeFlag(h, FlagFrom(f));
        // The member link comes from t here; the other records that set a member take it from x.
        SetMember(h, t);
      }
      return true;
    case 27: SetTarget(TypeRecord(n, name, 7), t); return true;
    case 28:
      // Adds return and parameter types to the open function; outside a function the record has no
      // effect.
      if (r.function) {
        if (t) symbols::SetFunctionReturntype(r.function, TypeOf(t));
        if (x) symbols::SetFunctionParamtype(r.function, TypeOf(x));
      }
      return true;
    case 29:
    case 30:
      if (ElementHandle h = TypeRecord(n, name, tag == 29 ? 8 : 9)) {
        symbols::SetTypeValue(h, v);
        SetMember(h, x);
      }
      return true;
    case 31:
      if (ElementHandle h = TypeRecord(n, name, 10)) {
        symbols::SetTypeValue(h, v);
        symbols::SetTypeExtVal(h, x);
        SetTarget(h, t);
      }
      return true;
    case 50:
    case 51: {
      if (tag == 51 && (f == 0x20 || f == 0x40)) return true;
      if (!r.function) return true;
      ElementHandle scope = r.function;
      int kind = kLocal;
      // A parameter belongs to the function even while a block is open; a tag 50 record goes to
      // the current block if it has one.
      if (tag == 51) kind = kParam;
      else if (!r.blocks.empty() && r.blocks.back()) scope = r.blocks.back(), kind = kBlock;
      // Symbols with flag 0x10 get class 0x40 and their value lowered by 3. They return early and
      // so don't influence the frame record.
      if (f & 0x10) {
        NewSymbol(scope, name, kind, 0x40 | low, v - 3, t);
        return true;
      }
      ElementHandle symbol = NewSymbol(scope, name, kind, 0x30 | low, v, t);
      // Locals keep the highest offset: 0, 4, 2 leaves 4. The >= lets a local at offset 0 count
      // and makes the later of two equal ones win. A parameter is taken only while nothing is
      // recorded, and a later local replaces it from an equal or higher offset on.
      const bool take = tag == 50 ? v >= r.frame.offset : !r.frameRecorded;
      if (symbol && take) {
        r.frame.symbol = symbol;
        r.frame.offset = v;
        r.frameRecorded = true;
      }
      return true;
    }
    case 52:
      if (ElementHandle h = TypeRecord(n, name, 11)) {
        symbols::SetTypeValue(h, v);
        SetTarget(h, t);
        SetMember(h, x);
      }
      return true;
    case 53:
      if (ElementHandle h = TypeRecord(n, name, 12)) {
        // v packs the first bit in its low 24 bits and the width in its top byte; the type value
        // is the last bit. For 0x03000004 that is 4 + 3 - 1 = 6, with a width of 3.
        symbols::SetTypeValue(h, (v & 0xFFFFFF) + (v >> 24) - 1);
        symbols::SetTypeExtVal(h, v >> 24);
        SetTarget(h, t);
        SetMember(h, x);
      }
      return true;
    case 54:
      if (ElementHandle h = TypeRecord(n, name, 13)) {
        symbols::SetTypeValue(h, v);
        SetTarget(h, t);
        SetMember(h, x);
      }
      return true;
    case 55: {
      std::string moduleName = ModuleNameOf(name);
      if (moduleName.size() > 14) moduleName.resize(14);
      ElementHandle module = symbols::CreateModule(moduleName.c_str());
      if (!module) return false;  // the user aborted
      r.module = module;
      symbols::SetFileName(module, name.c_str());
      // Line entries are found by the record number of the file record, so n must be the position
      // in the table; the base is 0 here.
      InstallCoffLines(module, n, 0);
      return true;
    }
    default:
      shell::LoadErrorBox(kSource, 2, "Error in format. Unexpected tag = %u found.", static_cast<unsigned>(tag));
      return false;
  }
}

}  // namespace

int ReadIntrolSymbols() {
  State& s = St();
  if (!SeekTo(s.symbolTable)) return 1;
  Introl r;
  // Until the first file record (tag 55) symbols go to this module. If it isn't found the handle
  // is 0 and NewSymbol drops them.
  r.module = symbols::FindModule("_LINKER");
  uint8_t raw[kSymbolSize];
  std::string name;
  // n is also the type number handed to Handle, so it has to count each record, including those
  // that are ignored.
  for (uint32_t n = 0; n < s.symbolCount; ++n) {
    if (std::fread(raw, 1, sizeof raw, s.file) != sizeof raw) return 1;
    if (!StringAt(U32(raw), kNameLimit, &name)) return 1;
    if (!Handle(r, name, U32(raw + 4), U32(raw + 8), U32(raw + 12), raw[16], raw[17], n)) return 1;
  }
  return 0;
}

// Runs after ReadIntrolSymbols has filled the frames, because a local's type, and so its size, can
// come from a record behind the function's end. Offset 8 with a 4-byte type gives an old frame
// pointer offset of 12 and a return offset of 16; a function without a recorded symbol gets 0 and
// 4.
void IntrolFramePass() {
  for (const FrameRecord& f : St().frames) {
    int32_t oldFp = 0;
    if (f.symbol) oldFp = static_cast<int32_t>(f.offset) + expr::SizeOfType(symbols::GetSymbolType(f.symbol));
    symbols::SetFunctionOldFpOffset(f.function, oldFp);
    symbols::SetFunctionReturnOffset(f.function, oldFp + 4);
  }
}

}  // namespace loaders::coff
