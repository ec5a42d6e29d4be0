// The core's per-opcode dispatch table: 4 pages (plain, 0x17, 0x27, 0x37) of 256 entries,
// built once from the instruction decoder, the handler registrations and the cycle table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/cpu/decode.h"
#include "sim/cpu/exec.h"

namespace sim::cpu {

// Address kinds as the dispatcher switches on them: the indexed forms come per register.
enum DispatchKind : uint8_t {
  kdNone,
  kdImm8,
  kdImm16,
  kdInd8X, kdInd8Y, kdInd8Z,
  kdInd16X, kdInd16Y, kdInd16Z,
  kdEX, kdEY, kdEZ,
  kdExt,
  kdInd20X, kdInd20Y, kdInd20Z,
  kdExt20,
  kdRel8,
  kdRel16,
};

struct DispatchTable {
  OpEntry e[4 * 256];
  std::vector<std::string> unhandled;  // decoded mnemonics that have no handler
};

const DispatchTable& GetDispatchTable();

// MOVB/MOVW have one mnemonic for three different forms.
OpFn MoveHandler(bool word, Form form);

// 0 for a plain opcode byte, else the page number 1-3 of a prefix byte.
constexpr unsigned PageOfPrefix(uint8_t b) { return b == 0x17 ? 1 : b == 0x27 ? 2 : b == 0x37 ? 3 : 0; }

// Per first byte: the table index of its page (or of the byte itself), and whether the
// second byte completes the index. Avoids a branch on the prefix per instruction.
struct FirstByte {
  uint16_t base;
  uint16_t secondMask;
};
struct FirstByteTable {
  FirstByte f[256];
  constexpr FirstByteTable() : f() {
    for (unsigned b = 0; b < 256; b++) {
      unsigned p = PageOfPrefix(uint8_t(b));
      f[b] = p ? FirstByte{uint16_t(p << 8), 0xFF} : FirstByte{uint16_t(b), 0};
    }
  }
};
inline constexpr FirstByteTable kFirstByte{};

inline unsigned DispatchIndex(const uint8_t* ib) {
  const FirstByte& fb = kFirstByte.f[ib[0]];
  return fb.base | (ib[1] & fb.secondMask);
}

}  // namespace sim::cpu
