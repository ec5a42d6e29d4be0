// Disassembler behaviour: golden text rows, refused encodings, the operand hint and
// branch prediction, names from the symbol hooks, and the register snapshot setters.
#include <gtest/gtest.h>

#include <map>

#include "cpu16/asm_errors.h"
#include "cpu16/cpu_constants.h"
#include "cpu16/disasm.h"
#include "cpu16/hooks.h"
#include "tests/cpu16/golden.h"

namespace {

using cpu16test::GoldenRow;

// The disassembler keeps its error code, operand hint, register copies and hooks between calls,
// outside any object a test owns. Resetting them on both sides of each test keeps one test's
// registers or names out of the next, and out of other tests in the same process.
struct DisasmFixture : ::testing::Test {
  void SetUp() override {
    cpu16::ResetDisasm();
    cpu16::ResetSymbolHooks();
  }
  void TearDown() override {
    cpu16::ResetDisasm();
    cpu16::ResetSymbolHooks();
  }
  // Disassembles bytes at address; returns the text, fills length.
  static std::string Dis(uint32_t address, const std::vector<uint8_t>& bytes, int* length = nullptr) {
    std::string text;
    // Disassemble advances the address it is given, so it works on a copy here and the caller's
    // value stays put.
    uint32_t a = address;
    const int n = cpu16::Disassemble(a, bytes.data(), bytes.size(), text);
    if (length) *length = n;
    return text;
  }
};

TEST_F(DisasmFixture, GoldenRows) {
  const auto rows = cpu16test::ReadGolden("disasm_golden.txt");
  // ReadGolden returns an empty list when the file cannot be opened, and the loop would then pass
  // without checking a single row. The minimum count turns that into a failure.
  ASSERT_GT(rows.size(), 100u);
  for (const GoldenRow& row : rows) {
    SCOPED_TRACE("disasm_golden.txt:" + std::to_string(row.line) + ": " + row.input);
    const auto bytes = cpu16test::ParseBytes(row.input);
    uint32_t address = row.address;
    std::string text;
    const int n = cpu16::Disassemble(address, bytes.data(), bytes.size(), text);
    // A row without "LEN:" has length -1 and must consume all its bytes; "LEN:" is for rows where
    // the instruction is shorter than the input.
    const int want = row.length >= 0 ? row.length : static_cast<int>(bytes.size());
    EXPECT_EQ(n, want);
    EXPECT_EQ(text, row.expected);
    EXPECT_EQ(cpu16::GetDisasmError(), 0);
    // The address moves past the instruction and wraps at 20 bits: 0xFFFFE plus 4 bytes gives
    // 0x00002.
    EXPECT_EQ(address, (row.address + static_cast<uint32_t>(want)) & 0xFFFFF);
  }
}

TEST_F(DisasmFixture, RefusedEncodings) {
  const auto rows = cpu16test::ReadGolden("disasm_invalid.txt");
  ASSERT_GT(rows.size(), 20u);
  for (const GoldenRow& row : rows) {
    SCOPED_TRACE("disasm_invalid.txt:" + std::to_string(row.line) + ": " + row.input);
    const auto bytes = cpu16test::ParseBytes(row.input);
    uint32_t address = 0x1234;
    std::string text;
    EXPECT_EQ(cpu16::Disassemble(address, bytes.data(), bytes.size(), text), 0);
    // For "# ERROR:" rows the expected text holds the digits of the error code, hence the
    // conversion.
    EXPECT_EQ(cpu16::GetDisasmError(), std::stoi(row.expected));
    EXPECT_EQ(address, 0x1234u);  // left as it was
  }
}

// With a size of 0 the pointer may be null, so the size has to be looked at before the first byte
// is read.
TEST_F(DisasmFixture, NoBytesAtAllIsRefused) {
  uint32_t address = 0;
  std::string text;
  EXPECT_EQ(cpu16::Disassemble(address, nullptr, 0, text), 0);
  EXPECT_EQ(cpu16::GetDisasmError(), cpu16::kDisasmBadNibble);
}

TEST_F(DisasmFixture, OnlySixBytesAreExamined) {
  // Nine bytes are more than the longest instruction (6). The surplus must neither cause a refusal
  // nor change the result, which is the two-byte NOP.
  std::vector<uint8_t> bytes = {0x27, 0x4C, 1, 2, 3, 4, 5, 6, 7};
  int n = 0;
  EXPECT_EQ(Dis(0, bytes, &n), "NOP");
  EXPECT_EQ(n, 2);
}

// The error code outlives the call that set it, so a refusal must not still show after a later
// success. SetDisasmError writes the same value directly.
TEST_F(DisasmFixture, ErrorIsClearedByTheNextSuccess) {
  Dis(0, {0x07});
  EXPECT_EQ(cpu16::GetDisasmError(), 1003);
  Dis(0, {0x27, 0x4C});
  EXPECT_EQ(cpu16::GetDisasmError(), 0);
  cpu16::SetDisasmError(1002);
  EXPECT_EQ(cpu16::GetDisasmError(), 1002);
}

// In the rows below, kind 0 marks code, 1 a byte and 2 a word. Address and kind count only when
// valid is true.
struct HintCase {
  std::vector<uint8_t> bytes;
  bool valid;
  uint32_t address;
  uint8_t kind;
};

TEST_F(DisasmFixture, OperandHints) {
  // X = 0x21000, Y = 0x0FFF0, Z = 0x30000, E = 0x0010, bank 0x50000.
  cpu16::SetDisasmAddressRegisters(0x21000, 0x0FFF0, 0x30000, 0x0010, 0x50000);
  // Sums behind some rows: Y 0x0FFF0 plus 0xFFFE read as -2 gives 0x0FFEE; E,Z gives 0x30000 +
  // 0x0010 + 0x50000 = 0x80010; JMP $100,X gives 0x21000 + 0x100 = 0x21100, with no bank added.
  const HintCase cases[] = {
      {{0x45, 0x10}, true, 0x21010, 1},                // LDAA $10,X: byte
      {{0x85, 0x10}, true, 0x21010, 2},                // LDD: word
      {{0x17, 0x55, 0xFF, 0xFE}, true, 0x0FFEE, 1},    // signed 16-bit offset
      {{0x17, 0x75, 0x12, 0x34}, true, 0x51234, 1},    // EXT16 completed with the bank
      {{0x27, 0x65}, true, 0x80010, 1},                // E,Z: Z + E + bank
      {{0x27, 0x00, 0x00, 0x02}, true, 0x21002, 2},    // COMW: word
      {{0x4B, 0x00, 0x01, 0x00}, true, 0x21100, 0},    // JMP $100,X: code
      {{0x7A, 0x0F, 0x12, 0x34}, true, 0xF1234, 0},    // JMP $F1234
      {{0x75, 0x12}, false, 0, 0},                     // immediates give no hint
      {{0x27, 0x4C}, false, 0, 0},
      {{0x37, 0xFE, 0x10, 0x00, 0x20, 0x00}, true, 0x52000, 1},  // printed last: the destination
      {{0x30, 0xF0, 0x20, 0x00}, true, 0x52000, 1},    // MOVB offset form: the EXT16 word
      {{0x4F, 0x02}, true, 0x21002, 2},                // CPS: word (last letter S)
  };
  for (const HintCase& c : cases) {
    // This Dis call does more than label failures: it is the disassembly that produces the hint
    // read below. Without it each case would see the hint of an earlier one.
    SCOPED_TRACE(Dis(0x1000, c.bytes));
    uint32_t address = 0;
    // 99 is no valid kind, so a call that reports success without filling its outputs fails the
    // comparison.
    uint8_t kind = 99;
    EXPECT_EQ(cpu16::GetOperandHint(address, kind), c.valid);
    if (c.valid) {
      EXPECT_EQ(address, c.address);
      EXPECT_EQ(kind, c.kind);
    }
  }
  // The last case left a valid hint behind, so a false result here shows that clearing works.
  // SetOperandHint then stores one without any disassembly.
  cpu16::ClearOperandHint();
  uint32_t a;
  uint8_t k;
  EXPECT_FALSE(cpu16::GetOperandHint(a, k));
  cpu16::SetOperandHint(0x1234, 2);
  EXPECT_TRUE(cpu16::GetOperandHint(a, k));
  EXPECT_EQ(a, 0x1234u);
  EXPECT_EQ(k, 2);
}

struct PredictCase {
  std::vector<uint8_t> bytes;
  uint16_t ccr;
  bool taken;
};

// Each row carries a displacement of 0x10 and sits at 0x1000, so a taken branch always hints at
// 0x1000 + 6 + 0x10 = 0x1016, whether the displacement is 8 or 16 bits wide.
TEST_F(DisasmFixture, BranchPredictionFromTheCcrCopy) {
  constexpr uint16_t C = 0x0100, V = 0x0200, Z = 0x0400, N = 0x0800, EV = 0x1000, MV = 0x4000;
  // The signed conditions compare two flags: 0xBC is taken with N and V both set, since they
  // agree, but not with N alone. The bit branches in the last row test memory, not the CCR, and
  // are expected to hint at their target.
  const PredictCase cases[] = {
      {{0xB0, 0x10}, 0, true},        {{0xB1, 0x10}, 0xFFFF, false},
      {{0xB2, 0x10}, 0, true},        {{0xB2, 0x10}, Z, false},
      {{0xB3, 0x10}, C, true},        {{0xB3, 0x10}, 0, false},
      {{0xB4, 0x10}, 0, true},        {{0xB4, 0x10}, C, false},
      {{0xB5, 0x10}, C, true},        {{0xB6, 0x10}, Z, false},
      {{0xB7, 0x10}, Z, true},        {{0xB8, 0x10}, V, false},
      {{0xB9, 0x10}, V, true},        {{0xBA, 0x10}, N, false},
      {{0xBB, 0x10}, N, true},        {{0xBC, 0x10}, N | V, true},
      {{0xBC, 0x10}, N, false},       {{0xBD, 0x10}, V, true},
      {{0xBE, 0x10}, 0, true},        {{0xBE, 0x10}, Z, false},
      {{0xBF, 0x10}, N, true},        {{0xBF, 0x10}, 0, false},
      {{0x37, 0x90, 0, 0x10}, MV, true}, {{0x37, 0x90, 0, 0x10}, 0, false},
      {{0x37, 0x91, 0, 0x10}, EV, true}, {{0x37, 0x91, 0, 0x10}, 0, false},
      {{0x37, 0x81, 0, 0x10}, 0, false}, {{0x37, 0x86, 0, 0x10}, Z, false},
      {{0x36, 0x10}, 0, true},        {{0x27, 0xF9, 0, 0x10}, 0xFFFF, true},
      {{0xCB, 0x01, 0x10, 0x10}, 0, true}, {{0x0A, 0x01, 0, 0x10, 0, 0x10}, 0, true},
  };
  for (const PredictCase& c : cases) {
    // The flags go in before Dis runs inside the trace text, so the prediction is made from this
    // row's CCR.
    cpu16::SetDisasmFlags(c.ccr);
    SCOPED_TRACE(Dis(0x1000, c.bytes) + " ccr " + std::to_string(c.ccr));
    uint32_t address = 0;
    uint8_t kind = 99;
    // A branch that is not taken still gives a hint: kind 1 with address 0xFFFFFFFF, which lies
    // outside the 20-bit space and cannot be mistaken for a target.
    ASSERT_TRUE(cpu16::GetOperandHint(address, kind));
    if (c.taken) {
      EXPECT_EQ(kind, 0);
      EXPECT_EQ(address, 0x1016u);
    } else {
      EXPECT_EQ(kind, 1);
      EXPECT_EQ(address, 0xFFFFFFFFu);
    }
  }
}

// This relies on the fixture's ResetDisasm to bring back the starting CCR, because other tests
// change the copy.
TEST_F(DisasmFixture, InitialCcrCopyHasCarrySet) {
  // CCR starts at 0x0100: BCS is taken, BCC is not.
  Dis(0x1000, {0xB5, 0x10});
  uint32_t a;
  uint8_t k;
  ASSERT_TRUE(cpu16::GetOperandHint(a, k));
  EXPECT_EQ(k, 0);
  Dis(0x1000, {0xB4, 0x10});
  ASSERT_TRUE(cpu16::GetOperandHint(a, k));
  EXPECT_EQ(k, 1);
}

// Names from the hooks: a small map of labels and data names.
std::map<uint32_t, std::string>& Labels() {
  // The map lives until the process ends and the fixture's resets do not touch it, so a test that
  // needs names assigns the whole map first.
  static std::map<uint32_t, std::string> m;
  return m;
}
bool FindLabel(uint32_t address, std::string& name) {
  auto it = Labels().find(address);
  // On a miss the name is left alone, and the false result makes the disassembler print the plain
  // address, as in "BRA $1016".
  if (it == Labels().end()) return false;
  name = it->second;
  return true;
}
uint32_t g_context = 0;
bool FindData(uint32_t context, uint32_t address, std::string& name) {
  // Recorded before the lookup, so the context is kept even when no name is found.
  g_context = context;
  return FindLabel(address, name);
}

// How a name appears depends on the operand. Branches print the name with the address in
// parentheses, extended operands print the name alone, and indexed operands keep their text and
// add the name in parentheses.
TEST_F(DisasmFixture, NamesReplaceOrFollowAddresses) {
  Labels() = {{0x01026, "loop"}, {0xF1234, "main"}, {0x00010, "count"}, {0x21100, "table"},
              {0x01234, "flags"}, {0x02000, "dest"}};
  cpu16::SymbolHooks hooks;
  hooks.findNameForAddress = FindLabel;
  hooks.findSymbolName = FindData;
  cpu16::SetSymbolHooks(hooks);
  // Z = 0x0000C makes $04,Z point at 0x00010 (count), and X = 0x21000 makes $100,X point at
  // 0x21100 (table). E,Z comes to 0x0000C, which has no name in the map.
  cpu16::SetDisasmAddressRegisters(0x21000, 0, 0x0000C, 0, 0);
  struct Row {
    uint32_t at;
    std::vector<uint8_t> bytes;
    const char* text;
  } rows[] = {
      {0x1000, {0xB0, 0x20}, "BRA loop (1026)"},
      {0x1000, {0xB0, 0x10}, "BRA $1016"},
      {0x1000, {0x7A, 0x0F, 0x12, 0x34}, "JMP main"},
      {0x1000, {0x4B, 0x00, 0x01, 0x00}, "JMP $100,X (table)"},
      {0x1000, {0x17, 0x75, 0x00, 0x10}, "LDAA count"},
      {0x1000, {0x65, 0x04}, "LDAA $04,Z, (count)"},
      {0x1000, {0x27, 0x65}, "LDAA E,Z"},
      {0x1000, {0x17, 0x65, 0x00, 0x04}, "LDAA $0004,Z, (count)"},
      // Operands after a named one stay separated by their comma.
      {0x1000, {0xEB, 0x01, 0x04, 0x20}, "BRCLR $04,Z, (count),$01,loop (1026)"},
      {0x1000, {0x38, 0x80, 0x12, 0x34}, "BCLR flags,$80"},
      {0x1000, {0x37, 0xFE, 0x00, 0x10, 0x20, 0x00}, "MOVB count,dest"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Dis(r.at, r.bytes), r.text);
  }
  // The rows above all ran at 0x1000, so a different address shows that the context was passed
  // anew.
  Dis(0x3456, {0x65, 0x04});
  EXPECT_EQ(g_context, 0x3456u);  // data names are looked up as seen from the instruction
}

// Each known name returns its own value, so swapped registers show up in the checks. Any other
// name returns 0xFFFFFFFF.
uint32_t FakeRegister(const char* name) {
  const std::string n = name;
  if (n == "CCR") return 0x0400;
  if (n == "X") return 0x12345;
  if (n == "Y") return 0x00100;
  if (n == "Z") return 0xF0000;
  if (n == "E") return 0x0002;
  if (n == "K") return 0x3000;
  return 0xFFFFFFFFu;
}

TEST_F(DisasmFixture, RefreshReadsRegistersThroughTheHook) {
  cpu16::RefreshDisasmRegisters();  // no hook: nothing changes
  EXPECT_EQ(cpu16::GetDisasmState().x, 0u);
  cpu16::SetFindNameForAddressHook(FindLabel);
  cpu16::SetGetRegisterHook(FakeRegister);
  EXPECT_EQ(cpu16::GetSymbolHooks().findNameForAddress, &FindLabel);  // the other hook stays
  // Address registers and flags are refreshed by separate calls, and the checks below need both.
  cpu16::RefreshDisasmRegisters();
  cpu16::RefreshDisasmFlags();
  const cpu16::DisasmState& s = cpu16::GetDisasmState();
  EXPECT_EQ(s.x, 0x12345u);
  EXPECT_EQ(s.y, 0x00100u);
  EXPECT_EQ(s.z, 0xF0000u);
  EXPECT_EQ(s.e, 0x0002u);
  // The bank comes from K moved up four bits: 0x3000 becomes 0x30000.
  EXPECT_EQ(s.bank, 0x30000u);
  EXPECT_EQ(s.ccr, 0x0400);
}

TEST_F(DisasmFixture, ReaderCallbackAndConstants) {
  // Static storage lets the lambda below use the array without a capture.
  static const uint8_t memory[] = {0x37, 0xB5, 0x12, 0x34};
  auto reader = [](void*, uint32_t address, uint8_t* out, size_t n) -> size_t {
    size_t k = 0;
    // The reader stops at the end of the array and returns how many bytes it delivered, which may
    // be fewer than requested. From address 0 it has four to give, from address 4 none, and the
    // second call is then refused.
    while (k < n && address + k < sizeof memory) {
      out[k] = memory[address + k];
      ++k;
    }
    return k;
  };
  uint32_t address = 0;
  std::string text;
  EXPECT_EQ(cpu16::DisassembleAt(address, reader, nullptr, text), 4);
  EXPECT_EQ(text, "LDD #$1234");
  EXPECT_EQ(address, 4u);
  EXPECT_EQ(cpu16::DisassembleAt(address, reader, nullptr, text), 0);  // nothing left
  // Checked while compiling, so these functions must stay constexpr.
  static_assert(cpu16::AddressDigits() == 5 && cpu16::MemAddressDigits() == 6 &&
                cpu16::RegAddressDigits() == 5 && cpu16::MaxInstructionBytes() == 6 &&
                cpu16::MinInstructionStep() == 2);
}

}  // namespace
