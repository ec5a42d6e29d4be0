// Bytes and text that must stand for each other in both directions (pairs_golden.txt):
// the one-byte immediates the CPU sign-extends, MOVB/MOVW source first, signed
// post-increment offsets, MAC nibbles of -8, the far-target BRCLR/BRSET rows. Each row is
// disassembled, assembled and then taken round again from the assembled bytes.
#include <gtest/gtest.h>

#include "cpu16/asm.h"
#include "cpu16/disasm.h"
#include "cpu16/hooks.h"
#include "tests/cpu16/golden.h"

namespace {

std::string Spaced(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
    out += buf;
  }
  return out;
}

TEST(BytesAndText, EveryPairHoldsBothWays) {
  cpu16::ResetSymbolHooks();
  cpu16::ResetDisasm();
  cpu16::ResetAsm();
  const auto rows = cpu16test::ReadGolden("pairs_golden.txt");
  ASSERT_FALSE(rows.empty());
  for (const cpu16test::GoldenRow& row : rows) {
    SCOPED_TRACE("pairs_golden.txt:" + std::to_string(row.line) + ": " + row.input);
    const auto bytes = cpu16test::ParseBytes(row.input);
    uint32_t address = row.address;
    std::string text;
    EXPECT_EQ(cpu16::Disassemble(address, bytes.data(), bytes.size(), text),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(text, row.expected);
    std::string hex;
    EXPECT_TRUE(cpu16::Assemble(row.address, row.expected, hex)) << "error " << cpu16::GetAsmError();
    EXPECT_EQ(Spaced(cpu16::AsmHexToBytes(hex)), Spaced(bytes));
  }
}

}  // namespace
