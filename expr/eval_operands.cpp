// The operand forms of the evaluator: integer, character, string and floating constants,
// names in the scope of the program counter or of a "#" prefix, CPU registers written as
// "_" names, members reached through "this", enumerators of the last result's enumeration,
// and the postfix selectors "." "->" and "[ ]" with the C++ "::" scope.
// Left out: the operators (eval_ops.cpp).
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "expr/eval_scan.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "target/register_model.h"

namespace expr {

namespace {

// Turns the text at the scan position into an operand Item and applies the selectors that follow
// it. ReadOperand picks a reader by the first character, names are resolved through the symbol
// tables, and ApplyPostfix then replaces the Item step by step, through SelectMember or an index
// evaluated by EvaluateText. A typed symbol or member travels as an address with its type, marked
// as lvalue, and memory is read only where a pointer has to be followed. A successful read leaves
// the position after its text; a failed one leaves an error set.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// The characters that may follow a number. Anything else makes the constant invalid, so "12ab" is
// refused and not split into 12 and a name.
bool EndsConstant(char c) { return c == 0 || c == ' ' || c == '\t' || std::strchr(",:)+-*/%<>=!~&^|?]", c); }

// One character of a character or string constant, escapes resolved.
char ReadChar(const std::string& t, size_t& pos) {
  // Advances pos by one, or by two for an escape. There are no numeric escapes beyond \0: "\012"
  // gives a zero byte followed by the characters 1 and 2. A backslash at the very end of the text
  // stands for itself.
  char c = t[pos++];
  if (c != '\\' || pos >= t.size()) return c;
  char n = t[pos++];
  switch (n) {
    case '0': return 0;
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return n;  // \" \' \\ and any other character as it stands
  }
}

// Reads "0x1F" as 31, "017" as 15 and "0" as decimal. On failure s.pos is unchanged, which lets
// ReadOperand try ReadFloat from the same place: "1e5" stops here at the "e", a digit too large
// for radix 10, and is then read as 100000.
bool ReadInteger(Scan& s, Item* item) {
  const std::string& t = s.text;
  size_t p = s.pos;
  int radix = 10;
  if (t[p] == '0' && p + 1 < t.size() && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
    radix = 16;
    p += 2;
  } else if (t[p] == '0' && p + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[p + 1]))) {
    radix = 8;
    ++p;
  }
  size_t digits = p;
  double v = 0;
  for (; p < t.size() && !EndsConstant(t[p]); ++p) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[p])));
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (d >= radix) return false;
    // The sum is built in a double, so integers are exact only up to 2^53.
    v = v * radix + d;
  }
  // Catches "0x" with no digit after it.
  if (p == digits) return false;
  *item = Item{};
  item->value = v;
  s.pos = p;
  return true;
}

bool ReadFloat(Scan& s, Item* item) {
  const char* begin = s.text.c_str() + s.pos;
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  if (end == begin) return false;
  std::string used(begin, static_cast<const char*>(end));
  // strtod accepts more than the evaluator does: plain integers, hexadecimal floats and "nan" are
  // turned away here. "09", refused as octal, is therefore not let in as a float either.
  if (used.find_first_of(".eE") == std::string::npos || used.find_first_of("xXnN") != std::string::npos) return false;
  if (!EndsConstant(*end)) return false;
  *item = Item{};
  item->op.type = kTypeFloat;
  item->value = v;
  s.pos += static_cast<size_t>(end - begin);
  return true;
}

std::string ReadName(const std::string& t, size_t& pos) {
  size_t start = pos;
  while (pos < t.size() && IsNameChar(t[pos])) ++pos;
  return t.substr(start, pos - start);
}

// Empty text is not a number, so a lone "#" ends with 905 in PrefixedName.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Falls back to the line table when the program counter lies in no known function; 0 means that
// neither knows the address.
symbols::ElementHandle ModuleOfPc() {
  uint32_t pc = target::GetPC();
  symbols::ElementHandle f = symbols::FindFunctionAt(pc);
  if (f) return symbols::GetFunctionModule(f);
  symbols::ElementHandle module = 0;
  if (symbols::FindLineForAddress(pc, 1, 0, &module)) return module;
  return 0;
}

void SymbolItem(symbols::ElementHandle sym, Item* item) {
  *item = Item{};
  item->op.what = sym;
  item->op.type = symbols::GetSymbolType(sym);
  item->symClass = symbols::GetSymbolClass(sym);
  item->value = symbols::GetSymbolAddress(sym);
  // A symbol without a type is no lvalue, so its address itself is the value of the expression.
  item->op.lvalue = item->op.type != 0 ? 1 : 0;
}

bool IsLocalKind(int kind) {
  return kind == symbols::kKindLocal || kind == symbols::kKindParam || kind == symbols::kKindBlock;
}

// A name in a scope given by a prefix: seen from an address inside a function (locals of
// that function count) or from a module only (locals do not count).
bool QualifiedName(const std::string& name, uint32_t from, bool localsCount, Item* item) {
  symbols::ElementHandle sym = symbols::FindSymbolByName(from, name.c_str());
  // The lookup starts from an address and can meet a local there; when only a module was named,
  // such a hit is refused as unknown.
  if (!sym || (!localsCount && IsLocalKind(symbols::GetSymbolKind(sym)))) return SetExprError(900), false;
  SymbolItem(sym, item);
  return true;
}

bool LineAddress(symbols::ElementHandle module, const std::string& digits, uint32_t* address) {
  unsigned long n = std::strtoul(digits.c_str(), nullptr, 10);
  if (n == 0 || n > 0xFFFF) return SetExprError(902), false;
  if (!symbols::FindAddressForLine(module, static_cast<uint16_t>(n), address, 1)) return SetExprError(902), false;
  return true;
}

// "#n", "#module#n", "#module#name", "#module#n#name", "#module#function#name".
bool PrefixedName(Scan& s, Item* item) {
  const std::string& t = s.text;
  ++s.pos;
  std::string first = ReadName(t, s.pos);
  // With no second "#" this is the "#n" form, and the line is taken in the module of the program
  // counter.
  if (s.pos >= t.size() || t[s.pos] != '#') {
    if (!AllDigits(first)) return SetExprError(905), false;
    symbols::ElementHandle module = ModuleOfPc();
    if (!module) return SetExprError(900), false;
    uint32_t address;
    if (!LineAddress(module, first, &address)) return false;
    *item = Item{};
    item->value = address;
    return true;
  }
  ++s.pos;
  symbols::ElementHandle module = symbols::FindModule(first.c_str());
  if (!module) return SetExprError(903), false;
  std::string second = ReadName(t, s.pos);
  bool more = s.pos < t.size() && t[s.pos] == '#';
  if (more) ++s.pos;
  if (AllDigits(second)) {
    uint32_t address;
    if (!LineAddress(module, second, &address)) return false;
    if (!more) {
      *item = Item{};
      item->value = address;
      return true;
    }
    // The line's address fixes the scope, so locals visible at that line can be named.
    return QualifiedName(ReadName(t, s.pos), address, true, item);
  }
  if (!more) {
    uint16_t line;
    uint32_t from = 0;
    symbols::ElementHandle f = symbols::GetFirstFunction(module);
    // The module's first line gives the address to search from; without line data its first
    // function serves instead.
    if (symbols::GetFirstLine(module, &line, &from) == 0 && f) from = symbols::GetFunctionStart(f);
    return QualifiedName(second, from, false, item);
  }
  symbols::ElementHandle function = symbols::GetFunction(module, second.c_str());
  if (!function) return SetExprError(904), false;
  return QualifiedName(ReadName(t, s.pos), symbols::GetFunctionStart(function), true, item);
}

// Knows only the enumerators of the type left by the last finished evaluation that was not a
// check. GetTypeMember gives the first member when handed the type and the next one when handed a
// member.
bool EnumeratorName(const std::string& name, Item* item) {
  uint32_t type = LastResultItem().op.type;
  if (IsSmallType(type) || TypeClassOf(type) != 2) return false;
  char buffer[72];
  for (uint32_t m = symbols::GetTypeMember(ResolveType(type)); m; m = symbols::GetTypeMember(m)) {
    if (symbols::GetTypeName(m, buffer, 64) && name == buffer) {
      *item = Item{};
      // The cast to a signed word makes 0xFFFFFFFF come out as -1.
      item->value = static_cast<int32_t>(symbols::GetTypeValue(m));
      return true;
    }
  }
  return false;
}

// The order of the lookups decides what a name means: a symbol seen from the program counter hides
// a register, a member of "this", an enumerator and a peripheral register of the same name.
bool PlainName(Scan& s, Item* item) {
  const std::string& t = s.text;
  std::string name = ReadName(t, s.pos);
  if (s.pos < t.size() && t[s.pos] == '#') {
    ++s.pos;
    symbols::ElementHandle module = ModuleOfPc();
    if (!module) return SetExprError(900), false;
    symbols::ElementHandle function = symbols::GetFunction(module, name.c_str());
    if (!function) return SetExprError(904), false;
    return QualifiedName(ReadName(t, s.pos), symbols::GetFunctionStart(function), true, item);
  }
  uint32_t pc = target::GetPC();
  symbols::ElementHandle sym = symbols::FindSymbolByName(pc, name.c_str());
  if (sym) {
    SymbolItem(sym, item);
    return true;
  }
  // The register is tried as written and then in upper case, so "_pc" also finds "PC". A longer
  // name with a leading "_" ends here with 35 if neither exists; a member of that form must be
  // written with "this->".
  if (name.size() > 1 && name[0] == '_') {
    std::string reg = name.substr(1);
    if (target::GetRegister(reg.c_str()) == -1) {
      for (char& c : reg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (target::GetRegister(reg.c_str()) == -1) return SetExprError(35), false;
    }
    *item = Item{};
    item->op.type = kTypeRegister;
    item->op.lvalue = 1;
    item->text = reg;
    return true;
  }
  symbols::ElementHandle self = symbols::FindSymbolByName(pc, "this");
  if (self && symbols::GetSymbolKind(self) == symbols::kKindParam && symbols::FindFunctionAt(pc)) {
    SymbolItem(self, item);
    // SelectMember's outcome is final, so the enumerators and peripheral registers below are
    // reached only when there is no "this" parameter.
    return SelectMember(*item, name, true);
  }
  if (EnumeratorName(name, item)) return true;
  // A peripheral register of the loaded definitions stands for its address, like an
  // untyped symbol.
  uint32_t registerAddress = 0;
  if (symbols::LookupRegisterName(name.c_str(), &registerAddress)) {
    *item = Item{};
    item->value = registerAddress;
    return true;
  }
  return SetExprError(900), false;
}

}  // namespace

bool ReadOperand(Scan& s, Item* item) {
  const std::string& t = s.text;
  char c = t[s.pos];
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
    // Neither reader sets an error of its own, so the failure is reported here.
    if (ReadInteger(s, item) || ReadFloat(s, item)) return true;
    return SetExprError(900), false;
  }
  if (c == '\'') {
    size_t p = s.pos + 1;
    if (p >= t.size() || t[p] == '\'') return SetExprError(112), false;
    char ch = ReadChar(t, p);
    if (p >= t.size() || t[p] != '\'') return SetExprError(112), false;
    *item = Item{};
    // The cast keeps the value within 0 to 255 even where char is signed.
    item->value = static_cast<unsigned char>(ch);
    s.pos = p + 1;
    return true;
  }
  if (c == '"') {
    size_t p = s.pos + 1;
    std::string text;
    while (p < t.size() && t[p] != '"') text.push_back(ReadChar(t, p));
    if (p >= t.size()) return SetExprError(15), false;
    *item = Item{};
    item->op.type = kTypeString;
    item->text = text;
    s.pos = p + 1;
    return true;
  }
  if (c == '#') return PrefixedName(s, item);
  if (IsNameChar(c)) return PlainName(s, item);
  return SetExprError(100), false;
}

// Replaces item, the structure or the pointer to it, by the named member. "->" first loads the
// pointer to get the base address, while "." uses the address item already holds.
bool SelectMember(Item& item, const std::string& memberName, bool arrow) {
  int cls = TypeClassOf(item.op.type);
  uint32_t structType;
  if (arrow) {
    if (cls != 4) return SetExprError(952), false;
    structType = TargetTypeOf(item);
    int target = structType ? TypeClassOf(structType) : -1;
    if (target != 8 && target != 9) return SetExprError(953), false;
    int err = 0;
    item.value = LoadValue(item, &err);
    if (err) return SetExprError(err), false;
  } else {
    if (cls != 8 && cls != 9) return SetExprError(950), false;
    structType = ResolveType(item.op.type);
  }
  std::string name = memberName;
  char className[72] = "";
  symbols::GetTypeName(structType, className, 64);
  size_t scope;
  // Each "Base::" prefix moves the search to that class. The class's own name is skipped; any
  // other needs the getBaseClass hook, and without it the selection fails with 960.
  while ((scope = name.find("::")) != std::string::npos) {
    std::string base = name.substr(0, scope);
    name = name.substr(scope + 2);
    if (base == className) continue;
    uint32_t baseType = GetCxxHooks().getBaseClass ? GetCxxHooks().getBaseClass(structType, base.c_str()) : 0;
    if (!baseType) return SetExprError(960), false;
    structType = ResolveType(baseType);
    symbols::GetTypeName(structType, className, 64);
  }
  // Constructors and destructors are looked up under the names "__ct" and "__dt".
  if (className[0] && name == className) name = "__ct";
  if (className[0] && name == std::string("~") + className) name = "__dt";
  char buffer[72];
  for (uint32_t m = symbols::GetTypeMember(structType); m; m = symbols::GetTypeMember(m)) {
    if (!symbols::GetTypeName(m, buffer, 64) || name != buffer) continue;
    int mcls = symbols::GetTypeClass(m);
    // The base address must be saved before item is reset, as the member's offset is added to it.
    // For a structure at 0x1000 and a member at offset 8 the new address is 0x1008.
    double base = item.value;
    item = Item{};
    item.symClass = 32;
    if (mcls == 11) {
      uint32_t mtype = symbols::GetTypeType(m, 0);
      item.value = base + symbols::GetTypeValue(m);
      if (mtype && TypeClassOf(mtype) == 12) item.value += BitFieldWordOffset(mtype);
      item.op.type = mtype;
      item.op.lvalue = 1;
    } else if (mcls == 12) {
      item.value = base + BitFieldWordOffset(m);
      item.op.type = m;
      item.op.lvalue = 1;
    } else {
      // A member of any other class gives its recorded value as a plain number, without the base
      // address.
      item.value = symbols::GetTypeValue(m);
    }
    return true;
  }
  // Not a data member: a constructor, destructor or method of the class gives its function's
  // address (not an lvalue).
  if (className[0]) {
    std::string shown = name == "__ct" ? className : name == "__dt" ? std::string("~") + className : name;
    symbols::ElementHandle f = symbols::FindFunctionByName((std::string(className) + "::" + shown).c_str());
    // When "Class::name" is unknown as a function, the hooks list the class's methods. buffer
    // carries a name out of each call: it is compared with the wanted one and then used for the
    // function lookup. findMethod and nextMethod must be installed together, since only the first
    // is tested.
    if (!f && GetCxxHooks().findMethod) {
      for (uint32_t h = GetCxxHooks().findMethod(structType, buffer, 64); h && !f;
           h = GetCxxHooks().nextMethod(structType, h, buffer, 64))
        if (name == buffer) f = symbols::FindFunctionByName(buffer);
    }
    if (f) {
      item = Item{};
      item.value = symbols::GetFunctionStart(f);
      return true;
    }
  }
  return SetExprError(960), false;
}

// Handles chains such as "a[1].b->c" from left to right, each round working on the Item the last
// one left. s.pos moves only once a selector is recognised.
void ApplyPostfix(Scan& s, Item& item) {
  const std::string& t = s.text;
  while (!ExprErrorSet()) {
    size_t p = s.pos;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    if (p >= t.size()) return;
    bool arrow = t.compare(p, 2, "->") == 0;
    // A "." before a digit starts a float, so in "a .5" it is left for ScanText, which reports two
    // operands in a row.
    if (arrow || (t[p] == '.' && !(p + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[p + 1]))))) {
      p += arrow ? 2 : 1;
      while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
      size_t start = p;
      while (p < t.size() && (IsNameChar(t[p]) || t[p] == '~' || t.compare(p, 2, "::") == 0))
        p += t.compare(p, 2, "::") == 0 ? 2 : 1;
      s.pos = p;
      if (p == start) return SetExprError(960);
      if (!SelectMember(item, t.substr(start, p - start), arrow)) return;
      continue;
    }
    if (t[p] != '[') return;
    int depth = 0;
    size_t close = std::string::npos;
    // Counts brackets to find the matching "]", so "a[b[1]]" takes "b[1]" as its index.
    for (size_t i = p; i < t.size(); ++i) {
      if (t[i] == '[') ++depth;
      if (t[i] == ']' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == std::string::npos) return SetExprError(930);
    s.pos = close + 1;
    int cls = TypeClassOf(item.op.type);
    if (item.op.type == kTypeString) return SetExprError(125);
    if (cls != 3 && cls != 10 && cls != 4) return SetExprError(929);
    Item index;
    if (!EvaluateText(t.substr(p + 1, close - p - 1), kModeInteger, &index)) return;
    double i = index.value;
    uint32_t element = TargetTypeOf(item);
    double size;
    if (cls == 4) {
      if (item.op.type != kTypeAddressOf && !element) return SetExprError(929);
      // A pointer has no known length, so only negative indexes are refused; an array is checked
      // against its element count below.
      if (i < 0) return SetExprError(931);
      int err = 0;
      // For a pointer the base is the address stored in it; for an array item.value is already the
      // address of the first element.
      item.value = LoadValue(item, &err);
      size = SizeOfType(element);
    } else {
      uint32_t count = symbols::GetTypeExtVal(ResolveType(item.op.type));
      if (count == 0) return SetExprError(929);
      if (i < 0 || i >= count) return SetExprError(931);
      size = ElementSizeOf(item.op.type);
    }
    // With elements of size 4 at 0x1000, index 3 gives 0x100C. The result is an lvalue of the
    // element type, so a second "[ ]" can index an array of arrays.
    double address = item.value + static_cast<double>(static_cast<int64_t>(i)) * size;
    item = Item{};
    item.value = address;
    item.op.type = element;
    item.op.lvalue = 1;
    item.symClass = 32;
  }
}

}  // namespace expr
