// The CPU16 instruction table: the one list of mnemonics, opcodes and operand classes
// that the disassembler, the assembler and the simulated core all work from.
//
// What the table holds: 334 entries {mnemonic, code, operand classes} in a fixed order.
//  - code is 0x00nn for a one-byte opcode and prefix * 256 + second byte for the page
//    prefixes 0x17, 0x27 and 0x37. An entry stands for a whole family of opcodes: the
//    addressing nibble (bits 4-7 of the opcode) selects the form, see cpu16/decode.h.
//  - An entry without operand classes carries the complete two-byte encoding in code.
//    Some of these are assembler aliases of a fixed instruction with a fixed operand
//    (PSHD is PSHM D, INCX is AIX #1, INCE is ADDE #1); the disassembler never finds them
//    because their code is never read as one opcode.
//  - Entries 0-3 (INCD, DECD, CLV, CLC) are assembler-only aliases whose codes lie above
//    all others; lookups by code start at kFirstSortedEntry. Entries 4-333 are sorted by
//    code; where two adjacent entries share a code, the earlier one is the mnemonic the
//    disassembler prints (ASL before LSL, BCC before BHS, LBCC before LBHS, ...).
//  - DES is AIS #-1 (3F FF), the counterpart of INS (3F 01), as CPU16 assemblers write it.
//
// What it leaves out: timing (cpu16/cycles.h) and what an instruction does (sim/cpu/).
// The table is plain constant data; nothing here has state.
#pragma once
#include <cstdint>
#include <string_view>

namespace cpu16 {

// Operand class bits. The disassembler and assembler handle the set bits of an entry
// from bit 0 to bit 13, in this order.
enum OperandClass : uint16_t {
  kClassSpecial = 1u << 0,     // BRCLR/BRSET/BCLR/BSET operand order, MOVB/MOVW, 20-bit JMP/JSR
  kClassByteAcc = 1u << 1,     // address of a byte-accumulator operation (SUBA..BITA, SUBB..BITB)
  kClassWordAcc = 1u << 2,     // address of a D, E or CCR-mask operation
  kClassByteRmw = 1u << 3,     // byte read-modify-write, index load/store, 8-bit-offset BRCLR/BRSET
  kClassJumpBit = 1u << 4,     // JMP/JSR 20-bit indexed, BCLR/BSET address
  kClassWordRmw = 1u << 5,     // word read-modify-write, BCLRW/BSETW, LDED/STED, 16-bit BRCLR/BRSET
  kClassShortImm = 1u << 6,    // AIx, ADDE/ADDD short immediates, ORP, immediate index loads
  kClassCompareIdx = 1u << 7,  // CPX/CPY/CPZ/CPS
  kClassMacPair = 1u << 8,     // the two offsets of MAC/RMAC
  kClassStoreAcc = 1u << 9,    // STAA/STAB
  kClassMask8 = 1u << 10,      // 8-bit bit mask
  kClassMask16 = 1u << 11,     // 16-bit bit mask
  kClassRegList = 1u << 12,    // register list of PSHM/PULM
  kClassBranch = 1u << 13,     // branch target
};
inline constexpr int kOperandClassCount = 14;

struct InstructionEntry {
  const char* mnemonic;  // upper case
  uint16_t code;
  uint16_t classes;      // set of OperandClass bits; 0 = no operands, code is the encoding
};

inline constexpr int kInstructionCount = 334;
inline constexpr int kFirstSortedEntry = 4;  // entries 0-3 are assembler-only aliases

extern const InstructionEntry InstructionTable[kInstructionCount];

// Page of a code: 0, 0x17, 0x27 or 0x37 (the high byte).
constexpr uint8_t CodePage(uint16_t code) { return static_cast<uint8_t>(code >> 8); }

// Binary search of the sorted entries for exactly this code; of two adjacent entries
// with the code, the earlier. -1 when no entry has it.
int FindEntryByCode(uint16_t code);

// The entry that an opcode belongs to: the exact code, else the family code derived
// from page and addressing nibble. -1 when neither has an entry (disassembler error 1003).
int LookupEntryForCode(uint16_t code);

// The first entry at or after index `from` whose mnemonic equals `name` without regard
// to case; -1 when none. Walk all entries of one mnemonic with
// for (int i = FindEntryByMnemonic(n); i >= 0; i = FindEntryByMnemonic(n, i + 1)).
int FindEntryByMnemonic(std::string_view name, int from = 0);

}  // namespace cpu16
