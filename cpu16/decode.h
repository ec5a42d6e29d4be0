// Decoding of one CPU16 instruction from its bytes: which instruction-table entry it is,
// the addressing form of every operand, the raw operand fields and the length. The
// disassembler formats what this gives; the simulated core dispatches on it. Decoding
// needs no address, no registers and no symbols: effective addresses and branch targets
// are the caller's (see BranchTarget).
//
// Leaves out: text (cpu16/disasm.h), timing (cpu16/cycles.h), execution (sim/cpu/).
//
// How an opcode decodes:
//  - 0x17, 0x27 or 0x37 first: a two-byte opcode, code = first two bytes big-endian;
//    otherwise code = the first byte. The opcode's entry comes from LookupEntryForCode.
//  - Every operand class of the entry (bit 0 to 13) yields at most one operand, except the
//    special forms (class 0), which yield the two operands of MOVB/MOVW and the 20-bit
//    address of JMP/JSR 0x7A/0xFA. Operands are listed in the order the disassembler
//    prints them; `pos` says where each one's bytes stand in the instruction.
//  - MOVB/MOVW 0x37FE/0x37FF list the source (the first address word) before the
//    destination, in encoding order.
//  - BRCLR/BRSET and BCLR/BSET encode the mask first (opcode, mask, address field,
//    displacement) but list the address field first. The 16-bit-offset BRCLR/BRSET
//    (opcodes below 0x40) decode on page 0x27 (`page`), so their address is IND16/EXT16
//    and their displacement REL16.
//
// Errors (DecodedInstruction::error, also returned as length 0):
//  1000 too few bytes for the instruction, 1002 the addressing nibble is invalid for the
//  entry (also: a page prefix with no second byte), 1003 no entry for the opcode.
#pragma once
#include <cstddef>
#include <cstdint>

namespace cpu16 {

enum class Form : uint8_t {
  None,
  Ind8,        // unsigned 8-bit offset from X/Y/Z
  Ind16,       // signed 16-bit offset from X/Y/Z
  Ext16,       // 16-bit address, completed with the EK bank
  Imm8,
  Imm16,
  EIndexed,    // E + X/Y/Z, no operand bytes
  Ind20,       // 20-bit offset from X/Y/Z (JMP/JSR); top nibble of the 24-bit field ignored
  Ext20,       // 20-bit address (JMP/JSR 0x7A/0xFA); top nibble of the 24-bit field ignored
  Rel8,        // signed 8-bit displacement from instruction address + 6
  Rel16,       // signed 16-bit displacement from instruction address + 6
  Mask8,
  Mask16,
  RegList,     // PSHM/PULM register byte, as encoded (PULM's bit order is reversed)
  MacPair,     // MAC/RMAC: two signed 4-bit offsets, high nibble first
  MoveOffset,  // MOVB/MOVW 0x30-0x33: signed 8-bit offset from X
};

inline constexpr int kMaxInstructionBytes = 6;
inline constexpr int kMaxOperands = 3;

// Operand bytes of a form.
int FormSize(Form form);

struct DecodedOperand {
  Form form = Form::None;
  uint8_t reg = 0;       // 0 = X, 1 = Y, 2 = Z (indexed forms and E-indexed); else 0
  uint8_t pos = 0;       // offset of the operand's first byte from the instruction start
  uint8_t size = 0;      // operand bytes (FormSize(form))
  uint8_t classBit = 0;  // operand class (0-13) that produced the operand
  uint32_t value = 0;    // the field as encoded, zero-extended (20 bits for Ind20/Ext20)
  int32_t svalue = 0;    // signed reading for Ind16, Rel8, Rel16, MoveOffset; else = value
};

struct DecodedInstruction {
  int entry = -1;          // index into InstructionTable
  uint16_t code = 0;       // opcode as read: 0x00nn or prefix * 256 + second byte
  uint8_t page = 0;        // page the forms were decoded on (see above)
  uint8_t prefixLength = 0;  // 1 or 2 opcode bytes
  uint8_t length = 0;      // whole instruction in bytes, 0 on failure
  uint8_t operandCount = 0;
  uint16_t error = 0;      // 0, or 1000 / 1002 / 1003
  DecodedOperand operands[kMaxOperands];
};

// Decodes the instruction at bytes[0]; count = valid bytes (only the first
// kMaxInstructionBytes are examined). Returns the length (2 to 6), or 0 with out.error set.
int DecodeInstruction(const uint8_t* bytes, size_t count, DecodedInstruction& out);

// Branch target of a Rel8/Rel16 operand: address + 6 + displacement, within 20 bits.
constexpr uint32_t BranchTarget(uint32_t address, int32_t displacement) {
  return (address + 6u + static_cast<uint32_t>(displacement)) & 0xFFFFFu;
}

// The two MAC/RMAC offsets of a MacPair byte, each -8 to 7.
constexpr int MacFirst(uint32_t pair) { return static_cast<int>((pair >> 4) & 0xF) - (((pair >> 4) & 0x8) ? 16 : 0); }
constexpr int MacSecond(uint32_t pair) { return static_cast<int>(pair & 0xF) - ((pair & 0x8) ? 16 : 0); }

// Register bits of a PSHM/PULM byte in PSHM order (bit 0 D, 1 E, 2 X, 3 Y, 4 Z, 5 K,
// 6 CCR): PULM's byte has bits 0-6 reversed. Bit 7 is ignored.
uint8_t RegListInPushOrder(uint16_t code, uint8_t encoded);

}  // namespace cpu16
