// Reading the register definition file into the element store and looking registers up;
// see register_defs.h.
//
// Records (after the 6-byte element header, little-endian like every store record):
//   group:    +6 first register, +10 lowest offset, +14 highest offset, +18 name
//   register: +6 first bit, +10 offset (16), +12 mask, +16 name (13), +29 description
//   bit:      +6 its register, +10 name (13), +23 description
// The file's path is kept in a string rather than a 64-character buffer: program
// directories on Linux are often longer, and a cut path would name the wrong file.
#include "registers/register_defs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>
#include <sys/stat.h>

#include "platform/appdirs.h"
#include "platform/profile.h"
#include "registers/chip_table.h"
#include "shell/abort_box.h"
#include "shell/messages.h"
#include "symbols/lookup.h"
#include "target/target_control.h"

namespace registers {
namespace {

using namespace symbols;

// Loads a chip's peripheral registers from an INI-style definition file and answers lookups by
// name or address. The section "Register Groups" names the groups, each group's own section lists
// its registers, and a register marked with "*" has a further section for its bits. They become
// chained records in pool 1, reached from firstGroup in this state, which also tells whether
// anything is loaded. Lookups walk these chains, and the peripheral read and write take offset and
// width from a register's record. InstallRegisterDefinitions connects the lookups to the symbol
// code and clears firstGroup when the pool is reset.
RegisterDefsState g_defs;

constexpr int kGroupFirst = 6, kGroupLow = 10, kGroupHigh = 14, kGroupName = 18;
constexpr int kRegFirstBit = 6, kRegOffset = 10, kRegMask = 12, kRegName = 16, kRegDesc = 29;
constexpr int kBitReg = 6, kBitName = 10, kBitDesc = 23;
// Twelve characters and the NUL. The layout depends on it: 16 + 13 = 29 is where a register's
// description starts, 10 + 13 = 23 a bit's.
constexpr int kNameSize = 13;

// The keys of a section (or the sections) read with a buffer of `size` characters.
std::vector<std::string> Keys(const std::string& file, const char* section, int size) {
  std::vector<char> buffer(static_cast<size_t>(size), 0);
  // A null key asks for all key names, each ended by a NUL. For "A", "BC" the loop takes offset 0,
  // then 2, and stops at the count or at an empty name.
  const int n = platform::GetPrivateProfileString(section, nullptr, "", buffer.data(), size, file.c_str());
  std::vector<std::string> keys;
  for (int i = 0; i < n;) {
    std::string k = buffer.data() + i;
    if (k.empty()) break;
    i += static_cast<int>(k.size()) + 1;
    keys.push_back(k);
  }
  return keys;
}

std::string Value(const std::string& file, const char* section, const char* key, int size) {
  // One more than size, so that size characters fit beside the NUL.
  std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
  platform::GetPrivateProfileString(section, key, "", buffer.data(), size + 1, file.c_str());
  return buffer.data();
}

// Holds a record locked for one scope. p is null for a null handle or a failed lock, so users test
// it before touching the record. Don't copy a Locked: both copies would unlock the same handle.
struct Locked {
  explicit Locked(ElementHandle h) : handle(h), p(h ? LockElement(h) : nullptr) {}
  ~Locked() {
    if (p) UnlockElement(handle);
  }
  ElementHandle handle;
  uint8_t* p;
};

ElementHandle NewRecord(unsigned size) { return NewElement(size); }

// Writes the head only for the first record; later ones are linked on through it.
void Chain(ElementHandle* head, ElementHandle h) {
  if (!*head) *head = h;
  else Append(*head, h);
}

// A bit line: name, a blank, ";" or a quote, the description up to a quote or ".".
bool ParseBit(const std::string& value, std::string* name, std::string* description) {
  const size_t blank = value.find_first_of(" \t");
  // The name must start in the first column and be followed by a blank; a lone name is rejected.
  if (blank == 0 || blank == std::string::npos) return false;
  *name = value.substr(0, blank);
  size_t i = value.find_first_not_of(" \t", blank);
  if (i == std::string::npos || (value[i] != ';' && value[i] != '"')) return false;
  i = value.find_first_not_of(" \t", i + 1);
  std::string d = i == std::string::npos ? "" : value.substr(i);
  // For example, RIE ;Receive enable. gives the name RIE and the description "Receive enable";
  // whatever follows the full stop is lost.
  const size_t end = d.find_first_of("\".");
  if (end != std::string::npos) d.resize(end);
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.pop_back();
  *description = d;
  return true;
}

bool ParseBitKey(const std::string& key, int* bit) {
  char extra = 0;
  // The extra character catches trailing text: "7" is accepted, "7x" converts two items and is
  // refused, and "32" is out of range.
  return std::sscanf(key.c_str(), "%d%c", bit, &extra) == 1 && *bit >= 0 && *bit <= 31;
}

// Reads the bit section `section` into the register's bit list; false after an allocation
// failure.
bool LoadBits(const std::string& file, const std::string& section, ElementHandle reg, ElementHandle* first) {
  for (const std::string& key : Keys(file, section.c_str(), 512)) {
    int bit = 0;
    std::string name;
    std::string description;
    // Keys and values that don't parse are passed over without a message; only a failure to get or
    // lock a record ends the loading.
    if (!ParseBitKey(key, &bit)) continue;
    if (!ParseBit(Value(file, section.c_str(), key.c_str(), 80), &name, &description)) continue;
    const ElementHandle b = NewRecord(static_cast<unsigned>(kBitDesc + description.size() + 1));
    if (!b) {
      g_defs.loadError = 8;
      shell::StringMessage(8002, 8100, file.c_str());
      return false;
    }
    {
      Locked l(b);
      if (!l.p) return false;
      // The bit keeps its register's handle, so the register record has to exist before its bits
      // are read.
      PutU32(l.p + kBitReg, reg);
      std::snprintf(reinterpret_cast<char*>(l.p + kBitName), kNameSize, "%s", name.c_str());
      std::memcpy(l.p + kBitDesc, description.c_str(), description.size() + 1);
    }
    Chain(first, b);
  }
  return true;
}

// One group's registers; false after an allocation failure.
bool LoadGroup(const std::string& file, const std::string& group, ElementHandle g) {
  ElementHandle first = 0;
  uint32_t low = 0;
  uint32_t high = 0;
  bool any = false;
  for (const std::string& key : Keys(file, group.c_str(), 4096)) {
    const std::string value = Value(file, group.c_str(), key.c_str(), 80);
    unsigned long offset = 0;
    unsigned long mask = 0;
    char quote[81] = "";
    char description[81] = "";
    // Offset, mask and a ";" or quote are required, the description is optional. "A00 FF ;Control"
    // gives 0xA00, 0xFF and "Control"; a line without the mark counts three or less and is skipped
    // when under three.
    if (std::sscanf(value.c_str(), "%lx %lx %80[;\"]%80[^;\"]", &offset, &mask, quote, description) < 3) continue;
    const bool hasBits = !key.empty() && key[0] == '*';
    const std::string name = hasBits ? key.substr(1) : key;
    const size_t descLen = std::strlen(description);
    // The description is the last field, so the record is cut to its length: with 7 characters it
    // takes 29 + 7 + 1 = 37 bytes.
    const ElementHandle r = NewRecord(static_cast<unsigned>(kRegDesc + descLen + 1));
    if (!r) {
      g_defs.loadError = 8;
      shell::StringMessage(8002, 8102);
      return false;
    }
    ElementHandle bits = 0;
    // The section name keeps the star: key "*CR" reads section "*CR", while the register is stored
    // as "CR".
    const bool bitsOk = !hasBits || LoadBits(file, key, r, &bits);
    {
      Locked l(r);
      if (!l.p) return false;
      PutU32(l.p + kRegFirstBit, bits);
      PutU16(l.p + kRegOffset, static_cast<uint16_t>(offset & 0xFFFF));
      PutU32(l.p + kRegMask, static_cast<uint32_t>(mask));
      std::snprintf(reinterpret_cast<char*>(l.p + kRegName), kNameSize, "%s", name.c_str());
      std::memcpy(l.p + kRegDesc, description, descLen + 1);
    }
    Chain(&first, r);
    const uint32_t o = static_cast<uint32_t>(offset & 0xFFFF);
    // The first register sets both ends of the range, as a low end starting at 0 could never rise.
    // Offsets A04, A00, A10 end as A00 to A10, the range that the address lookup tests first.
    if (!any) low = high = o;
    if (o < low) low = o;
    if (o > high) high = o;
    any = true;
    // Checked only now, so that a register whose bit list was cut short is still filled in and
    // chained.
    if (!bitsOk) return false;
  }
  Locked l(g);
  if (!l.p) return false;
  PutU32(l.p + kGroupFirst, first);
  PutU32(l.p + kGroupLow, low);
  PutU32(l.p + kGroupHigh, high);
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A null handle or failed lock reads as an empty string, as 0 in Field32, so chain walks end there
// without a check of their own.
std::string Field(ElementHandle h, int at) {
  Locked l(h);
  return l.p ? reinterpret_cast<const char*>(l.p + at) : "";
}

uint32_t Field32(ElementHandle h, int at) {
  Locked l(h);
  return l.p ? GetU32(l.p + at) : 0;
}

int HookAtAddress(uint32_t address, char* name) {
  // The caller's buffer is written only on a hit and must hold 13 characters.
  char found[kNameSize] = "";
  if (!findSpecialRegisterAtAddress(address, found)) return 0;
  std::strcpy(name, found);
  return 1;
}

int HookByName(const char* name, uint32_t* value) {
  uint32_t address = 0;
  if (!findSpecialRegisterByName(name, &address)) return 0;
  if (value) *value = address;
  return 1;
}

}  // namespace

RegisterDefsState& RegisterDefs() { return g_defs; }
void ResetRegisterDefs() { g_defs = RegisterDefsState{}; }

const char* registerFileName() {
  const std::string chip = chipNameOf(currentChip());
  // A part of the name is enough, so 68HC16Y1 and 68HC916Y1 share a file. Names that match neither
  // test, and the empty name of an unknown chip, take the last one.
  if (chip.find("16Y1") != std::string::npos) return "KORB16Y1.REG";
  if (chip.find("16Z1") != std::string::npos) return "KORB16Z1.REG";
  return "KORB16X1.REG";
}

std::string registerFilePath() {
  const std::string dir = platform::ProgramDirectory();
  const std::string here = dir + "/" + registerFileName();
  const std::string installed = dir + "/../share/korb16/" + registerFileName();
  // The shared directory is used only when the file is there and not beside the program. With
  // neither present the first path is returned, and the load error then names it.
  if (!Exists(here) && Exists(installed)) return installed;
  return here;
}

int registerDefinitionsLoaded() { return g_defs.firstGroup ? 1 : 0; }

int loadRegisterDefinitions(int force) {
  // Without force this does nothing, and a set already loaded is never replaced; it has to be
  // dropped first.
  if (g_defs.firstGroup || !force) return 0;
  return loadRegisterDefinitionsFrom(registerFilePath());
}

int loadRegisterDefinitionsFrom(const std::string& path) {
  if (g_defs.firstGroup) return 0;
  const std::vector<std::string> groups = Keys(path, "Register Groups", 256);
  if (groups.empty()) {
    // The only case that returns -1. It comes before the pool is switched and the abort box
    // opened, so there is nothing to undo.
    shell::StringMessage(8001, 8100, path.c_str());
    return -1;
  }
  // The records must come from pool 1, since dropping the definitions frees that pool as a whole.
  // Pool 0 is selected again below, also after an abort or error.
  SelectPool(1);
  shell::OpenAbortBox(2200, 0);
  g_defs.loadError = 0;
  bool aborted = false;
  for (const std::string& group : groups) {
    if (g_defs.loadError) break;
    char text[80];
    std::snprintf(text, sizeof text, "Module \"%.60s\"", group.c_str());
    if (shell::PollUserAbort(text)) {
      aborted = true;
      break;
    }
    const ElementHandle g = NewRecord(static_cast<unsigned>(kGroupName + group.size() + 1));
    if (!g) {
      g_defs.loadError = 8;
      shell::StringMessage(8002, 8102);
      break;
    }
    {
      Locked l(g);
      if (l.p) std::memcpy(l.p + kGroupName, group.c_str(), group.size() + 1);
    }
    // Chained before its registers are read, so after an abort the groups read so far stay loaded.
    Chain(&g_defs.firstGroup, g);
    char kind[33] = "";
    std::sscanf(Value(path, "Register Groups", group.c_str(), 32).c_str(), "%32s", kind);
    const bool known = std::strcmp(kind, "CODE") == 0 || std::strcmp(kind, "DATA") == 0 || std::strcmp(kind, "SFR") == 0;
    // A group of another kind stays in the chain by name, but its section is not read.
    if (known && !LoadGroup(path, group, g)) break;
  }
  shell::CloseAbortBox();
  if (aborted) shell::StringMessage(8005, 8102);
  else if (g_defs.loadError) shell::StringMessage(8000, 8102);
  SelectPool(0);
  // Also the result after an abort or a failed allocation; registerDefinitionsLoaded tells whether
  // any group is there.
  return 0;
}

void dropRegisterDefinitions() {
  if (!g_defs.firstGroup) return;
  symbols::FreePool1Only();
  // Handles taken earlier are dead after this, and a new load becomes possible.
  g_defs.firstGroup = 0;
}

ElementHandle findSpecialRegisterByName(const char* name, uint32_t* address) {
  if (!name) return 0;
  for (ElementHandle g = g_defs.firstGroup; g; g = NextElement(g)) {
    for (ElementHandle r = firstRegister(g); r; r = NextElement(r)) {
      // Case counts, and the first match in group order wins.
      if (registerName(r) == name) {
        if (address) *address = registerAddress(r);
        return r;
      }
    }
  }
  return 0;
}

ElementHandle findSpecialRegisterAtAddress(uint32_t address, char* name) {
  // The 24-bit mask makes both forms of an address match: with base 0xFFF000, 0xFFFA00 and
  // 0xFFFFFA00 both give 0xA00. An address just below the base wraps to a value near 0xFFFFFF,
  // above any 16-bit offset.
  const uint32_t offset = (address - (target::GetModuleBase() & ~0xFFFu)) & 0x00FFFFFF;
  for (ElementHandle g = g_defs.firstGroup; g; g = NextElement(g)) {
    if (offset < Field32(g, kGroupLow) || offset > Field32(g, kGroupHigh) || !firstRegister(g)) continue;
    for (ElementHandle r = firstRegister(g); r; r = NextElement(r)) {
      if (registerOffset(r) == offset) {
        if (name) std::snprintf(name, kNameSize, "%s", registerName(r).c_str());
        return r;
      }
    }
  }
  return 0;
}

ElementHandle firstGroup() { return g_defs.firstGroup; }
ElementHandle nextElement(ElementHandle h) { return h ? NextElement(h) : 0; }
std::string groupName(ElementHandle group) { return Field(group, kGroupName); }
ElementHandle firstRegister(ElementHandle group) { return Field32(group, kGroupFirst); }
std::string registerName(ElementHandle reg) { return Field(reg, kRegName); }

uint32_t registerOffset(ElementHandle reg) {
  Locked l(reg);
  return l.p ? GetU16(l.p + kRegOffset) : 0;
}

uint32_t registerMask(ElementHandle reg) { return Field32(reg, kRegMask); }
std::string registerDescription(ElementHandle reg) { return Field(reg, kRegDesc); }
ElementHandle firstBit(ElementHandle reg) { return Field32(reg, kRegFirstBit); }
std::string bitName(ElementHandle bit) { return Field(bit, kBitName); }
std::string bitDescription(ElementHandle bit) { return Field(bit, kBitDesc); }

// The highest mask bit decides: 0xFF gives 8, 0x100 gives 16 and 0x10000 gives 32. A mask of 0
// counts as 8.
int registerWidth(uint32_t mask) { return mask > 0xFFFF ? 32 : mask >= 0x0100 ? 16 : 8; }

uint32_t registerAddress(ElementHandle reg) { return (target::GetModuleBase() & ~0xFFFu) + registerOffset(reg); }

// The value comes back unmasked, so callers apply the register's mask themselves.
int readPeripheral(ElementHandle reg, uint32_t* value) {
  const uint16_t offset = static_cast<uint16_t>(registerOffset(reg));
  switch (registerWidth(registerMask(reg))) {
    case 8: {
      uint8_t b = 0;
      if (!target::ReadModuleByte(offset, &b)) return 0;
      *value = b;
      return 1;
    }
    case 16: {
      uint16_t w = 0;
      if (!target::ReadModuleWord(offset, &w)) return 0;
      *value = w;
      return 1;
    }
    default: return target::ReadModuleLong(offset, value);
  }
}

int writePeripheral(ElementHandle reg, uint32_t value) {
  const uint32_t mask = registerMask(reg);
  const uint16_t offset = static_cast<uint16_t>(registerOffset(reg));
  // Bits outside the mask go out as 0 and are left out of the comparison: with mask 0xF0, 0x1234
  // is written and expected back as 0x30.
  value &= mask;
  int ok = 0;
  switch (registerWidth(mask)) {
    case 8: ok = target::WriteModuleByte(offset, static_cast<uint8_t>(value)); break;
    case 16: ok = target::WriteModuleWord(offset, static_cast<uint16_t>(value)); break;
    default: ok = target::WriteModuleLong(offset, value); break;
  }
  uint32_t back = 0;
  // A failed write skips the read-back and shares its message; a value that reads back differently
  // gets its own, showing both values.
  if (!ok || !readPeripheral(reg, &back)) {
    shell::StringMessage(8007, 8104, static_cast<unsigned long>(registerAddress(reg)));
    return 0;
  }
  back &= mask;
  if (back != value) {
    shell::StringMessage(8008, 8106, static_cast<unsigned long>(value), static_cast<unsigned long>(back),
                         static_cast<unsigned long>(registerAddress(reg)));
    return 0;
  }
  return 1;
}

std::string binaryText(uint32_t value, uint32_t mask) {
  // A zero mask would never bring a bit to the top, and the loop below would not end.
  if (!mask) return "";
  while (!(mask & 0x80000000u)) {
    mask <<= 1;
    value <<= 1;
  }
  std::string out;
  // Runs until the mask is shifted out, which drops the zeros below its lowest bit but keeps gaps
  // inside it. Mask 0x1F with value 0x13 gives "1001 1", mask 0xF0 with 0xA5 gives "1010".
  for (int digits = 0; mask; ++digits) {
    if (digits && digits % 4 == 0) out += ' ';
    out += value & 0x80000000u ? '1' : '0';
    mask <<= 1;
    value <<= 1;
  }
  return out;
}

void InstallRegisterDefinitions() {
  symbols::SetRegisterNameHooks(HookAtAddress, HookByName);
  // A pool reset made elsewhere frees these records too; without the hook firstGroup would point
  // at freed records and block a new load.
  symbols::SetPool1ResetHook([] { g_defs.firstGroup = 0; });
}

}  // namespace registers
