// The BDM command set against the simulated board: exact frame sequences, values in both
// directions, the framing answers of the register commands, and recovery from time-outs,
// lost frames, stuck targets and addresses where nothing answers.
#include "target/bdm_commands.h"

#include "sim/board/board.h"
#include "target/port_link.h"
#include "tests/target/board_fixture.h"

namespace {

using testing_bdm::BoardTest;
using Frames = std::vector<uint32_t>;

TEST_F(BoardTest, MemoryCommandsSendTheirExactFrames) {
  struct Case {
    const char* what;
    int (*run)();
    Frames frames;
  };
  const Case cases[] = {
      {"byte write", [] { return target::BdmWriteDataByte(0x12345, 0xAB); }, {0x1785, 0x0001, 0x2345, 0x00AB}},
      {"word write", [] { return target::BdmWriteDataWord(0x12344, 0xBEEF); }, {0x1785, 0x4001, 0x2344, 0xBEEF}},
      {"long write",
       [] { return target::BdmWriteDataLong(0x12344, 0x11223344); },
       {0x1785, 0x8001, 0x2344, 0x1122, 0x3344}},
      {"word read",
       [] {
         uint16_t w;
         return target::BdmReadDataWord(0x1ABCE, &w);
       },
       {0x1784, 0x4001, 0xABCE, 0x1789}},
      {"byte read",
       [] {
         uint8_t b;
         return target::BdmReadDataByte(0x00031, &b);
       },
       {0x1784, 0x0000, 0x0031, 0x1789}},
      {"long read",
       [] {
         uint32_t l;
         return target::BdmReadDataLong(0x20000, &l);
       },
       {0x1784, 0x8002, 0x0000, 0x1789, 0x1789}},
      {"program read",
       [] {
         uint16_t w;
         return target::BdmReadProgramWord(0x30400, &w);
       },
       {0x1786, 0x0003, 0x0400, 0x1789}},
      {"program write", [] { return target::BdmWriteProgramWord(0x30400, 0x37A6); }, {0x1787, 0x0003, 0x0400, 0x37A6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.frameLog.clear();
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(board.frameLog, c.frames);
  }
}

TEST_F(BoardTest, MemoryValuesAreBigEndianBothWays) {
  ASSERT_EQ(target::BdmWriteDataLong(0x01000, 0xA1B2C3D4), 0);
  EXPECT_EQ(board.ram[0x01000], 0xA1);
  EXPECT_EQ(board.ram[0x01003], 0xD4);
  uint16_t word = 0;
  ASSERT_EQ(target::BdmReadDataWord(0x01002, &word), 0);
  EXPECT_EQ(word, 0xC3D4);
  ASSERT_EQ(target::BdmWriteDataByte(0x01001, 0x5E), 0);
  uint8_t byte = 0;
  ASSERT_EQ(target::BdmReadDataByte(0x01001, &byte), 0);
  EXPECT_EQ(byte, 0x5E);
  uint32_t value = 0;
  ASSERT_EQ(target::BdmReadDataLong(0x01000, &value), 0);
  EXPECT_EQ(value, 0xA15EC3D4u);
  ASSERT_EQ(target::BdmWriteDataWord(0xFEFFE, 0x1234), 0);  // last word below the modules
  ASSERT_EQ(target::BdmWriteProgramWord(0x00400, 0x274C), 0);
  ASSERT_EQ(target::BdmReadProgramWord(0x00400, &word), 0);
  EXPECT_EQ(word, 0x274C);
  ASSERT_EQ(target::BdmReadDataWord(0x00400, &word), 0);  // one memory behind both spaces
  EXPECT_EQ(word, 0x274C);
}

TEST_F(BoardTest, LongReadWhoseSecondBusyWaitTimesOut) {
  // The high word is RAM, the low word falls into the module block where nothing answers.
  board.ram[0xFEFFE] = 0x12;
  board.ram[0xFEFFF] = 0x34;
  const uint32_t resets = board.linkResets;
  uint32_t value = 0;
  EXPECT_EQ(target::BdmReadDataLong(0xFEFFE, &value), -1);
  EXPECT_EQ(value >> 16, 0x1234u);
  EXPECT_EQ(board.linkResets, resets + 1);
  EXPECT_EQ(target::GetLinkError(), 0);
  uint16_t word = 0;
  ASSERT_EQ(target::BdmReadDataWord(0xFEFFE, &word), 0);  // the link is clean again
  EXPECT_EQ(word, 0x1234);
}

TEST_F(BoardTest, ReadsWhoseLastFetchTimesOutAreNotReportedAsRead) {
  struct Case {
    const char* what;
    uint32_t passingFrames;  // frames before the final fetch
    int (*run)();
  };
  const Case cases[] = {
      {"word", 3, [] { uint16_t w; return target::BdmReadDataWord(0x100, &w); }},
      {"byte", 3, [] { uint8_t b; return target::BdmReadDataByte(0x100, &b); }},
      {"program word", 3, [] { uint16_t w; return target::BdmReadProgramWord(0x100, &w); }},
      {"long", 4, [] { uint32_t l; return target::BdmReadDataLong(0x100, &l); }},
  };
  target::PortLink().commandAttempts = 1;  // the bare command, without its retries
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.faults.faultDelayFrames = c.passingFrames;
    board.faults.slowFrames = 1;
    EXPECT_EQ(c.run(), 1);
    EXPECT_EQ(c.run(), 0);
  }
}

TEST_F(BoardTest, AccessesWhereNothingAnswersFailAndResync) {
  uint16_t word = 0;
  uint8_t byte = 0;
  EXPECT_EQ(target::BdmReadDataWord(0xFF000, &word), -1);
  EXPECT_EQ(target::BdmWriteDataByte(0xFF001, 1), -1);
  EXPECT_EQ(target::BdmReadProgramWord(0xFF100, &word), -1);
  sim::BoardConfig small;
  small.memorySize = 64 * 1024;
  Start(small);
  EXPECT_EQ(target::BdmReadDataByte(0x10000, &byte), -1);
  EXPECT_EQ(target::BdmWriteDataLong(0x0FFFE, 0), -1);  // second half beyond the memory
  EXPECT_EQ(target::BdmReadDataByte(0x0FFFF, &byte), 0);
}

TEST_F(BoardTest, RegistersRoundTripAndPkStaysWithThePc) {
  uint16_t out[target::kRegisterWords] = {0x8305, 0x1234, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                                          0x6666, 0x7777, 0x8888, 0x9999, 0x8007, 0xA5C3};
  board.cpu.r.pc = 0x30400;
  board.cpu.r.ccr = 0x0003;
  ASSERT_EQ(target::BdmWriteRegisters(out), 0);
  const sim::CpuRegisters& r = board.cpu.r;
  EXPECT_EQ(r.ccr, 0x8303);  // PK belongs to the program counter
  EXPECT_EQ(r.ek, 1);
  EXPECT_EQ(r.xk, 2);
  EXPECT_EQ(r.yk, 3);
  EXPECT_EQ(r.zk, 4);
  EXPECT_EQ(r.iz, 0x1111);
  EXPECT_EQ(r.ix, 0x3333);
  EXPECT_EQ(r.d, 0x5555);
  EXPECT_EQ(r.hr, 0x6666);
  EXPECT_EQ(r.ir, 0x7777);
  EXPECT_EQ(r.am, 0x799998888u);
  EXPECT_TRUE(r.sl);
  EXPECT_EQ(r.xmsk, 0xA5);
  EXPECT_EQ(r.ymsk, 0xC3);

  uint16_t in[target::kRegisterWords] = {};
  uint8_t valid[target::kRegisterWords];
  std::fill(std::begin(valid), std::end(valid), uint8_t{1});
  ASSERT_EQ(target::BdmReadRegisters(in, valid), 0);
  out[target::kRegCcr] = 0x8303;
  for (int i = 0; i < target::kRegisterWords; ++i) {
    EXPECT_EQ(in[i], out[i]) << "word " << i;
    EXPECT_EQ(valid[i], 1) << "word " << i;
  }
}

TEST_F(BoardTest, RegisterReadWithOneTimedOutFetch) {
  board.cpu.r.iz = 0xCAFE;
  board.cpu.r.d = 0x0D0D;
  // 0x1780, the mask and two fetches pass; the third fetch (IZ) times out but gets through.
  target::PortLink().commandAttempts = 1;  // the bare command, without its retries
  board.faults.faultDelayFrames = 4;
  board.faults.slowFrames = 1;
  uint16_t words[target::kRegisterWords] = {};
  uint8_t valid[target::kRegisterWords];
  std::fill(std::begin(valid), std::end(valid), uint8_t{1});
  EXPECT_EQ(target::BdmReadRegisters(words, valid), 0);
  for (int i = 0; i < target::kRegisterWords; ++i) EXPECT_EQ(valid[i], i == target::kRegIz ? 0 : 1) << i;
  EXPECT_EQ(words[target::kRegD], 0x0D0D);
}

TEST_F(BoardTest, RegisterCommandsRejectWrongFramingAnswers) {
  uint16_t words[target::kRegisterWords] = {};
  uint8_t valid[target::kRegisterWords];
  // A lost fetch shifts the answers: 0x178A is answered with D instead of the idle answer.
  target::PortLink().commandAttempts = 1;  // the bare command, without its retries
  board.faults.faultDelayFrames = 3;
  board.faults.loseFrames = 1;
  EXPECT_EQ(target::BdmReadRegisters(words, valid), -1);
  EXPECT_EQ(target::BdmReadDataWord(0x100, &words[0]), 0);  // the next command starts clean
  // Held in reset, the target answers "not ready" to everything.
  target::ResetSequence(0);
  EXPECT_EQ(target::BdmReadRegisters(words, valid), -1);
  EXPECT_EQ(target::BdmWriteRegisters(words), -1);
}

TEST_F(BoardTest, PointersCarryThePipelineOffsetAndKeepTheOtherBits) {
  board.cpu.r.pc = 0x1FFFC;
  board.cpu.r.sk = 0x2;
  board.cpu.r.sp = 0x7FFE;
  target::BdmPointers p;
  p.pk = 0xF0;
  p.sk = 0x10;  // "pointers changed" bit of the register image
  ASSERT_EQ(target::BdmReadPcSp(&p), 0);
  EXPECT_EQ(p.pk, 0xF2);  // 0x1FFFC + 6 = 0x20002
  EXPECT_EQ(p.pc, 0x0002);
  EXPECT_EQ(p.sk, 0x12);
  EXPECT_EQ(p.sp, 0x7FFE);
  p.pk = 0x01;
  p.pc = 0x0406;
  p.sk = 0x13;
  p.sp = 0x03FE;
  ASSERT_EQ(target::BdmWritePcSp(&p), 0);
  EXPECT_EQ(board.cpu.r.pc, 0x10400u);
  EXPECT_EQ(board.cpu.r.ccr & 0xF, 1);
  EXPECT_EQ(board.cpu.r.sk, 3);
  EXPECT_EQ(board.cpu.r.sp, 0x03FE);
}

TEST_F(BoardTest, FaultsFailCommandsWithoutHanging) {
  uint16_t word = 0;
  board.ram[0x2000] = 0x77;
  board.faults.targetStuckBusy = true;
  EXPECT_EQ(target::BdmReadDataWord(0x2000, &word), -1);
  EXPECT_EQ(target::BdmWriteDataWord(0x2000, 1), -1);
  board.faults.targetStuckBusy = false;
  EXPECT_EQ(board.ram[0x2000], 0x77);  // the write was abandoned with the link reset

  target::PortLink().commandAttempts = 1;  // the bare command, without its retries
  board.faults.faultDelayFrames = 3;  // command, high, low pass; the data frame is lost
  board.faults.loseFrames = 1;
  EXPECT_EQ(target::BdmWriteDataWord(0x2000, 0x1234), -1);
  EXPECT_EQ(board.ram[0x2000], 0x77);
  EXPECT_EQ(target::BdmWriteDataWord(0x2000, 0x1234), 0);
  EXPECT_EQ(board.ram[0x2000], 0x12);

  board.faults.shifterStuck = true;
  EXPECT_EQ(target::BdmReadDataWord(0x2000, &word), -1);
  target::BdmPointers p;
  EXPECT_EQ(target::BdmReadPcSp(&p), 1);
  EXPECT_EQ(target::BdmWritePcSp(&p), 1);
}

TEST_F(BoardTest, IdleAndUnknownAnswers) {
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x0FFFFu);
  target::ExchangeFrame(0x1799);  // not a command
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x1FFFFu);
  EXPECT_EQ(target::ExchangeFrame(0x1789), 0x0FFFFu);
  // The family probe: four no-operation frames, then four zero frames.
  uint32_t a = 0, b = 0;
  for (int i = 0; i < 4; ++i) a = target::ExchangeFrame(0x01789);
  for (int i = 0; i < 4; ++i) b = target::ExchangeFrame(0x00000);
  EXPECT_EQ(a, 0x0FFFFu);
  EXPECT_EQ(b, 0x1FFFFu);
}

}  // namespace
