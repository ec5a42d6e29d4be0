// Builds the core's dispatch table once: every opcode is decoded through the shared
// instruction table, its mnemonic picks the handler registered for it, its addressing
// form picks that handler's executor for the form, and the cycle table gives its time.
// Opcodes without an instruction, or whose mnemonic has no executor for the form, run
// the illegal-instruction executor (the latter are listed so a test can insist there
// are none). Nothing here runs per instruction.
#include "sim/cpu/dispatch.h"

#include <cstring>
#include <memory>

#include "cpu16/cycles.h"
#include "sim/cpu/decode.h"

namespace sim::cpu {
namespace {

const OpDef* FindDef(const char* mnemonic) {
  const OpDefList lists[] = {AluOps(), FlowOps(), MoveOps(), MulDivMacOps()};
  for (const OpDefList& l : lists)
    for (unsigned i = 0; i < l.count; i++)
      if (std::strcmp(l.defs[i].mnemonic, mnemonic) == 0) return &l.defs[i];
  return nullptr;
}

uint8_t KindOf(Form f, uint8_t reg) {
  switch (f) {
    case Form::Imm8:
      return kdImm8;
    case Form::Imm16:
      return kdImm16;
    case Form::Ind8:
      return uint8_t(kdInd8X + reg);
    case Form::Ind16:
      return uint8_t(kdInd16X + reg);
    case Form::EIdx:
      return uint8_t(kdEX + reg);
    case Form::Ext:
      return kdExt;
    case Form::Ind20:
      return uint8_t(kdInd20X + reg);
    case Form::Ext20:
      return kdExt20;
    case Form::Rel8:
      return kdRel8;
    case Form::Rel16:
      return kdRel16;
    default:
      return kdNone;
  }
}

void Build(DispatchTable& t) {
  const ExecFn illegal = IllegalExec();
  for (unsigned page = 0; page < 4; page++) {
    for (unsigned b = 0; b < 256; b++) {
      OpEntry& e = t.e[page << 8 | b];
      e = OpEntry{illegal, illegal, 0, 2, 2, 2, 0, kdNone};
      uint16_t code;
      if (!CodeOfIndex(page << 8 | b, &code)) continue;
      DecodedOpcode d;
      if (!DecodeOpcode(code, d)) continue;
      e.len = d.length;
      const OpDef* def = FindDef(d.mnemonic);
      uint8_t kind = KindOf(d.form, d.reg);
      ExecFn fn = def ? def->forms.fn[kind] : nullptr;
      ExecFn listened = def ? def->forms.listened[kind] : nullptr;
      // The moves prepare no operand of their own: one executor serves with a listener too.
      if (def && (!std::strcmp(d.mnemonic, "MOVB") || !std::strcmp(d.mnemonic, "MOVW")))
        fn = listened = MoveHandler(d.mnemonic[3] == 'W', d.form);
      if (!fn) {
        t.unhandled.emplace_back(d.mnemonic);
        continue;
      }
      e.fn = fn;
      e.listened = listened;
      e.kind = kind;
      e.aoff = d.pos;
      if (const cpu16::OpcodeCycles* cy = cpu16::FindOpcodeCycles(code)) {
        e.cyc = cy->cycles ? cy->cycles : 2;
        e.cycOther = cy->cyclesOther ? cy->cyclesOther : e.cyc;
        e.perItem = cy->perItem;
      }
    }
  }
}

}  // namespace

const uint16_t* OpcodeIndexTable() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t(65536);
    for (unsigned b0 = 0; b0 < 256; b0++) {
      for (unsigned b1 = 0; b1 < 256; b1++) {
        const uint8_t bytes[2] = {uint8_t(b0), uint8_t(b1)};
        uint16_t two;
        std::memcpy(&two, bytes, 2);
        unsigned p = PageOfPrefix(uint8_t(b0));
        t[two] = uint16_t(p ? (p << 8 | b1) : b0);
      }
    }
    return t;
  }();
  return table.data();
}

const OpcodeEntries& OpcodeEntryTable() {
  static const std::unique_ptr<OpcodeEntries> table = [] {
    const DispatchTable& d = GetDispatchTable();
    const uint16_t* index = OpcodeIndexTable();
    auto t = std::make_unique<OpcodeEntries>();
    for (unsigned i = 0; i < 65536; i++) {
      t->e[i] = &d.e[index[i]];
      t->len[i] = d.e[index[i]].len;
    }
    return t;
  }();
  return *table;
}

const DispatchTable& GetDispatchTable() {
  static const DispatchTable table = [] {
    DispatchTable t;
    Build(t);
    return t;
  }();
  return table;
}

}  // namespace sim::cpu
