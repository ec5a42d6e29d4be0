// Execution times of the CPU16 instructions, per opcode, as the simulated core charges
// them. Generated data (cycles.cpp, by scripts/gen_cycles.py); this header only gives the
// lookup. It says nothing about what an opcode does or how long its encoding is: that is
// the instruction table's business.
#pragma once
#include <cstdint>

namespace cpu16 {

struct OpcodeCycles {
  uint16_t code;        // 0x00nn, or prefix * 256 + second byte (0x17nn, 0x27nn, 0x37nn)
  uint8_t cycles;       // the figure; for a conditional branch, the branch taken
  uint8_t cyclesOther;  // branch not taken; equal to cycles for everything else
  uint8_t perItem;      // PSHM/PULM per register, RMAC per repetition; else 0
};

extern const OpcodeCycles kOpcodeCycles[];  // sorted by code
extern const unsigned kOpcodeCyclesCount;

// The row of an opcode, or nullptr when the opcode has none.
const OpcodeCycles* FindOpcodeCycles(uint16_t code);

}  // namespace cpu16
