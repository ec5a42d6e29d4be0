// Global atoms: 16-bit numbers for strings, shared by the DDE conversations. String atoms are
// 0xC000..0xFFFF, matched without regard to ASCII case, reference counted (each add needs a
// delete) and reused once their count drops to zero. Integer atoms are the values 1..0xBFFF
// themselves: "#123" or MAKEINTATOM(123) gives atom 123 without a table entry, and its name is
// "#123". Names are 1..255 characters.
//
// The table lives in this process only; the DDE transport sends atoms to other processes as
// their text and adds them again on the other side. Deliberately left out: local atom tables
// (AddAtom & co.), which the program does not use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

constexpr ATOM MAXINTATOM = 0xC000;

// Windows passes integer atoms as a "string pointer" whose value is below 0x10000.
inline const char* MAKEINTATOM(WORD value) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
}

struct AtomEntry {
  std::string name;    // as first added
  uint32_t refs = 0;   // 0: slot free
};

struct AtomState {
  std::vector<AtomEntry> entries;  // entry i is atom 0xC000 + i
};

AtomState& Atoms();
void ResetAtoms();

ATOM GlobalAddAtom(const char* name);
ATOM GlobalFindAtom(const char* name);
ATOM GlobalDeleteAtom(ATOM atom);  // 0 when done, the atom when it was not valid
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);  // characters copied, 0 on failure

}  // namespace platform
