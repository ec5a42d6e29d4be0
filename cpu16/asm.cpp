// The one-line assembler: entry choice and the encoding of every operand class. Each
// class mirrors the disassembler's forms so that printed text assembles back; the first
// class that emits an opcode supplies it, later classes add operand bytes, and the mask
// of BCLR/BSET/BRCLR/BRSET goes right after the opcode. A class can "give way" (fail
// without recording an error) so that the second entry of a mnemonic takes the operand:
// ADDD immediates that fit its sign-extended byte form, BRCLR/BRSET 8-bit offsets whose
// target is near, one-operand JMP/JSR.
// Immediates: a byte takes -128..255, a word -65535..0xFFFF (a negative value as its
// two's complement); the one-byte immediates of AIx, ADDE and ADDD are sign-extended by
// the CPU, so they are chosen only for -128..127 and a larger value takes the word form.
// Leaves out line splitting (asm_split.cpp) and expressions (asm_expr.cpp).
#include "cpu16/asm.h"

#include <cstdio>

#include "cpu16/asm_errors.h"
#include "cpu16/asm_expr.h"
#include "cpu16/insn_table.h"

namespace cpu16 {

namespace {

AsmState& State() {
  static AsmState state;
  return state;
}

enum class Step { Ok, Fail, GiveWay };

enum class Kind { Immediate, Extended, Indexed, AccOffset };

struct Operand {
  Kind kind = Kind::Extended;
  uint32_t value = 0;
  int reg = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// X, Y or Z as a single letter in either case: 0, 1, 2; else -1.
int IndexRegisterOf(std::string_view token) {
  token = Trim(token);
  if (token.size() != 1) return -1;
  switch (token[0]) {
    case 'X': case 'x': return 0;
    case 'Y': case 'y': return 1;
    case 'Z': case 'z': return 2;
    default: return -1;
  }
}

bool IsAccumulatorE(std::string_view token) {
  token = Trim(token);
  return token.size() == 1 && (token[0] == 'E' || token[0] == 'e');
}

bool StartsImmediate(std::string_view token) {
  token = Trim(token);
  return !token.empty() && token[0] == '#';
}

// Offset size of an indexed operand: 8 bits for 0-255, 16 bits up to +-65535, else 20.
int OffsetBits(uint32_t value) {
  const int32_t v = static_cast<int32_t>(value);
  if (v >= 0 && v <= 255) return 8;
  if (v >= -65535 && v <= 65535) return 16;
  return 20;
}

bool FitsSignedByte(uint32_t value) {
  const int32_t v = static_cast<int32_t>(value);
  return v >= -128 && v <= 127;
}

bool IsBitOp(uint16_t code) { return code == 0x08 || code == 0x09; }
bool IsBitBranch(uint16_t code) { return code == 0x0A || code == 0x0B || code == 0x8B || code == 0xCB; }

class Encoder {
 public:
  Encoder(const InstructionEntry& entry, const std::vector<std::string>& ops, uint32_t star)
      : e_(entry), ops_(ops), star_(star) {}

  Step Run(std::string& hex) {
    if (e_.classes == 0) return NoOperands(hex);
    maskFirst_ = IsBitOp(e_.code) || IsBitBranch(e_.code);
    for (int bit = 0; bit < kOperandClassCount; ++bit) {
      if (!(e_.classes & (1u << bit))) continue;
      const Step s = Class(bit);
      if (s != Step::Ok) return s;
    }
    if (next_ < ops_.size()) return Fail(kAsmTooManyOperands);
    hex.clear();
    if (opcode_ > 0xFF) AppendByte(hex, static_cast<uint8_t>(opcode_ >> 8));
    AppendByte(hex, static_cast<uint8_t>(opcode_));
    for (uint8_t b : mask_) AppendByte(hex, b);
    for (uint8_t b : bytes_) AppendByte(hex, b);
    return Step::Ok;
  }

 private:
  const InstructionEntry& e_;
  const std::vector<std::string>& ops_;
  uint32_t star_;
  size_t next_ = 0;
  bool haveOpcode_ = false;
  uint16_t opcode_ = 0;
  bool maskFirst_ = false;
  std::vector<uint8_t> mask_;
  std::vector<uint8_t> bytes_;

  static void AppendByte(std::string& hex, uint8_t b) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    hex += buf;
  }

  Step Fail(int code) {
    RecordAsmError(code);
    return Step::Fail;
  }

  void Opcode(unsigned code) {
    if (haveOpcode_) return;
    haveOpcode_ = true;
    opcode_ = static_cast<uint16_t>(code);
  }
  void Byte(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void Word(uint32_t v) {
    Byte(v >> 8);
    Byte(v);
  }
  void Bytes3(uint32_t v) {
    Byte(v >> 16);
    Byte(v >> 8);
    Byte(v);
  }

  bool Eval(std::string_view text, uint32_t& value) {
    const int err = EvaluateAsmExpression(text, star_, value);
    if (err != 0) {
      RecordAsmError(err);
      return false;
    }
    return true;
  }

  // Whether operand classes that take their own tokens follow class `bit`.
  bool MoreFollow(int bit) const {
    const uint16_t later = static_cast<uint16_t>(e_.classes & ~((2u << bit) - 1));
    return (later & (kClassMask8 | kClassMask16 | kClassBranch)) != 0;
  }

  // Reads one address operand: immediate, accumulator offset, indexed or extended.
  Step Address(int bit, Operand& op) {
    if (next_ >= ops_.size()) return Fail(kAsmNeedOperands);
    const std::string_view tok = Trim(ops_[next_]);
    if (StartsImmediate(tok)) {
      if (!Eval(tok.substr(1), op.value)) return Step::Fail;
      op.kind = Kind::Immediate;
      ++next_;
      return Step::Ok;
    }
    if (IsAccumulatorE(tok) && next_ + 1 < ops_.size() && IndexRegisterOf(ops_[next_ + 1]) >= 0) {
      op.kind = Kind::AccOffset;
      op.reg = IndexRegisterOf(ops_[next_ + 1]);
      next_ += 2;
      return Step::Ok;
    }
    if (!Eval(tok, op.value)) return Step::Fail;
    if (next_ + 1 < ops_.size()) {
      const int r = IndexRegisterOf(ops_[next_ + 1]);
      if (r >= 0) {
        op.kind = Kind::Indexed;
        op.reg = r;
        next_ += 2;
        return Step::Ok;
      }
      if (!MoreFollow(bit)) return Fail(kAsmNeedIndexRegister);
    }
    op.kind = Kind::Extended;
    ++next_;
    return Step::Ok;
  }

  // Whether the branch target, the last operand of BRCLR/BRSET, is within an 8-bit
  // displacement. A target that does not evaluate counts as near: the 8-bit row then
  // reports the error.
  bool NearBranchTarget() const {
    if (ops_.empty()) return true;
    uint32_t target;
    if (EvaluateAsmExpression(Trim(ops_.back()), star_, target) != 0) return true;
    const int64_t disp = static_cast<int64_t>(target) - static_cast<int64_t>(star_);
    return disp >= -128 && disp <= 127;
  }

  // One plain expression token (masks, branch targets, MAC offsets).
  Step Value(uint32_t& v) {
    if (next_ >= ops_.size()) return Fail(kAsmNeedOperands);
    const std::string_view tok = Trim(ops_[next_]);
    if (StartsImmediate(tok)) return Fail(kAsmInvalidOperand);
    if (!Eval(tok, v)) return Step::Fail;
    ++next_;
    return Step::Ok;
  }

  // Immediate ranges of the 16-bit immediates: a negative value down to -65535 is written
  // as its 16-bit two's complement.
  Step Imm16TwosComplement(uint32_t v) {
    const int32_t s = static_cast<int32_t>(v);
    if (s > 0xFFFF) return Fail(kAsmImmediateTooBig);
    if (s < -65535) return Fail(kAsmImmediateNegative);
    return Step::Ok;
  }

  Step Class(int bit) {
    switch (bit) {
      case 0: return Special();
      case 1: return ByteAcc(bit);
      case 2: return WordAcc(bit);
      case 3: return ByteRmw(bit);
      case 4: return JumpBit(bit);
      case 5: return WordRmw(bit);
      case 6: return ShortImm(bit);
      case 7: return CompareIdx(bit);
      case 8: return MacPair();
      case 9: return StoreAcc(bit);
      case 10: return Mask(false);
      case 11: return Mask(true);
      case 12: return RegList();
      case 13: return Branch();
      default: return Fail(kAsmSystemError);
    }
  }

  Step NoOperands(std::string& hex) {
    if (!ops_.empty()) return Fail(kAsmTooManyOperands);
    // Flag instructions are ORP/ANDP with a fixed mask; their table codes are placeholders.
    const std::string_view m = e_.mnemonic;
    if (m == "SEC") hex = "373B0100";
    else if (m == "SEV") hex = "373B0200";
    else if (m == "CLC") hex = "373AFEFF";
    else if (m == "CLV") hex = "373AFDFF";
    else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "%04X", e_.code);
      hex = buf;
    }
    return Step::Ok;
  }

  Step Special() {
    const uint16_t c = e_.code;
    if (IsBitOp(c) || IsBitBranch(c)) return Step::Ok;  // mask placement only
    if (c == 0x7A || c == 0xFA) {
      Operand op;
      const Step s = Address(0, op);
      if (s != Step::Ok) return s;
      if (op.kind != Kind::Extended) return Fail(kAsmInvalidOperand);
      Opcode(c);
      Bytes3(op.value & 0xFFFFF);
      return Step::Ok;
    }
    return Move();
  }

  // MOVB/MOVW: a,b (two addresses), off,X,addr and addr,off,X.
  Step Move() {
    const unsigned word = e_.code & 1u;
    const size_t n = ops_.size() - next_;
    if (n == 0) return Fail(kAsmNeedOperands);
    for (size_t i = next_; i < ops_.size(); ++i) {
      if (StartsImmediate(ops_[i])) return Fail(kAsmOperandCount);
    }
    const std::string& t0 = ops_[next_];
    if (n == 2 && IndexRegisterOf(t0) < 0 && IndexRegisterOf(ops_[next_ + 1]) < 0) {
      uint32_t a, b;
      if (!Eval(t0, a) || !Eval(ops_[next_ + 1], b)) return Step::Fail;
      // The CPU reads the first address word as the source: MOVB source,destination.
      Opcode(0x37FE + word);
      Word(a & 0xFFFF);
      Word(b & 0xFFFF);
      next_ += 2;
      return Step::Ok;
    }
    if (n == 3) {
      const bool offsetFirst = IndexRegisterOf(ops_[next_ + 1]) == 0 && IndexRegisterOf(ops_[next_ + 2]) < 0;
      const bool offsetLast = IndexRegisterOf(ops_[next_ + 2]) == 0 && IndexRegisterOf(t0) < 0 &&
                              IndexRegisterOf(ops_[next_ + 1]) < 0;
      if (offsetFirst || offsetLast) {
        uint32_t off, addr;
        const std::string& offText = offsetFirst ? t0 : ops_[next_ + 1];
        const std::string& addrText = offsetFirst ? ops_[next_ + 2] : t0;
        if (offsetFirst) {
          if (!Eval(offText, off) || !Eval(addrText, addr)) return Step::Fail;
        } else {
          if (!Eval(addrText, addr) || !Eval(offText, off)) return Step::Fail;
        }
        // The CPU adds the offset to X as a signed byte.
        if (!FitsSignedByte(off)) return Fail(kAsmNeedByte);
        const int32_t so = static_cast<int32_t>(off);
        Opcode((offsetFirst ? 0x30 : 0x32) + word);
        Byte(static_cast<uint32_t>(so));
        Word(addr & 0xFFFF);
        next_ += 3;
        return Step::Ok;
      }
    }
    return Fail(kAsmOperandCount);
  }

  Step ByteAcc(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    switch (op.kind) {
      case Kind::Immediate: {
        const int32_t v = static_cast<int32_t>(op.value);
        if (v < -128) return Fail(kAsmImmediateNegative);
        if (v > 255) return Fail(kAsmImmediateTooBig);
        Opcode(c + 0x30);
        Byte(op.value & 0xFF);
        return Step::Ok;
      }
      case Kind::Extended:
        Opcode(0x1700 + c + 0x30);
        Word(op.value & 0xFFFF);
        return Step::Ok;
      case Kind::Indexed:
        return Indexed8or16(op, c + op.reg * 0x10, 0x1700 + c + op.reg * 0x10);
      case Kind::AccOffset:
        Opcode(0x2700 + c + op.reg * 0x10);
        return Step::Ok;
    }
    return Fail(kAsmInvalidOperand);
  }

  // 8-bit offsets in the short opcode, 16-bit offsets in the long one, 20-bit refused.
  Step Indexed8or16(const Operand& op, unsigned shortCode, unsigned longCode) {
    const int bits = OffsetBits(op.value);
    if (bits == 8) {
      Opcode(shortCode);
      Byte(op.value);
      return Step::Ok;
    }
    if (bits == 16) {
      Opcode(longCode);
      Word(op.value & 0xFFFF);
      return Step::Ok;
    }
    return Fail(kAsmInvalidOperand);
  }

  // An indexed operand in a 16-bit field whatever its size (20 bits refused).
  Step Indexed16(const Operand& op, unsigned code) {
    if (OffsetBits(op.value) == 20) return Fail(kAsmInvalidOperand);
    Opcode(code);
    Word(op.value & 0xFFFF);
    return Step::Ok;
  }

  // Extended addresses in classes 2-5 and 9 must fit the word they are written as.
  Step Extended16(const Operand& op, unsigned code) {
    if (op.value > 0xFFFF) return Fail(kAsmInvalidOperand);
    Opcode(code);
    Word(op.value);
    return Step::Ok;
  }

  Step WordAcc(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    if (c < 0x100) {  // SUBD-STD
      switch (op.kind) {
        case Kind::Immediate: {
          if (c == 0x8A) return Fail(kAsmInvalidOperand);  // STD has no immediate
          // ADDD leaves what its sign-extended byte holds to the short form 0xFC.
          if (c == 0x81 && FitsSignedByte(op.value)) return Step::GiveWay;
          const Step r = Imm16TwosComplement(op.value);
          if (r != Step::Ok) return r;
          Opcode(0x3700 + c + 0x30);
          Word(op.value & 0xFFFF);
          return Step::Ok;
        }
        case Kind::Extended: return Extended16(op, 0x3700 + c + 0x70);
        case Kind::Indexed: return Indexed8or16(op, c + op.reg * 0x10, 0x3700 + c + 0x40 + op.reg * 0x10);
        case Kind::AccOffset:
          Opcode(0x2700 + c + op.reg * 0x10);
          return Step::Ok;
      }
      return Fail(kAsmInvalidOperand);
    }
    if (c == 0x374A) {  // STE
      if (op.kind == Kind::Extended) return Extended16(op, 0x377A);
      if (op.kind == Kind::Indexed) return Indexed16(op, 0x374A + op.reg * 0x10);
      return Fail(kAsmInvalidOperand);
    }
    // SUBE-CPE and ANDP
    if (op.kind == Kind::Immediate) {
      const Step r = Imm16TwosComplement(op.value);
      if (r != Step::Ok) return r;
      Opcode(c);
      Word(op.value & 0xFFFF);
      return Step::Ok;
    }
    if (c == 0x373A) return Fail(kAsmInvalidOperand);
    if (op.kind == Kind::Extended) return Extended16(op, c + 0x40);
    if (op.kind == Kind::Indexed) return Indexed16(op, c + 0x10 + op.reg * 0x10);
    return Fail(kAsmInvalidOperand);
  }

  Step ByteRmw(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    if (c == 0x8B || c == 0xCB) {  // BRCLR/BRSET with an 8-bit offset: nothing else fits
      if (op.kind != Kind::Indexed || OffsetBits(op.value) != 8) return Fail(kAsmInvalidOperand);
      Opcode(c + op.reg * 0x10);
      Byte(op.value);
      return Step::Ok;
    }
    if (op.kind == Kind::Extended) return Extended16(op, 0x1700 + c + 0x30);
    if (op.kind == Kind::Indexed) return Indexed8or16(op, c + op.reg * 0x10, 0x1700 + c + op.reg * 0x10);
    return Fail(kAsmInvalidOperand);
  }

  Step JumpBit(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    if (!IsBitOp(c)) {  // JMP 0x4B, JSR 0x89
      if (op.kind == Kind::Extended) return Step::GiveWay;  // to 0x7A / 0xFA
      if (op.kind != Kind::Indexed) return Fail(kAsmInvalidOperand);
      Opcode(c + op.reg * 0x10);
      Bytes3(op.value & 0xFFFFF);
      return Step::Ok;
    }
    if (op.kind == Kind::Extended) return Extended16(op, c + 0x30);
    if (op.kind == Kind::Indexed) return Indexed8or16(op, 0x1700 + c + op.reg * 0x10, c + op.reg * 0x10);
    return Fail(kAsmInvalidOperand);
  }

  Step WordRmw(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    if (c == 0x2771 || c == 0x2773) {  // LDED, STED
      if (op.kind == Kind::Extended) return Extended16(op, c);
      return Fail(kAsmInvalidOperand);
    }
    if (op.kind == Kind::Extended) return Extended16(op, c + 0x30);
    if (op.kind == Kind::Indexed) {
      // BRCLR/BRSET leave 8-bit offsets to their 8-bit rows, unless the target is beyond
      // those rows' 8-bit displacement.
      if (c < 0x100 && OffsetBits(op.value) == 8 && NearBranchTarget()) return Step::GiveWay;
      return Indexed16(op, c + op.reg * 0x10);
    }
    return Fail(kAsmInvalidOperand);
  }

  Step ShortImm(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    if (op.kind != Kind::Immediate) return Fail(kAsmNeedHash);
    const Step r = Imm16TwosComplement(op.value);
    if (r != Step::Ok) return r;
    Opcode(c);
    if (c < 0x100) {
      // The CPU sign-extends this byte: anything else goes to the word entry.
      if (!FitsSignedByte(op.value)) return Fail(kAsmNeedByte);
      Byte(op.value & 0xFF);
    } else {
      Word(op.value & 0xFFFF);
    }
    return Step::Ok;
  }

  Step CompareIdx(int bit) {
    // The 0x377C rows encode exactly like the one-byte rows they stand beside.
    const unsigned c = e_.code < 0x100 ? e_.code : (e_.code & 0xFFu) - 0x30;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    switch (op.kind) {
      case Kind::Immediate: {
        const Step r = Imm16TwosComplement(op.value);
        if (r != Step::Ok) return r;
        Opcode(0x3700 + c + 0x30);
        Word(op.value & 0xFFFF);
        return Step::Ok;
      }
      case Kind::Extended:
        Opcode(0x1700 + c + 0x30);
        Word(op.value & 0xFFFF);
        return Step::Ok;
      case Kind::Indexed:
        return Indexed8or16(op, c + op.reg * 0x10, 0x1700 + c + op.reg * 0x10);
      case Kind::AccOffset:
        break;
    }
    return Fail(kAsmInvalidOperand);
  }

  Step MacPair() {
    uint32_t a, b;
    Step s = Value(a);
    if (s != Step::Ok) return s;
    s = Value(b);
    if (s != Step::Ok) return s;
    const int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
    // Each nibble is a signed 4-bit value: -8..7, as the disassembler prints them.
    if (sa < -8 || sa > 7 || sb < -8 || sb > 7) return Fail(kAsmNeed4BitOffset);
    Opcode(e_.code);
    Byte(((a & 0xF) << 4) | (b & 0xF));
    return Step::Ok;
  }

  Step StoreAcc(int bit) {
    const unsigned c = e_.code;
    Operand op;
    const Step s = Address(bit, op);
    if (s != Step::Ok) return s;
    switch (op.kind) {
      case Kind::Extended: return Extended16(op, 0x1700 + c + 0x30);
      case Kind::Indexed: return Indexed8or16(op, c + op.reg * 0x10, 0x1700 + c + op.reg * 0x10);
      case Kind::AccOffset:
        Opcode(0x2700 + c + op.reg * 0x10);
        return Step::Ok;
      case Kind::Immediate: break;
    }
    return Fail(kAsmInvalidOperand);
  }

  Step Mask(bool wide) {
    uint32_t v;
    const Step s = Value(v);
    if (s != Step::Ok) return s;
    const int32_t sv = static_cast<int32_t>(v);
    if (sv < 0) return Fail(kAsmMaskNegative);
    if (sv > 0xFFFF) return Fail(kAsmNeedWord);
    if (!wide && sv > 255) return Fail(kAsmNeedByte);
    std::vector<uint8_t>& out = maskFirst_ ? mask_ : bytes_;
    if (wide) out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
    return Step::Ok;
  }

  Step RegList() {
    static const char* const kNames[7] = {"D", "E", "X", "Y", "Z", "K", "CCR"};
    uint8_t bits = 0;
    for (; next_ < ops_.size(); ++next_) {
      const std::string_view tok = Trim(ops_[next_]);
      int found = -1;
      for (int i = 0; i < 7 && found < 0; ++i) {
        const std::string_view name = kNames[i];
        if (tok.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < tok.size(); ++k) {
          const char ch = (tok[k] >= 'a' && tok[k] <= 'z') ? static_cast<char>(tok[k] - 32) : tok[k];
          if (ch != name[k]) same = false;
        }
        if (same) found = i;
      }
      if (found < 0) return Fail(kAsmInvalidRegister);
      bits |= static_cast<uint8_t>(1u << found);
    }
    if (e_.code == 0x35) {  // PULM pulls in the reverse order
      uint8_t r = 0;
      for (int i = 0; i < 7; ++i) {
        if (bits & (1u << i)) r |= static_cast<uint8_t>(1u << (6 - i));
      }
      bits = r;
    }
    Opcode(e_.code);
    Byte(bits);
    return Step::Ok;
  }

  Step Branch() {
    uint32_t target;
    const Step s = Value(target);
    if (s != Step::Ok) return s;
    const int64_t disp = static_cast<int64_t>(target) - static_cast<int64_t>(star_);
    Opcode(e_.code);
    if (e_.code > 0xFF || e_.code == 0x0A || e_.code == 0x0B) {
      if (disp < -32768 || disp > 32767) return Fail(kAsmNeedWord);
      Word(static_cast<uint32_t>(disp) & 0xFFFF);
    } else {
      if (disp < -128 || disp > 127) return Fail(kAsmNeedByte);
      Byte(static_cast<uint32_t>(disp) & 0xFF);
    }
    return Step::Ok;
  }
};

}  // namespace

AsmState& GetAsmState() { return State(); }
void ResetAsm() { State() = AsmState{}; }

void ClearAsmError() {
  State().failed = false;
  State().error = 0;
}

void RecordAsmError(int code) {
  AsmState& s = State();
  if (s.failed) return;
  s.failed = true;
  s.error = code;
}

void SetAsmLocation(uint32_t address) { State().star = address + 6; }

int GetAsmError() { return State().error; }

bool Assemble(uint32_t address, std::string_view text, std::string& hexOut) {
  hexOut.clear();
  SetAsmLocation(address);
  ClearAsmError();
  std::string mnemonic;
  std::vector<std::string> ops;
  if (!SplitAsmLine(text, mnemonic, ops)) return false;
  const int first = FindEntryByMnemonic(mnemonic);
  const int second = first >= 0 ? FindEntryByMnemonic(mnemonic, first + 1) : -1;
  for (int index : {first, second}) {
    if (index < 0) break;
    std::string hex;
    Encoder enc(InstructionTable[index], ops, State().star);
    if (enc.Run(hex) == Step::Ok) {
      hexOut = hex;
      ClearAsmError();
      return true;
    }
  }
  RecordAsmError(kAsmInvalidInstruction);
  return false;
}

}  // namespace cpu16
