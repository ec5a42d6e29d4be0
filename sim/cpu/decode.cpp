// Opcode decoding for the core's dispatch builder, over the shared CPU16 instruction
// decoder: the opcode bytes are decoded with zero operand bytes (lengths and forms do not
// depend on operand values) and the decoder's operand list is reduced to the one form
// the dispatcher prepares. Runs once, when the dispatch table is built.
#include "sim/cpu/decode.h"

#include "cpu16/decode.h"
#include "cpu16/insn_table.h"

namespace sim::cpu {

bool DecodeOpcode(uint16_t code, DecodedOpcode& out) {
  uint8_t bytes[cpu16::kMaxInstructionBytes] = {};
  if (code > 0xFF) {
    bytes[0] = uint8_t(code >> 8);
    bytes[1] = uint8_t(code);
  } else {
    bytes[0] = uint8_t(code);
  }
  cpu16::DecodedInstruction d;
  if (cpu16::DecodeInstruction(bytes, sizeof bytes, d) == 0 || d.entry < 0) return false;
  out = DecodedOpcode{};
  out.mnemonic = cpu16::InstructionTable[d.entry].mnemonic;
  out.length = d.length;
  out.pos = d.prefixLength;
  out.form = Form::Inh;
  // The MOVB/MOVW forms are told apart by their operand order.
  if (d.operandCount == 2 && d.operands[0].form == cpu16::Form::MoveOffset) {
    out.form = Form::IxpToExt;
    return true;
  }
  if (d.operandCount == 2 && d.operands[1].form == cpu16::Form::MoveOffset) {
    out.form = Form::ExtToIxp;
    return true;
  }
  if (d.operandCount == 2 && d.operands[0].form == cpu16::Form::Ext16 &&
      d.operands[1].form == cpu16::Form::Ext16) {
    out.form = Form::ExtToExt;
    return true;
  }
  // Otherwise the first operand is the one the dispatcher prepares: the address field
  // (the bit instructions list it ahead of their mask and displacement), the immediate,
  // the register list or MAC offsets (both read as an immediate byte), or the branch.
  if (d.operandCount == 0) return true;
  const cpu16::DecodedOperand& op = d.operands[0];
  out.reg = op.reg;
  out.pos = op.pos;
  switch (op.form) {
    case cpu16::Form::Ind8:
      out.form = Form::Ind8;
      break;
    case cpu16::Form::Ind16:
      out.form = Form::Ind16;
      break;
    case cpu16::Form::Ext16:
      out.form = Form::Ext;
      break;
    case cpu16::Form::EIndexed:
      out.form = Form::EIdx;
      break;
    case cpu16::Form::Ind20:
      out.form = Form::Ind20;
      break;
    case cpu16::Form::Ext20:
      out.form = Form::Ext20;
      break;
    case cpu16::Form::Imm16:
      out.form = Form::Imm16;
      break;
    case cpu16::Form::Rel8:
      out.form = Form::Rel8;
      break;
    case cpu16::Form::Rel16:
      out.form = Form::Rel16;
      break;
    case cpu16::Form::Imm8:
    case cpu16::Form::RegList:
    case cpu16::Form::MacPair:
      out.form = Form::Imm8;
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace sim::cpu
