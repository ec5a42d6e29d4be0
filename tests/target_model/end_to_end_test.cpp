// The target layer as start-up and the console use it, on the simulated board with chip
// select decoding: reset into background mode, chip selects preset and verified, registers
// read, a soft reset that loads the vector, and the console commands over all of it.
#include "tests/target_model/fixture.h"

#include <sstream>

#include "console/registry.h"

namespace target_model_test {
namespace {

using namespace target;

class EndToEndTest : public TargetModelTest {
 protected:
  void SetUp() override {
    sim::BoardConfig config;
    config.memorySize = 512 * 1024;
    config.chipSelectDecode = true;
    Start(config);
    // Reset vector: ZK 1, SK 0, PK 0; PC 0x0400; SP 0x7FFE; IZ 0x2000. A loop at 0x400.
    PutRam(0, {0x01, 0x00, 0x04, 0x00, 0x7F, 0xFE, 0x20, 0x00});
    PutRam(0x400, {0xB0, 0xFA});
  }

  bool Run(const std::string& name, std::vector<std::string> args, std::string* out) {
    console::RegisterAllCommands();
    const console::Command* command = console::FindCommand(name);
    if (!command) return false;
    std::ostringstream o;
    std::ostringstream e;
    console::CommandContext ctx{o, e};
    bool ok = command->fn(ctx, args);
    *out = o.str() + e.str();
    return ok;
  }
};

TEST_F(EndToEndTest, ResetPresetReadAndSoftReset) {
  ASSERT_EQ(ResetTarget(0, 1), 1);
  EXPECT_TRUE(TargetInBdm());
  EXPECT_TRUE(Log().errors.empty());
  EXPECT_EQ(CheckChipSelects(), 1);
  EXPECT_EQ(TargetHookRegistry().memorySizeK, 512);

  ASSERT_EQ(EnsureRegistersRead(), kImageClean);
  EXPECT_EQ(GetPC(), 0x00400u);
  EXPECT_EQ(GetSP(), 0x07FFEu);
  EXPECT_EQ(GetRegister("Z"), 0x12000);

  // Move away, then a soft reset takes the vector again.
  SetPcInImage(0x00600, 0);
  SetSP(0x1000, 0);
  FlushRegisters();
  ASSERT_EQ(EnsureRegistersRead(), kImageClean);
  EXPECT_EQ(GetPC(), 0x00600u);

  EXPECT_EQ(LoadResetVector(), 8);
  FlushRegisters();
  EXPECT_EQ(board->cpu.r.pc, 0x00400u);
  EXPECT_EQ(board->cpu.r.sp, 0x7FFE);
  EXPECT_EQ(board->cpu.r.iz, 0x2000);
  EXPECT_EQ(board->cpu.r.zk, 0x1);
  ASSERT_EQ(EnsureRegistersRead(), kImageClean);
  EXPECT_EQ(GetPC(), 0x00400u);

  // Run, break, and the stop is read back.
  EXPECT_EQ(ResumeTarget(0), 1);
  EXPECT_FALSE(TargetInBdm());
  InvalidateRegisters();
  EXPECT_EQ(BreakTarget(), 1);
  ASSERT_NE(EnsureRegistersRead(), 0);
  EXPECT_EQ(GetPC(), 0x00400u);
}

TEST_F(EndToEndTest, ConsoleCommands) {
  ASSERT_EQ(ResetTarget(0, 0), 1);
  std::string out;
  ASSERT_TRUE(Run("setreg", {"d", "1234"}, &out)) << out;
  ASSERT_TRUE(Run("setreg", {"Z", "0x3ABCD"}, &out)) << out;
  EXPECT_FALSE(Run("setreg", {"QQ", "1"}, &out));
  EXPECT_FALSE(Run("setreg", {"D", "12G4"}, &out));
  ASSERT_TRUE(Run("regs", {"-raw"}, &out));
  EXPECT_NE(out.find("PC=00400\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SP=07FFE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("D=1234\n"), std::string::npos) << out;
  EXPECT_NE(out.find("A=12\n"), std::string::npos) << out;
  EXPECT_NE(out.find("B=34\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Z=3ABCD\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SL=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("XM/YM=0000\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("CCR="), std::string::npos) << out;  // not a listed row
  SetRegister("E", 0, 0, 1);
  ASSERT_TRUE(Run("regs", {"-raw"}, &out));
  EXPECT_NE(out.find("E=*\n"), std::string::npos) << out;

  ASSERT_TRUE(Run("write", {"1001", "11", "22", "33"}, &out)) << out;
  EXPECT_EQ(board->ram[0x1001], 0x11);
  EXPECT_EQ(board->ram[0x1003], 0x33);
  ASSERT_TRUE(Run("read", {"1001", "3"}, &out)) << out;
  EXPECT_EQ(out, "01001: 11 22 33\n");
  EXPECT_FALSE(Run("write", {"1000", "100"}, &out));
  EXPECT_FALSE(Run("read", {"7FFFE", "4"}, &out));
  EXPECT_EQ(out, "7FFFE: 00 00\nread: 2 of 4 bytes read at 7FFFE\n");
}

}  // namespace
}  // namespace target_model_test
