// Stepping by source lines on the simulated board: a small program with a hand-built line
// table and two functions, stepped from line to line, over a call, into a call, from the
// middle of a line (with planted line breakpoints), and over the last line of a function
// back into its caller. Every planted opcode must be gone when the step has stopped.
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "tests/run/run_fixture.h"

namespace symtest {
namespace {

using runtest::RunTest;

class SourceStepTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    symbols::ResetElementStore();
    symbols::ResetSymbolDatabase();
    symbols::InstallSymbolDatabase();
    // main: lines 10-14; sub: lines 20-21, line 21 ending in the RTS.
    uint32_t a = 0x500;
    const symbols::ElementHandle m = symbols::CreateModule("prog.c");
    auto line = [&](uint16_t n) { symbols::LineInstall(m, n, a); };
    line(10);
    a = Asm(a, "INCB");
    line(11);
    bsr = a;
    a = Asm(a, "BSR $540");
    line(12);
    afterCall = a;
    a = Asm(a, "INCB");
    line(13);
    a = Asm(a, "INCB");
    midLine = a;
    for (int i = 0; i < 3; ++i) a = Asm(a, "INCB");
    line(14);
    loop = a;
    a = Asm(a, "BRA $" + Hex(a));
    mainEnd = a - 1;
    a = 0x540;
    line(20);
    a = Asm(a, "INCB");
    line(21);
    a = Asm(a, "INCB");
    subMid = a;
    a = Asm(a, "INCB");
    a = Asm(a, "RTS");
    subEnd = a - 1;
    symbols::ElementHandle f = symbols::CreateFunction(m, "main");
    symbols::SetFunctionStart(f, 0x500);
    symbols::SetFunctionEnd(f, mainEnd);
    f = symbols::CreateFunction(m, "sub");
    symbols::SetFunctionStart(f, 0x540);
    symbols::SetFunctionEnd(f, subEnd);
    symbols::FinishLoad();
    for (uint32_t x = 0x500; x < 0x560; x += 2) original.push_back(Word(x));
    run::SetSourceMode(1);
    Boxes();
  }
  void TearDown() override {
    symbols::ResetSymbolDatabase();
    RunTest::TearDown();
  }

  uint32_t Asm(uint32_t address, const std::string& text) { return RunTest::Asm(address, text.c_str()); }
  static std::string Hex(uint32_t v) {
    char t[16];
    std::snprintf(t, sizeof t, "%X", static_cast<unsigned>(v));
    return t;
  }
  void ExpectCodeIntact() {
    for (uint32_t x = 0x500, i = 0; x < 0x560; x += 2, ++i) EXPECT_EQ(Word(x), original[i]) << std::hex << x;
    EXPECT_EQ(target::GetPlantedOpcodeCount(), 0);
    EXPECT_EQ(run::SourceStepBusy(), 0);
  }
  void Over() {
    run::StepOver(0);
    Run(2000);
  }

  uint32_t bsr = 0, afterCall = 0, midLine = 0, loop = 0, mainEnd = 0, subMid = 0, subEnd = 0;
  std::vector<uint16_t> original;
};

TEST_F(SourceStepTest, StepsFromLineToLineAndOverACall) {
  SetPc(0x500);
  Over();
  EXPECT_EQ(Pc(), bsr);
  const uint8_t b = B();
  Over();  // the BSR line: sub runs whole
  EXPECT_EQ(Pc(), afterCall);
  EXPECT_EQ(static_cast<uint8_t>(B() - b), 3);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  ExpectCodeIntact();
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SourceStepTest, StepIntoACallStopsOnTheCalleesFirstLine) {
  SetPc(bsr);
  run::StepInto(0, 1);
  Run(2000);
  EXPECT_EQ(Pc(), 0x540u);
  ExpectCodeIntact();
}

TEST_F(SourceStepTest, FromTheMiddleOfALineRunsToTheNextLineStart) {
  SetPc(midLine);
  const uint8_t b = B();
  Over();
  // Three instructions ran up to the breakpoint on the next line start.
  EXPECT_EQ(Pc(), loop);
  EXPECT_EQ(static_cast<uint8_t>(B() - b), 3);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  ExpectCodeIntact();
}

TEST_F(SourceStepTest, OverTheLastLineStopsOnTheCallersNextLine) {
  // Enter sub through the call so the return address is on the stack.
  SetPc(bsr);
  run::StepInto(0, 1);
  Run(2000);
  ASSERT_EQ(Pc(), 0x540u);
  Over();
  ASSERT_EQ(Pc(), 0x542u);
  SetPc(subMid);  // the middle of line 21, whose end is the RTS
  const uint8_t b = B();
  Over();
  EXPECT_EQ(static_cast<uint8_t>(B() - b), 1);
  EXPECT_EQ(Pc(), afterCall);
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  ExpectCodeIntact();
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SourceStepTest, PlantingWithThePcOnALineStartChangesNoMemory) {
  uint32_t s = 0, e = 0;
  EXPECT_EQ(symbols::PlantLineBreaks(symbols::GetFirstModule(), 0x500, mainEnd, &s, &e, bsr), 1);
  ExpectCodeIntact();
  EXPECT_EQ(symbols::PlantLineBreaks(symbols::GetFirstModule(), 0x500, mainEnd, &s, &e, midLine), 2);
  EXPECT_EQ(s, midLine - 2);
  EXPECT_EQ(e, loop);
  EXPECT_EQ(Word(0x500), target::kBreakOpcode);
  EXPECT_EQ(Word(0x540), original[0x20]);  // outside the range
  EXPECT_EQ(symbols::RemoveLineBreaks(symbols::GetFirstModule(), 0x500, mainEnd, loop + 2), 1);
  ExpectCodeIntact();
}

TEST_F(SourceStepTest, FunctionEntryBreakpointRoundTrip) {
  const symbols::ElementHandle sub = symbols::FindFunctionByName("sub");
  ASSERT_EQ(symbols::PlantFunctionBreak(sub), 1);
  EXPECT_EQ(Word(0x540), target::kBreakOpcode);
  symbols::RemoveFunctionBreak(sub, 0);
  EXPECT_EQ(symbols::GetFunctionBreakOpcode(sub), target::kBreakOpcode);
  ExpectCodeIntact();
}

}  // namespace
}  // namespace symtest
