// What the core needs to know about an opcode before it can run it: the mnemonic, the
// addressing form, the index register and the encoded length. The answer comes from the
// shared CPU16 instruction table; this header is the only place the core touches it, so
// the dispatch builder does not depend on how that table is laid out. Leaves out operand
// values, text and timing.
#pragma once
#include <cstdint>

namespace sim::cpu {

enum class Form : uint8_t {
  Inh,
  Imm8,
  Imm16,
  Ind8,   // register + unsigned 8-bit offset
  Ind16,  // register + signed 16-bit offset
  Ind20,  // register + 20-bit offset (JMP, JSR)
  Ext,    // EK bank + 16-bit address
  Ext20,  // 20-bit address (JMP, JSR)
  EIdx,   // register + E
  Rel8,
  Rel16,
  IxpToExt,  // MOVB/MOVW from post-modified X to an extended address
  ExtToIxp,
  ExtToExt,
};

struct DecodedOpcode {
  const char* mnemonic = nullptr;
  Form form = Form::Inh;
  uint8_t reg = 0;     // 0 X, 1 Y, 2 Z for the indexed forms
  uint8_t length = 0;  // bytes, opcode included
  uint8_t pos = 0;     // where the address or immediate field starts in the instruction
};

// code: 0x00nn, or prefix * 256 + second byte. False when no instruction has the code.
bool DecodeOpcode(uint16_t code, DecodedOpcode& out);

}  // namespace sim::cpu
