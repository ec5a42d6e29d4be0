// Frames read from target memory on the simulated board: the caller's frame pointer and
// return address at the function's offsets, the 8192-byte plausibility window, the
// call-stack list, and run control's run back to the caller on a real call.
#include "platform/controls.h"
#include "platform/window.h"
#include "symbols/frames.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"
#include "tests/run/run_fixture.h"

namespace symtest {
namespace {

class FramesTest : public runtest::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    symbols::ResetElementStore();
    symbols::ResetSymbolDatabase();
    symbols::InstallSymbolDatabase();
    symbols::SetStackRegisterName("Z");
    const symbols::ElementHandle m = symbols::CreateModule("prog");
    main = Function(m, "main", 0x500, 0x53F);
    sub = Function(m, "  sub", 0x540, 0x57F);
    symbols::CreateSymbol(sub, "a", symbols::kKindParam);
    symbols::CreateSymbol(sub, "local", symbols::kKindLocal);
    symbols::CreateSymbol(sub, "b", symbols::kKindParam);
    target::SetRegister("Z", 0x7000, 0, 0);
  }
  void TearDown() override {
    symbols::ResetSymbolDatabase();
    RunTest::TearDown();
  }
  symbols::ElementHandle Function(symbols::ElementHandle m, const char* name, uint32_t start, uint32_t end) {
    const symbols::ElementHandle f = symbols::CreateFunction(m, name);
    symbols::SetFunctionStart(f, start);
    symbols::SetFunctionEnd(f, end);
    symbols::SetFunctionOldFpOffset(f, 0);
    symbols::SetFunctionReturnOffset(f, 4);
    return f;
  }
  void PutLong(uint32_t address, uint32_t v) {
    PutRam(address, {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v)});
  }
  symbols::ElementHandle main = 0, sub = 0;
};

TEST_F(FramesTest, CallerReturnAddressNeedsAPlausibleCallerFrame) {
  const struct {
    uint32_t savedFp;
    uint32_t ret;
    int ok;
  } cases[] = {
      {0x00007100, 0xFF000510, 1},  // masked to 20 bits
      {0x00009000, 0x00000510, 1},  // exactly 8192 away
      {0x00009002, 0x00000510, 0},  // beyond
      {0x00007100, 0x00000000, 0},  // no return address
      {0x00006000, 0x00000510, 0},  // below the frame: the next page, far away
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.savedFp);
    PutLong(0x7000, c.savedFp);
    PutLong(0x7004, c.ret);
    uint32_t result = 0;
    EXPECT_EQ(symbols::GetCallerReturnAddress(0x550, &result), c.ok);
    if (c.ok) {
      EXPECT_EQ(result, c.ret & 0xFFFFFu);
    }
  }
  EXPECT_EQ(symbols::GetFrame(sub, 0x7000), 0x16000u);
  uint32_t result = 0;
  EXPECT_EQ(symbols::GetCallerReturnAddress(0x900, &result), 0);  // no function there
}

TEST_F(FramesTest, GoToReturnAddressRunsBackToTheCaller) {
  // main calls sub, which keeps the caller's Z below the stacked return and points Z at its
  // frame: old frame pointer at offset 0 (its low word), return address at offset 4. The
  // call is followed by a 4-byte instruction, so a breakpoint 2 bytes off would sit in its
  // operand.
  uint32_t a = 0x500;
  for (const char* line : {"JSR $540", "LDD #$1234", "NOP", "BRA $50A"}) a = Asm(a, line);
  a = 0x540;
  for (const char* line : {"PSHM Z", "TSZ", "AIZ #-2", "NOP", "NOP", "PULM Z", "RTS"}) a = Asm(a, line);
  SetPc(0x500);
  target::SetRegister("Z", 0x7FFE, 0, 0);  // main's own frame, above sub's
  ASSERT_EQ(run::GoToAddress(1, 0x548), 0);
  Run(300);
  ASSERT_EQ(Pc(), 0x548u);
  uint32_t ret = 0;
  ASSERT_EQ(symbols::GetCallerReturnAddress(Pc(), &ret), 1);
  EXPECT_EQ(ret, 0x506u);  // what the call stacked: the address after it + 2
  Boxes();

  run::GoToReturnAddress();
  Run(300);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(run::GetEmulatorState(), run::kStateReady);
  EXPECT_EQ(Pc(), 0x504u);  // on the instruction after the call, not yet run
  EXPECT_EQ(Word(0x506), 0x1234);
  EXPECT_FALSE(run::RunControl().gotoPending);
  EXPECT_FALSE(run::Breakpoints().flags & run::kBpTempPlanted);
  EXPECT_EQ(target::GetPlantedOpcodeCount(), 0);
  for (uint32_t w = 0x500; w < 0x550; w += 2) EXPECT_NE(Word(w), 0x37A6) << std::hex << w;
}

TEST_F(FramesTest, CallStackListsFunctionsUpToMainWithTheirParameters) {
  PutLong(0x7000, 0x00007100);
  PutLong(0x7004, 0x00000510);
  platform::HWND list = platform::CreateWindow("LISTBOX", "", platform::WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_NE(list, 0u);
  symbols::ListCallStack(list, 0x550);
  ASSERT_EQ(platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0), 2);
  char text[300];
  platform::SendMessage(list, platform::LB_GETTEXT, 0, reinterpret_cast<platform::LPARAM>(text));
  EXPECT_STREQ(text, "sub(..,..)");
  EXPECT_EQ(static_cast<symbols::ElementHandle>(platform::SendMessage(list, platform::LB_GETITEMDATA, 0, 0)), sub);
  platform::SendMessage(list, platform::LB_GETTEXT, 1, reinterpret_cast<platform::LPARAM>(text));
  EXPECT_STREQ(text, "main()");
}

// The stacked value is the address after the call + 2: for a call that is the caller's last
// instruction it lies past the caller's end, in the function placed after it.
TEST_F(FramesTest, CallStackFindsACallerWhoseLastInstructionIsTheCall) {
  PutLong(0x7000, 0x00007100);
  PutLong(0x7004, 0x00000540);  // JSR at 0x53A..0x53D, main's last instruction
  platform::HWND list = platform::CreateWindow("LISTBOX", "", platform::WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
  ASSERT_NE(list, 0u);
  symbols::ListCallStack(list, 0x550);
  ASSERT_EQ(platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0), 2);
  char text[300];
  platform::SendMessage(list, platform::LB_GETTEXT, 1, reinterpret_cast<platform::LPARAM>(text));
  EXPECT_STREQ(text, "main()");
  EXPECT_EQ(static_cast<symbols::ElementHandle>(platform::SendMessage(list, platform::LB_GETITEMDATA, 1, 0)), main);
}

}  // namespace
}  // namespace symtest
