// Assembler behaviour: golden rows of text and bytes, entry choice and error codes, the
// expression evaluator, line splitting and the error texts.
#include <gtest/gtest.h>

#include <map>

#include "cpu16/asm.h"
#include "cpu16/asm_errors.h"
#include "cpu16/asm_expr.h"
#include "cpu16/hooks.h"
#include "tests/cpu16/golden.h"

namespace {

using cpu16test::GoldenRow;

// The assembler is called through free functions that share an error code, a location and the
// symbol hooks, so each test starts from a reset of both sides. The code read by GetAsmError is
// that of the latest call, so a test has to read it before it assembles or evaluates again.
struct AsmFixture : ::testing::Test {
  void SetUp() override {
    cpu16::ResetAsm();
    cpu16::ResetSymbolHooks();
  }
  // The hooks are reset again here so that a lookup function installed by one test does not stay
  // in place for tests outside this fixture.
  void TearDown() override { cpu16::ResetSymbolHooks(); }
};

// Puts a blank between bytes so that assembler output can be compared with the golden text:
// "373C0080" becomes "37 3C 00 80". An empty string stays empty, and an odd last digit would stand
// alone.
std::string Spaced(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (!out.empty()) out += ' ';
    out += hex.substr(i, 2);
  }
  return out;
}

TEST_F(AsmFixture, GoldenRows) {
  const auto rows = cpu16test::ReadGolden("asm_golden.txt");
  // Without a lower bound on the rows, a missing or cut-off golden file would let the loop below
  // pass with little or nothing checked.
  ASSERT_GT(rows.size(), 150u);
  for (const GoldenRow& row : rows) {
    SCOPED_TRACE("asm_golden.txt:" + std::to_string(row.line) + ": " + row.input);
    // The preset text shows that a refused line empties the output string rather than leaving the
    // caller's old contents in it.
    std::string hex = "unchanged";
    const bool ok = cpu16::Assemble(row.address, row.input, hex);
    if (row.isError) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(hex, "");
      // In an error row the expected column holds the decimal error code instead of bytes.
      EXPECT_EQ(cpu16::GetAsmError(), std::stoi(row.expected));
    } else {
      EXPECT_TRUE(ok) << "error " << cpu16::GetAsmError();
      EXPECT_EQ(Spaced(hex), row.expected);
      EXPECT_EQ(cpu16::GetAsmError(), 0);
    }
  }
}

// A blank line returns false with code 0, so a caller must go by the return value; a zero code
// alone does not mean that bytes were produced.
TEST_F(AsmFixture, EmptyLineFailsWithoutACode) {
  std::string hex;
  EXPECT_FALSE(cpu16::Assemble(0, "", hex));
  EXPECT_EQ(cpu16::GetAsmError(), 0);
  EXPECT_FALSE(cpu16::Assemble(0, "  \t ", hex));
  EXPECT_EQ(cpu16::GetAsmError(), 0);
}

TEST_F(AsmFixture, FirstErrorOfALineIsKept) {
  std::string hex;
  // The byte entry of AIS refuses first (70 above 0xFFFF), the word entry likewise.
  EXPECT_FALSE(cpu16::Assemble(0, "AIS #$123456", hex));
  EXPECT_EQ(cpu16::GetAsmError(), 70);
  EXPECT_FALSE(cpu16::Assemble(0, "LDX #$10000", hex));
  EXPECT_EQ(cpu16::GetAsmError(), 502);  // from the first entry, not 70 from the second
  // ADDD's word entry refuses what no word holds (71); its byte entry refuses it too.
  EXPECT_FALSE(cpu16::Assemble(0, "ADDD #-&65536", hex));
  // The & prefix marks a decimal number, so the operand is -0x10000, which does not fit 16 bits
  // even as a negative value.
  EXPECT_EQ(cpu16::GetAsmError(), 71);
  // AIX #$80 does not fit the sign-extended byte (45 there) and is taken by the word entry.
  EXPECT_TRUE(cpu16::Assemble(0, "AIX #$80", hex));
  EXPECT_EQ(hex, "373C0080");
  EXPECT_EQ(cpu16::GetAsmError(), 0);
  // An expression error inside the operand is the line's error.
  EXPECT_FALSE(cpu16::Assemble(0, "LDAA $1G,X", hex));
  EXPECT_EQ(cpu16::GetAsmError(), 1);
  // A success clears the code of the failed first entry.
  EXPECT_TRUE(cpu16::Assemble(0, "AIX #$1234", hex));
  EXPECT_EQ(hex, "373C1234");
  EXPECT_EQ(cpu16::GetAsmError(), 0);
}

// The first blank ends the mnemonic, even before a sign, as in "LDD -2,X". After that a comma or
// blank separates operands, except inside parentheses or quotes, and a blank beside an operator
// stays in the operand: "$10 +2" is one operand, "$10  x" is two. Empty operands are dropped, so
// "D,,X," gives D and X, and letter case is kept.
TEST_F(AsmFixture, LineSplitting) {
  struct Case {
    const char* line;
    const char* mnemonic;
    std::vector<std::string> ops;
  } cases[] = {
      {"LDAA $10,X", "LDAA", {"$10", "X"}},
      {"  ldaa\t$10  x  ", "ldaa", {"$10", "x"}},
      {"LDD -2,X", "LDD", {"-2", "X"}},
      {"LDAA $10 + 2 ,X", "LDAA", {"$10 + 2", "X"}},
      {"LDAA $10 +2", "LDAA", {"$10 +2"}},
      {"LDAA ($10, 2),X", "LDAA", {"($10, 2)", "X"}},
      {"LDAA ($10 2) X", "LDAA", {"($10 2)", "X"}},
      {"MAC -7, 7", "MAC", {"-7", "7"}},
      {"LDAB #' '", "LDAB", {"#' '"}},
      {"LDAB #',',X", "LDAB", {"#','", "X"}},
      {"NOP", "NOP", {}},
      {"PSHM D,,X,", "PSHM", {"D", "X"}},
  };
  for (const Case& c : cases) {
    std::string m;
    std::vector<std::string> ops;
    ASSERT_TRUE(cpu16::SplitAsmLine(c.line, m, ops)) << c.line;
    EXPECT_EQ(m, c.mnemonic) << c.line;
    EXPECT_EQ(ops, c.ops) << c.line;
  }
  std::string m;
  std::vector<std::string> ops;
  EXPECT_FALSE(cpu16::SplitAsmLine(" ", m, ops));
}

struct ExprCase {
  const char* text;
  int error;       // 0 = valid
  uint32_t value;  // when valid
};

// Results are 32-bit patterns: $FFFFFFFF+1 wraps to 0, and $123456789 keeps its low eight digits.
// Division is signed and truncates toward zero, so -7/2 gives -3. The quotient of $80000000/-1
// does not fit, and it is refused with 5 just as a division by zero is. The characters %, & and *
// are operators after an operand, but a radix prefix or the location where an operand is expected.
TEST_F(AsmFixture, Expressions) {
  // This is the value a lone * stands for. In "**2" the first star is the location and the second
  // multiplies: 0x1006 * 2 = 0x200C.
  const uint32_t star = 0x1006;
  const ExprCase cases[] = {
      {"%1010+&10", 0, 20},
      {"'A'", 0, 65},
      {"$10*(2+1)", 0, 48},
      {"10", 0, 0x10},  // hexadecimal by default
      {"ff", 0, 0xFF},
      {"@17", 0, 15},
      {"&255", 0, 255},
      {"-1", 0, 0xFFFFFFFFu},
      {"~0", 0, 0xFFFFFFFFu},
      {"!0", 0, 1},
      {"!5", 0, 0},
      {"+5", 0, 5},
      {"--5", 0, 5},
      {"7/2", 0, 3},
      {"-7/2", 0, static_cast<uint32_t>(-3)},
      {"7%3", 0, 1},
      {"&7-&10", 0, static_cast<uint32_t>(-3)},
      {"1+2*3", 0, 7},
      {"(1+2)*3", 0, 9},
      {"8-4-2", 0, 2},
      {"$F0&$3C", 0, 0x30},
      {"$F0|$0F", 0, 0xFF},
      {"$FF^$0F", 0, 0xF0},
      {"1|2&3", 0, 3},        // one level, left to right
      {"1+2&6", 0, 2},        // + binds tighter than &
      {"'\\n'", 0, 10},
      {"'\\t'", 0, 9},
      {"'\\a'", 0, 7},
      {"'\\b'", 0, 8},
      {"'\\r'", 0, 13},
      {"'\\\\'", 0, 92},
      {"'\\''", 0, 39},
      {"' '", 0, 32},
      {"','", 0, 44},
      {"*", 0, 0x1006},
      {"*+2", 0, 0x1008},
      {"**2", 0, 0x200C},
      {"10,X", 0, 0x10},      // ends at a comma
      {" 1 + 2 ", 0, 3},
      {"$FFFFFFFF+1", 0, 0},
      {"$123456789", 0, 0x23456789},
      {"G", 1, 0},
      {"1G", 1, 0},
      {"$1G", 1, 0},
      {"'AB'", 1, 0},
      {"'A", 1, 0},
      {"'\\q'", 1, 0},
      {"%102", 2, 0},
      {"&1A", 2, 0},
      {"@8", 2, 0},
      {"$", 15, 0},
      {"%", 15, 0},
      {"$+1", 15, 0},
      {"1+", 10, 0},
      {"1*/2", 10, 0},
      {"(1+)", 10, 0},
      {"1 ~ 2", 30, 0},
      {"1 ! 2", 50, 0},
      {"1 # 2", 50, 0},
      {"1 = 2", 50, 0},
      {"1 2", 7, 0},
      {"1 (2)", 7, 0},
      {"(1", 5, 0},
      {"1)", 5, 0},
      {"(1,2)", 5, 0},
      {"", 199, 0},
      {"   ", 199, 0},
      {",", 199, 0},
      {"()", 199, 0},
      {"-", 199, 0},
      {"1/0", 5, 0},
      {"1%0", 5, 0},
      {"$80000000/-1", 5, 0},
      {"$80000000%-1", 5, 0},
      {"$80000000/1", 0, 0x80000000u},
  };
  for (const ExprCase& c : cases) {
    // A recognisable preset value makes it visible if a failed evaluation writes to its result;
    // the check in the error branch relies on it.
    uint32_t v = 0xDEADBEEF;
    const int err = cpu16::EvaluateAsmExpression(c.text, star, v);
    EXPECT_EQ(err, c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, 0xDEADBEEFu) << c.text;
    }
  }
}

// The return values of the two evaluators are opposite: EvaluateAsmExpression returns the error
// code, so 0 is success, while EvalAsmExpression returns 1 for success and 0 for failure and
// leaves the code to GetAsmError. A later success sets that code back to 0.
TEST_F(AsmFixture, PublicEvaluatorRecordsItsError) {
  uint32_t v = 0;
  cpu16::SetAsmLocation(0x2000);
  EXPECT_EQ(cpu16::EvalAsmExpression("*", v), 1);
  // The star is the set location plus 6: 0x2000 + 6 = 0x2006.
  EXPECT_EQ(v, 0x2006u);
  EXPECT_EQ(cpu16::EvalAsmExpression("1/0", v), 0);
  EXPECT_EQ(cpu16::GetAsmError(), 5);
  EXPECT_EQ(cpu16::EvalAsmExpression("2", v), 1);
  EXPECT_EQ(cpu16::GetAsmError(), 0);
}

// Lookup has no parameter for a table, so it and the test share this one. It is built on first use
// and keeps its contents until it is assigned again.
std::map<std::string, uint32_t>& Names() {
  static std::map<std::string, uint32_t> m;
  return m;
}
// Returning false leaves value untouched and tells the evaluator that the name is unknown, upon
// which it tries the text as a hexadecimal number.
bool Lookup(const std::string& name, uint32_t& value) {
  auto it = Names().find(name);
  if (it == Names().end()) return false;
  value = it->second;
  return true;
}

// The same text can change meaning once a hook is installed: AB is a valid hexadecimal number, yet
// the table's 0x4242 is taken. A symbol that looks like a hexadecimal number therefore hides that
// number.
TEST_F(AsmFixture, NamesThroughTheLookupHook) {
  Names() = {{"count", 0x10}, {"loop", 0x1026}, {"AB", 0x4242}};
  uint32_t v = 0;
  EXPECT_EQ(cpu16::EvaluateAsmExpression("count+1", 0, v), 1);  // no hook yet: not hex
  cpu16::SymbolHooks hooks;
  hooks.lookupName = Lookup;
  cpu16::SetSymbolHooks(hooks);
  EXPECT_EQ(cpu16::EvaluateAsmExpression("count+1", 0, v), 0);
  EXPECT_EQ(v, 0x11u);
  EXPECT_EQ(cpu16::EvaluateAsmExpression("AB", 0, v), 0);  // a name wins over hex
  EXPECT_EQ(v, 0x4242u);
  EXPECT_EQ(cpu16::EvaluateAsmExpression("ABC", 0, v), 0);  // unknown: hexadecimal
  EXPECT_EQ(v, 0xABCu);
  EXPECT_EQ(cpu16::EvaluateAsmExpression("nosuch", 0, v), 1);
  std::string hex;
  ASSERT_TRUE(cpu16::Assemble(0x1000, "BRCLR count,X,$01,loop", hex));
  // After the opcode CB come the mask 01, the offset 10 from count, and the branch distance 20.
  // The distance is counted from the instruction's address plus 6: 0x1026 - 0x1006 = 0x20.
  EXPECT_EQ(hex, "CB011020");
  ASSERT_TRUE(cpu16::Assemble(0x1000, "LDAA count", hex));
  // With no index register given, the value of count follows the opcode 1775 as a full word, 0010.
  EXPECT_EQ(hex, "17750010");
}

// The texts are compared letter for letter, spelling included, so a corrected word in the table
// must be changed here too. Codes 7 and 199 do come out of the expression evaluator, yet they have
// no text of their own and share the fallback with unknown and negative codes.
TEST(AsmErrorTexts, ExactTexts) {
  const std::pair<int, const char*> texts[] = {
      {1, "Invalid character in expression."},
      {2, "Invalid digit for current radix"},
      {5, "Invalid expression."},
      {10, "Need an right operand in expression."},
      {11, "Too much operands."},
      {15, "System error."},
      {19, "Incorrect number of operand."},
      {22, "Need 4 bit offset."},
      {30, "~ operator only for unary operation."},
      {33, "Must be X, Y, Z registers."},
      {34, "Need operand(s)."},
      {45, "Need a byte or 8 bit offset."},
      {46, "Invalid offset, should be X(^)."},
      {50, "Invalid operator in expression."},
      {70, "Immidiate data excceded 16 bit."},
      {71, "Negative value for immidiate data."},
      {80, "Need a word or 16 bit offset."},
      {90, "Mask value excceded 16 bit."},
      {91, "Negative value for mask data."},
      {92, "Need 8 bit mask."},
      {100, "Invalid register name."},
      {300, "Invalid instruction."},
      {502, "Invalid operand."},
      {507, "Need # for immediate data."},
      {1000, "Need more code to complete the diassembling."},
      {1001, "Invalid 20 bit extension."},
      {1002, "Invalid operand code."},
      {1003, "Invalid operator code."},
      {0, "Undetermined error."},
      {7, "Undetermined error."},
      {81, "Undetermined error."},
      {199, "Undetermined error."},
      {-1, "Undetermined error."},
  };
  for (const auto& [code, text] : texts) EXPECT_STREQ(cpu16::AsmErrorText(code), text) << code;
}

}  // namespace
