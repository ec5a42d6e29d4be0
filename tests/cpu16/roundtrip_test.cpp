// Round trips between the disassembler and the assembler over the whole opcode space:
// every table entry in every addressing form, with operand fields at their boundaries,
// at addresses low, middle and at the top of the 20-bit space. Without names:
//  (1) disassemble(assemble(text)) gives back the text, and
//  (2) assemble(disassemble(bytes)) gives back the bytes.
// The encodings where the two directions do not meet are named below; the test insists
// that every mismatch is one of them and that each of them really occurs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cpu16/asm.h"
#include "cpu16/decode.h"
#include "cpu16/disasm.h"
#include "cpu16/hooks.h"
#include "cpu16/insn_table.h"

namespace {

using cpu16::DecodedInstruction;
using cpu16::Form;

// Why a disassembled instruction does not assemble back to its bytes.
// Each of these gives the same instruction back in a shorter or cleaner encoding, or
// (BranchWraps) refuses a target that only exists modulo 2^20.
enum class Exception {
  None,
  RegListBit7,          // PSHM/PULM bit 7 is ignored and comes back 0
  ShortImmediateFirst,  // AIx/ADDE/ADDD word immediates 0-$7F come back as the sign-extended
                        // byte form, which adds the same value
  ShortOffsetFirst,     // a 16-bit offset 0-255 comes back as the 8-bit form (BRCLR/BRSET:
                        // only when the 8-bit displacement reaches the target)
  TopNibbleIgnored,     // 24-bit fields of JMP/JSR: the ignored top nibble comes back 0
  BranchWraps,          // the target wrapped modulo 2^20; the displacement does not
};

const char* Name(Exception e) {
  switch (e) {
    case Exception::None: return "none";
    case Exception::RegListBit7: return "register list bit 7";
    case Exception::ShortImmediateFirst: return "word immediate fits the byte entry";
    case Exception::ShortOffsetFirst: return "16-bit offset 0-255";
    case Exception::TopNibbleIgnored: return "24-bit field top nibble";
    case Exception::BranchWraps: return "branch target wraps";
  }
  return "?";
}

Exception Classify(const DecodedInstruction& d, const uint8_t* bytes, uint32_t address) {
  const auto& e = cpu16::InstructionTable[d.entry];
  const std::string m = e.mnemonic;
  for (int i = 0; i < d.operandCount; ++i) {
    const auto& op = d.operands[i];
    if (op.form != Form::Rel8 && op.form != Form::Rel16) continue;
    const int64_t target = static_cast<int64_t>(address) + 6 + op.svalue;
    if (target < 0 || target > 0xFFFFF) return Exception::BranchWraps;
  }
  for (int i = 0; i < d.operandCount; ++i) {
    const auto& op = d.operands[i];
    switch (op.form) {
      case Form::RegList:
        if (op.value & 0x80) return Exception::RegListBit7;
        break;
      case Form::Imm16:
        if (op.value <= 0x7F && (m == "AIX" || m == "AIY" || m == "AIZ" || m == "AIS" ||
                                 m == "ADDE" || m == "ADDD"))
          return Exception::ShortImmediateFirst;
        break;
      case Form::Ind16: {
        // Rows whose 16-bit form stands beside an 8-bit one: everything but the rows that
        // only have 16-bit fields (word read-modify-write, BCLRW/BSETW, the E rows, STE).
        const bool only16 = e.code >= 0x2700;
        const bool bitBranch16 = e.code == 0x0A || e.code == 0x0B;
        if (op.value > 0xFF || (only16 && !bitBranch16)) break;
        if (bitBranch16) {
          const int32_t disp = d.operands[d.operandCount - 1].svalue;
          if (disp < -128 || disp > 127) break;  // far target: the 16-bit row stays
        }
        return Exception::ShortOffsetFirst;
      }
      case Form::Ind20:
      case Form::Ext20:
        if (bytes[op.pos] & 0xF0) return Exception::TopNibbleIgnored;
        break;
      default:
        break;
    }
  }
  return Exception::None;
}

// Boundary values for a field of n bytes (an instruction whose only field is one byte
// walks all 256 values instead, see below).
const std::vector<uint32_t>& Values(int n) {
  static const std::vector<uint32_t> one = {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
  static const std::vector<uint32_t> two = {0x0000, 0x0001, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
  static const std::vector<uint32_t> three = {0x000000, 0x0000FF, 0x001234, 0x07FFFF,
                                              0x080000, 0x0FFFFF, 0xF12345, 0x1FFFFF};
  return n == 1 ? one : n == 2 ? two : three;
}

std::string Hex(const uint8_t* b, int n) {
  std::string s;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", b[i]);
    s += buf;
  }
  return s;
}

struct RoundTrip : ::testing::Test {
  void SetUp() override {
    cpu16::ResetSymbolHooks();
    cpu16::ResetDisasm();
    cpu16::ResetAsm();
  }
};

TEST_F(RoundTrip, EveryEntryEveryFormBothDirections) {
  std::map<Exception, int> seen;
  std::map<int, int> perEntry;
  int checked = 0;
  const uint32_t addresses[] = {0x00000, 0x80000, 0xFFFF8};
  for (unsigned page : {0u, 0x17u, 0x27u, 0x37u}) {
    for (unsigned low = 0; low < 256; ++low) {
      if (page == 0 && (low == 0x17 || low == 0x27 || low == 0x37)) continue;
      uint8_t base[6] = {};
      if (page) {
        base[0] = static_cast<uint8_t>(page);
        base[1] = static_cast<uint8_t>(low);
      } else {
        base[0] = static_cast<uint8_t>(low);
      }
      DecodedInstruction layout;
      if (cpu16::DecodeInstruction(base, 6, layout) == 0) continue;
      // Cross product of boundary values over the operand fields; a lone one-byte field
      // (immediates, offsets, MAC pairs, register lists, short branches) takes every value.
      int sized = 0, sizedBytes = 0;
      for (int i = 0; i < layout.operandCount; ++i) {
        if (layout.operands[i].size == 0) continue;
        ++sized;
        sizedBytes += layout.operands[i].size;
      }
      static const std::vector<uint32_t> every = [] {
        std::vector<uint32_t> v(256);
        for (uint32_t i = 0; i < 256; ++i) v[i] = i;
        return v;
      }();
      const bool walkAll = sized == 1 && sizedBytes == 1;
      auto values = [&](int size) -> const std::vector<uint32_t>& {
        return walkAll ? every : Values(size);
      };
      std::vector<size_t> idx(layout.operandCount, 0);
      for (;;) {
        uint8_t bytes[6];
        std::copy(base, base + 6, bytes);
        for (int i = 0; i < layout.operandCount; ++i) {
          const auto& op = layout.operands[i];
          if (op.size == 0) continue;
          const uint32_t v = values(op.size)[idx[i]];
          for (int k = 0; k < op.size; ++k) bytes[op.pos + k] = static_cast<uint8_t>(v >> (8 * (op.size - 1 - k)));
        }
        for (uint32_t address : addresses) {
          DecodedInstruction d;
          ASSERT_EQ(cpu16::DecodeInstruction(bytes, 6, d), layout.length);
          uint32_t a = address;
          std::string text;
          ASSERT_EQ(cpu16::Disassemble(a, bytes, 6, text), layout.length);
          std::string hex;
          const bool ok = cpu16::Assemble(address, text, hex);
          const std::string want = Hex(bytes, layout.length);
          const Exception ex = Classify(d, bytes, address);
          ++checked;
          ++perEntry[d.entry];
          std::string back;
          if (ok) {
            const auto again = cpu16::AsmHexToBytes(hex);
            uint32_t a2 = address;
            cpu16::Disassemble(a2, again.data(), again.size(), back);
          }
          const bool bytesBack = ok && hex == want;
          const bool textBack = ok && back == text;
          if (ex == Exception::None) {
            EXPECT_TRUE(bytesBack) << text << " @" << std::hex << address << ": " << want << " -> "
                                   << (ok ? hex : "error " + std::to_string(cpu16::GetAsmError()));
            EXPECT_TRUE(textBack) << text << " -> " << back;
          } else {
            EXPECT_FALSE(bytesBack) << Name(ex) << " does not apply to " << text << " " << want;
            ++seen[ex];
            // The text still comes back where only ignored bits were lost.
            if (ex == Exception::RegListBit7 || ex == Exception::TopNibbleIgnored) {
              EXPECT_TRUE(textBack) << text << " -> " << back;
            }
          }
        }
        int i = 0;
        for (; i < layout.operandCount; ++i) {
          const auto& op = layout.operands[i];
          if (op.size == 0) continue;
          if (++idx[i] < values(op.size).size()) break;
          idx[i] = 0;
        }
        if (i == layout.operandCount) break;
      }
    }
  }
  EXPECT_GT(checked, 10000);
  for (Exception e : {Exception::RegListBit7, Exception::ShortImmediateFirst,
                      Exception::ShortOffsetFirst, Exception::TopNibbleIgnored, Exception::BranchWraps}) {
    EXPECT_GT(seen[e], 0) << Name(e);
  }
  // Every entry the disassembler can print took part.
  int printable = 0;
  for (int i = cpu16::kFirstSortedEntry; i < cpu16::kInstructionCount; ++i) {
    if (perEntry.count(i)) ++printable;
  }
  EXPECT_GE(printable, 250);
}

// Texts written the way the assembler's own rows are written, checked in direction (1).
TEST_F(RoundTrip, AssemblerTextsComeBack) {
  const char* texts[] = {
      "LDAA #$12", "LDAA $10,X", "LDAA $1234,Y", "LDAA E,Z", "LDD #$1234", "LDD $FFFE,X",
      "ADDD #$10", "ADDD #$00FF", "BCLR $10,X,$80", "BCLR $1234,X,$80", "BCLR $0010,$80",
      "PSHM D,X,CCR", "PULM CCR", "MOVB $1000,$2000", "MOVB $10,X,$2000", "MOVB $2000,$7F,X",
      "MAC $1,-1", "MAC -$7,7", "JMP $12345", "JMP $100,X", "CPX #$1234", "LDX #$1234",
      "NOP", "LPSTOP", "STAA $0010", "STE $1234", "ANDP #$FEFF", "ORP #$0100",
      "BCLRW $0010,X,$8000", "LDED $1234",
  };
  for (const char* t : texts) {
    std::string hex;
    ASSERT_TRUE(cpu16::Assemble(0x1000, t, hex)) << t << " error " << cpu16::GetAsmError();
    const auto bytes = cpu16::AsmHexToBytes(hex);
    uint32_t a = 0x1000;
    std::string back;
    ASSERT_GT(cpu16::Disassemble(a, bytes.data(), bytes.size(), back), 0) << t;
    EXPECT_EQ(back, t);
  }
  // Branches: at 0x1000 both ends of the 8- and 16-bit ranges.
  const char* branches[] = {"BRA $1085", "BRA $f86", "LBRA $9005", "LBRA $ffff9006",
                            "BRCLR $10,X,$01,$1026", "BRSET $1234,$01,$1026"};
  for (const char* t : branches) {
    std::string hex;
    const bool ok = cpu16::Assemble(0x1000, t, hex);
    if (std::string(t) == "LBRA $ffff9006") {
      EXPECT_FALSE(ok);  // beyond 20 bits the target is a plain number out of range
      continue;
    }
    ASSERT_TRUE(ok) << t << " error " << cpu16::GetAsmError();
    const auto bytes = cpu16::AsmHexToBytes(hex);
    uint32_t a = 0x1000;
    std::string back;
    cpu16::Disassemble(a, bytes.data(), bytes.size(), back);
    EXPECT_EQ(back, t);
  }
}

}  // namespace
