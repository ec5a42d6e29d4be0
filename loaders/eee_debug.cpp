// The IEEE-695 debug part: the block structure (module types, global types, module scope,
// functions, line numbers, local blocks, assembler modules and their sections), the NN/TY
// pairs that register deferred types, the ATN records with the blocks each attribute is
// allowed in, C++ class records, name cleaning and line installs.
// Deliberately left out: reading a type description (eee_types.cpp does, on first use).
#include <cstring>

#include "loaders/eee_internal.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/symbols.h"
#include "symbols/types.h"

namespace loaders::eee {
namespace {

// Symbol kinds handed to CreateSymbol. ReadAtn takes the kind from the enclosing Block, so the
// same attribute record yields a parameter, a function local or a block variable depending on
// where it stands.
constexpr int kGlobal = 0, kMod = 1, kLocal = 2, kParam = 3, kBlockKind = 4;

// The reading context passed down the recursion. Each nested block builds a fresh one from its
// parent and hands it to ReadBody, while a change that concerns only a few records (parameters,
// category 2 items) is made on a copy so that the enclosing block keeps its own settings.
struct Block {
  int type = 0;              // the block type used for the attribute checks
  ElementHandle scope = 0;   // the module, function or block the variables belong to
  // Unnamed blocks inherit this from their parent. Zero means no function is open, and
  // ReadFunctionBlock then refuses an unnamed block.
  ElementHandle function = 0;
  int kind = kLocal;
  // Grows by one per nesting level and is checked against kMaxDepth in ReadBody, which bounds the
  // recursion on a damaged file.
  int depth = 0;
  bool keepNames = true;     // category 2 items do not replace the current name
};

std::string g_name;  // the name of the last NN record

// An NN record from its head: the current name, kept by its index for the TY records.
bool ReadNn() {
  // The caller has only peeked at the NN byte, so it is dropped here before the index and the name
  // are read.
  Get();
  uint32_t index = 0;
  std::string name;
  if (!Number(&index) || !Name(&name)) return false;
  // A later NN with the same index replaces the earlier name, so a TY record gets the latest name
  // given for its index.
  St().names[index] = name;
  g_name = std::move(name);
  return true;
}

// Declared ahead because the readers call each other: an ATN record can hold a counted list of
// items that are ATN records themselves, and a block body can open further blocks.
bool ReadAtn(const Block& block, long at);
bool ReadBlock(int type, const Block& parent);

// The part before the first dot, so "main.c" and "main.s" both give the module "main"; a name
// without a dot is returned whole.
std::string ModuleName(const std::string& name) {
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Creates the module and gives it a source file name: "main" becomes module "main" with file
// "main.c", while "start.s" becomes module "start" and keeps "start.s". A failed creation clears
// cont, which ends the reading loops of this part.
ElementHandle MakeModule(const std::string& name) {
  ElementHandle m = symbols::CreateModule(ModuleName(name).c_str());
  if (!m) {
    St().cont = false;
    return 0;
  }
  std::string file = name.find('.') == std::string::npos ? name + ".c" : name;
  symbols::SetFileName(m, file.c_str());
  return m;
}

// Checks attribute n3 against the type b of the block it stands in, before any field that depends
// on n3 is read. For example n3 = 1 passes in blocks 4 and 6 but in block 3 is reported and fails
// the read. n3 = 5 passes everywhere.
bool AtnAllowed(uint32_t n3, int b, long at) {
  auto in = [b](std::initializer_list<int> list) {
    for (int x : list)
      if (x == b) return true;
    return false;
  };
  bool ok = false;
  const char* first = "\nNot valid block for n3(%d) of ATN record.(%lx)";
  switch (n3) {
    case 1: case 2: case 9: case 10: case 62: ok = in({4, 6}); break;
    case 3: case 4: case 11: case 12: case 63: ok = in({3, 4, 6}); break;
    case 65:
      ok = in({3, 4, 6});
      first = "\nAsk for ATN 65 record.(%lx)";
      break;
    case 5: ok = true; break;
    case 7: ok = in({5}); break;
    case 8: case 64: ok = in({3, 10}); break;
    case 16: ok = in({3, 4, 6, 10}); break;
    case 19: ok = in({10}); break;
    case 36: case 37: case 38: case 39: case 50: case 51: case 52: case 53: case 54: case 55:
      first = "\nThis(n3 = %d) is not belong to debug part.(%lx)";
      break;
    default:
      first = "\nNot valid n3 value for ATN record.(%lx)";
      break;
  }
  if (ok) return true;
  char text[160];
  // These two message texts have a single placeholder, the position; the others take n3 first and
  // then the position. A new text must go to the branch that matches its placeholders.
  if (n3 == 65 || std::strstr(first, "n3 value"))
    std::snprintf(text, sizeof text, first, static_cast<unsigned long>(at));
  else
    std::snprintf(text, sizeof text, first, static_cast<int>(n3), static_cast<unsigned long>(at));
  Fail(5, "%sInvalid ATN record attribute with block type %d at %lx", text, b, static_cast<unsigned long>(at));
  return false;
}

// Reads an AS/N pair and returns its value; the index is read only to get past it. A wrong head
// clears cont, and the message is left out when the cause is the end of the input.
bool ReadAsn(uint32_t* value) {
  long at = Position();
  if (Get() != kAS || Get() != kLetterN) {
    if (!St().atEnd) Fail(5, "Bad ASN record head pair at %lx", static_cast<unsigned long>(at));
    St().cont = false;
    return false;
  }
  uint32_t index = 0;
  return Number(&index) && Number(value);
}

// Creates a symbol under the current name, which the last NN or ATN 65 record set, so the name
// must be read before the attribute. The result is 0 when creation fails; ReadAtn ignores it and
// goes on with the next record, since the fields are already consumed.
ElementHandle NewSymbol(const Block& block, int kind, int symbolClass, uint32_t value, uint32_t typeIndex) {
  std::string name = CleanName(g_name);
  ElementHandle symbol = symbols::CreateSymbol(block.scope, name.c_str(), kind);
  if (!symbol) return 0;
  symbols::SetSymbolValue(symbol, value);
  symbols::SetSymbolClass(symbol, symbolClass);
  symbols::SetSymbolType(symbol, TypeNumber(typeIndex));
  return symbol;
}

// One item of a compiler-specific record read as an ordinary record.
bool ReadOrdinaryItem(const Block& block) {
  State& s = St();
  if (Peek() == kNN) {
    std::string saved = g_name;
    if (!ReadNn()) return false;
    // The name is put back before the record that follows is read, so a symbol made by that record
    // still gets the outer name.
    if (!block.keepNames) g_name = saved;
  }
  long at = Position();
  if (Peek() == kAS) {
    uint32_t v = 0;
    return ReadAsn(&v);
  }
  if (Peek() == kAT) {
    // Saved a second time because the ATN record can change the current name itself, through NN
    // records in its own item list.
    std::string saved = g_name;
    bool ok = ReadAtn(block, at);
    if (!block.keepNames) g_name = saved;
    return ok;
  }
  if (!s.atEnd) Fail(5, "Bad ATN record head at %lx", static_cast<unsigned long>(at));
  s.cont = false;
  return false;
}

// Reads count items, where an NN and the AS or ATN record after it count as one item. It returns
// cont, so a stop raised inside the last item also reaches the caller.
bool ReadOrdinaryItems(const Block& block, uint32_t count) {
  for (uint32_t i = 0; i < count && St().cont; ++i)
    if (!ReadOrdinaryItem(block)) return false;
  return St().cont;
}

// A value item (ASN) of a class record.
bool ValueItem(uint32_t* value) { return Peek() == kAS && ReadAsn(value); }

// A name item: an ATN 65 record with its name.
bool NameItem(std::string* name) {
  if (Peek() != kAT) return false;
  Get();
  uint32_t index = 0, type = 0, n3 = 0;
  if (Get() != kLetterN || !Number(&index) || !Number(&type) || !Number(&n3) || n3 != 65) {
    St().cont = false;
    return false;
  }
  return Name(name);
}

// Reads the items of a class record. The first value is the record code; only 'T' describes a
// class and is taken apart here, the other known codes are read as ordinary items. Most component
// fields are read just to stay in step with the file; what is kept is the record's position and
// the inheritance depth, both stored on the class tag made by ReadTypes.
bool ReadClassRecord(const Block& block, uint32_t count, long countPosition) {
  State& s = St();
  uint32_t code = 0;
  if (count == 0) return true;
  if (!ValueItem(&code)) return false;
  // The number of items still owed by the record. Each ValueItem or NameItem uses up one, and left
  // has to be lowered to match, or the loop would run into the records after this one.
  uint32_t left = count - 1;
  std::string name;
  switch (code) {
    case 'B': case 'M': case 'R':
      return ReadOrdinaryItems(block, left);
    case 'F':
      if (left == 0) return true;
      if (!NameItem(&name)) return false;
      if (s.module) symbols::SetFileName(s.module, name.c_str());
      return ReadOrdinaryItems(block, left - 1);
    case 'T': break;
    default:
      Fail(5, "\nunknown record-code for c++ record(category 80), file position at %lX",
           static_cast<unsigned long>(countPosition));
      return false;
  }
  uint32_t kind = 0;
  if (left < 2) return true;
  if (!ValueItem(&kind)) return false;
  if (kind != 'h' && kind != 'o' && kind != 'u') {
    Fail(5, "\nunknown type class for c++ record, file position at %lX", static_cast<unsigned long>(countPosition));
    return false;
  }
  if (!NameItem(&name)) return false;
  left -= 2;
  ElementHandle tag = FindTag(s.module, name);
  // Stores the position of the record's count as the tag's value, which is the handle the class
  // readers take later. Without a tag the record is still read through, so that the reader ends up
  // behind it.
  if (tag) symbols::SetSymbolValue(tag, static_cast<uint32_t>(countPosition));
  bool sawBase = false;
  uint16_t auxiliary = 0;
  uint32_t v = 0;
  std::string a, b;
  while (left > 0 && s.cont) {
    uint32_t id = 0;
    if (!ValueItem(&id)) return false;
    --left;
    // left is unsigned, so each component asks for its item count before subtracting; taking 4
    // from 3 would wrap to a huge number and keep the loop going.
    auto need = [&left](uint32_t n) { return left >= n; };
    bool ok = true;
    switch (id) {
      case 'b':
        if (!need(4)) { left = 0; break; }
        ok = ValueItem(&v) && NameItem(&a) && ValueItem(&v) && NameItem(&b);
        left -= 4;
        // Only the first base class sets the depth: the base's own auxiliary value plus one. A
        // base with 0 gives 1 here, and a class derived from this one then gets 2. The base's
        // record must have been read earlier for its value to count.
        if (ok && !sawBase) {
          sawBase = true;
          ElementHandle base = FindTag(s.module, a);
          if (base) auxiliary = static_cast<uint16_t>(symbols::GetSymbolAuxiliary(base) + 1);
        }
        break;
      case 'd':
        if (!need(3)) { left = 0; break; }
        ok = ValueItem(&v) && NameItem(&a) && NameItem(&b);
        left -= 3;
        break;
      case 'm': case 'v': {
        uint32_t n = id == 'm' ? 4 : 5;
        if (!need(n)) { left = 0; break; }
        ok = ValueItem(&v) && NameItem(&a) && NameItem(&b) && ValueItem(&v) && (id == 'm' || ValueItem(&v));
        left -= n;
        break;
      }
      case 'o': {
        if (!need(2)) { left = 0; break; }
        uint32_t f = 0;
        ok = ValueItem(&f) && NameItem(&a);
        left -= 2;
        // Bit 2 of the flags announces one more value item: flags of 6 have it, flags of 3 do not.
        if (ok && (f & 4)) {
          if (!need(1)) { left = 0; break; }
          ok = ValueItem(&v);
          --left;
        }
        break;
      }
      case 'z':
        if (!need(4)) { left = 0; break; }
        ok = NameItem(&a) && ValueItem(&v) && NameItem(&b) && ValueItem(&v);
        left -= 4;
        break;
      // This component takes all the remaining items as ordinary records, so setting left to 0
      // ends the loop.
      case 's':
        ok = ReadOrdinaryItems(block, left);
        left = 0;
        break;
      default:
        Fail(5, "\nunknown component spec record id-code, file position %lX", static_cast<unsigned long>(Position()));
        left = 0;
        break;
    }
    if (!ok) return false;
  }
  // Set after the loop, once the bases are known. A class without a base, or whose first base has
  // no tag, gets 0.
  if (tag) symbols::SetSymbolAuxiliary(tag, sawBase ? auxiliary : 0);
  return s.cont;
}

// An ATN record from its head; at is its position for the messages.
bool ReadAtn(const Block& block, long at) {
  State& s = St();
  if (Get() != kAT || Get() != kLetterN) {
    if (!s.atEnd) Fail(5, "Bad ATN record head at %lx", static_cast<unsigned long>(at));
    s.cont = false;
    return false;
  }
  uint32_t index = 0, typeIndex = 0, n3 = 0, x1 = 0, x2 = 0;
  if (!Number(&index) || !Number(&typeIndex) || !Number(&n3)) return false;
  // Must come before the switch: the cases rely on being reached only from the block types allowed
  // for them, and the layout of what follows depends on n3.
  if (!AtnAllowed(n3, block.type, at)) return false;
  int kind = block.kind;
  switch (n3) {
    case 1:
      // The value stands in the record itself here, unlike n3 = 3, whose value comes from the ASN
      // record behind it.
      if (!Number(&x1)) return false;
      NewSymbol(block, kind, 0x30, x1, typeIndex);
      return true;
    case 2:
      if (!Number(&x1)) return false;
      NewSymbol(block, kind, 0x40, x1, typeIndex);
      return true;
    case 3: {
      SkipOptionals();
      if (!ReadAsn(&x1)) return false;
      Block b = block;
      // In a module block the symbol gets module kind. Among a function's parameter records this
      // attribute still makes a local, not a parameter; elsewhere the block's own kind holds.
      int k = block.type == 3 ? kMod : (block.kind == kParam ? kLocal : block.kind);
      NewSymbol(b, k, 0x20, x1, typeIndex);
      return true;
    }
    case 4: case 9:
      SkipOptionals();
      return s.cont;
    case 16: case 19: {
      // A constant or an assembler symbol: its numbers (and a constant's optional name), then
      // the ASN with its value, which belongs to it.
      SkipOptionals();
      if (Peek() == kAS) {
        Get();
        const bool asn = Peek() == kLetterN;
        // Two bytes must be seen to recognise an ASN, but Peek shows only one. The AS byte is
        // therefore taken, the next one looked at, and the position set back by one so that
        // ReadAsn finds a whole head, or the next reader finds the AS untouched.
        Seek(Position() - 1);
        if (asn && !ReadAsn(&x1)) return false;
      }
      return s.cont;
    }
    case 5: case 8: {
      SkipOptionals();
      uint32_t value = 0;
      // Only n3 = 8 is followed by an ASN with a value; n3 = 5 carries none, and a symbol first
      // created from it starts with 0.
      if (n3 == 8 && !ReadAsn(&value)) return false;
      if (!s.global) s.global = symbols::FindModule("_Global");
      if (!s.global) s.global = symbols::CreateModule("_Global");
      std::string name = CleanName(g_name);
      ElementHandle symbol = 0;
      // Globals are looked up by cleaned name, so records for the same name in several modules
      // share one symbol in "_Global". Class and type are set again by each of them.
      auto it = s.globals.find(name);
      if (it != s.globals.end()) symbol = it->second;
      if (!symbol) {
        symbol = symbols::CreateSymbol(s.global, name.c_str(), kGlobal);
        if (!symbol) return s.cont;
        s.globals[name] = symbol;
        // The value is known before the symbol enters its module's tree, which is keyed by it.
        symbols::SetSymbolValue(symbol, n3 == 8 ? value : 0);
      }
      symbols::SetSymbolClass(symbol, 0x20);
      symbols::SetSymbolType(symbol, TypeNumber(typeIndex));
      return true;
    }
    case 7: {
      uint32_t line = 0, column = 0, address = 0;
      if (!Number(&line) || !Number(&column)) return false;
      // The two optional numbers are read only to reach the ASN, whose value is the line's
      // address. The line is installed in the current module, whichever block the record stands
      // in.
      Optional(&x1);
      Optional(&x2);
      if (!ReadAsn(&address)) return false;
      if (!symbols::LineInstall(s.module, static_cast<uint16_t>(line), address)) {
        Fail(5, "Fail to install the line symbol at %lx", static_cast<unsigned long>(at));
        return false;
      }
      return true;
    }
    case 10: {
      x1 = 0;
      Optional(&x1);
      Optional(&x2);
      NewSymbol(block, kind, 0x40, x1, typeIndex);
      return s.cont;
    }
    case 11:
      Fail(5, "\nNot support n3 = %d(reserved for FORTRAN)", static_cast<int>(n3));
      return false;
    case 12:
      Fail(5, "\nNot support n3 = %d(Based variable)", static_cast<int>(n3));
      return false;
    case 62: case 63: case 64: {
      uint32_t category = 0, count = 0;
      if (!Number(&category)) return false;
      if (n3 == 63 && category != 0x3C && category != 0x3E) {
        Fail(5, "\nNot valid n3 value for ATN record.(%lx)", static_cast<unsigned long>(at));
        return false;
      }
      if (n3 == 64 && category != 3 && category != 4 && category != 50 && category != 51 && category != 54 &&
          category != 55 && category != 61) {
        Fail(5, "\nNot valid n3 value for ATN record.(%lx)", static_cast<unsigned long>(at));
        return false;
      }
      // Taken between the category and the count, because this position becomes the class record's
      // handle: a reader that seeks there finds the count first.
      long countPosition = Position();
      if (!Number(&count)) return false;
      if (n3 == 62 && category == 80) return ReadClassRecord(block, count, countPosition);
      Block b = block;
      // Changed on the copy only, so names in the enclosing block go on being replaced as usual
      // after this list.
      if (n3 == 62 && category == 2) b.keepNames = false;
      return ReadOrdinaryItems(b, count);
    }
    case 65: {
      std::string name;
      if (!Name(&name)) return false;
      if (block.keepNames) g_name = name;
      return true;
    }
    default:
      Fail(5, "\nNot valid n3 value for ATN record.(%lx)", static_cast<unsigned long>(at));
      return false;
  }
}

// NN records set the current name; ATN records are read in the block; nested blocks are
// allowed by the mask of block types. Returns at BE (consumed) or on an error.
bool ReadBody(const Block& block, std::initializer_list<int> nested, const char* label) {
  State& s = St();
  while (s.cont) {
    long at = Position();
    int head = Peek();
    // The input ended before the block's BE: reading stops here without a message.
    if (head < 0) {
      s.cont = false;
      return false;
    }
    // Only the BE byte is taken. Whatever follows it, such as a function's end address, is left to
    // the caller, which knows the block type.
    if (head == kBE) {
      Get();
      return true;
    }
    if (head == kNN) {
      if (!ReadNn()) return false;
      continue;
    }
    if (head == kAT) {
      if (!ReadAtn(block, at)) return false;
      continue;
    }
    if (head == kBB) {
      Get();
      uint32_t type = 0;
      if (!Number(&type)) return false;
      bool ok = false;
      for (int n : nested) ok |= static_cast<uint32_t>(n) == type;
      // Besides the allowed types, the depth is checked here, before ReadBlock is entered again.
      if (!ok || block.depth >= kMaxDepth) {
        Fail(5, "\nBlock Type %s: not allowed block type(%d) nested inside, file position %lX.", label,
             static_cast<int>(type), static_cast<unsigned long>(at));
        return false;
      }
      if (!ReadBlock(static_cast<int>(type), block)) return false;
      continue;
    }
    Fail(5, "\nBlock type %s, Bad object file, file position %lX.", label, static_cast<unsigned long>(at));
    return false;
  }
  return false;
}

// NN/TY pairs of a types block, up to its BE. A TY names its type through the NN of its name
// index (normally the record just before it).
bool ReadTypes(int type) {
  State& s = St();
  while (s.cont) {
    // The start of the TY record when one comes next. CreateTypeAt stores it, and the description
    // is read from there when the type is first used.
    long at = Position();
    int head = Peek();
    if (head == kBE) {
      Get();
      return true;
    }
    if (head == kNN) {
      if (!ReadNn()) return false;
      continue;
    }
    if (head == kTY) {
      TyRecord ty;
      if (!ReadTy(&ty)) {
        s.cont = false;
        break;
      }
      // Only indexes from 256 up are entered as defined and get a type entry here; lower ones are
      // passed over. Those from a type 2 block are also noted in globalDefined.
      if (ty.index >= 256) {
        s.defined[s.base].insert(ty.index);
        if (type == 2) s.globalDefined.insert(ty.index);
      }
      uint32_t number = TypeNumber(ty.index);
      auto named = s.names.find(ty.nameIndex);
      std::string name = named != s.names.end() ? CleanName(named->second) : std::string();
      if (ty.index >= 256) {
        ElementHandle t = symbols::CreateTypeAt(number, static_cast<uint32_t>(at));
        if (t && !name.empty()) symbols::SetTypeName(t, name.c_str());
      }
      // Structure-like types also get a tag symbol in the current module, and s.tags lets
      // ReadClassRecord find it by name. Its value stays 0 until a class record supplies its
      // position.
      if ((ty.letter == 'S' || ty.letter == 'U' || ty.letter == 'G') && s.module && !name.empty()) {
        ElementHandle tag = symbols::CreateSymbol(s.module, name.c_str(), kMod);
        if (tag) {
          symbols::SetSymbolClass(tag, 1);
          symbols::SetSymbolValue(tag, 0);
          symbols::SetSymbolAuxiliary(tag, 0);
          symbols::SetSymbolType(tag, number);
          s.tags[{s.module, name}] = tag;
        }
      } else if (ty.letter == 'X' || ty.letter == 'x') {
        // Kept under the full type number for ReadFunctionBlock, which looks up the return type
        // and argument count there when the function's block arrives.
        s.procedures[number] = State::Procedure{ty.d, ty.argCount};
        // The record holds no end address: the function's end comes from its block's BE.
        if (s.module && !name.empty() && !symbols::GetFunction(s.module, name.c_str()))
          symbols::CreateFunction(s.module, name.c_str());
      }
      continue;
    }
    break;
  }
  if (type == 2)
    Fail(5, "Block type 2 is never ended, file position %lx", static_cast<unsigned long>(Position()));
  else
    Fail(5, "\nBlock type 1, file position %lx", static_cast<unsigned long>(Position()));
  return false;
}

// The head of a function or local block: name, stack space, type index, start address, and
// the parameter count some producers add. The type index is normally the function's 'x' type
// (its return type, and its argument count tells how many ATN records are parameters); some
// producers put the return type there directly.
bool ReadFunctionBlock(int type, const Block& parent) {
  State& s = St();
  const char* label = type == 4 ? "4" : "6";
  std::string name;
  uint32_t stack = 0, typeIndex = 0, start = 0, params = 0;
  if (!Name(&name) || !Number(&stack) || !Number(&typeIndex) || !Number(&start)) return false;
  const bool counted = Optional(&params);
  if (!s.cont) return false;
  uint32_t returnType = typeIndex;
  bool lenient = false;  // parameters counted by the type: the block may hold fewer
  if (typeIndex >= 256) {
    auto proc = s.procedures.find(TypeNumber(typeIndex));
    if (proc != s.procedures.end()) {
      returnType = proc->second.returnType;
      if (!counted) {
        // A count of 0xFFFFFFFF is taken as no parameters; used as it stands, it would be the
        // limit of the parameter loop below.
        params = proc->second.argCount == 0xFFFFFFFFu ? 0 : proc->second.argCount;
        lenient = true;
      }
    }
  }
  name = CleanName(name);
  Block block;
  block.type = type;
  block.depth = parent.depth + 1;
  ElementHandle function = 0, blockHandle = 0;
  // A name makes this a function, visible globally for type 4 and within the module for type 6.
  // Without a name it is a local block, which needs a function around it.
  if (!name.empty()) {
    if (!s.module) s.module = MakeModule("noname");
    ElementHandle symbol = symbols::CreateSymbol(s.module, name.c_str(), type == 4 ? kGlobal : kMod);
    if (symbol) {
      symbols::SetSymbolClass(symbol, 0x20);
      symbols::SetSymbolValue(symbol, start);
    }
    // The function often exists already, created by ReadTypes from its 'X' or 'x' type; it is then
    // completed rather than made twice.
    function = symbols::GetFunction(s.module, name.c_str());
    if (!function) function = symbols::CreateFunction(s.module, name.c_str());
    if (!function) return false;
    symbols::SetFunctionReturnOffset(function, 4);
    symbols::SetFunctionStart(function, start);
    if (returnType) symbols::SetFunctionReturntype(function, symbols::FindType(TypeNumber(returnType)));
    block.scope = function;
    block.function = function;
    block.kind = kLocal;
  } else {
    ElementHandle owner = parent.scope;
    if (!parent.function || !owner) {
      Fail(5, "\nBlock type %s, Bad object file, file position %lX.", label, static_cast<unsigned long>(Position()));
      return false;
    }
    blockHandle = symbols::CreateBlock(owner, 2);
    if (!blockHandle) return false;
    symbols::SetBlockStart(blockHandle, start);
    block.scope = blockHandle;
    block.function = parent.function;
    block.kind = kBlockKind;
  }
  // The first params records are read with parameter kind through this copy; ReadBody then gets
  // the original block, so the variables after them become locals.
  Block paramBlock = block;
  paramBlock.kind = kParam;
  for (uint32_t i = 0; i < params && s.cont; ++i) {
    long at = Position();
    // The count came from the type, not from the block head, so anything other than an NN or ATN
    // here just ends the parameters and is left for ReadBody. With a count from the head it is an
    // error.
    if (lenient && Peek() != kNN && Peek() != kAT) break;
    if (Peek() == kNN) {
      if (!ReadNn()) return false;
    }
    if (Peek() != kAT) {
      if (!s.atEnd)
        Fail(5, "\nBlock type %s, file position %lx", label, static_cast<unsigned long>(at));
      s.cont = false;
      return false;
    }
    if (!ReadAtn(paramBlock, at)) return false;
  }
  if (!ReadBody(block, {6}, label)) return false;
  uint32_t end = 0;
  // The end address stands directly behind the BE that ReadBody has consumed, so it can be read
  // only after the whole body, nested blocks included.
  if (!Number(&end)) return false;
  if (blockHandle)
    symbols::SetBlockEnd(blockHandle, end);
  else
    symbols::SetFunctionEnd(function, end);
  return true;
}

// Reads a block whose BB byte and type the caller has consumed. The size is read but not used: a
// block ends at its BE.
bool ReadBlock(int type, const Block& parent) {
  State& s = St();
  uint32_t size = 0;
  if (!Number(&size)) return false;
  std::string name;
  Block block;
  block.type = type;
  block.depth = parent.depth + 1;
  switch (type) {
    case 1: case 2:
      if (!Name(&name)) return false;
      if (type == 1) {
        s.module = MakeModule(name);
        s.moduleName = ModuleName(name);
        if (!s.module) return false;
        // Gives each module its own range of type numbers by moving to the next multiple of
        // 0x100000: a base of 0 becomes 0x100000, then 0x200000. Equal type indexes in two modules
        // thus stay apart.
        s.base = ((s.base >> 20) + 1) << 20;
        // A module's numbers must stay clear of the global types block's.
        if (s.base == kGlobalTypesBase) s.base = 0;
        return ReadTypes(type);
      }
      {
        // The global types have a base of their own; the modules' bases go on as before.
        const uint32_t moduleBase = s.base;
        s.base = kGlobalTypesBase;
        const bool ok = ReadTypes(type);
        s.base = moduleBase;
        return ok;
      }
    case 3: {
      if (!Name(&name)) return false;
      // Normally the type 1 block before this one has already made the module, and it is used
      // again when the names agree up to the dot. Otherwise the scope block makes its own.
      if (!s.module || ModuleName(name) != s.moduleName) {
        s.module = MakeModule(name);
        s.moduleName = ModuleName(name);
      }
      if (!s.module) return false;
      block.scope = s.module;
      block.kind = kMod;
      return ReadBody(block, {3, 4, 5, 6}, "3");
    }
    case 4: case 6:
      return ReadFunctionBlock(type, parent);
    case 5:
      if (!Name(&name)) return false;
      SkipOptionals();
      // Only n3 = 5 and 7 pass in this block type, and neither uses the scope: globals go to
      // "_Global" and lines to s.module.
      block.scope = s.module;
      return ReadBody(block, {5}, "5");
    case 10: {
      if (!Name(&name)) return false;
      // An assembler module whose name is already known adds its symbols to that module; only an
      // unknown name makes a new one.
      ElementHandle m = symbols::FindModule(ModuleName(name).c_str());
      s.module = m ? m : MakeModule(name);
      s.moduleName = ModuleName(name);
      if (!s.module) return false;
      std::string file;
      if (!Name(&file)) return false;  // the input file; the tool's numbers follow
      SkipOptionals();
      block.scope = s.module;
      block.kind = kMod;
      if (!ReadBody(block, {10, 11}, "10")) return false;
      SkipOptionals();
      return s.cont;
    }
    case 11:
      // Section type, index and start, perhaps a number behind a 90 separator, perhaps
      // NN/ATN/ASN records: all passed over up to the BE and its section size.
      if (!Name(&name)) return false;
      while (s.cont) {
        long at = Position();
        int b = Peek();
        uint32_t v = 0;
        if (b == kBE) {
          Get();
          SkipOptionals();
          return s.cont;
        }
        if (b == 0x90) {
          Get();
        } else if (b >= 0 && b < 0x90) {
          // Bytes below 0x90 begin a number, so the section's fields are taken one by one without
          // knowing how many there are.
          if (!Number(&v)) return false;
        } else if (b == kNN) {
          if (!ReadNn()) return false;
        } else if (b == kAT) {
          Get();
          if (Get() != kLetterN || !Number(&v) || !Number(&v) || !Number(&v)) return false;
          SkipOptionals();
        } else if (b == kAS) {
          if (!ReadAsn(&v)) return false;
        } else {
          Fail(5, "\nBlock type 11, Bad object file, file position %lX.", static_cast<unsigned long>(at));
          return false;
        }
      }
      return false;
    default:
      Fail(5, "\nUnrecognized block type %d at %lx", type, static_cast<unsigned long>(Position()));
      return false;
  }
}

}  // namespace

// Turns a linkage name into the name shown to the user. Every symbol, type and function name made
// in this part goes through here, so lookups by name match only when both sides are cleaned alike.
std::string CleanName(const std::string& name) {
  // A constructor or destructor, "__ct__3ClsFv" or "__dt__3ClsFv": "Cls::Cls" or "Cls::~Cls".
  if (name.size() > 6 && (name.compare(0, 6, "__ct__") == 0 || name.compare(0, 6, "__dt__") == 0)) {
    size_t i = 6, length = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && length < 1000) length = length * 10 + static_cast<size_t>(name[i++] - '0');
    if (i > 6 && length > 0 && i + length <= name.size()) {
      const std::string cls = name.substr(i, length);
      return cls + "::" + (name[2] == 'd' ? "~" : "") + cls;
    }
  }
  std::string n = name;
  // Drops a leading "__" with its digits, then cuts at the next "__", where the argument encoding
  // starts: "__12foo__Fi" becomes "foo__Fi" and then "foo". The prefix has to go first, or the cut
  // would fall at position 0 and leave nothing.
  if (n.size() >= 2 && n[0] == '_' && n[1] == '_') {
    size_t i = 2;
    while (i < n.size() && n[i] >= '0' && n[i] <= '9') ++i;
    n.erase(0, i);
  }
  size_t cut = n.find("__");
  if (cut != std::string::npos) n.erase(cut);
  return n;
}

// Reads the outermost blocks one after another and returns 0 at the first byte that is not a BB,
// leaving it unread; 5 means the debug part failed. The current module carries over from block to
// block, so types, scope and lines of one module must follow each other in the file.
int ReadDebugPart() {
  State& s = St();
  // Names and the current module from an earlier read must not leak in, since TY records look
  // names up by index and blocks attach to s.module.
  g_name.clear();
  s.names.clear();
  s.module = 0;
  s.moduleName.clear();
  Block top;
  while (s.cont) {
    long at = Position();
    int head = Peek();
    if (head != kBB) return 0;
    Get();
    uint32_t type = 0;
    if (!Number(&type)) return 5;
    // Types 4, 6 and 11 are missing here because they are valid only inside another block, whose
    // scope or module they need.
    if (type != 1 && type != 2 && type != 3 && type != 5 && type != 10) {
      Fail(5, "\nUnrecognized block type %d at %lx", static_cast<int>(type), static_cast<unsigned long>(at));
      return 5;
    }
    if (!ReadBlock(static_cast<int>(type), top)) return 5;
  }
  return s.cont ? 0 : 5;
}

}  // namespace loaders::eee
