// The evaluator over the test database: arithmetic and precedence, constants, names,
// registers, selectors, assignment by mode, the error codes of the edge cases, and the
// address expression.
#include <string>

#include "expr/expr.h"
#include "target/register_model.h"
#include "tests/expr/expr_fixture.h"

namespace exprtest {
namespace {

using expr::kModeEvaluate;
using expr::kModeInteger;
using expr::kModeWatch;

// Results are compared as double because Eval hands back a double for every kind of operand, so
// integers, enumerators and addresses all share this one table.
struct ValueCase {
  const char* text;
  double value;
};

TEST_F(ExprTest, ArithmeticPrecedenceAndConstants) {
  const ValueCase cases[] = {
      {"1+2*3", 7},     {"(1+2)*3", 9},      {"7/2", 3.5},      {"7%2", 1},       {"1<<32", 0},
      {"1<<4", 16},     {"-16>>40", -1},     {"2-3-4", -5},     {"0x1F", 31},     {"010", 8},
      {"'A'", 65},      {"'\\n'", 10},       {"'\\0'", 0},      {"'\\''", 39},    {"!0", 1},
      {"~0", -1},       {"-(3)", -3},        {"1 < 2 == 1", 1}, {"3 && 0", 0},    {"0 || 2", 1},
      {"6 & 3 | 8", 10}, {"5 ^ 1", 4},       {"1.5 * 2", 3},    {"1, 2", 2},      {"i * 2 + 1", 11},
      {"x ? 1 : 2", 2}, {"(x ? 1 : 2) + 3", 5}, {"i ? x ? 7 : 8 : 9", 8}, {"pt.y", 2}, {"pp->x", 1},
      {"arr[2]", 3},    {"*arr", 1},         {"*(arr + 1)", 2}, {"s[1]", 'i'},
      {"t", 7},         {"fl.bits", 5},      {"fl.low", -2},    {"col", 1},       {"&pt", 0x2000},
      {"&arr[1]", 0x2022}, {"pp + 1", 0x2004}, {"(&i)[0]", 5},  {"#25", 0x420},   {"#24", 0x400},
      {"#main#26", 0x420}, {"f#i", 5},       {"#main#i", 5},    {"#main#f#i", 5}, {"#main#26#i", 5},
  };
  // No expression in the table assigns, so the cases share one database and their order does not
  // matter. A new case with a side effect would end that.
  for (const ValueCase& c : cases) {
    double v = 0;
    EXPECT_EQ(Eval(c.text, kModeEvaluate, &v), 0) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

// The same text can pass or fail depending on the mode: assignments and ++ give 790 in the integer
// and watch modes, though evaluate mode carries them out. The codes also fix which error is
// reported where several might fit.
TEST_F(ExprTest, ErrorCodes) {
  struct ErrorCase {
    const char* text;
    int mode;
    int code;
  };
  // arr has three elements, so both 10 and -1 fall outside it and give 931. The last case gives 9
  // because its text has 13 characters while buf holds 8 bytes; assigning a string to the integer
  // i gives the same code.
  const ErrorCase cases[] = {
      {"&&x", kModeEvaluate, 444},   {"&_D", kModeEvaluate, 13},     {"arr[10]", kModeEvaluate, 931},
      {"arr[-1]", kModeEvaluate, 931}, {"_QQ", kModeEvaluate, 35},   {"'ab'", kModeEvaluate, 112},
      {"\"ab\" + 1", kModeEvaluate, 125}, {"i / 0", kModeEvaluate, 446}, {"i % 0", kModeEvaluate, 447},
      {"a = b = 3", kModeInteger, 790}, {"a = 1", kModeWatch, 790},   {"i++", kModeWatch, 790},
      {"()", kModeEvaluate, 4},      {"(1", kModeEvaluate, 5},       {"1)", kModeEvaluate, 5},
      {"", kModeEvaluate, 199},      {"1 2", kModeEvaluate, 7},      {"1 ? 2", kModeEvaluate, 6},
      {"? 2 : 3", kModeEvaluate, 60}, {"nosuch", kModeEvaluate, 900}, {"pt.z", kModeEvaluate, 960},
      {"i.x", kModeEvaluate, 950},   {"i->x", kModeEvaluate, 952},   {"s->x", kModeEvaluate, 953},
      {"i[1]", kModeEvaluate, 929},  {"arr[1", kModeEvaluate, 930},  {"*i", kModeEvaluate, 445},
      {"3 = 4", kModeEvaluate, 115}, {"pt = 1", kModeEvaluate, 1002}, {"i = pt", kModeEvaluate, 1003},
      {"1.5 % 2", kModeEvaluate, 800}, {"pt + 1", kModeEvaluate, 551}, {"pp - pp", kModeEvaluate, 550},
      {"pt == 1", kModeEvaluate, 555}, {"1.5", kModeInteger, 1001},  {"pt", kModeInteger, 1001},
      {"i = \"x\"", kModeEvaluate, 9}, {"#0", kModeEvaluate, 902},   {"#nomod#3", kModeEvaluate, 903},
      {"#main#g#i", kModeEvaluate, 904}, {"#ab", kModeEvaluate, 905}, {"1 +", kModeEvaluate, 110},
      {"1 (", kModeEvaluate, 502},   {"1 !", kModeEvaluate, 500},    {"* / 2", kModeEvaluate, 503},
      {"5++", kModeEvaluate, 347},   {"1 $ 2", kModeEvaluate, 100},  {"buf = \"too long text\"", kModeEvaluate, 9},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(Eval(c.text, c.mode), c.code) << c.text;
}

// GetExprErrorText reports the error of the latest evaluation, so the Eval call has to come first.
// ExprErrorText looks up a number by itself and needs no evaluation.
TEST_F(ExprTest, ErrorTextsComeFromTheTable) {
  Eval("&&x", kModeEvaluate);
  char buffer[128];
  EXPECT_STREQ(expr::GetExprErrorText(buffer), "unary && not allowed after unary &&");
  // The table entry comes back with its percent sign still doubled, and the next one with its tab
  // character intact.
  EXPECT_EQ(expr::ExprErrorText(447), "divided by 0 with %% operator");
  EXPECT_EQ(expr::ExprErrorText(960), "invalid member for the RECORD, UNION type\tvariable");
  // A number without an entry gets a fallback text instead of an empty one.
  EXPECT_EQ(expr::ExprErrorText(12345), "undefined error message");
  EXPECT_EQ(expr::ExprErrorText(10), "invalid character '''");
}

// The steps build on each other: a becomes 3, then 7 after += 4, and i goes from 5 to 6 to 7.
// Moving or removing a line changes the values expected further down.
TEST_F(ExprTest, AssignmentsWriteTargetMemoryRightToLeft) {
  double v = 0;
  EXPECT_EQ(Eval("a = b = 3", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(Word(0x203C), 3);
  EXPECT_EQ(Word(0x203E), 3);
  EXPECT_EQ(Eval("a += 4", kModeEvaluate, &v), 0);
  EXPECT_EQ(Word(0x203C), 7);
  // pp points at pt, so this changes pt.y at 0x2002: 2 << 2 is 8.
  EXPECT_EQ(Eval("pp->y <<= 2", kModeEvaluate, &v), 0);
  EXPECT_EQ(Word(0x2002), 8);
  EXPECT_EQ(Eval("fl.bits = 2", kModeEvaluate, &v), 0);
  // bits is the top three bits of the word, so the value 2 (binary 010) is stored as 0100 0000,
  // which is 0x40.
  EXPECT_EQ(board->ram[0x2030], 0x40);
  EXPECT_EQ(board->ram[0x2033], 0x0E);  // the other field is kept
  EXPECT_EQ(Eval("buf = \"ok\\n\"", kModeEvaluate), 0);
  // The escape in the expression is turned into one newline character before it is stored. The
  // comparison reads buf up to the first zero byte, so stray characters after the text would show
  // up too.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&board->ram[0x2040])), "ok\n");
  // Assigning a string to a char pointer writes the characters where the pointer points, here
  // 0x2100, which held "Hi".
  EXPECT_EQ(Eval("s = \"Yo\"", kModeEvaluate), 0);
  EXPECT_EQ(board->ram[0x2100], 'Y');
  // The postfix form yields the old value 5 while memory already holds 6; the prefix form below
  // yields the new value 7.
  EXPECT_EQ(Eval("i++ + 0", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(Word(0x2010), 6);
  EXPECT_EQ(Eval("++i", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(Eval("_D = 0x1234", kModeEvaluate, &v), 0);
  EXPECT_EQ(target::GetRegister("D"), 0x1234);
  // A is the upper half of D, so writing 0x1234 to D must show up as 0x12 here.
  EXPECT_EQ(target::GetRegister("A"), 0x12);
}

TEST_F(ExprTest, RegistersReadByUnderscoreNames) {
  double v = 0;
  EXPECT_EQ(Eval("_CCR", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, target::GetRegister("CCR"));
  // The lower-case name finds the register too, so the lookup does not depend on case.
  EXPECT_EQ(Eval("_pc", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 0x400);
}

// A pointer carries no element count, so any index is read, while arr knows it has three elements.
// Element 10 of pp lies at 0x2000 + 10 * 4 = 0x2028, a gap between arr and fl, so the bytes
// written here disturb no other variable.
TEST_F(ExprTest, PointerIndexReadsBeyondWhereArrayIsRefused) {
  PutRam(0x2000 + 10 * 4, {0x00, 0x2A});
  double v = 0;
  EXPECT_EQ(Eval("pp[10].x", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(Eval("arr[10]", kModeEvaluate), 931);
}

// In watch mode a zero divisor is not an error: the result is the left operand, here 5, and it is
// formatted as usual. Evaluate mode reports 446 for the same text.
TEST_F(ExprTest, WatchDivisionByZeroKeepsTheLeftValue) {
  EXPECT_EQ(Eval("i / 0", kModeWatch), 0);
  EXPECT_EQ(std::string(watch), "int 5 (0x5)");
  EXPECT_EQ(Eval("i / 0", kModeEvaluate), 446);
}

TEST_F(ExprTest, StackLimitsAre64Entries) {
  std::string sum = "1";
  // The loop starts at 1 because the string already holds one operand, which makes exactly 64 ones
  // and the sum 64.
  for (int i = 1; i < 64; ++i) sum += "+1";
  double v = 0;
  EXPECT_EQ(Eval(sum.c_str(), kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 64);
  sum += "+1";  // 65 operands
  EXPECT_EQ(Eval(sum.c_str(), kModeEvaluate), 3);
  std::string parens(65, '(');
  // The parentheses are never closed, which would otherwise give 5. Code 3 shows that the full
  // stack is noticed before the missing parentheses.
  EXPECT_EQ(Eval((parens + "1").c_str(), kModeEvaluate), 3);
}

TEST_F(ExprTest, FirstErrorStandsAndUnusedBranchOnlyChecked) {
  // x is 0, so the assignment sits in the branch that is not taken, and it is refused all the
  // same.
  EXPECT_EQ(Eval("x ? a = 9 : 2", kModeEvaluate), 790);  // branches refuse assignment
  // The fixture's Memory() does not write a, so this relies on the simulated RAM starting out as
  // zero.
  EXPECT_EQ(Word(0x203C), 0);
  EXPECT_EQ(Eval("x ? nosuch : 2", kModeEvaluate), 900);  // the unused branch is still checked
}

TEST_F(ExprTest, LastResultAndEnumerators) {
  EXPECT_EQ(Eval("col", kModeEvaluate), 0);
  EXPECT_EQ(expr::GetLastResult().type, tColor);
  double v = 0;
  // An enumerator's name stands for its constant without any variable: green is 1, so the sum is
  // 2.
  EXPECT_EQ(Eval("green + 1", kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(Eval("i", expr::kModeCheck), 0);  // a check does not replace the last result
  EXPECT_EQ(expr::GetCheckedResult().type, tInt);
}

// The two-level typedef has a size value of 0 of its own, so its 2 bytes can only come from
// following the references down to int. The array's 6 is the whole array, not one element.
TEST_F(ExprTest, SizesOfTypes) {
  EXPECT_EQ(expr::SizeOfType(tInt), 2);
  EXPECT_EQ(expr::SizeOfType(tChar), 1);
  EXPECT_EQ(expr::SizeOfType(tPoint), 4);
  EXPECT_EQ(expr::SizeOfType(tPointPtr), 4);
  EXPECT_EQ(expr::SizeOfType(tArr), 6);
  EXPECT_EQ(expr::SizeOfType(tTypedef), 2);
  EXPECT_EQ(expr::SizeOfType(expr::kTypeUntyped), 2);
  EXPECT_EQ(expr::SizeOfType(expr::kTypeFloat), 8);
}

// These functions return 1 on success and 0 on failure, the reverse of the fixture's Eval, where 0
// means no error.
TEST_F(ExprTest, IntegerAndTextEntryPoints) {
  uint32_t v = 0;
  // A pointer is accepted as an integer here, whereas 1.5 and a struct give 1001 in the same mode.
  // Negative results keep their 32-bit pattern, so -1 arrives as 0xFFFFFFFF.
  EXPECT_EQ(expr::EvalInteger("pp", &v, kModeInteger), 1);
  EXPECT_EQ(v, 0x2000u);
  EXPECT_EQ(expr::EvalInteger("-1", &v, kModeInteger), 1);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  char out[256];
  EXPECT_EQ(expr::EvalToText("i", out, 1), 1);
  EXPECT_STREQ(out, "int 5 (0x5)");
  EXPECT_EQ(expr::EvalToText("a = 1", out, 0), 0);
}

// The preference decides which reading is tried first, so the same text "10" gives 0x10 before the
// switch and decimal 10 after it. The setting outlives the call, which is why the fixture's SetUp
// resets it for each test.
TEST_F(ExprTest, AddressExpressionsFollowTheCPreference) {
  uint32_t address = 0;
  EXPECT_EQ(expr::EvalAddress("#25", &address), 1);
  EXPECT_EQ(address, 0x420u);
  EXPECT_EQ(expr::EvalAddress("#main#24", &address), 1);
  EXPECT_EQ(address, 0x400u);
  EXPECT_EQ(expr::EvalAddress("10", &address), 1);
  EXPECT_EQ(address, 0x10u);  // assembler first: hexadecimal
  expr::SetCPreference(1);
  EXPECT_EQ(expr::EvalAddress("10", &address), 1);
  EXPECT_EQ(address, 10u);
  EXPECT_EQ(expr::EvalAddress("pp->y", &address), 1);
  // The result is the value of the expression, pt.y = 2, and not the member's address 0x2002.
  EXPECT_EQ(address, 2u);
  EXPECT_EQ(expr::EvalAddress("#0", &address), 0);
  EXPECT_EQ(expr::EvalAddress("nosuch+", &address), 0);
}

}  // namespace
}  // namespace exprtest

#include <cstring>
#include <sstream>
#include <vector>

#include "console/registry.h"
#include "console/runner.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/frame.h"
#include "target/hardware_config.h"

namespace exprtest {
namespace {

// Calls the command function directly with ready-made arguments, without the script parser. Output
// and error text are joined in that order, so a test can compare whichever one the command used.
// The check is EXPECT with an early return because ASSERT cannot be used in a function that
// returns a value.
std::string RunCommand(const std::string& name, const std::vector<std::string>& args) {
  console::RegisterAllCommands();
  const console::Command* command = console::FindCommand(name);
  EXPECT_NE(command, nullptr) << name;
  if (!command) return "";
  std::ostringstream out, err;
  console::CommandContext ctx{out, err};
  command->fn(ctx, args);
  return out.str() + err.str();
}

TEST_F(ExprTest, ConsoleCommands) {
  std::ostringstream out, err;
  // The blank inside the quotes must survive the script's splitting into words; the second eval
  // reads it back from target memory.
  EXPECT_EQ(console::RunScript("eval buf = \"a b\"\neval buf\n", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "char [8] 0x2040 (size 8) \"a b\"\nchar [8] 0x2040 (size 8) \"a b\"\n");
  // The expression arrives as five separate arguments that the command has to put back together: i
  // is 5, so a becomes 6.
  EXPECT_EQ(RunCommand("eval", {"a", "=", "i", "+", "1"}), "int 6 (0x6)\n");
  EXPECT_EQ(Word(0x203C), 6);
  EXPECT_EQ(RunCommand("eval", {"&&x"}), "[Error] unary && not allowed after unary &&\n");
  EXPECT_EQ(RunCommand("inspect", {"pt"}),
            "struct point 2000(size 4) \n 0: x\tint 1 (0x1)\n 2: y\tint 2 (0x2)\n");
  EXPECT_EQ(RunCommand("addr", {"#25"}), "420\n");
  EXPECT_EQ(RunCommand("addr", {"nosuch+"}), "invalid\n");
}

// The texts of a history block, most recent first.
std::vector<std::string> HistoryTexts(int kind) {
  std::vector<std::string> texts;
  // The block holds zero-terminated texts one after another, ended by an empty one. A zero handle,
  // meaning no list yet, gives an empty result.
  platform::HGLOBAL list = expr::HistoryList(kind);
  const char* p = list ? static_cast<const char*>(platform::GlobalLock(list)) : nullptr;
  // The step adds 1 to the length to pass the terminator; p is then at the next text or at the
  // empty one that ends the loop.
  for (; p && *p; p += std::strlen(p) + 1) texts.push_back(p);
  if (p) platform::GlobalUnlock(list);
  return texts;
}

TEST_F(ExprTest, ConsoleEvalAndInspectGoThroughTheDialogs) {
  struct Case {
    std::string script;
    std::string out;
    int status;
  };
  // 150 characters (105 in full) of which the dialog reads 128: "i" and blanks.
  const std::string cut = "eval i" + std::string(127, ' ') + "+(100" + std::string(16, ' ') + ")";
  // An over-long eval text is cut and still evaluated, while inspect refuses it with a message.
  // Errors are expected in the normal output, not in err. The last case shows that a failed
  // command does not stop the script, but still makes its status 1.
  const Case cases[] = {
      {cut, "int 5 (0x5)\n", 0},
      {"inspect i" + std::string(123, ' ') + "+0", "int \n5 (0x5)\n", 0},  // 126 characters pass
      {"inspect i" + std::string(124, ' ') + "+0", "[Error] Expression exceeds 127 characters\n", 1},
      {"eval nosuch", "[Error] invalid symbol name or invalid constant\n", 1},
      {"inspect &&x", "[Error] unary && not allowed after unary &&\n", 1},
      {"eval i / 0\neval i", "[Error] divided by 0 with / operator\nint 5 (0x5)\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::ostringstream out, err;
    EXPECT_EQ(console::RunScript(c.script, out, err), c.status) << err.str();
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(platform::ModalDialogDepth(), 0);  // closed again
    EXPECT_TRUE(platform::IsWindowEnabled(shell::Frame().frame));
  }
}

// Only expressions that evaluate are remembered, so nosuch is missing from the list, and each
// dialog keeps its own list. The script's status is 1 because of that one failure.
TEST_F(ExprTest, ConsoleEvalKeepsTheDialogsHistory) {
  std::ostringstream out, err;
  EXPECT_EQ(console::RunScript("eval i\neval a = 2\neval nosuch\ninspect pt\n", out, err), 1);
  EXPECT_EQ(HistoryTexts(expr::kHistoryEvaluate), (std::vector<std::string>{"a = 2", "i"}));
  EXPECT_EQ(HistoryTexts(expr::kHistoryInspect), (std::vector<std::string>{"pt"}));
  EXPECT_EQ(Word(0x203C), 2);
}

TEST_F(ExprTest, ConsoleEvalLeavesOtherInputAloneAndSaysWhenNoDialogOpens) {
  std::string seen;
  // Queued before the script starts, so it is already pending while eval runs its own dialog. If
  // eval let it run, the caption would be "Evaluate" and the eval would be cancelled.
  platform::headless::QueueIdleAction([&] {
    platform::HWND d = platform::ModalDialogAt(0);
    ASSERT_NE(d, 0u);
    char caption[64] = "";
    platform::GetWindowText(d, caption, sizeof caption);
    seen = caption;
    // Cancelling ends the modal dialog; without it RunScript would not get past the key command.
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  std::ostringstream out, err;
  EXPECT_EQ(console::RunScript("eval i\nkey Ctrl+I\n", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "int 5 (0x5)\n");
  EXPECT_EQ(seen, "Inspect");  // the action waited for the dialog it was meant for
  target::HardwareConfig().bgndEnabled = false;  // the frame refuses the command
  std::ostringstream out2, err2;
  EXPECT_EQ(console::RunScript("eval i\n", out2, err2), 1);
  EXPECT_EQ(err2.str(), "eval: the Evaluate dialog cannot be opened now\n");
  EXPECT_EQ(platform::ModalDialogDepth(), 0);
}

TEST_F(ExprTest, ConsoleErrorBoxIsPrintedOnceWhenTheRunEchoesBoxes) {
  std::ostringstream out, err;
  // Boxes and command output now go to the same stream, so an error reported both ways would
  // appear twice.
  platform::headless::SetEcho(&out);
  EXPECT_EQ(console::RunScript("eval &&x\n", out, err), 1);
  // The echo holds a pointer to the local stream, so it has to be cleared before the test returns.
  platform::headless::SetEcho(nullptr);
  EXPECT_EQ(out.str(), "[Error] unary && not allowed after unary &&\n");
}

}  // namespace
}  // namespace exprtest

namespace exprtest {
namespace {

TEST_F(ExprTest, ThisMembersRegisterVariablesAndSubranges) {
  uint32_t self = symbols::CreateSymbol(function, "this", symbols::kKindParam);
  // 0x2014 is where pp is stored, so this symbol reads the same pointer and the bare name y
  // resolves to pt.y.
  symbols::SetSymbolValue(self, 0x2014);  // holds &pt
  symbols::SetSymbolClass(self, symbols::kClassStatic);
  symbols::SetSymbolTypeHandle(self, tPointPtr);
  double v = 0;
  EXPECT_EQ(Eval("y", expr::kModeEvaluate, &v), 0);  // this->y
  EXPECT_EQ(v, 2);
  uint32_t reg = symbols::CreateSymbol(function, "r", symbols::kKindLocal);
  symbols::SetSymbolValue(reg, 3);
  symbols::SetSymbolClass(reg, symbols::kClassRegister);
  symbols::SetSymbolTypeHandle(reg, tInt);
  EXPECT_EQ(Eval("r + 1", expr::kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 1);  // no register holds it on this processor
  EXPECT_EQ(Eval("&r", expr::kModeEvaluate), 201);
  // The value and the extra value are the bounds here, 1 to 9, over int as the base type.
  uint32_t range = Type(130, "small", 6, 0, 1, 9, tInt);
  Var("sr", 0x2050, range);
  EXPECT_EQ(Eval("sr = 9", expr::kModeEvaluate), 0);
  EXPECT_EQ(Word(0x2050), 9);
  EXPECT_EQ(Eval("sr = 10", expr::kModeEvaluate), 33);
  // The refused assignment must leave the earlier 9 in memory, so the range is checked before
  // anything is written.
  EXPECT_EQ(Word(0x2050), 9);
}

uint32_t g_base = 0;
// Stands in for the lookup of base classes: it knows one name and returns 0 for the rest. The
// handle is kept in a global because the function receives only a type and a name, and it has to
// be set before the first evaluation.
uint32_t BaseClass(uint32_t, const char* name) { return std::string(name) == "base" ? g_base : 0; }

TEST_F(ExprTest, ScopedMemberNamesSelectTheBaseClass) {
  g_base = Type(131, "base", 8, 0, 2);
  uint32_t z = Type(132, "z", 11, 0, 2, 0, tInt);
  symbols::SetTypeMember(g_base, z);
  expr::GetCxxHooks().getBaseClass = BaseClass;
  double v = 0;
  EXPECT_EQ(Eval("pt.base::z", expr::kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 2);  // the base's member at its own offset
  // The struct's own name works as a scope although the hook returns 0 for it; a name that is
  // neither ends in 960.
  EXPECT_EQ(Eval("pt.point::x", expr::kModeEvaluate, &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(Eval("pt.other::z", expr::kModeEvaluate), 960);
}

}  // namespace
}  // namespace exprtest
