// The debug information of a HI-CROSS load: the absolute file's directory and unit lists,
// and for each unit its object file (structures, source file, procedures with their
// source references and locals, global variables). Every count is bounded by the bytes
// left in its file and every position is checked against the file, so a damaged file
// ends in "Error in HI-CROSS file." rather than in a long or wild read.
// Deliberately left out: enumerations, segments and the other records the loader skips.
#include <algorithm>

#include "plugin/vetra_internal.h"

namespace vetra {
namespace {

// Joins the two files: index is the object's place in the unit's object file, address is where the
// absolute file puts it.
struct UnitEntry {
  int32_t index = 0;
  uint32_t address = 0;
};

// A count may not promise more entries than there are bytes left.
bool Plausible(const Stream& s, int32_t count) {
  // Works as a bound because an entry of these lists takes at least one byte. The subtraction
  // relies on pos not exceeding size, which the stream functions maintain.
  return count >= 0 && static_cast<size_t>(count) <= s.size - s.pos;
}

// Needs no check of the count: the loop ends at the first read beyond the data, and a negative
// count skips nothing.
void SkipReferenceList(Stream& s) {
  const int32_t n = FE_GetSNum(s);
  for (int32_t i = 0; i < n && !s.bad; ++i) FE_SkipNum(s);
}

// Everything up to and including the first "_" goes; a name without one stays.
std::string RemovePreFix(const std::string& name) {
  // "_main" becomes "main" and "a_b_c" becomes "b_c".
  const size_t underscore = name.find('_');
  return underscore == std::string::npos ? name : name.substr(underscore + 1);
}

// The list is sorted by index (LoadUnit sorts it); of equal indexes the first listed.
const UnitEntry* FindEntry(const std::vector<UnitEntry>& list, int32_t index) {
  const auto at = std::lower_bound(list.begin(), list.end(), index,
                                   [](const UnitEntry& e, int32_t i) { return e.index < i; });
  return at != list.end() && at->index == index ? &*at : nullptr;
}

void TypedSymbol(int32_t symbol, const std::string& typeString, int32_t symbolClass, uint32_t value) {
  // A symbol of 0 means none was created. Leaving before GenType also avoids making types that
  // nothing would use.
  if (symbol == 0) return;
  D_SetSymbolType(symbol, GenType(typeString.c_str()));
  DoX(kSetSymbolClass, symbol, symbolClass);
  DoX(kSetSymbolValue, symbol, static_cast<int32_t>(value));
}

// Follows the object's debug position through the sections P, F, R and S in that order, then
// returns s to the object list. A failure leaves s where it stopped, since it ends the whole load.
bool LoadProcedure(Stream& s, int32_t module, uint32_t address, int32_t r, size_t position,
                   const std::string& name) {
  const size_t back = s.pos;
  if (!Seek(s, position)) return FormatError();
  if (!CheckTag(s, 'P')) return false;
  FE_SkipNum(s);
  const int32_t k = FE_GetSNum(s);
  if (k < 0 || !SkipBytes(s, static_cast<size_t>(k))) return FormatError();
  if (!CheckTag(s, 'F')) return false;
  const int32_t f = D_CreateFunction(module, name.c_str());
  if (f == 0) return false;
  DoX(kSetFunctionStart, f, static_cast<int32_t>(address));
  // The end address is inclusive: start 0x1000 with k = 16 gives 0x100F. The same k is the number
  // of bytes skipped above.
  DoX(kSetFunctionEnd, f, static_cast<int32_t>(address + static_cast<uint32_t>(k) - 1u));
  DoX(kSetFunctionOldFpOffset, f, 0);
  DoX(kSetFunctionReturnOffset, f, r + 2);
  const int32_t registers = FE_GetSNum(s);
  if (!Plausible(s, registers)) return FormatError();
  for (int32_t i = 0; i < registers && !s.bad; ++i) {
    GetByte(s);
    for (int j = 0; j < 3; ++j) FE_SkipNum(s);
  }
  if (!CheckTag(s, 'R')) return false;
  FE_GetSNum(s);
  // Starting point for the pairs below, which hold differences. Unsigned addition handles negative
  // steps too: 100 and a step of -20 give 80.
  uint32_t sourcePosition = static_cast<uint32_t>(FE_GetLNum(s));
  FE_GetLNum(s);
  const int32_t pairs = FE_GetSNum(s);
  if (!Plausible(s, pairs)) return FormatError();
  // Without a line table the pairs are still read, because the S section begins right after them.
  const bool lines = !St().lineStarts.empty();
  uint32_t at = address;
  int last = lines ? SLI_LineNumber(sourcePosition) : 0;
  if (lines && last > 0) D_LineInstall(module, last, at);
  for (int32_t i = 0; i < pairs && !s.bad; ++i) {
    sourcePosition += static_cast<uint32_t>(FE_GetLNum(s));
    at += static_cast<uint32_t>(FE_GetLNum(s));
    if (!lines) continue;
    const int line = SLI_LineNumber(sourcePosition);
    if (line != last && line > 0) D_LineInstall(module, line, at);
    last = line;
  }
  if (!CheckTag(s, 'S')) return false;
  FE_SkipNum(s);
  const int32_t locals = FE_GetSNum(s);
  if (!Plausible(s, locals)) return FormatError();
  for (int32_t i = 0; i < locals; ++i) {
    const std::string local = FE_GetName(s);
    const int kind = GetByte(s);
    // Another kind ends the locals. The rest of the record can stay unread because s returns to
    // the saved position.
    if (kind != 'L' && kind != 'S') break;
    const uint32_t value = static_cast<uint32_t>(FE_GetLNum(s));
    FE_GetLNum(s);
    const std::string typeString = FE_GetName(s);
    FE_SkipNum(s);
    if (s.bad) return FormatError();
    TypedSymbol(D_CreateSymbol(f, local.c_str(), kKindLocal), typeString, kind == 'L' ? kClassFrame : kClassStatic,
                value);
  }
  s.pos = back;
  return true;
}

void LoadGlobalVar(int32_t module, uint32_t address, const std::string& name, const std::string& typeString) {
  TypedSymbol(D_CreateSymbol(module, name.c_str(), kKindGlobal), typeString, kClassStatic, address);
}

bool LoadObjectFile(int32_t module, const std::string& unitName, const std::vector<UnitEntry>& list) {
  std::string file = BaseFileName(unitName);
  if (!HasExtension(file)) file += ".o";
  std::string found;
  std::vector<uint8_t> bytes;
  // The load path is tried first, then OBJPATH, then HIPATH; the first success ends the search.
  if (!FE_fopen(file, nullptr, nullptr, St().loadPath.c_str(), found, bytes) &&
      !FE_fopen(file, nullptr, "OBJPATH", nullptr, found, bytes) &&
      !FE_fopen(file, nullptr, "HIPATH", nullptr, found, bytes)) {
    return true;  // no object file: the unit keeps only its module
  }
  Stream s{bytes.data(), bytes.size(), 0, false};
  if (FE_GetShortHeader(s, 0x80) < 0) return FormatError();
  if (!FE_SetDirPos(s) || !CheckTag(s, 'D')) return false;
  FE_GetLNum(s);  // enumerations are not read
  const size_t structures = static_cast<uint32_t>(FE_GetLNum(s));
  FE_SkipNum(s);
  GetByte(s);
  const int language = GetByte(s);
  GetByte(s);
  if (s.bad) return FormatError();
  // LoadStructs moves s away, so the place in the directory is kept here. Structures must be
  // loaded before the objects, whose type strings refer to them by index.
  const size_t directory = s.pos;
  if (!LoadStructs(s, structures)) return false;
  s.pos = directory;

  if (!CheckTag(s, 'U')) return false;
  const int32_t sources = FE_GetSNum(s);
  if (!Plausible(s, sources)) return FormatError();
  std::string source;
  for (int32_t i = 0; i < sources; ++i) {
    std::string name = FE_GetName(s);
    FE_SkipNum(s);
    // The names after the first are read only to get past them; line numbers come from the first
    // source alone.
    if (i == 0) source = name;
  }
  // This section is optional, so its tag is only peeked at; otherwise the check for 'O' below
  // would miss its byte.
  if (PeekByte(s) == 'L') {
    GetByte(s);
    const int32_t segments = FE_GetSNum(s);
    if (!Plausible(s, segments)) return FormatError();
    for (int32_t i = 0; i < segments && !s.bad; ++i) {
      FE_SkipName(s);
      GetByte(s);
      GetByte(s);
    }
  }
  if (s.bad) return FormatError();
  // Drops the previous unit's table, so that a unit without a source does not take its line
  // numbers from another file. A failed LoadLineInfo does not stop the load.
  St().lineStarts.clear();
  if (sources > 0) LoadLineInfo(module, source);

  if (!CheckTag(s, 'O')) return false;
  const int32_t objects = FE_GetSNum(s);
  if (!Plausible(s, objects)) return FormatError();
  // The loop counter i is the index that FindEntry looks up, so every record counts and must be
  // read to its end, even when it is then passed over.
  for (int32_t i = 0; i < objects; ++i) {
    const int kind = GetByte(s);
    std::string name = FE_GetName(s);
    const std::string typeString = FE_GetName(s);
    FE_SkipNum(s);
    const int second = GetByte(s);
    int32_t r = 0;
    if (second == 'V') {
      FE_SkipNum(s);
      FE_SkipNum(s);
      SkipReferenceList(s);
    } else if (second == 'P') {
      r = FE_GetSNum(s);
      SkipReferenceList(s);
    }
    FE_SkipNum(s);
    const size_t debug = static_cast<uint32_t>(FE_GetLNum(s));
    const int32_t streamLength = FE_GetLNum(s);
    if (streamLength < 0 || !SkipBytes(s, static_cast<size_t>(streamLength)) || s.bad) return FormatError();
    // Procedures keep their full name only when the language byte is 'C'; everything else loses
    // its prefix, so a variable "_count" becomes "count".
    if (!(kind == 'P' && language == 'C')) name = RemovePreFix(name);
    if (kind == 'I') continue;
    const UnitEntry* entry = FindEntry(list, i);
    // An object that the absolute file does not list has no address, so neither function nor
    // symbol is made for it.
    if (!entry) continue;
    if (second == 'P') {
      if (!LoadProcedure(s, module, entry->address, r, debug, name)) return false;
    } else if (second == 'V') {
      LoadGlobalVar(module, entry->address, name, typeString);
    }
  }
  return true;
}

bool LoadUnit(Stream& s, size_t position, const std::string& unitName) {
  std::string base = BaseFileName(unitName);
  // The module name is cut at the first dot and then to 8 characters: "longmodule.c" gives
  // "longmodu".
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  if (base.size() > 8) base.resize(8);
  std::string upper = base;
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  // The comparison uses the upper-case form, while the module keeps its own spelling. An excluded
  // unit gets a bare module in angle brackets, and its records are not read.
  if (IsExcluded(upper)) {
    const std::string name = "<" + base + ">";
    return D_CreateModule(name.c_str()) != 0;
  }
  const int32_t module = D_CreateModule(base.c_str());
  if (module == 0) return false;
  const size_t back = s.pos;
  if (!Seek(s, position)) return FormatError();
  if (!CheckTag(s, 'O')) return false;
  const int32_t n = FE_GetSNum(s);
  FE_GetSNum(s);
  FE_GetSNum(s);
  if (!Plausible(s, n)) return FormatError();
  std::vector<UnitEntry> list;
  for (int32_t i = 0; i < n; ++i) {
    UnitEntry e;
    e.index = FE_GetSNum(s);
    GetByte(s);
    FE_SkipName(s);
    FE_SkipName(s);
    const int kind = GetByte(s);
    if (kind == 'V') {
      FE_GetLNum(s);
      e.address = static_cast<uint32_t>(FE_GetLNum(s));
      const int32_t pairs = FE_GetSNum(s);
      if (!Plausible(s, pairs)) return FormatError();
      for (int32_t k = 0; k < pairs && !s.bad; ++k) {
        FE_SkipNum(s);
        FE_SkipNum(s);
      }
    } else if (kind == 'P') {
      FE_GetLNum(s);
      e.address = static_cast<uint32_t>(FE_GetLNum(s));
      FE_SkipNum(s);
      FE_SkipNum(s);
    } else if (kind == 'C') {
      FE_SkipNum(s);
      FE_SkipNum(s);
    } else {
      // The layout depends on the kind, so an unknown one cannot be skipped and the list cannot be
      // read any further.
      return FormatError();
    }
    if (s.bad) return FormatError();
    list.push_back(e);
  }
  // The sort must be stable: FindEntry takes the first of equal indexes, and that has to be the
  // one listed first.
  std::stable_sort(list.begin(), list.end(), [](const UnitEntry& a, const UnitEntry& b) { return a.index < b.index; });
  const bool ok = LoadObjectFile(module, unitName, list);
  s.pos = back;
  return ok;
}

bool LoadTypeSizes(Stream& s, size_t position) {
  const size_t back = s.pos;
  if (!Seek(s, position)) return FormatError();
  int32_t v[8];
  for (int32_t& x : v) x = FE_GetLNum(s);
  if (s.bad) return FormatError();
  // Only the last two of the eight numbers are used, and a value of 0 or less keeps the size
  // already set.
  if (v[6] > 0) St().dataPointerSize = v[6];
  if (v[7] > 0) St().functionPointerSize = v[7];
  s.pos = back;
  LoadBaseTypes();
  return true;
}

}  // namespace

// Reads the whole unit directory before loading anything, then takes the units in file order and
// stops at the first that fails.
bool LoadEMap(Stream& s) {
  if (!FE_SetDirPos(s) || !CheckTag(s, 'A')) return false;
  if (PeekByte(s) != 'R') FE_SkipNum(s);
  FE_SkipNum(s);
  const size_t typeSizes = static_cast<uint32_t>(FE_GetLNum(s));
  GetByte(s);
  GetByte(s);
  for (int i = 0; i < 4; ++i) FE_SkipNum(s);
  const int32_t count = FE_GetSNum(s);
  FE_SkipNum(s);
  if (s.bad || !Plausible(s, count)) return FormatError();
  std::vector<std::pair<std::string, size_t>> units;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = FE_GetName(s);
    GetByte(s);
    const size_t position = static_cast<uint32_t>(FE_GetLNum(s));
    FE_SkipNum(s);
    FE_SkipNum(s);
    if (s.bad) return FormatError();
    units.emplace_back(name, position);
  }
  // Must come before the units: it sets the pointer sizes and creates the base types that GenType
  // refers to.
  if (!LoadTypeSizes(s, typeSizes)) return false;
  LoadExcludeList();
  bool ok = true;
  for (const auto& [name, position] : units) {
    if (!LoadUnit(s, position, name)) {
      ok = false;
      break;
    }
  }
  // Reached after a failed unit as well, because the loop breaks instead of returning.
  St().exclude.clear();
  return ok;
}

}  // namespace vetra
