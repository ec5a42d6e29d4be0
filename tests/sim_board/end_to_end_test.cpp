// End to end through the host's port link and BDM commands, the board and the CPU core:
// reset into background mode, pointers and memory, registers, GO to a BGND, a break with
// BKPT while running, and single steps with BKPT held across GO.
#include "sim/board/board.h"
#include "target/bdm_commands.h"
#include "target/port_link.h"
#include "tests/target/board_fixture.h"

namespace {

using testing_bdm::BoardTest;

constexpr uint32_t kCode = 0x00400;

class EndToEndTest : public BoardTest {
 protected:
  // Vector: PK 0, PC kCode, SK 0, SP 0x3FFE; then the program and a NOP run behind it.
  void Load(std::initializer_list<uint8_t> program) {
    const uint8_t vector[8] = {0x00, 0x00, kCode >> 8, kCode & 0xFF, 0x3F, 0xFE, 0x00, 0x00};
    std::copy(std::begin(vector), std::end(vector), board.ram.begin());
    uint32_t at = kCode;
    for (uint8_t byte : program) board.ram[at++] = byte;
    for (; at < 0x8000; at += 2) {
      board.ram[at] = 0x27;  // NOP
      board.ram[at + 1] = 0x4C;
    }
  }

  uint32_t NextInstruction() {
    target::BdmPointers p;
    EXPECT_EQ(target::BdmReadPcSp(&p), 0);
    return ((static_cast<uint32_t>(p.pk & 0xF) << 16 | p.pc) - 6) & 0xFFFFF;
  }

  void Step() {
    target::SetBreakRequest(1);
    target::BdmGo();
    target::SetBreakRequest(0);
  }
};

TEST_F(EndToEndTest, ResetReadPointersAndMoveDataInAllSizes) {
  Load({});
  ASSERT_EQ(target::ResetSequence(1), 1);
  EXPECT_EQ(NextInstruction(), kCode);
  target::BdmPointers p;
  ASSERT_EQ(target::BdmReadPcSp(&p), 0);
  EXPECT_EQ(p.sp, 0x3FFE);

  ASSERT_EQ(target::BdmWriteDataByte(0x20001, 0x9C), 0);
  ASSERT_EQ(target::BdmWriteDataWord(0x20002, 0x1357), 0);
  ASSERT_EQ(target::BdmWriteDataLong(0x20004, 0x2468ACE0), 0);
  uint8_t byte = 0;
  uint16_t word = 0;
  uint32_t value = 0;
  ASSERT_EQ(target::BdmReadDataByte(0x20001, &byte), 0);
  EXPECT_EQ(byte, 0x9C);
  ASSERT_EQ(target::BdmReadDataWord(0x20002, &word), 0);
  EXPECT_EQ(word, 0x1357);
  ASSERT_EQ(target::BdmReadDataLong(0x20004, &value), 0);
  EXPECT_EQ(value, 0x2468ACE0u);
  ASSERT_EQ(target::BdmReadDataLong(0x20000, &value), 0);
  EXPECT_EQ(value, 0x009C1357u);
}

TEST_F(EndToEndTest, RegistersWrittenAreTheRegistersRead) {
  Load({});
  ASSERT_EQ(target::ResetSequence(1), 1);
  uint16_t words[target::kRegisterWords] = {0x9100, 0x4321, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE,
                                            0x0102, 0x0304, 0x0506, 0x0708, 0x0009, 0x0A0B};
  ASSERT_EQ(target::BdmWriteRegisters(words), 0);
  uint16_t back[target::kRegisterWords] = {};
  uint8_t valid[target::kRegisterWords];
  std::fill(std::begin(valid), std::end(valid), uint8_t{1});
  ASSERT_EQ(target::BdmReadRegisters(back, valid), 0);
  for (int i = 0; i < target::kRegisterWords; ++i) EXPECT_EQ(back[i], words[i]) << "word " << i;
}

TEST_F(EndToEndTest, GoRunsToBgndAndTheProgramsStoreLands) {
  // LDAA #$5A; STAA $2000; BGND
  Load({0x75, 0x5A, 0x17, 0x7A, 0x20, 0x00, 0x37, 0xA6});
  ASSERT_EQ(target::ResetSequence(1), 1);
  target::BdmGo();
  EXPECT_EQ(target::WaitForBdm(10), 1);
  uint8_t byte = 0;
  ASSERT_EQ(target::BdmReadDataByte(0x02000, &byte), 0);
  EXPECT_EQ(byte, 0x5A);
  EXPECT_EQ(NextInstruction(), kCode + 8);  // two bytes beyond the BGND
}

TEST_F(EndToEndTest, BkptBreaksARunningTarget) {
  Load({});
  ASSERT_EQ(target::ResetSequence(1), 1);
  target::BdmGo();
  EXPECT_EQ(target::TargetInBdm(), 0);
  platform::AdvanceVirtualClock(200000);  // 0.2 ms: a few hundred NOPs
  EXPECT_EQ(target::SetBreakRequest(1), 1);
  EXPECT_EQ(target::SetBreakRequest(0), 1);
  const uint32_t pc = NextInstruction();
  EXPECT_GT(pc, kCode + 100);
  EXPECT_LT(pc, 0x8000u);
  EXPECT_EQ(pc & 1, 0u);
  EXPECT_GT(board.cpu.instructions, 50u);
}

TEST_F(EndToEndTest, GoWithBkptHeldExecutesOneInstruction) {
  Load({0x75, 0x11, 0x75, 0x22});  // LDAA #$11; LDAA #$22
  ASSERT_EQ(target::ResetSequence(1), 1);
  Step();
  EXPECT_EQ(target::TargetInBdm(), 1);
  EXPECT_EQ(NextInstruction(), kCode + 2);
  EXPECT_EQ(board.cpu.r.d >> 8, 0x11);
  Step();
  EXPECT_EQ(NextInstruction(), kCode + 4);
  EXPECT_EQ(board.cpu.r.d >> 8, 0x22);
}

TEST_F(EndToEndTest, PodBusReadsWhileTheTargetRuns) {
  Load({});
  board.ram[0x3000] = 0xBE;
  board.ram[0x3001] = 0xEF;
  ASSERT_EQ(target::ResetSequence(1), 1);
  target::BdmGo();
  ASSERT_EQ(target::TargetRunning(), 1);
  uint16_t word = 0;
  ASSERT_EQ(target::PodBusReadWord(0x3000, &word), 0);
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_EQ(target::TargetRunning(), 1);
  EXPECT_EQ(target::BdmReadDataWord(0x3000, &word), -1);  // background commands need a halt
}

}  // namespace
