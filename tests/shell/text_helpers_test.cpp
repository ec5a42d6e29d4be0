// The shared text helpers: hexadecimal tests and conversions, trimming, bounded copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/global_strings.h"
#include "platform/globalmem.h"
#include "shell/text_helpers.h"

namespace {

// Pins down the edge cases of the text helpers: empty input, bad digits, nothing to trim and
// buffers that are too small. The hex conversions report a bad digit through a shared last error
// instead of their return value, so the tests reset it before relying on its code.
TEST(TextHelpers, IsHexNumberCases) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"0x1A", 1}, {"1a", 1}, {"0xG1", 0}, {"0x", 0}, {"", 1},
      {"FFFF", 1}, {"12 ", 0}, {"0x0", 1}, {"x1", 0}, {"00x1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::IsHexNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextHelpers, TrimTrailingReturnsFirstRemovedCharacter) {
  char text[] = "12, \t";
  // The result is the leftmost character of the removed run, here the comma after 12, and 0 when
  // nothing was removed.
  EXPECT_EQ(shell::TrimTrailing(text), ',');
  EXPECT_STREQ(text, "12");
  char untouched[] = "12";
  EXPECT_EQ(shell::TrimTrailing(untouched), 0);
  EXPECT_STREQ(untouched, "12");
  char all[] = " \t,";
  EXPECT_EQ(shell::TrimTrailing(all), ' ');
  EXPECT_STREQ(all, "");
  std::string s = "ab\t ,";
  EXPECT_EQ(shell::TrimTrailing(s), '\t');
  EXPECT_EQ(s, "ab");
}

TEST(TextHelpers, HexConversionsSetTheLastErrorOnBadDigits) {
  shell::ResetLastError();
  EXPECT_EQ(shell::HexDigitChar(10), 'A');
  // Only the low four bits count: 0x1F becomes 0xF and so 'F'.
  EXPECT_EQ(shell::HexDigitChar(0x1F), 'F');
  EXPECT_EQ(shell::HexCharValue('f'), 15);
  EXPECT_EQ(shell::HexCharValue('g'), -1);
  EXPECT_EQ(shell::HexPairToByte("7e"), 0x7E);
  EXPECT_EQ(shell::HexQuadToWord("12aF"), 0x12AF);
  // The -1 for 'g' above left the code at 0, so the single-character conversion does not record an
  // error.
  EXPECT_EQ(shell::LastError().code, 0);
  // A bad digit counts as 0 and the rest is still used: G gives 0 and 1 gives 1, hence 0x01 with
  // code 4.
  EXPECT_EQ(shell::HexPairToByte("G1"), 0x01);
  EXPECT_EQ(shell::LastError().code, 4);
  shell::ResetLastError();
  // A short text ends the digits instead of reading past its terminator.
  EXPECT_EQ(shell::HexQuadToWord("1"), 0x1000);
  EXPECT_EQ(shell::LastError().code, 4);
}

TEST(TextHelpers, CopyLimitedCutsAndTerminates) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  shell::CopyLimited(buffer, "abcdefghij", 4);
  EXPECT_STREQ(buffer, "abc");
  // The limit of 4 includes the terminator: three characters and the zero fill indexes 0 to 3, and
  // index 4 is untouched.
  EXPECT_EQ(buffer[4], 'x');
  shell::CopyLimited(buffer, "abc", 0);
  EXPECT_STREQ(buffer, "abc");
}

TEST(TextHelpers, GlobalStringsReplaceAndCopyWithinTheBuffer) {
  platform::ResetGlobalMem();
  platform::HGLOBAL h = 0;
  ASSERT_EQ(shell::SetGlobalString(&h, "first text"), 1);
  platform::HGLOBAL first = h;
  ASSERT_EQ(shell::SetGlobalString(&h, "second"), 1);
  // Six characters of "second" plus the terminator make 7 bytes.
  EXPECT_EQ(platform::GlobalSize(h), 7u);
  EXPECT_EQ(shell::GetGlobalString(h), "second");
  char small[4];
  // The returned count leaves out the terminator, so a 4-byte buffer yields 3.
  EXPECT_EQ(shell::GetGlobalString(h, small, sizeof small), 3);
  EXPECT_STREQ(small, "sec");
  (void)first;
  platform::GlobalFree(h);
}

}  // namespace
