// The value display of typed values (ShowValue and its helpers) and the evaluator's result
// display at the end of an Inspect, Evaluate or watch evaluation. The text of one item
// accumulates in a buffer; in the list form each finished line goes into the list box and
// the buffer starts again, so members and elements come out one per line.
// Left out: the dialogs (dialogs.cpp) and the C++ method records, which come through the
// evaluator's C++ hooks.
#include "expr/display.h"
#include "expr/double_cast.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "expr/eval_internal.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "symbols/functions.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "target/target_memory.h"

namespace expr {

namespace {

// Output longer than 299 characters is cut, because vsnprintf keeps one of the 300 bytes for the
// terminator. The separate declaration carries the format attribute, so the compiler checks the
// arguments at each call.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[300];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Small type codes have no symbol record, so they are answered first and GetTypeName sees only
// real types. A type without a name of its own borrows the name of the type it resolves to; the
// result may still be empty.
std::string NameOf(uint32_t type) {
  if (type == kTypeUntyped || type == kTypeRegister) return "UNDEFINED";
  if (type == kTypeFloat) return "double";
  if (IsSmallType(type)) return "";
  char buffer[72] = "";
  symbols::GetTypeName(type, buffer, 64);
  if (!buffer[0]) symbols::GetTypeName(ResolveType(type), buffer, 64);
  return buffer;
}

// Adds the text as a line of the list and clears it; true when the list refused it.
bool AddLine(platform::HWND list, std::string& text) {
  platform::LRESULT r = platform::SendMessage(list, platform::LB_ADDSTRING, 0,
                                              reinterpret_cast<platform::LPARAM>(text.c_str()));
  // The text is cleared before the result is tested, so a refused line is lost and the caller
  // starts the next line with an empty text either way.
  text.clear();
  return r == platform::LB_ERRSPACE || r == platform::LB_ERR;
}

uint32_t ReadLongAt(uint32_t address) {
  uint32_t v = 0;
  if (!target::ReadTargetLong(EvalSpace(), address, &v)) v = 0;
  return v;
}

// Returning 0 for an unreadable byte also ends the string loops below, which take it for the
// terminating zero character.
uint8_t ReadByteAt(uint32_t address) {
  uint8_t b = 0;
  if (!target::ReadTargetByte(EvalSpace(), address, &b)) b = 0;
  return b;
}

// Zero and the small type codes are ruled out before TypeClassOf and BasicKindOf look at the type.
// Typedefs of a character type count as well when they resolve to class 0 with kind 1 or 2.
bool IsCharType(uint32_t type) {
  if (!type || IsSmallType(type) || TypeClassOf(type) != 0) return false;
  int kind = BasicKindOf(type);
  return kind == 1 || kind == 2;
}

// Characters from address in the short form between double quotes, up to the zero
// character or limit characters read, at most 127 characters of text.
void AppendString(std::string& text, uint32_t address, uint32_t limit) {
  std::string body;
  for (uint32_t i = 0; i < limit; ++i) {
    uint8_t c = ReadByteAt(address + i);
    if (c == 0) break;
    char ch[8];
    FormatCharacter(c, ch, 1);
    // The limit counts escaped text without the quotes, and it is tested before appending so that
    // an escape is never cut in half. With four-character escapes such as \xc8, 31 fit (124
    // characters) and the next would make 128.
    if (body.size() + std::strlen(ch) > 127) break;
    body += ch;
  }
  text += "\"" + body + "\"";
}

// With fromMemory set, value is the target address to read; otherwise it is the value itself. A
// double holds every 32-bit address exactly. Only kFormNested gives the short text; the other
// forms add the hexadecimal value for most kinds. An unknown kind gives an empty text.
std::string BasicText(int kind, double value, int fromMemory, int form) {
  bool shortForm = form == kFormNested;
  uint32_t address = static_cast<uint32_t>(DoubleToInt64(value));
  uint8_t space = EvalSpace();
  switch (kind) {
    case 1:
    case 2: {
      uint8_t b = static_cast<uint8_t>(DoubleToInt64(value));
      if (fromMemory && !target::ReadTargetByte(space, address, &b)) b = 0;
      char ch[8];
      FormatCharacter(b, ch, 1);
      return shortForm ? Format("'%s'", ch) : Format("'%s' %u (0x%x)", ch, b, b);
    }
    case 3:
    case 4:
    case 10: {
      uint32_t w = static_cast<uint32_t>(DoubleToInt64(value));
      if (fromMemory) {
        uint16_t word = 0;
        if (!target::ReadTargetWord(space, address, &word)) word = 0;
        // A word read from memory goes on to the 16-bit formatting below, for kind 10 too. Only a
        // kind 10 value that was passed in keeps its 32 bits and returns from the next branch.
        w = word;
      } else if (kind == 10) {
        return shortForm ? Format("%lu", static_cast<unsigned long>(w)) : Format("%lu (0x%lX)", static_cast<unsigned long>(w), static_cast<unsigned long>(w));
      }
      w &= 0xFFFF;
      if (kind == 3) {
        // The cast to int16_t brings back the sign: 0xFFFF is shown as "-1 (0xffff)" for kind 3
        // and as "65535 (0xffff)" for kind 4.
        int v = static_cast<int16_t>(w);
        return shortForm ? Format("%d", v) : Format("%d (0x%x)", v, w);
      }
      return shortForm ? Format("%u", w) : Format("%u (0x%x)", w, w);
    }
    case 0:
    case 5:
    case 6: {
      // Going through a 64-bit integer lets a negative value wrap to its 32-bit pattern, so -1
      // becomes 0xFFFFFFFF. Converting a negative double straight to an unsigned type is
      // undefined.
      uint32_t v = fromMemory ? ReadLongAt(address) : static_cast<uint32_t>(DoubleToInt64(value));
      if (kind == 6)
        return shortForm ? Format("%lu", static_cast<unsigned long>(v))
                         : Format("%lu (0x%lX)", static_cast<unsigned long>(v), static_cast<unsigned long>(v));
      // The sign is taken at 32 bits before widening, so the result is right even where long has
      // 64 bits.
      long s = static_cast<int32_t>(v);
      return shortForm ? Format("%ld", s) : Format("%ld (0x%lX)", s, static_cast<unsigned long>(v));
    }
    case 7: {
      uint32_t bits;
      float f;
      if (fromMemory) {
        bits = ReadLongAt(address);
        std::memcpy(&f, &bits, 4);
      } else {
        // The hexadecimal part shows the bits of the 4-byte float, not of the double that carried
        // the value: 1.0 gives "1 (0x3F800000)".
        f = DoubleToFloat(value);
        std::memcpy(&bits, &f, 4);
      }
      return shortForm ? Format("%.7g", f) : Format("%.7g (0x%lX)", f, static_cast<unsigned long>(bits));
    }
    case 8: {
      double d = value;
      if (fromMemory) {
        // The long at the lower address is the high half of the double. 1.5 is stored as 3FF80000
        // followed by 00000000.
        uint64_t bits = (static_cast<uint64_t>(ReadLongAt(address)) << 32) | ReadLongAt(address + 4);
        std::memcpy(&d, &bits, 8);
      }
      return Format(" %11g", d);
    }
    default:
      return "";
  }
}

// The value of an item for the display: read at the address, the register's, or given.
double ItemValue(uint32_t type, uint32_t address, int symbolClass) {
  // For kValueGiven the address argument already is the value, so nothing is read. Otherwise a
  // temporary lvalue item is built, and the evaluator's own LoadValue fetches it according to type
  // and symbol class.
  if (symbolClass == kValueGiven) return address;
  Item item;
  item.op.type = type;
  item.op.lvalue = 1;
  item.value = address;
  item.symClass = symbolClass;
  int err = 0;
  return LoadValue(item, &err);
}

int ShowPointer(platform::HWND window, uint32_t symbol, uint32_t type, uint32_t address, std::string& text,
                int depth, int symbolClass, int form) {
  // ShowValueText has already counted this level, so depth 1 means the item the caller asked for,
  // and larger values mean a member or an element.
  bool self = depth == 1;
  // For kTypeAddressOf there is no pointer record to follow; the symbol argument then holds the
  // type pointed to.
  uint32_t pointee = type == kTypeAddressOf ? symbol : ResolveType(symbols::GetTypeType(ResolveType(type), 0));
  if (form != kFormNested) {
    // TypeTextOf drops the outermost pointer level, and the extra star puts it back, so a pointer
    // to a pointer to char comes out with two stars.
    std::string t = TypeTextOf(type, 1, symbol);
    if (t.empty() || t.back() != ' ') t += ' ';
    text += t;
  }
  uint32_t value;
  if (symbolClass == kValueGiven || type == kTypeAddressOf) value = address;
  else if (symbolClass == kValueRegister) value = 0;
  else if (PointerSize(type) == 4) value = ReadLongAt(address);
  else {
    uint16_t w = 0;
    if (!target::ReadTargetWord(EvalSpace(), address, &w)) w = 0;
    // A pointer that is not four bytes long is read as one word and extended with zeros.
    value = w;
  }
  int pcls = pointee ? TypeClassOf(pointee) : -1;
  // In the list, an outermost pointer to a structure or union is opened in place. Depth restarts
  // at 0 so that the target counts as outermost and lists its members. Pointers among those
  // members arrive at depth 2 and are not followed, which keeps a linked list from recursing.
  if ((pcls == 8 || pcls == 9) && self && form == kFormList) {
    text += Format("%lX ", static_cast<unsigned long>(value));
    return ShowValueText(window, 0, pointee, value, 0, text, 0, kValueMember, kFormList);
  }
  if (form != kFormNested) text += Format("%lX ", static_cast<unsigned long>(value));
  if (IsCharType(pointee) && form != kFormNoString) {
    if (form == kFormList && self) {
      if (AddLine(window, text)) return 1;
      // After the heading line, each character gets its own line, including the closing '\0'. The
      // bound stops the loop after 65536 characters when no zero turns up.
      for (uint32_t i = 0; i < 0x10000; ++i) {
        uint8_t c = ReadByteAt(value + i);
        char ch[8];
        FormatCharacter(c, ch, 1);
        text = Format("'%s'", ch);
        if (AddLine(window, text)) return 1;
        if (c == 0) break;
      }
      return 0;
    }
    // The one-line and nested forms end with the quoted string. A character pointer inside a list
    // falls through and shows only its address.
    if (form != kFormList) {
      AppendString(text, value, 0x10000);
      return 0;
    }
  }
  // The nested form skipped the type and address above, so this is its whole text for a pointer
  // that is not shown as a string.
  if (form == kFormNested) text += Format("0x%lX", static_cast<unsigned long>(value));
  if (form == kFormList) return AddLine(window, text) ? 1 : 0;
  return 0;
}

int ShowArray(platform::HWND window, uint32_t type, uint32_t address, std::string& text, int depth, int form) {
  uint32_t r = ResolveType(type);
  uint32_t count = symbols::GetTypeExtVal(r);
  uint32_t size = symbols::GetTypeValue(r);
  // The type record gives the total size and the element count, so the element size is derived: 40
  // bytes with 10 elements gives 4. An empty array gets 0 instead of a division by zero.
  uint32_t elementSize = count ? size / count : 0;
  uint32_t element = symbols::GetTypeType(r, 0);
  if (form != kFormNested)
    text += TypeTextOf(type, 0) + Format(" 0x%lX (size %ld) ", static_cast<unsigned long>(address), static_cast<long>(size));
  if (form == kFormList) {
    if (AddLine(window, text)) return 1;
    // An array inside a structure or another array gets only its heading line; its elements are
    // listed only when it is the outermost item.
    if (depth != 1) return 0;
    for (uint32_t i = 0; i < count; ++i) {
      text = Format("%3d:\t", static_cast<int>(i));
      // Depth is passed on as 1 and becomes 2 in the call, so a structure or array element takes a
      // single line. This also keeps the message below from appearing once per nesting level.
      if (ShowValueText(window, 0, element, address + i * elementSize, 0, text, depth, kValueMember, kFormList)) {
        platform::MessageBox(0, "There is not enough memory to inspect whole element of the array.", "Error",
                             platform::MB_OK);
        return 1;
      }
    }
    return 0;
  }
  if (IsCharType(element)) {
    // The last element is left out, as the place of the terminating zero: a char array of 8 shows
    // at most 7 characters.
    AppendString(text, address, count ? count - 1 : 0);
    return 0;
  }
  text += "{";
  for (uint32_t i = 0; i < count; ++i) {
    if (i) text += ",";
    ShowValueText(window, 0, element, address + i * elementSize, 0, text, depth, kValueMember, kFormNested);
    // The size is that of the whole line, including what outer levels have written. A text cut
    // here stays without its closing brace, and the enclosing structure or array stops at its own
    // check.
    if (text.size() > 126) return 0;
  }
  text += "}";
  return 0;
}

void ShowMethods(platform::HWND window, uint32_t type, std::string& text) {
  CxxHooks& hooks = GetCxxHooks();
  // Both hooks are needed for the walk; without them the class is shown with its data members
  // only.
  if (!hooks.findMethod || !hooks.nextMethod) return;
  std::string className = NameOf(type);
  char name[72];
  for (uint32_t m = hooks.findMethod(type, name, 64); m; m = hooks.nextMethod(type, m, name, 64)) {
    std::string shown = name;
    // The records name constructors "__ct" and destructors "__dt". For a class Point they are
    // shown, and first looked up, as "Point" and "~Point".
    if (shown == "__ct") shown = className;
    if (shown == "__dt") shown = "~" + className;
    // Constructors and destructors are kept under their qualified names.
    symbols::ElementHandle f = symbols::FindFunctionByName((className + "::" + shown).c_str());
    if (!f) f = symbols::FindFunctionByName(name);
    // A method with no matching function is still listed, with an empty return type and address 0.
    std::string ret = f ? NameOf(symbols::GetFunctionReturntype(f)) : "";
    text = Format("%s::%s  %s %lX", className.c_str(), shown.c_str(), ret.c_str(),
                  static_cast<unsigned long>(f ? symbols::GetFunctionStart(f) : 0));
    if (AddLine(window, text)) return;
  }
}

int ShowStructure(platform::HWND window, uint32_t type, uint32_t address, std::string& text, int depth, int form) {
  bool self = depth == 1;
  uint32_t r = ResolveType(type);
  int cls = symbols::GetTypeClass(r);
  if (form == kFormList) {
    // With a single entry the list box repeats the stop at that distance. It is measured in
    // quarters of the average character width, so 64 makes columns about 16 characters wide, in
    // which the values after the member names line up.
    int stop = 64;
    platform::SendMessage(window, platform::LB_SETTABSTOPS, 1, reinterpret_cast<platform::LPARAM>(&stop));
  }
  // An outermost structure with text already present comes from ShowPointer, which has written the
  // type and address. A nested one always needs this heading, because its text holds only the
  // offset and member name.
  if (form != kFormNested && (text.empty() || !self)) {
    const char* word = cls == 9 ? "union" : symbols::GetTypeExtVal(r) ? "class" : "struct";
    text += Format("%s %s %lX", word, NameOf(type).c_str(), static_cast<unsigned long>(address));
  }
  if (self && form != kFormNested) text += Format("(size %ld) ", static_cast<long>(symbols::GetTypeValue(r)));
  if (form == kFormList) {
    if (AddLine(window, text)) return 1;
    // A structure inside another item ends with its heading line, so the list opens one level at a
    // time.
    if (!self) return 0;
    char name[72];
    // GetTypeMember serves twice: on the structure it gives the first member, and on a member the
    // next one, with 0 at the end.
    for (uint32_t m = symbols::GetTypeMember(r); m; m = symbols::GetTypeMember(m)) {
      int mcls = symbols::GetTypeClass(m);
      // A member of class 12 is itself the bit field and serves as its own type. A class 11 member
      // may instead refer to a bit-field type; then both offsets add up, so a member at 4 whose
      // field word is at 2 is read at 6.
      uint32_t offset = mcls == 12 ? BitFieldWordOffset(m) : symbols::GetTypeValue(m);
      uint32_t mtype = mcls == 12 ? m : symbols::GetTypeType(m, 0);
      if (mcls == 11 && mtype && TypeClassOf(mtype) == 12) offset += BitFieldWordOffset(mtype);
      name[0] = 0;
      symbols::GetTypeName(m, name, 64);
      // Names keep at most 16 characters: a 20-character name loses its last four, and one of
      // exactly 16 is unchanged.
      if (std::strlen(name) > 15) name[16] = 0;
      text = Format("%2ld: %s\t", static_cast<long>(offset), name);
      if (ShowValueText(window, 0, mtype, address, offset, text, depth, kValueMember, kFormList)) {
        platform::MessageBox(0, "There is not enough memory to show whole member of the structure", "Error",
                             platform::MB_OK);
        return 1;
      }
    }
    if (symbols::GetTypeExtVal(r)) ShowMethods(window, r, text);
    return 0;
  }
  // The one-line form gives values without member names, such as "{1,2}". Each value is followed
  // by a comma, and the last comma is removed at the end.
  text += "{";
  bool any = false;
  for (uint32_t m = symbols::GetTypeMember(r); m; m = symbols::GetTypeMember(m)) {
    int mcls = symbols::GetTypeClass(m);
    uint32_t offset = mcls == 12 ? BitFieldWordOffset(m) : symbols::GetTypeValue(m);
    uint32_t mtype = mcls == 12 ? m : symbols::GetTypeType(m, 0);
    if (mcls == 11 && mtype && TypeClassOf(mtype) == 12) offset += BitFieldWordOffset(mtype);
    ShowValueText(window, 0, mtype, address, offset, text, depth, kValueMember, kFormNested);
    text += ",";
    any = true;
    if (text.size() > 125) return 0;
  }
  // Without the test, a structure that has no members would lose its opening brace here.
  if (any) text.pop_back();
  text += "}";
  return 0;
}

}  // namespace

int FormatCharacter(int code, char* buffer, int shortText) {
  // Masking keeps a negative char usable: -56 becomes 200 and is written as \xc8. The letters in
  // kEscapes stand for codes 7 to 13 in order, so code 10 picks index 3, the n.
  code &= 0xFF;
  static const char kEscapes[] = "abtnvfr";
  std::string t;
  if (code == 0) t = "\\0";
  else if (code >= 7 && code <= 13) t = std::string("\\") + kEscapes[code - 7];
  else if (code < 32 || code >= 127) t = Format("\\x%02x", code);
  else if (code == '\'' || code == '\\') t = std::string("\\") + static_cast<char>(code);
  else t = std::string(1, static_cast<char>(code));
  // The long text closes a quote that the caller must have opened: 65 gives A' 65 (0x41). It can
  // reach 16 characters plus the terminator, while the short text needs at most 5 bytes.
  if (!shortText) t += Format("' %u (0x%x)", static_cast<unsigned>(code), static_cast<unsigned>(code));
  std::strcpy(buffer, t.c_str());
  return static_cast<int>(t.size());
}

std::string TypeTextOf(uint32_t type, int extraStars, uint32_t addressOfWhat) {
  if (type == kTypeString) return "char * ";
  // The outermost pointer level is removed here without being counted, so callers that want it
  // shown pass extraStars as 1.
  uint32_t t = type;
  if (type == kTypeAddressOf) t = addressOfWhat;
  else if (!IsSmallType(type) && TypeClassOf(type) == 4) t = symbols::GetTypeType(ResolveType(type), 0);
  int stars = 0;
  std::string bounds;
  // Each step peels off one pointer or array level, and the first other type ends the walk. Bounds
  // are collected from the outside in, giving "int [2][3]". The guard ends the loop on type
  // records that refer back to themselves.
  for (int guard = 0; guard < 128 && t && !IsSmallType(t); ++guard) {
    t = ResolveType(t);
    int cls = symbols::GetTypeClass(t);
    if (cls == 4) {
      ++stars;
    } else if (cls == 3 || cls == 10) {
      bounds += Format("[%u]", static_cast<unsigned>(symbols::GetTypeExtVal(t)));
    } else {
      break;
    }
    t = symbols::GetTypeType(t, 0);
  }
  std::string text;
  int cls = t && !IsSmallType(t) ? symbols::GetTypeClass(t) : 0;
  if (cls == 9) text = "union ";
  if (cls == 8) text = "struct ";
  if (cls == 2) text = "enum ";
  // A bit field is named by its base type, which is stored in slot 1, not slot 0.
  if (cls == 12) t = symbols::GetTypeType(t, 1);
  text += NameOf(t);
  stars += extraStars;
  if (stars > 0) text += " " + std::string(static_cast<size_t>(stars), '*');
  text += " " + bounds;
  if (text.size() > 128) text.resize(128);
  return text;
}

void TypeText(uint32_t type, char* buffer, int extraStars) {
  // The target of an address-of type is taken from the last evaluation result, so for such a type
  // this must be called before another expression is evaluated. The buffer needs 256 bytes.
  std::string t = TypeTextOf(type, extraStars, LastResultItem().op.what);
  std::strncpy(buffer, t.c_str(), 255);
  buffer[255] = 0;
}

void FormatBasicValue(char* buffer, int basicKind, double value, int fromMemory, int form) {
  std::string t = BasicText(basicKind, value, fromMemory, form);
  // The buffer must already hold a terminated string. The appended part is limited so that the
  // total stays within 255 characters plus the terminator.
  size_t len = std::strlen(buffer);
  std::strncat(buffer, t.c_str(), len < 255 ? 255 - len : 0);
}

int ShowValueText(platform::HWND window, uint32_t symbol, uint32_t type, uint32_t address, uint32_t offset,
                  std::string& text, int depth, int symbolClass, int form) {
  // Callers pass 0 for the item itself. The helpers hand on their own depth, so members and
  // elements arrive here as 2 and are not expanded in the list form.
  ++depth;
  bool self = depth == 1;
  if (symbolClass != kValueRegister) address += offset;
  // A typedef or an alias of a structure, union or enumeration is shown as the type it
  // stands for ("struct point", not the typedef's name); a typedef of a basic type keeps
  // its own name.
  if (!IsSmallType(type)) {
    const int own = symbols::GetTypeClass(type);
    const uint32_t to = own == 5 || own == 7 ? ResolveType(type) : 0;
    const int toClass = to ? symbols::GetTypeClass(to) : -1;
    if (toClass == 2 || toClass == 8 || toClass == 9) type = to;
  }
  int cls = TypeClassOf(type);
  uint32_t r = IsSmallType(type) ? type : ResolveType(type);
  switch (cls) {
    case 0: {
      std::string name = NameOf(type);
      // An outermost basic value takes two lines in the list, the type name and then the value. As
      // a member or element it stays on the line begun with its offset or index.
      if (form == kFormList && self) {
        text += name + " ";
        if (AddLine(window, text)) return 1;
      } else if (form != kFormNested) {
        text += name + " ";
      }
      int kind = BasicKindOf(type);
      if (symbolClass == kValueRegister || symbolClass == kValueGiven)
        text += BasicText(kind, symbolClass == kValueGiven ? address : 0, 0, form);
      else
        text += BasicText(kind, address, 1, form);
      break;
    }
    case 2: {
      double v = ItemValue(type, address, symbolClass);
      text += "enum " + NameOf(type) + " ";
      char name[72];
      for (uint32_t m = symbols::GetTypeMember(r); m; m = symbols::GetTypeMember(m)) {
        // Values are compared as signed 32-bit numbers, and the first enumerator that matches
        // gives the name. With no match, only the number in parentheses follows the type name.
        if (static_cast<int32_t>(symbols::GetTypeValue(m)) == static_cast<int32_t>(v)) {
          if (symbols::GetTypeName(m, name, 64)) text += name;
          break;
        }
      }
      text += " (" + BasicText(symbols::GetTypeFlag(r), v, 0, form) + ")";
      break;
    }
    case 3:
    case 10:
      return ShowArray(window, type, address, text, depth, form);
    case 4:
      return ShowPointer(window, symbol, type, address, text, depth, symbolClass, form);
    case 6: {
      if (form != kFormNested) text += NameOf(type) + " ";
      double v = ItemValue(type, address, symbolClass);
      uint32_t base = ResolveType(symbols::GetTypeType(r, 1));
      text += BasicText(base ? BasicKindOf(base) : 5, v, 0, form);
      break;
    }
    case 8:
    case 9:
      return ShowStructure(window, type, address, text, depth, form);
    case 12: {
      int shift, width, position;
      BitFieldGeometry(r, &shift, &width, &position);
      uint32_t base = symbols::GetTypeType(r, 1);
      bool isSigned = IsSignedKind(BasicKindOf(base));
      if (form != kFormNested) text += NameOf(base) + Format(" bit: %ld, width:%d = ", static_cast<long>(position), width);
      // A shift by 32 is undefined, so a full-width field gets its mask directly; a width of 3
      // gives 7.
      uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
      uint32_t v;
      if (symbolClass == kValueGiven) {
        v = address & mask;
        // The top bit of a signed field is copied upwards. With width 3 the value 5 has bit 2 set
        // and becomes -3, shown as "-3 (0x5)" because the hexadecimal part keeps only the field's
        // own bits.
        if (isSigned && width < 32 && (v & (1u << (width - 1)))) v |= ~mask;
      } else {
        v = static_cast<uint32_t>(DoubleToInt64(ItemValue(type, address, symbolClass)));
      }
      text += isSigned ? Format(" %ld (0x%lX)", static_cast<long>(static_cast<int32_t>(v)), static_cast<unsigned long>(v & mask))
                       : Format(" %lu (0x%lX)", static_cast<unsigned long>(v), static_cast<unsigned long>(v & mask));
      break;
    }
    case 13: {
      char name[72] = "";
      symbols::GetTypeName(r, name, 64);
      // Both the name and the number come from the type record; target memory is not read.
      text += Format("%s = %d ", name, static_cast<int>(symbols::GetTypeValue(r)));
      break;
    }
    default:
      break;
  }
  // Cases that leave the switch have built one unfinished line, which is added here. Arrays,
  // pointers and structures return earlier because they add their own lines.
  if (form == kFormList) return AddLine(window, text) ? 1 : 0;
  return 0;
}

int ShowValue(platform::HWND window, uint32_t symbol, uint32_t type, uint32_t address, uint32_t offset,
              char* buffer, int depth, int symbolClass, int form) {
  // Text already in the buffer is kept as the start of the first line, so the buffer must hold a
  // terminated string on entry.
  std::string text = buffer;
  int r = ShowValueText(window, symbol, type, address, offset, text, depth, symbolClass, form);
  std::strncpy(buffer, text.c_str(), 255);
  buffer[255] = 0;
  return r;
}

void ShowResult(platform::HWND window, uint32_t, uint32_t type, double value, char* buffer, int basicKind,
                int form) {
  std::string text = buffer;
  text += NameOf(type) + " ";
  if (form == kFormList) AddLine(window, text);
  // The list form uses the one-line format too, so that the value appears with its hexadecimal
  // part.
  text += BasicText(basicKind, value, 0, kFormLine);
  if (form == kFormList) AddLine(window, text);
  std::strncpy(buffer, text.c_str(), 255);
  buffer[255] = 0;
}

void DisplayResult(platform::HWND window, const Item& result, int mode, char* output) {
  int form = mode == kModeInspect ? kFormList : kFormLine;
  // The list is emptied first, because everything after this only adds lines.
  if (form == kFormList) platform::SendMessage(window, platform::LB_RESETCONTENT, 0, 0);
  std::string text;
  uint32_t type = result.op.type;
  int cls = TypeClassOf(type);
  uint32_t address = static_cast<uint32_t>(DoubleToInt64(result.value));
  if (type == kTypeString) {
    text = "char * \"" + result.text + "\"";
    if (form == kFormList) AddLine(window, text);
  } else if (result.op.lvalue && (cls == 3 || cls == 10 || cls == 8 || cls == 9)) {
    // Arrays, structures and unions in memory are shown from their address, which is what the
    // result's value holds for an lvalue.
    ShowValueText(window, result.op.what, type, address, 0, text, 0, result.symClass, form);
  } else if ((!IsSmallType(type) || type == kTypeAddressOf) &&
             (result.op.lvalue || cls == 4 || cls == 2 || cls == 12 || cls == 3 || cls == 10)) {
    // A result that is not an lvalue has no place in memory; its value is passed in the address
    // argument and kValueGiven marks it as such.
    int symbolClass = result.op.lvalue ? result.symClass : kValueGiven;
    ShowValueText(window, type == kTypeAddressOf ? result.op.what : result.op.what, type, address, 0, text, 0,
                  symbolClass, form);
  } else {
    int err = 0;
    double v = LoadValue(result, &err);
    char buffer[256] = "";
    // Types without a basic kind are shown as signed 32-bit values, and registers as unsigned
    // ones.
    int kind = cls == 0 ? BasicKindOf(type) : 5;
    if (type == kTypeRegister) kind = 6;
    ShowResult(window, result.op.what, type, v, buffer, kind, form);
    text = buffer;
  }
  // This limit makes the strcpy below fit an output buffer of 256 bytes.
  if (text.size() > 255) text.resize(255);
  if (mode == kModeEvaluate && window) platform::SetWindowText(window, text.c_str());
  if ((mode == kModeWatch || mode == kModeEvaluate) && output) std::strcpy(output, text.c_str());
}

std::string FormatParameter(uint32_t parameter, uint32_t frame) {
  uint32_t type = symbols::GetSymbolType(parameter);
  // A parameter without a type gets class -1 and ends up as ".." below.
  int cls = type ? TypeClassOf(type) : -1;
  std::string text;
  int symClass = symbols::GetSymbolClass(parameter);
  // A caller's parameter lives in that caller's frame, not in the current one.
  uint32_t address = symClass == 0x30 && frame ? symbols::GetSymbolValue(parameter) + frame
                                               : symbols::GetSymbolAddress(parameter);
  // Neither form used here is the list form, so the window handle of 0 is never sent a line.
  // Pointers show their type and address, but the string behind a character pointer is left out.
  if (cls == 0) ShowValueText(0, parameter, type, address, 0, text, 0, symClass, kFormNested);
  else if (cls == 4) ShowValueText(0, parameter, type, address, 0, text, 0, symClass, kFormNoString);
  else text = "..";
  return text;
}

}  // namespace expr
