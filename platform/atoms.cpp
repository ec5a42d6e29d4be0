// The global atom table (see atoms.h). A linear search is enough: a DDE conversation uses a
// handful of atoms.
#include "platform/atoms.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

AtomState g_state;

// Longest accepted name, terminator not counted; GlobalAddAtom answers 0 for anything longer.
constexpr size_t kMaxName = 255;
// 0x4000 slots: the last one, 0x3FFF, is atom 0xFFFF, so MAXINTATOM + slot still fits the 16 bits
// of an ATOM.
constexpr size_t kMaxEntries = 0x10000 - MAXINTATOM;

// Classifies a name: an integer atom (value in *out, 0 for an invalid integer form), or a
// string (returns false).
bool IntegerAtom(const char* name, ATOM* out) {
  auto raw = reinterpret_cast<uintptr_t>(name);
  // This test must come before name is read as text: a value this small is a number in pointer
  // form, not an address.
  if (raw < 0x10000) {
    *out = raw < MAXINTATOM ? static_cast<ATOM>(raw) : 0;
    return true;
  }
  if (name[0] != '#' || name[1] == '\0') return false;
  unsigned long v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Once v reaches 0x10000 it stops growing, so a long run of digits cannot overflow it, while
    // the loop still checks the remaining characters. "#99999999" stops at 99999 and yields 0;
    // "#12a" is an ordinary string atom.
    if (v < 0x10000) v = v * 10 + static_cast<unsigned long>(*p - '0');
  }
  *out = v < MAXINTATOM ? static_cast<ATOM>(v) : 0;
  return true;
}

bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

long FindEntry(const char* name) {
  for (size_t i = 0; i < g_state.entries.size(); ++i) {
    if (g_state.entries[i].refs > 0 && SameName(g_state.entries[i].name, name)) return static_cast<long>(i);
  }
  return -1;
}

// Null for integer atoms, slots past the end and free slots. The pointer goes stale when the table
// grows, so use it before adding another atom.
AtomEntry* Entry(ATOM atom) {
  if (atom < MAXINTATOM) return nullptr;
  size_t i = atom - MAXINTATOM;
  if (i >= g_state.entries.size() || g_state.entries[i].refs == 0) return nullptr;
  return &g_state.entries[i];
}

}  // namespace

AtomState& Atoms() { return g_state; }

void ResetAtoms() { g_state = AtomState{}; }

ATOM GlobalAddAtom(const char* name) {
  if (!name) return 0;
  ATOM value;
  if (IntegerAtom(name, &value)) return value;
  size_t len = std::strlen(name);
  if (len == 0 || len > kMaxName) return 0;
  long i = FindEntry(name);
  if (i >= 0) {
    ++g_state.entries[static_cast<size_t>(i)].refs;
    return static_cast<ATOM>(MAXINTATOM + i);
  }
  // The lowest free slot is taken before the table grows. Entries never move to another index,
  // because the index is the atom number callers hold.
  size_t slot = 0;
  while (slot < g_state.entries.size() && g_state.entries[slot].refs > 0) ++slot;
  if (slot == g_state.entries.size()) {
    if (slot >= kMaxEntries) return 0;
    g_state.entries.emplace_back();
  }
  g_state.entries[slot].name = name;
  g_state.entries[slot].refs = 1;
  return static_cast<ATOM>(MAXINTATOM + slot);
}

ATOM GlobalFindAtom(const char* name) {
  if (!name) return 0;
  ATOM value;
  if (IntegerAtom(name, &value)) return value;
  long i = FindEntry(name);
  return i < 0 ? 0 : static_cast<ATOM>(MAXINTATOM + i);
}

ATOM GlobalDeleteAtom(ATOM atom) {
  if (atom == 0) return atom;
  // Integer atoms have no entry and no count, so deleting one succeeds without doing anything.
  if (atom < MAXINTATOM) return 0;
  AtomEntry* e = Entry(atom);
  if (!e) return atom;
  if (--e->refs == 0) e->name.clear();
  return 0;
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
  if (!buffer || size <= 0 || atom == 0) return 0;
  std::string name;
  if (atom < MAXINTATOM) {
    char tmp[8];
    std::snprintf(tmp, sizeof tmp, "#%u", static_cast<unsigned>(atom));
    name = tmp;
  } else {
    AtomEntry* e = Entry(atom);
    if (!e) {
      buffer[0] = '\0';
      return 0;
    }
    name = e->name;
  }
  // One byte is kept for the terminator: "Hello" with size 4 is copied as "Hel" and the result is
  // 3.
  size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

}  // namespace platform
