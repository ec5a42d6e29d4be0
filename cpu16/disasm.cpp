// The CPU16 disassembler: formats a decoded instruction as text, sets the operand hint
// and predicts branches from its CCR copy. Operand digits are the bytes as they stand in
// the code, in uppercase with leading zeros; branch targets are lowercase without them.
// Leaves out decoding (cpu16/decode.cpp) and any display policy.
#include "cpu16/disasm.h"

#include <cstdio>

#include "cpu16/cpu_constants.h"
#include "cpu16/decode.h"
#include "cpu16/hooks.h"
#include "cpu16/insn_table.h"

namespace cpu16 {

namespace {

constexpr uint32_t kAddressMask = 0xFFFFF;

DisasmState& State() {
  static DisasmState state;
  return state;
}

const char kRegLetter[3] = {'X', 'Y', 'Z'};
const char* const kListNames[7] = {"D", "E", "X", "Y", "Z", "K", "CCR"};

void AppendHex(std::string& text, uint32_t value, int digits, bool lower = false) {
  char buf[16];
  if (digits > 0) {
    std::snprintf(buf, sizeof buf, lower ? "%0*x" : "%0*X", digits, static_cast<unsigned>(value));
  } else {
    std::snprintf(buf, sizeof buf, lower ? "%x" : "%X", static_cast<unsigned>(value));
  }
  text += buf;
}

// "$" and the digits, or "-$" and the magnitude's digits for a negative value, so that
// the text reads back as the value the CPU uses.
void AppendSignedHex(std::string& text, int32_t value, int digits) {
  if (value < 0) text += '-';
  text += '$';
  AppendHex(text, static_cast<uint32_t>(value < 0 ? -value : value), digits);
}

uint32_t IndexRegister(int reg) {
  const DisasmState& s = State();
  return reg == 0 ? s.x : reg == 1 ? s.y : s.z;
}

// Operand size for hints: words for the mnemonics that end in D, E, W, S, X, Y or Z.
uint8_t HintSize(const char* mnemonic) {
  char last = 0;
  for (const char* p = mnemonic; *p; ++p) last = *p;
  switch (last) {
    case 'D': case 'E': case 'W': case 'S': case 'X': case 'Y': case 'Z': return kHintWord;
    default: return kHintByte;
  }
}

bool BranchTaken(uint16_t code, uint8_t page) {
  const int low = code & 0xFF;
  const int number = page == 0 ? low - 0xB0 : low - 0x80;
  const uint16_t ccr = State().ccr;
  const bool c = ccr & 0x0100, v = ccr & 0x0200, z = ccr & 0x0400, n = ccr & 0x0800;
  const bool ev = ccr & 0x1000, mv = ccr & 0x4000;
  switch (number) {
    case 1: return false;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    case 12: return n == v;
    case 13: return n != v;
    case 14: return !z && n == v;
    case 15: return z || n != v;
    case 16: return mv;
    case 17: return ev;
    default: return true;
  }
}

// Appends one operand's text (with its trailing comma where the form has one) and sets
// the hint. Names are followed by a comma too, so that an operand after a named one
// still stands apart (BRCLR $10,X, (flags),$01,...).
void FormatOperand(const DecodedInstruction& d, const DecodedOperand& op, uint8_t size,
                   std::string& text) {
  DisasmState& s = State();
  const uint32_t at = s.instructionAddress;
  std::string name;
  switch (op.form) {
    case Form::Ind8:
    case Form::Ind16: {
      text += '$';
      AppendHex(text, op.value, op.form == Form::Ind8 ? 2 : 4);
      text += ',';
      text += kRegLetter[op.reg];
      text += ',';
      const uint32_t ea = (IndexRegister(op.reg) + static_cast<uint32_t>(op.svalue)) & kAddressMask;
      SetOperandHint(ea, size);
      if (FindSymbolName(at, ea, name)) text += " (" + name + "),";
      break;
    }
    case Form::Ext16: {
      const uint32_t ea = (s.bank + op.value) & kAddressMask;
      SetOperandHint(ea, size);
      if (FindSymbolName(at, ea, name)) {
        text += name;
      } else {
        text += '$';
        AppendHex(text, op.value, 4);
      }
      text += ',';
      break;
    }
    case Form::Imm8:
      // The one-byte immediates of AIx, ADDE and ADDD are sign-extended by the CPU.
      text += '#';
      if (op.classBit == 6) {
        AppendSignedHex(text, static_cast<int8_t>(op.value), 2);
      } else {
        text += '$';
        AppendHex(text, op.value, 2);
      }
      break;
    case Form::Imm16:
      text += "#$";
      AppendHex(text, op.value, 4);
      break;
    case Form::EIndexed:
      text += "E,";
      text += kRegLetter[op.reg];
      text += ',';
      SetOperandHint((IndexRegister(op.reg) + s.e + s.bank) & kAddressMask, size);
      break;
    case Form::Ind20: {
      text += '$';
      AppendHex(text, op.value, 0);
      text += ',';
      text += kRegLetter[op.reg];
      const uint32_t ea = (IndexRegister(op.reg) + op.value) & kAddressMask;
      SetOperandHint(ea, kHintCode);
      if (FindNameForAddress(ea, name)) text += " (" + name + ")";
      break;
    }
    case Form::Ext20:
      SetOperandHint(op.value, kHintCode);
      if (FindNameForAddress(op.value, name)) {
        text += name;
      } else {
        text += '$';
        AppendHex(text, op.value, 5);
      }
      break;
    case Form::Rel8:
    case Form::Rel16: {
      const uint32_t target = BranchTarget(at, op.svalue);
      if (BranchTaken(d.code, d.page)) {
        SetOperandHint(target, kHintCode);
      } else {
        SetOperandHint(0xFFFFFFFFu, kHintByte);
      }
      if (FindNameForAddress(target, name)) {
        text += name + " (";
        AppendHex(text, target, 0, true);
        text += "),";
      } else {
        text += '$';
        AppendHex(text, target, 0, true);
        text += ',';
      }
      break;
    }
    case Form::Mask8:
    case Form::Mask16:
      text += '$';
      AppendHex(text, op.value, op.form == Form::Mask8 ? 2 : 4);
      text += ',';
      break;
    case Form::RegList: {
      const uint8_t bits = RegListInPushOrder(d.code, static_cast<uint8_t>(op.value));
      for (int i = 0; i < 7; ++i) {
        if (bits & (1u << i)) {
          text += kListNames[i];
          text += ',';
        }
      }
      break;
    }
    case Form::MacPair: {
      // The first value carries the "$" (after its sign, so the text reads back as an
      // expression); the second is a bare digit.
      const int first = MacFirst(op.value), second = MacSecond(op.value);
      AppendSignedHex(text, first, 0);
      text += ',';
      if (second < 0) text += '-';
      AppendHex(text, static_cast<uint32_t>(second < 0 ? -second : second), 0);
      break;
    }
    case Form::MoveOffset:
      AppendSignedHex(text, op.svalue, 0);  // X moves by the signed offset
      text += ",X,";
      break;
    case Form::None:
      break;
  }
}

}  // namespace

DisasmState& GetDisasmState() { return State(); }
void ResetDisasm() { State() = DisasmState{}; }

int Disassemble(uint32_t& address, const uint8_t* bytes, size_t count, std::string& text) {
  DisasmState& s = State();
  ClearOperandHint();
  s.error = 0;
  s.instructionAddress = address;
  text.clear();
  DecodedInstruction d;
  const int length = DecodeInstruction(bytes, bytes != nullptr ? count : 0, d);
  if (d.entry >= 0) {
    text = InstructionTable[d.entry].mnemonic;
    text += ' ';
  }
  if (length == 0) {
    s.error = d.error;
    return 0;
  }
  const uint8_t size = HintSize(InstructionTable[d.entry].mnemonic);
  for (int i = 0; i < d.operandCount; ++i) FormatOperand(d, d.operands[i], size, text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == ',')) {
    text.pop_back();
  }
  address = (address + static_cast<uint32_t>(length)) & kAddressMask;
  return length;
}

int Disassemble(uint32_t& address, std::span<const uint8_t> bytes, std::string& text) {
  return Disassemble(address, bytes.data(), bytes.size(), text);
}

int DisassembleAt(uint32_t& address, CodeReader reader, void* ctx, std::string& text) {
  uint8_t buffer[MaxInstructionBytes()] = {};
  size_t n = reader != nullptr ? reader(ctx, address, buffer, sizeof buffer) : 0;
  if (n > sizeof buffer) n = sizeof buffer;
  return Disassemble(address, buffer, n, text);
}

int GetDisasmError() { return State().error; }
void SetDisasmError(int code) { State().error = code; }

bool GetOperandHint(uint32_t& address, uint8_t& kind) {
  const OperandHint& h = State().hint;
  if (h.valid) {
    address = h.address;
    kind = h.kind;
  }
  return h.valid;
}

void ClearOperandHint() { State().hint.valid = false; }

void SetOperandHint(uint32_t address, uint8_t kind) {
  State().hint = OperandHint{true, address, kind};
}

void SetDisasmAddressRegisters(uint32_t x, uint32_t y, uint32_t z, uint32_t e, uint32_t bank) {
  DisasmState& s = State();
  s.x = x;
  s.y = y;
  s.z = z;
  s.e = e;
  s.bank = bank;
}

void SetDisasmFlags(uint16_t ccr) { State().ccr = ccr; }

void RefreshDisasmFlags() {
  const auto get = GetSymbolHooks().getRegister;
  if (get == nullptr) return;
  const uint32_t ccr = get("CCR");
  if (ccr != 0xFFFFFFFFu) State().ccr = static_cast<uint16_t>(ccr);
}

void RefreshDisasmRegisters() {
  const auto get = GetSymbolHooks().getRegister;
  if (get == nullptr) return;
  DisasmState& s = State();
  const char* const names[4] = {"X", "Y", "Z", "E"};
  uint32_t* const slots[4] = {&s.x, &s.y, &s.z, &s.e};
  for (int i = 0; i < 4; ++i) {
    const uint32_t v = get(names[i]);
    if (v != 0xFFFFFFFFu) *slots[i] = v;
  }
  const uint32_t k = get("K");
  if (k != 0xFFFFFFFFu) s.bank = ((k >> 12) & 0xF) << 16;
}

}  // namespace cpu16
