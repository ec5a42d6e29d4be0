// The instruction table and the decoder over the whole opcode space: table order and
// aliases, lookups, and for every entry and addressing form the documented length.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "cpu16/decode.h"
#include "cpu16/insn_table.h"

namespace {

using cpu16::Form;
using cpu16::InstructionTable;

// Pins the layout that lookups by code depend on: a short block of aliases at the front, then
// entries sorted by code. Inserting or moving an entry shifts the indexes checked here.
TEST(InstructionTable, OrderAliasesAndDuplicates) {
  EXPECT_EQ(cpu16::kInstructionCount, 334);
  EXPECT_STREQ(InstructionTable[0].mnemonic, "INCD");
  EXPECT_EQ(InstructionTable[0].code, 0xFC01);
  EXPECT_STREQ(InstructionTable[3].mnemonic, "CLC");
  EXPECT_STREQ(InstructionTable[4].mnemonic, "COM");
  EXPECT_STREQ(InstructionTable[333].mnemonic, "SEV");
  // Equal neighbours are allowed because some codes have two names. Starting one past the first
  // sorted entry keeps the alias block out of the comparison.
  for (int i = cpu16::kFirstSortedEntry + 1; i < cpu16::kInstructionCount; ++i) {
    EXPECT_LE(InstructionTable[i - 1].code, InstructionTable[i].code) << i;
  }
  // The front aliases have codes above the highest sorted one, so no code belongs to both groups.
  for (int i = 0; i < cpu16::kFirstSortedEntry; ++i) {
    EXPECT_GT(InstructionTable[i].code, InstructionTable[cpu16::kInstructionCount - 1].code);
  }
  // Of two entries with one code, the earlier is found.
  const std::pair<uint16_t, const char*> firsts[] = {
      {0x04, "ASL"}, {0xB4, "BCC"}, {0xB5, "BCS"}, {0x88, "CPD"}, {0x27F1, "LPSTOP"},
      {0x3C01, "INCX"}, {0x3CFF, "DECX"}, {0x3FFE, "DECS"}, {0x2704, "ASLW"}, {0x3714, "ASLB"},
      {0x27B6, "ASLM"}, {0x27F4, "ASLD"}, {0x2774, "ASLE"}, {0x7C01, "INCE"},
      {0x3784, "LBCC"}, {0x3785, "LBCS"}, {0x3FFF, "DES"}};
  // The order of two entries with equal codes therefore matters: swapping them would change the
  // name that a lookup by code returns.
  for (const auto& [code, name] : firsts) {
    const int i = cpu16::FindEntryByCode(code);
    ASSERT_GE(i, 0) << code;
    EXPECT_STREQ(InstructionTable[i].mnemonic, name);
  }
  EXPECT_EQ(cpu16::FindEntryByCode(0xFC01), -1);  // aliases are never found by code
  // 0x0007 is a gap between assigned codes, while 0x0000 is a real entry, so a code of zero must
  // not be taken for "not found".
  EXPECT_EQ(cpu16::FindEntryByCode(0x0007), -1);
  EXPECT_EQ(cpu16::FindEntryByCode(0x0000), 4);
}

TEST(InstructionTable, MnemonicLookupIgnoresCaseAndWalksInOrder) {
  const int first = cpu16::FindEntryByMnemonic("addd");
  ASSERT_GE(first, 0);
  EXPECT_EQ(InstructionTable[first].code, 0x81);
  // The second argument is the index where the search starts. Passing the last hit plus one steps
  // through all entries of a mnemonic until -1.
  const int second = cpu16::FindEntryByMnemonic("ADDD", first + 1);
  ASSERT_GE(second, 0);
  EXPECT_EQ(InstructionTable[second].code, 0xFC);
  EXPECT_EQ(cpu16::FindEntryByMnemonic("ADDD", second + 1), -1);
  // Only the whole mnemonic matches: neither a leading part, a longer word nor an empty string
  // finds ADDD.
  EXPECT_EQ(cpu16::FindEntryByMnemonic("AD"), -1);
  EXPECT_EQ(cpu16::FindEntryByMnemonic("ADDDX"), -1);
  EXPECT_EQ(cpu16::FindEntryByMnemonic(""), -1);
  int movb = 0;
  for (int i = cpu16::FindEntryByMnemonic("MOVB"); i >= 0; i = cpu16::FindEntryByMnemonic("MOVB", i + 1)) {
    ++movb;
  }
  EXPECT_EQ(movb, 3);
}

// Operand bytes of each form as documented, independent of the decoder's own FormSize.
int DocumentedBytes(Form f) {
  // Forms without operand bytes fall to the default of 0. A new form that does take bytes has to
  // be listed here, or the size checks below fail for it.
  switch (f) {
    case Form::Ind8: case Form::Imm8: case Form::Rel8: case Form::Mask8:
    case Form::RegList: case Form::MacPair: case Form::MoveOffset: return 1;
    case Form::Ind16: case Form::Ext16: case Form::Imm16: case Form::Rel16: case Form::Mask16: return 2;
    case Form::Ind20: case Form::Ext20: return 3;
    default: return 0;
  }
}

// Walks the one-byte opcodes and the three prefixed pages. For each opcode that decodes, the
// length must equal the opcode bytes plus the documented operand bytes: 0x0A has 1 + 2 (offset) +
// 1 (mask) + 2 (displacement) = 6.
TEST(Decoder, EveryOpcodeEveryFormHasItsDocumentedLength) {
  std::set<int> entriesReached;
  std::map<std::pair<int, std::string>, int> formsPerEntry;
  int decoded = 0;
  for (unsigned page : {0u, 0x17u, 0x27u, 0x37u}) {
    for (unsigned low = 0; low < 256; ++low) {
      // These three values are the prefix bytes of the other pages, not opcodes of their own.
      if (page == 0 && (low == 0x17 || low == 0x27 || low == 0x37)) continue;
      uint8_t bytes[6] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
      // Counts the opcode bytes: 1 on the unprefixed page, 2 after a prefix.
      int prefix = 1;
      if (page) {
        bytes[0] = static_cast<uint8_t>(page);
        bytes[1] = static_cast<uint8_t>(low);
        prefix = 2;
      } else {
        bytes[0] = static_cast<uint8_t>(low);
      }
      cpu16::DecodedInstruction d;
      const int len = cpu16::DecodeInstruction(bytes, 6, d);
      if (len == 0) {
        // Six bytes are enough for the longest instruction, so a refusal here must mean a bad
        // opcode and never error 1000, too few bytes.
        EXPECT_TRUE(d.error == 1002 || d.error == 1003) << std::hex << page << ":" << low;
        continue;
      }
      ++decoded;
      int sum = prefix;
      std::string forms;
      for (int i = 0; i < d.operandCount; ++i) {
        sum += DocumentedBytes(d.operands[i].form);
        EXPECT_EQ(d.operands[i].size, DocumentedBytes(d.operands[i].form));
        // An operand field must end inside the instruction, otherwise reading it would run into
        // the next one.
        EXPECT_LE(d.operands[i].pos + d.operands[i].size, len);
        forms += std::to_string(static_cast<int>(d.operands[i].form)) + "/" +
                 std::to_string(d.operands[i].reg) + " ";
      }
      EXPECT_EQ(len, sum) << std::hex << page << ":" << low;
      EXPECT_GE(len, 2);
      EXPECT_LE(len, 6);
      entriesReached.insert(d.entry);
      ++formsPerEntry[{d.entry, forms}];
      // Every prefix of the bytes short of the length is refused with 1000 (or 1002 for
      // a lone prefix byte), never decoded as something shorter.
      for (int n = 0; n < len; ++n) {
        cpu16::DecodedInstruction part;
        EXPECT_EQ(cpu16::DecodeInstruction(bytes, static_cast<size_t>(n), part), 0);
        // For the six-byte 0x0A, n = 0 gives 1002 and n = 1 to 5 give 1000. With a prefix, n = 1
        // also gives 1002, since the opcode byte is still absent.
        EXPECT_EQ(part.error, n < prefix ? 1002 : 1000) << std::hex << page << ":" << low << " n " << n;
      }
    }
  }
  // 842 opcode rows in the reference data, one opcode each.
  EXPECT_EQ(decoded, 842);
  // Every entry with a sorted code is reached except the assembler-only aliases whose
  // code is a whole instruction (PSHD, INCX, ...) and the duplicate second names.
  for (int i = cpu16::kFirstSortedEntry; i < cpu16::kInstructionCount; ++i) {
    const auto& e = InstructionTable[i];
    // Marks the later of two entries with one code; decoding reports the earlier. The index test
    // keeps the first sorted entry from being judged against the alias block.
    const bool duplicate = InstructionTable[i - 1].code == e.code && i > cpu16::kFirstSortedEntry;
    // From 0x3400 up, only 0x37xx codes are a prefix and an opcode. Others there hold an opcode
    // and its operand: 0x3C01 (INCX) is opcode 0x3C with operand 0x01, so its bytes decode to the
    // entry for 0x3C.
    const bool wholeInsn = e.code >= 0x3400 && (e.code >> 8) != 0x37;
    if (duplicate || wholeInsn) {
      EXPECT_EQ(entriesReached.count(i), 0u) << e.mnemonic;
    } else {
      EXPECT_EQ(entriesReached.count(i), 1u) << e.mnemonic << " " << std::hex << e.code;
    }
  }
}

TEST(Decoder, OperandFieldsAndPositions) {
  // Operands are listed in the order they are printed, not the order of their bytes: the mask sits
  // at byte 1, ahead of the offset at byte 2, yet comes second.
  const uint8_t brclr[] = {0x0A, 0x01, 0x12, 0x34, 0xFF, 0xFE};
  cpu16::DecodedInstruction d;
  ASSERT_EQ(cpu16::DecodeInstruction(brclr, sizeof brclr, d), 6);
  // The page is not simply the first byte: this opcode has no prefix and still reports 0x27.
  EXPECT_EQ(d.page, 0x27);
  ASSERT_EQ(d.operandCount, 3);
  EXPECT_EQ(d.operands[0].form, Form::Ind16);
  EXPECT_EQ(d.operands[0].pos, 2);
  EXPECT_EQ(d.operands[0].value, 0x1234u);
  EXPECT_EQ(d.operands[1].form, Form::Mask8);
  EXPECT_EQ(d.operands[1].pos, 1);
  EXPECT_EQ(d.operands[2].form, Form::Rel16);
  EXPECT_EQ(d.operands[2].pos, 4);
  EXPECT_EQ(d.operands[2].svalue, -2);
  // Targets count from the instruction address plus 6: 0x1000 + 6 - 2 = 0x1004. Below zero they
  // wrap at 20 bits: 0 + 6 - 128 = -122, which is 0xFFF86.
  EXPECT_EQ(cpu16::BranchTarget(0x1000, d.operands[2].svalue), 0x1004u);
  EXPECT_EQ(cpu16::BranchTarget(0x0, -128), 0xFFF86u);

  const uint8_t mac[] = {0x7B, 0x9F};
  ASSERT_EQ(cpu16::DecodeInstruction(mac, sizeof mac, d), 2);
  // Each half of the byte is a signed 4-bit number: 0x9 is -7 and 0xF is -1.
  EXPECT_EQ(cpu16::MacFirst(d.operands[0].value), -7);
  EXPECT_EQ(cpu16::MacSecond(d.operands[0].value), -1);
  // For 0x35 the seven list bits are mirrored, so bits 0, 1 and 2 become 6, 5 and 4 and 0x07 turns
  // into 0x70. For 0x34 the order stays and only bit 7 is dropped.
  EXPECT_EQ(cpu16::RegListInPushOrder(0x35, 0x07), 0x70);
  EXPECT_EQ(cpu16::RegListInPushOrder(0x34, 0x87), 0x07);

  // The offset byte comes first in memory, but the extended source address is operand 0. 0x80 is
  // read as signed, giving -128.
  const uint8_t move[] = {0x32, 0x80, 0x12, 0x34};
  ASSERT_EQ(cpu16::DecodeInstruction(move, sizeof move, d), 4);
  EXPECT_EQ(d.operands[0].form, Form::Ext16);
  EXPECT_EQ(d.operands[1].form, Form::MoveOffset);
  EXPECT_EQ(d.operands[1].svalue, -128);

  const uint8_t jsr[] = {0x99, 0xAB, 0xCD, 0xEF};
  ASSERT_EQ(cpu16::DecodeInstruction(jsr, sizeof jsr, d), 4);
  EXPECT_EQ(d.operands[0].form, Form::Ind20);
  EXPECT_EQ(d.operands[0].reg, 1);
  // Only 20 bits of the three-byte field count, so the top nibble 0xA of 0xABCDEF is dropped.
  EXPECT_EQ(d.operands[0].value, 0xBCDEFu);
}

}  // namespace
