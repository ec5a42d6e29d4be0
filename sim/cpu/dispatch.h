// The core's per-opcode dispatch table: 4 pages (plain, 0x17, 0x27, 0x37) of 256 entries,
// built once from the instruction decoder, the handler registrations and the cycle table.
// Leaves out execution itself (core.cpp) and the semantics (ops_*.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/cpu/decode.h"
#include "sim/cpu/exec.h"

namespace sim::cpu {

struct DispatchTable {
  OpEntry e[4 * 256];
  std::vector<std::string> unhandled;  // decoded mnemonics that have no handler
};

const DispatchTable& GetDispatchTable();

// MOVB/MOVW have one mnemonic for three different forms.
ExecFn MoveHandler(bool word, Form form);

// 0 for a plain opcode byte, else the page number 1-3 of a prefix byte.
constexpr unsigned PageOfPrefix(uint8_t b) {
  return b == 0x17 ? 1 : b == 0x27 ? 2 : b == 0x37 ? 3 : 0;
}

// The opcode of a table index (page * 256 + byte): 0x00nn, or prefix * 256 + second
// byte; false for the prefix bytes themselves, which begin the other pages.
constexpr bool CodeOfIndex(unsigned index, uint16_t* code) {
  const uint8_t prefix[4] = {0, 0x17, 0x27, 0x37};
  const unsigned page = index >> 8, b = index & 0xFF;
  if (page == 0 && PageOfPrefix(uint8_t(b))) return false;
  *code = uint16_t(page ? (prefix[page] << 8 | b) : b);
  return true;
}

// The table index of an instruction from its first two bytes, looked up in one step: the
// page prefixes make the second byte part of the opcode, other first bytes ignore it.
// Indexed by the two bytes as one host-order 16-bit load, so it is built at start-up.
const uint16_t* OpcodeIndexTable();

// The same lookup straight to the entry, and to the instruction length in a table of its
// own: the run loop's fast path saves the index arithmetic, and the next PC no longer
// waits for the entry to load (one load fewer on the chain from one instruction to the
// next). 576 KB, of which a program touches a few lines.
struct OpcodeEntries {
  const OpEntry* e[65536];
  uint8_t len[65536];
};
const OpcodeEntries& OpcodeEntryTable();

inline unsigned DispatchIndex(const uint16_t* index, const uint8_t* ib) {
  uint16_t two;
  __builtin_memcpy(&two, ib, 2);
  return index[two];
}

}  // namespace sim::cpu
