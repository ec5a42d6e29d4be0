// Compiled blocks for the run loops: straight-line stretches of program in the fast
// window are translated once into host code that works on the Cpu16 struct directly, so
// the frequent instructions (loads, stores, word arithmetic, index additions, register
// moves, PSHM/PULM, branches) cost a few host instructions each instead of a table
// dispatch and a call. Every other instruction is a call of its usual executor from inside
// the block. A block that ends at a known address goes on into the block compiled for it
// without returning to the run loop. Runs with a bus-cycle listener have blocks of their
// own, which report every program word and data access as the table loop does.
//
// Soundness rests on three checks, none of which needs to hear about writes to memory:
//  - a block compares its own program bytes with the ones it was made from each time it
//    is entered (and after each executor it calls), so code written by the program, by
//    background-mode writes (breakpoints) or by a loader is never run stale;
//  - a store of the block's own that lands inside the block ends the block after it;
//  - the block is entered with the cycles left, and ends at an instruction boundary before
//    one would start beyond them, exactly where the table loop would stop.
// Only x86-64 Linux hosts compile; elsewhere the run loops dispatch every instruction.
#pragma once
#include <cstdint>

#include "sim/cpu/core.h"

namespace sim::cpu {

// What a block did: instructions and cycles it executed. Zero instructions with nonzero
// cycles means its program bytes have changed (compile it again); zero of both means the
// cycles left do not reach its first instruction's end (dispatch one instruction instead).
struct BlockResult {
  uint64_t cycles;
  uint64_t insns;
};
using BlockFn = BlockResult (*)(Cpu16* cpu, uint8_t* ram, uint64_t cyclesLeft);

// One slot of a thread's block cache, indexed by program address.
struct BlockSlot {
  uint32_t pc = ~0u;    // program address the slot is for
  uint32_t last = 0;    // address of the block's last instruction (for the fetch edge)
  uint32_t visits = 0;  // dispatches at pc before it is compiled; then, at other addresses
  BlockFn fn = nullptr;
};
constexpr unsigned kBlockSlots = 4096;
constexpr unsigned kBlockEvictAfter = 64;  // dispatches elsewhere that evict a block
inline unsigned BlockSlotIndex(uint32_t pc) { return (pc >> 1) & (kBlockSlots - 1); }

// Builds the compiler's opcode table (once per process), so the first run does not.
void PrepareBlocks();

// The calling thread's block cache for runs without or with a bus-cycle listener, or null
// when blocks cannot be compiled here (another host, no executable memory, or turned off).
BlockSlot* BlockCache(bool listened);

// Counts a dispatch at pc (the slot's address) and, once the address has been seen often
// enough, compiles the block starting there into the slot; every instruction of it lies
// below edge (the run loop's fast fetch end). Leaves the slot without a block when it
// cannot.
void CompileBlock(const Cpu16& cpu, uint32_t pc, uint32_t edge, BlockSlot& slot);

// Longest block in instructions (0 turns compiled blocks off for the calling thread) and
// the dispatches an address needs before it is compiled. Tests use (1, 0) to run each
// instruction as a block of its own. Empties the cache.
constexpr unsigned kDefaultBlockLimit = 48, kDefaultBlockHotness = 2;
void SetBlockLimit(unsigned instructions, unsigned hotAfter = kDefaultBlockHotness);

}  // namespace sim::cpu
