// Branches, calls, returns, exceptions, background mode and the bit instructions.
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;
using cputest::Case;
using cputest::RunCases;

// Both branch forms add the signed offset to the opcode address plus 6, whatever the instruction
// length: offset 0x10 at 0x02000 lands on 0x02016, and 0xFE (-2) on 0x02004. The sum is carried
// through the bank nibble, so 0x10000 + 6 - 0x80 gives 0x0FF86. A branch not taken just moves past
// its own bytes, 2 for the short form and 4 for the long one.
TEST(CpuFlow, ShortAndLongBranches) {
  RunCases({
      {"BRA self", {0xB0, 0xFE}, "", "PC=02004 CYC=6"},
      {"BNE not taken", {0xB6, 0x10}, "Z=1", "PC=02002 CYC=2"},
      {"BNE taken", {0xB6, 0x10}, "Z=0", "PC=02016 CYC=6"},
      {"BRA back across bank", {0xB0, 0x80}, "PC=10000", "PC=0FF86 PK=0"},
      {"sequential into the next bank", {0x27, 0x4C}, "PC=1FFFE", "PC=20000 PK=2"},
      {"sequential 4-byte into the next bank",
       {0x37, 0xB5, 0x12, 0x34},
       "PC=1FFFC",
       "PC=20000 PK=2 D=1234"},
      {"wraps at the top of memory", {0x27, 0x4C}, "PC=FFFFE", "PC=00000 PK=0"},
      {"BRN", {0xB1, 0x10}, "", "PC=02002 CYC=2"},
      {"BHI", {0xB2, 0x10}, "C=0 Z=0", "PC=02016"},
      {"BLS on C", {0xB3, 0x10}, "C=1", "PC=02016"},
      {"BCC not taken", {0xB4, 0x10}, "C=1", "PC=02002"},
      {"BCS", {0xB5, 0x10}, "C=1", "PC=02016"},
      {"BEQ", {0xB7, 0x10}, "Z=1", "PC=02016"},
      {"BVC", {0xB8, 0x10}, "V=1", "PC=02002"},
      {"BVS", {0xB9, 0x10}, "V=1", "PC=02016"},
      {"BPL", {0xBA, 0x10}, "N=1", "PC=02002"},
      {"BMI", {0xBB, 0x10}, "N=1", "PC=02016"},
      {"BGE N=V", {0xBC, 0x10}, "N=1 V=1", "PC=02016"},
      {"BLT N!=V", {0xBD, 0x10}, "N=1 V=0", "PC=02016"},
      {"BGT", {0xBE, 0x10}, "N=0 V=0 Z=0", "PC=02016"},
      {"BLE on Z", {0xBF, 0x10}, "Z=1", "PC=02016"},
      {"LBRA", {0x37, 0x80, 0xFF, 0xFE}, "", "PC=02004 CYC=6"},
      {"LBEQ not taken", {0x37, 0x87, 0x10, 0x00}, "Z=0", "PC=02004 CYC=4"},
      {"LBNE far", {0x37, 0x86, 0x7F, 0xFA}, "Z=0", "PC=0A000"},
      {"LBMV", {0x37, 0x90, 0x00, 0x10}, "MV=1", "PC=02016"},
      {"LBEV not taken", {0x37, 0x91, 0x00, 0x10}, "EV=0", "PC=02004"},
      {"LBGT", {0x37, 0x8E, 0x00, 0x10}, "Z=1", "PC=02004"},
  });
}

// The PC word goes to the old SP and the CCR word, with PK in its low nibble, two bytes below. BSR
// at 0x02000 is 2 bytes long, so it stacks 0x2002 + 2 = 0x2004; the 4-byte LBSR stacks 0x2006. JSR
// from bank 3 leaves that bank in the stacked 0003 while the live PK is already 1. For the indexed
// jumps the sum wraps at 20 bits: IY 0x0100 + 0xFFFF0 gives 0x000F0.
TEST(CpuFlow, CallsPushReturnPlusTwoThenCcr) {
  RunCases({
      {"BSR", {0x36, 0x10}, "SP=0FFE C=1", "PC=02016 SP=0FFA W0FFE=2004 W0FFC=0100 CYC=10"},
      {"LBSR", {0x27, 0xF9, 0x01, 0x00}, "SP=0FFE", "PC=02106 SP=0FFA W0FFE=2006"},
      {"JSR ext20",
       {0xFA, 0x01, 0x23, 0x44},
       "SP=0FFE PC=32000",
       "PC=12344 PK=1 W0FFE=2006 W0FFC=0003"},
      // 20-bit indexed: the 16-bit register plus the 20-bit offset; the bank nibble of the
      // register plays no part and does not change.
      {"JSR ind20,X", {0x89, 0x01, 0x00, 0x10}, "X=5FFF0 SP=0FFE", "PC=20000 PK=2 XK=5 CYC=12"},
      {"JMP ind20,X", {0x4B, 0x01, 0x00, 0x10}, "X=5FFF0", "PC=20000 PK=2 X=5FFF0"},
      {"JMP ind20,Y negative offset", {0x5B, 0x0F, 0xFF, 0xF0}, "Y=30100", "PC=000F0 PK=0"},
      {"JMP ext20 ignores top nibble", {0x7A, 0x1F, 0x12, 0x34}, "", "PC=F1234 PK=F CYC=6"},
      {"JMP ind20,Z", {0x6B, 0x01, 0x00, 0x00}, "ZR=3F000", "PC=1F000 PK=1"},
  });
}

// Bit 0 of the PC is always 0: every new program address rounds down.
TEST(CpuFlow, ChangesOfFlowNeverGiveAnOddPc) {
  // Each target is worked out as usual and then loses bit 0: BRA gives 0x1000 + 6 + 3 = 0x1009,
  // hence 0x1008. RTS takes 2 off the stacked 0x4007 and RTI takes 6 off 0x400B; both reach 0x4005
  // and so 0x4004.
  RunCases({
      {"BRA odd offset", {0xB0, 0x03}, "PC=01000", "PC=01008"},
      {"LBNE odd offset", {0x37, 0x86, 0x00, 0x11}, "Z=0", "PC=02016"},
      {"BSR odd offset", {0x36, 0x11}, "SP=0FFE", "PC=02016 W0FFE=2004"},
      {"LBSR odd offset", {0x27, 0xF9, 0x01, 0x01}, "SP=0FFE", "PC=02106 W0FFE=2006"},
      {"BRSET odd displacement", {0x8B, 0x01, 0x10, 0x03}, "X=3000 M3010=01", "PC=02008"},
      {"JMP ext20 odd", {0x7A, 0x00, 0x12, 0x35}, "", "PC=01234"},
      {"JMP ind20 odd", {0x4B, 0x00, 0x00, 0x01}, "X=1000", "PC=01000"},
      {"RTS odd return", {0x27, 0xF7}, "SP=0FFA W0FFC=0000 W0FFE=4007", "PC=04004"},
      {"RTI odd return", {0x27, 0x77}, "SP=0FFA W0FFC=0000 W0FFE=400B", "PC=04004"},
      {"SWI odd vector", {0x37, 0x20}, "W000C=0401 SP=0FFE", "PC=00400 PK=0"},
  });
}

// RTS undoes the +2 of a call: 0x4006 - 2 with bank 3 from the stacked word is 0x34004, and the
// stacked FF in the flag byte must not reach the CCR. RTI takes off 6 instead, 0x100A - 6 =
// 0x1004, and loads the flags as well. The CCR setting masks out the low nibble, which is why PK
// is checked by its own name.
TEST(CpuFlow, RtsRestoresOnlyPkAndRtiTheWholeCcr) {
  RunCases({
      {"RTS",
       {0x27, 0xF7},
       "SP=0FFA W0FFC=FF03 W0FFE=4006 C=1",
       "PC=34004 PK=3 SP=0FFE C=1 N=0 V=0 CCR=0100 CYC=12"},
      {"RTI",
       {0x27, 0x77},
       "SP=0FFA W0FFC=2F05 W0FFE=100A",
       "PC=51004 PK=5 CCR=2F00 SP=0FFE CYC=12"},
  });
}

// The JSR sits in the last 4 bytes of bank 1, so its return address is already in bank 2. The
// stacked PK has to be that of the return address; with the bank of the JSR itself, RTS would come
// back to 0x10000.
TEST(CpuFlow, CallAndReturnAcrossBanks) {
  Board b;
  sim::CpuSetPc(b.cpu, 0x1FFFC);
  b.Put(0x1FFFC, {0xFA, 0x03, 0x00, 0x00});  // JSR $30000; returns to 0x20000
  b.Put(0x30000, {0x27, 0xF7});              // RTS
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.pc, 0x30000u);
  EXPECT_EQ(b.Word(0x0FFE), 0x0002);     // return + 2 = 0x20002
  EXPECT_EQ(b.Word(0x0FFC) & 0xF, 0x2);  // its bank in the stacked PK
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.pc, 0x20000u);
  EXPECT_EQ(b.cpu.r.ccr & 0xF, 0x2);
}

// SWI stacks its own address plus 8 and an illegal opcode stacks its address plus 6. As RTI
// subtracts 6, the first resumes behind the SWI and the second would meet the same illegal opcode
// again.
TEST(CpuFlow, ExceptionsGoThroughTheVectorTable) {
  RunCases({
      {"SWI",
       {0x37, 0x20},
       "W000C=0400 SP=0FFE C=1",
       "PC=00400 SP=0FFA W0FFE=2008 W0FFC=0100 CYC=16"},
      {"illegal opcode", {0x07, 0x00}, "W000E=0600 SP=0FFE", "PC=00600 W0FFE=2006"},
      {"illegal on page 37", {0x37, 0x39}, "W000E=0600 SP=0FFE", "PC=00600 W0FFE=2006"},
  });
  // SWI then RTI returns behind the SWI.
  Board b;
  b.Put(0x000C, {0x04, 0x00});
  b.Put(0x0400, {0x27, 0x77});
  sim::CpuSetPc(b.cpu, 0x52000);
  b.Put(0x52000, {0x37, 0x20});
  // N and C are set after CpuSetPc and with an OR, so that bank 5 stays in the low nibble of the
  // CCR.
  b.cpu.r.ccr |= 0x0900;
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.pc, 0x0400u);
  EXPECT_EQ(b.cpu.r.ccr & 0xF, 0);
  // Wiping the flag byte inside the handler means that the 0x0900 checked below can come only from
  // the stacked CCR.
  b.cpu.r.ccr &= 0x00FF;
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.pc, 0x52002u);
  EXPECT_EQ(b.cpu.r.ccr, 0x0905);
}

TEST(CpuFlow, BgndStopsOrTrapsWhenBackgroundModeIsDisabled) {
  Board b;
  b.Put(0x2000, {0x37, 0xA6});
  sim::CpuSetPc(b.cpu, 0x2000);
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x2002u);  // read over background mode as 0x2008

  Board d;
  // With background mode disabled, BGND goes through the vector at 0x000E, the one the illegal
  // opcodes use, and the core stays in Running.
  d.cpu.backgroundEnabled = false;
  d.Put(0x000E, {0x06, 0x00});
  d.Put(0x2000, {0x37, 0xA6});
  sim::CpuSetPc(d.cpu, 0x2000);
  sim::CpuStep(d.cpu);
  EXPECT_EQ(d.cpu.state, sim::CpuRunState::Running);
  EXPECT_EQ(d.cpu.r.pc, 0x0600u);
}

TEST(CpuFlow, WaitAndLowPowerStop) {
  Board b;
  b.Put(0x2000, {0x27, 0xF3});
  sim::CpuSetPc(b.cpu, 0x2000);
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Waiting);
  // A waiting core executes nothing: the step reports 0 cycles.
  EXPECT_EQ(sim::CpuStep(b.cpu), 0u);

  Board s;
  // Two copies are needed because the first, run with S set, is still stepped over. The second
  // runs with S clear and stops the core, leaving the PC at 0x2004.
  s.Put(0x2000, {0x27, 0xF1, 0x27, 0xF1});
  sim::CpuSetPc(s.cpu, 0x2000);
  s.cpu.r.ccr |= 0x8000;  // S set: LPSTOP does nothing
  sim::CpuStep(s.cpu);
  EXPECT_EQ(s.cpu.state, sim::CpuRunState::Running);
  s.cpu.r.ccr &= 0x7FFF;
  sim::CpuStep(s.cpu);
  EXPECT_EQ(s.cpu.state, sim::CpuRunState::Stopped);
  EXPECT_EQ(s.cpu.r.pc, 0x2004u);
}

// The mask follows the opcode, then the operand offset or address, then the displacement, which
// counts from the opcode address plus 6. BRCLR branches when no mask bit is set in memory, BRSET
// when all are; other bits do not matter, so 1F satisfies mask 0F. The 16-bit offset is signed:
// 0x3010 + 0xFFF0 must read 0x3000, where bit 0 is set, and not the zero byte at 0x13000.
TEST(CpuFlow, BitTestAndBranchInBothOffsetSizes) {
  RunCases({
      {"BRCLR ind8 taken", {0xCB, 0x01, 0x10, 0x20}, "X=3000 M3010=FE", "PC=02026 CYC=12"},
      {"BRCLR ind8 not taken", {0xCB, 0x01, 0x10, 0x20}, "X=3000 M3010=01", "PC=02004 CYC=10"},
      {"BRCLR ind8,Z backward", {0xEB, 0x80, 0x00, 0xF0}, "ZR=3000 M3000=7F", "PC=01FF6"},
      {"BRSET ind8 all bits", {0x8B, 0x81, 0x10, 0x20}, "X=3000 M3010=81", "PC=02026"},
      {"BRSET ind8 one bit missing", {0x9B, 0x81, 0x10, 0x20}, "Y=3000 M3010=80", "PC=02004"},
      {"BRCLR ind16 taken",
       {0x0A, 0x01, 0x00, 0x10, 0x00, 0x20},
       "X=3000 M3010=00",
       "PC=02026 CYC=14"},
      {"BRCLR ind16 not taken",
       {0x1A, 0x01, 0xFF, 0xF0, 0x00, 0x20},
       "Y=3010 M3000=03",
       "PC=02006 CYC=10"},
      {"BRSET ext backward", {0x3B, 0x80, 0x30, 0x00, 0xFF, 0xF0}, "M3000=80", "PC=01FF6"},
      {"BRSET ind16,Z", {0x2B, 0x0F, 0x00, 0x00, 0x01, 0x00}, "ZR=3000 M3000=1F", "PC=02106"},
      {"BRCLR changes no flags", {0xCB, 0x01, 0x00, 0x00}, "X=3000 C=1 Z=0", "C=1 Z=0"},
  });
}

// BCLR stores the operand ANDed with the inverted mask, BSET the operand ORed with it, and N and Z
// follow the result: FF with mask 0F cleared leaves F0. The byte forms have the mask before the
// address, while the word forms have a 16-bit mask after it.
TEST(CpuFlow, BitClearAndSetOnBytesAndWords) {
  RunCases({
      {"BCLR ind16", {0x08, 0x0F, 0x00, 0x10}, "X=3000 M3010=FF", "M3010=F0 N=1 CYC=8"},
      {"BCLR ind8", {0x17, 0x08, 0xFF, 0x10}, "X=3000 M3010=FF", "M3010=00 Z=1"},
      {"BSET ind8,Y", {0x17, 0x19, 0x80, 0x10}, "Y=3000 M3010=01", "M3010=81 N=1"},
      {"BSET ext", {0x39, 0x01, 0x30, 0x00}, "M3000=00 EK=0", "M3000=01"},
      {"BCLRW ind16,X",
       {0x27, 0x08, 0x00, 0x00, 0xFF, 0x00},
       "X=3000 W3000=FFFF",
       "W3000=00FF CYC=10"},
      {"BSETW ext", {0x27, 0x39, 0x30, 0x00, 0x80, 0x00}, "W3000=0001", "W3000=8001 N=1"},
      {"BCLRW ind16,Z",
       {0x27, 0x28, 0x00, 0x02, 0xFF, 0xFF},
       "ZR=3000 W3002=1234",
       "W3002=0000 Z=1"},
  });
}

}  // namespace
