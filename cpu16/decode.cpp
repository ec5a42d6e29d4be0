// Decoding of CPU16 instruction bytes into entry, forms and operand fields. Every operand
// class turns the page and the addressing nibble m (bits 4-7 of opcode minus entry code)
// into a form index k, and k into a form; the class tables below mirror that. Nothing here
// formats text or computes effective addresses.
#include "cpu16/decode.h"

#include "cpu16/insn_table.h"

namespace cpu16 {

namespace {

// Decodes one instruction from raw bytes into a table entry, a length and a list of operands.
// DecodeInstruction builds the opcode, finds its entry and then walks the entry's class bits in
// ascending order. For each bit FormForClass picks a form and register, and TakeOperand checks the
// remaining bytes and reads the field. Special encodings are handled before that walk, either by
// adding operands directly or by fixing the positions the walk will use.
constexpr int kInvalid = -1;
constexpr uint16_t kErrTooFew = 1000;
constexpr uint16_t kErrBadNibble = 1002;
constexpr uint16_t kErrNoEntry = 1003;

// For indexed forms reg is 0, 1 or 2 for X, Y or Z; for other forms it is 0.
struct FormChoice {
  Form form;
  uint8_t reg;
};

// Doubles as the rejection value: DecodeInstruction turns it into kErrBadNibble.
constexpr FormChoice kNoForm{Form::None, 0};

bool IsBitBranch(uint16_t entryCode) {
  return entryCode == 0x0A || entryCode == 0x0B || entryCode == 0x8B || entryCode == 0xCB;
}
bool IsBitOp(uint16_t entryCode) { return entryCode == 0x08 || entryCode == 0x09; }
bool IsLdedSted(uint16_t entryCode) { return entryCode == 0x2771 || entryCode == 0x2773; }

// Forms shared by several classes: IND8 X/Y/Z at base, IND16 at base + 3 (or + 4), ...
FormChoice Indexed(Form form, int index) { return {form, static_cast<uint8_t>(index)}; }

// The page shifts m into one common numbering: 0-2 IND8, 3 immediate, 4-6 IND16, 7 extended, 8-10
// E-indexed. On page 0x17, m = 1 gives k = 5, which is IND16 with Y.
FormChoice ClassByteAcc(unsigned page, int m) {
  int k;
  if (page == 0) k = m;
  else if (page == 0x17) k = m + 4;
  else if (page == 0x27) k = m + 8;
  else return kNoForm;
  if (k <= 2) return Indexed(Form::Ind8, k);
  if (k == 3) return {Form::Imm8, 0};
  if (k <= 6) return Indexed(Form::Ind16, k - 4);
  if (k == 7) return {Form::Ext16, 0};
  if (k <= 10) return Indexed(Form::EIndexed, k - 8);
  return kNoForm;
}

// On page 0x37 an entry code above 0x100 already contains a nibble that m has subtracted, so it is
// added back. Entry 0x3730 with opcode 0x3750 gives m = 2 and k = 2 + 3 = 5, IND16 with Y.
FormChoice ClassWordAcc(unsigned page, int m, uint16_t entryCode, uint16_t code) {
  int k;
  if (entryCode == 0x373A) k = 3;  // ANDP has only the immediate
  else if (page == 0) k = m;
  else if (page == 0x27) k = m + 8;
  else if (page == 0x37) k = m + (entryCode > 0x100 ? ((entryCode >> 4) & 0xF) : 0);
  else return kNoForm;
  // Only page 0 has the 8-bit offset; the same k on another page is rejected.
  if (k <= 2) return page == 0 ? Indexed(Form::Ind8, k) : kNoForm;
  if (k == 3) return code == 0x37BA ? kNoForm : FormChoice{Form::Imm16, 0};  // STD #
  if (k <= 6) return Indexed(Form::Ind16, k - 4);
  if (k == 7) return {Form::Ext16, 0};
  if (k <= 10) return Indexed(Form::EIndexed, k - 8);
  return kNoForm;
}

FormChoice ClassByteRmw(unsigned page, int m) {
  int k;
  if (page == 0) {
    // Needed because m = 3 would otherwise become k = 3 and pass for the IND16 form of page 0x17.
    if (m > 2) return kNoForm;
    k = m;
  } else if (page == 0x17) {
    k = m + 3;
  } else {
    return kNoForm;
  }
  if (k <= 2) return Indexed(Form::Ind8, k);
  if (k <= 5) return Indexed(Form::Ind16, k - 3);
  if (k == 6) return {Form::Ext16, 0};
  return kNoForm;
}

// Bit operations use IND8 on page 0x17 and IND16 or extended on page 0: entry 0x08 with opcode
// 0x38 has m = 3, k = 6, extended. Other entries accept only the 20-bit indexed forms of page 0.
FormChoice ClassJumpBit(unsigned page, int m, uint16_t entryCode) {
  int k;
  if (page == 0) k = m + 3;
  else if (page == 0x17 && m < 3) k = m;
  else return kNoForm;
  if (IsBitOp(entryCode)) {
    if (k <= 2) return Indexed(Form::Ind8, k);
    if (k <= 5) return Indexed(Form::Ind16, k - 3);
    if (k == 6) return {Form::Ext16, 0};
    return kNoForm;
  }
  if (k >= 3 && k <= 5) return Indexed(Form::Ind20, k - 3);
  return kNoForm;
}

// Apart from the two entries with a fixed extended form, a page other than 0x27 lands at k = 4 or
// above and is rejected.
FormChoice ClassWordRmw(unsigned page, int m, uint16_t entryCode) {
  int k;
  if (IsLdedSted(entryCode)) k = 3;
  else if (page == 0x27) k = m;
  else k = m + 4;
  if (k <= 2) return Indexed(Form::Ind16, k);
  if (k == 3) return {Form::Ext16, 0};
  return kNoForm;
}

// Page 0x37 starts at k = 1, so it can never select the 8-bit immediate.
FormChoice ClassShortImm(unsigned page, int m) {
  int k;
  if (page == 0) k = m;
  else if (page == 0x37) k = m + 1;
  else return kNoForm;
  if (k == 0) return {Form::Imm8, 0};
  if (k == 1) return {Form::Imm16, 0};
  return kNoForm;
}

FormChoice ClassCompareIdx(unsigned page, int m) {
  int k;
  if (page == 0) k = m;
  else if (page == 0x17) k = m + 4;
  else if (page == 0x37) k = m + 3;
  else return kNoForm;
  if (k <= 2) return Indexed(Form::Ind8, k);
  // Page 0 with m = 3 also arrives here but has no immediate form; page 0x37 arrives with m = 0.
  if (k == 3) return page == 0x37 ? FormChoice{Form::Imm16, 0} : kNoForm;
  if (k <= 6) return Indexed(Form::Ind16, k - 4);
  if (k == 7) return {Form::Ext16, 0};
  return kNoForm;
}

// Numbered like ClassByteAcc but without an immediate slot, so everything after IND8 sits one
// lower: page 0x17 with m = 3 gives k = 6, extended.
FormChoice ClassStoreAcc(unsigned page, int m) {
  int k;
  if (page == 0) k = m;
  else if (page == 0x17) k = m + 3;
  else if (page == 0x27) k = m + 7;
  else return kNoForm;
  if (k <= 2) return Indexed(Form::Ind8, k);
  if (k <= 5) return Indexed(Form::Ind16, k - 3);
  if (k == 6) return {Form::Ext16, 0};
  if (k <= 9) return Indexed(Form::EIndexed, k - 7);
  return kNoForm;
}

FormChoice FormForClass(int bit, unsigned page, int m, uint16_t entryCode, uint16_t code) {
  switch (bit) {
    case 1: return ClassByteAcc(page, m);
    case 2: return ClassWordAcc(page, m, entryCode, code);
    case 3: return ClassByteRmw(page, m);
    case 4: return ClassJumpBit(page, m, entryCode);
    case 5: return ClassWordRmw(page, m, entryCode);
    case 6: return ClassShortImm(page, m);
    case 7: return ClassCompareIdx(page, m);
    case 8: return page == 0 ? FormChoice{Form::MacPair, 0} : kNoForm;
    case 9: return ClassStoreAcc(page, m);
    case 10: return {Form::Mask8, 0};
    case 11: return {Form::Mask16, 0};
    case 12: return {Form::RegList, 0};
    case 13:
      // The page sets the displacement width. DecodeInstruction may have adjusted it for bit
      // branches.
      if (page == 0) return {Form::Rel8, 0};
      if (page == 0x27 || page == 0x37) return {Form::Rel16, 0};
      return kNoForm;
    default: return kNoForm;
  }
}

// Most significant byte first: 0x12, 0x34 gives 0x1234. Size 0 reads nothing and gives 0, as
// E-indexed operands need.
uint32_t ReadField(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

// Fills an operand from the bytes; false when the bytes run out.
bool TakeOperand(const uint8_t* bytes, int avail, int pos, FormChoice choice, int bit,
                 DecodedOperand& op) {
  const int size = FormSize(choice.form);
  if (pos + size > avail) return false;
  op.form = choice.form;
  op.reg = choice.reg;
  op.pos = static_cast<uint8_t>(pos);
  op.size = static_cast<uint8_t>(size);
  op.classBit = static_cast<uint8_t>(bit);
  uint32_t v = ReadField(bytes + pos, size);
  // A 20-bit field occupies three bytes, of which the top four bits are dropped: F1 23 45 gives
  // 0x12345.
  if (choice.form == Form::Ind20 || choice.form == Form::Ext20) v &= 0xFFFFF;
  op.value = v;
  // Only these forms are sign-extended: Rel8 0xFE becomes -2, while Ind8 0xFE stays 254.
  switch (choice.form) {
    case Form::Ind16:
    case Form::Rel16: op.svalue = static_cast<int16_t>(v); break;
    case Form::Rel8:
    case Form::MoveOffset: op.svalue = static_cast<int8_t>(v); break;
    default: op.svalue = static_cast<int32_t>(v); break;
  }
  return true;
}

}  // namespace

// None and EIndexed both have size 0, so size cannot reveal a rejected form; test the form itself.
int FormSize(Form form) {
  switch (form) {
    case Form::Ind8:
    case Form::Imm8:
    case Form::Rel8:
    case Form::Mask8:
    case Form::RegList:
    case Form::MacPair:
    case Form::MoveOffset: return 1;
    case Form::Ind16:
    case Form::Ext16:
    case Form::Imm16:
    case Form::Rel16:
    case Form::Mask16: return 2;
    case Form::Ind20:
    case Form::Ext20: return 3;
    case Form::None:
    case Form::EIndexed: return 0;
  }
  return 0;
}

// For code 0x35 the seven register bits are mirrored, so 0x03 becomes 0x60. Bit 7 is dropped in
// either case.
uint8_t RegListInPushOrder(uint16_t code, uint8_t encoded) {
  if (code != 0x35) return encoded & 0x7F;
  uint8_t out = 0;
  for (int i = 0; i < 7; ++i) {
    if (encoded & (1u << i)) out |= static_cast<uint8_t>(1u << (6 - i));
  }
  return out;
}

// Returns the length in bytes, or 0 with out.error set. After a failure out may still hold the
// code, the entry and operands already read, so check the result before using them.
int DecodeInstruction(const uint8_t* bytes, size_t count, DecodedInstruction& out) {
  out = DecodedInstruction{};
  const int avail = count > static_cast<size_t>(kMaxInstructionBytes)
                        ? kMaxInstructionBytes
                        : static_cast<int>(count);
  if (avail < 1) {
    // Empty input, like a prefix without its second byte, reports 1002; 1000 is kept for missing
    // operand bytes.
    out.error = kErrBadNibble;
    return 0;
  }
  const uint8_t first = bytes[0];
  const bool prefixed = first == 0x17 || first == 0x27 || first == 0x37;
  const int prefix = prefixed ? 2 : 1;
  if (avail < prefix) {
    out.error = kErrBadNibble;
    return 0;
  }
  const uint16_t code = prefixed ? static_cast<uint16_t>((first << 8) | bytes[1]) : first;
  out.code = code;
  out.prefixLength = static_cast<uint8_t>(prefix);
  const int entry = LookupEntryForCode(code);
  if (entry < 0) {
    out.error = kErrNoEntry;
    return 0;
  }
  out.entry = entry;
  const InstructionEntry& e = InstructionTable[entry];
  // The mask removes the prefix byte's share: entry 0x40 gives m = 2 for both 0x60 and 0x1760.
  const int m = ((code - e.code) >> 4) & 0xF;
  unsigned page = CodePage(code);

  auto fail = [&out](uint16_t err) {
    out.error = err;
    out.length = 0;
    return 0;
  };
  auto add = [&out](const DecodedOperand& op) { out.operands[out.operandCount++] = op; };

  int cursor = prefix;  // next operand byte in encoding order
  int end = prefix;     // one past the last operand byte consumed
  // Positions for the mask-first encodings of BRCLR/BRSET and BCLR/BSET.
  bool maskFirst = false;
  int addrPos = 0, maskPos = 0, dispPos = 0;

  if (e.classes & kClassSpecial) {
    DecodedOperand a, b;
    if (IsBitBranch(e.code)) {
      if (avail - prefix < 3) return fail(kErrTooFew);
      // Short codes are moved up by 0x2700, so 0x0A becomes 0x270A and is treated as having a
      // two-byte address and the wider displacement.
      uint16_t adjusted = code < 0x40 ? static_cast<uint16_t>(code + 0x2700) : code;
      page = CodePage(adjusted);
      maskFirst = true;
      maskPos = prefix;
      addrPos = prefix + 1;
      dispPos = addrPos + (adjusted <= 0xEB ? 1 : 2);
    } else if (IsBitOp(e.code)) {
      // The mask byte precedes the address in memory, but the loop below meets the address class
      // first, so both positions are fixed here.
      maskFirst = true;
      maskPos = prefix;
      addrPos = prefix + 1;
    } else if (e.code == 0x37FE || e.code == 0x37FF) {
      // The CPU reads the first address word as the source: it is listed first, so the
      // text reads MOVB source,destination.
      if (!TakeOperand(bytes, avail, prefix, {Form::Ext16, 0}, 0, a) ||
          !TakeOperand(bytes, avail, prefix + 2, {Form::Ext16, 0}, 0, b)) {
        return fail(kErrTooFew);
      }
      add(a);
      add(b);
      end = prefix + 4;
    } else if (e.code == 0x7A || e.code == 0xFA) {
      if (!TakeOperand(bytes, avail, prefix, {Form::Ext20, 0}, 0, a)) return fail(kErrTooFew);
      add(a);
      end = prefix + 3;
    } else {  // MOVB/MOVW 0x30-0x33: offset byte from X, then an address word
      if (!TakeOperand(bytes, avail, prefix, {Form::MoveOffset, 0}, 0, a) ||
          !TakeOperand(bytes, avail, prefix + 1, {Form::Ext16, 0}, 0, b)) {
        return fail(kErrTooFew);
      }
      // Only the listing order differs between these codes; each operand's pos still tells where
      // its bytes lie.
      if (e.code <= 0x31) {
        add(a);
        add(b);
      } else {
        add(b);
        add(a);
      }
      end = prefix + 3;
    }
    cursor = end;
  }

  for (int bit = 1; bit < kOperandClassCount; ++bit) {
    if (!(e.classes & (1u << bit))) continue;
    const FormChoice choice = FormForClass(bit, page, m, e.code, code);
    if (choice.form == Form::None) return fail(kErrBadNibble);
    int pos = cursor;
    if (maskFirst) {
      if (bit == 10 || bit == 11) pos = maskPos;
      else if (bit == 13) pos = dispPos;
      else pos = addrPos;
    }
    DecodedOperand op;
    if (!TakeOperand(bytes, avail, pos, choice, bit, op)) return fail(kErrTooFew);
    add(op);
    // The displacement starts where the address operand really ended. This works because address
    // classes have lower bits than class 13.
    if (maskFirst && bit != 10 && bit != 11 && bit != 13) dispPos = pos + op.size;
    cursor = pos + op.size;
    // The last operand handled need not lie last. For opcode 0x08 with IND16 the address ends at 4
    // and the mask then sets cursor to 2, yet the length must stay 4.
    if (cursor > end) end = cursor;
  }
  out.page = static_cast<uint8_t>(page);
  out.length = static_cast<uint8_t>(end);
  return end;
}

}  // namespace cpu16
