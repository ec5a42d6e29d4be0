// Stack, register transfers, exchanges, K-nibble transfers, MOVB/MOVW and LDED/STED,
// including the bank nibble when SP or an index register crosses a 64K boundary.
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;
using cputest::RunCases;

// SP addresses the next free word: a push stores there and then lowers SP by 2, and a pull reads
// from SP + 2. The PULM mask is the PSHM mask mirrored over seven bits, so D, E, X is 0x07 to push
// and 0x70 to pull. The K word holds EK, XK, YK and ZK from the top nibble down. PULM ignores the
// low nibble of the stacked CCR: 0F0F leaves PK at 3.
TEST(CpuStack, PshmPushesDFirstAndCcrLast) {
  RunCases({
      {"PSHM D,E,X",
       {0x34, 0x07},
       "SP=0FFE D=1111 E=2222 IX=3333",
       "SP=0FF8 W0FFE=1111 W0FFC=2222 W0FFA=3333 CYC=10"},
      {"PSHM Y,Z,K,CCR",
       {0x34, 0x78},
       "SP=0FFE IY=4444 IZ=5555 EK=1 XK=2 YK=3 ZK=4 CCR=0900",
       "SP=0FF6 W0FFE=4444 W0FFC=5555 W0FFA=1234 W0FF8=0900 CYC=12"},
      {"PULM CCR,K keeps PK",
       {0x35, 0x03},
       "SP=0FF6 W0FF8=0F0F W0FFA=4321 PC=32000",
       "SP=0FFA CCR=0F00 PK=3 EK=4 XK=3 YK=2 ZK=1 CYC=8"},
      {"PULM D,E,X",
       {0x35, 0x70},
       "SP=0FF8 W0FFA=3333 W0FFC=2222 W0FFE=1111",
       "SP=0FFE D=1111 E=2222 IX=3333"},
      // A byte push stores into the higher byte of the free word; a pull reads it back.
      {"PSHA", {0x37, 0x08}, "SP=1000 A=5A M1000=00", "SP=0FFF M1001=5A M1000=00 CYC=4"},
      {"PSHB", {0x37, 0x18}, "SP=1000 B=A5", "SP=0FFF M1001=A5"},
      {"PULB", {0x37, 0x19}, "SP=0FFF M1001=CD", "SP=1000 B=CD CYC=6"},
      {"PULA", {0x37, 0x09}, "SP=0FFF D=0011 M1001=CD", "SP=1000 D=CD11"},
      {"PSHA carries into SK", {0x37, 0x08}, "SPK=1FFFF A=77", "M20000=77 SPK=1FFFE"},
      {"PULB borrows from SK", {0x37, 0x19}, "SPK=1FFFF M20001=66", "B=66 SPK=20000"},
      {"push crosses into the bank below",
       {0x34, 0x01},
       "SPK=10000 D=1234",
       "W10000=1234 SPK=0FFFE"},
      {"pull crosses into the bank above",
       {0x35, 0x40},
       "SPK=0FFFE W10000=5678",
       "D=5678 SPK=10000"},
  });
}

TEST(CpuStack, PulmUndoesPshm) {
  Board b;
  // The program overwrites the 16-bit registers and XK between push and pull, so a PULM that did
  // nothing would be noticed. EK, YK and ZK are left alone here; their checks show that the
  // nibbles come back in the right places.
  b.Put(0x2000, {0x34, 0x7F,                                                  // PSHM all
                 0x27, 0xF5, 0x27, 0x75,                                      // CLRD, CLRE
                 0x37, 0xBC, 0,    0,    0x37, 0xBD, 0, 0, 0x37, 0xBE, 0, 0,  // LDX/LDY/LDZ #0
                 0x27, 0xBB, 0x37, 0x9C,  // TEKB, TBXK: XK = EK, undone by the pull
                 0x37, 0xB1, 0x00, 0x00,  // ADDD #0 (sets Z)
                 0x35, 0x7F,              // PULM all
                 0x37, 0xA6});            // BGND
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.r.d = 0x1111;
  b.cpu.r.e = 0x2222;
  b.cpu.r.ix = 0x3333;
  b.cpu.r.iy = 0x4444;
  b.cpu.r.iz = 0x5555;
  b.cpu.r.ek = 1;
  b.cpu.r.xk = 2;
  b.cpu.r.yk = 3;
  b.cpu.r.zk = 4;
  // Sets N as the one flag and keeps the low nibble, which holds PK and was written by CpuSetPc.
  b.cpu.r.ccr = uint16_t(0x0800 | (b.cpu.r.ccr & 0xF));
  sim::CpuRun(b.cpu, 1000);
  // Background is reached through the final BGND. Without it the program did not run to its end,
  // and the register checks below would mean nothing.
  ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.d, 0x1111);
  EXPECT_EQ(b.cpu.r.e, 0x2222);
  EXPECT_EQ(b.cpu.r.ix, 0x3333);
  EXPECT_EQ(b.cpu.r.iy, 0x4444);
  EXPECT_EQ(b.cpu.r.iz, 0x5555);
  EXPECT_EQ(b.cpu.r.ek, 1);
  EXPECT_EQ(b.cpu.r.xk, 2);
  EXPECT_EQ(b.cpu.r.yk, 3);
  EXPECT_EQ(b.cpu.r.zk, 4);
  EXPECT_EQ(b.cpu.r.ccr & 0xFF00, 0x0800);
  EXPECT_EQ(b.cpu.r.sp, 0x0FFE);
}

// As SP addresses the free word, TSX adds 2 to make X point at the last word pushed, and TXS takes
// the 2 off again; both carry or borrow through the bank nibble. The exchanges swap 16 bits and
// leave the nibble where it was. Transfers from B to a nibble use its low four bits (F7 gives 7),
// and the reverse clears the upper half of B.
TEST(CpuMove, TransfersCarryTheBankNibble) {
  RunCases({
      {"TSX adds 2", {0x27, 0x4F}, "SPK=1FFFE", "X=20000"},
      {"TXS subtracts 2", {0x37, 0x4E}, "X=10000", "SPK=0FFFE"},
      {"TSY", {0x27, 0x5F}, "SPK=00FF8", "Y=00FFA"},
      {"TZS", {0x37, 0x6E}, "ZR=30002", "SPK=30000"},
      {"TXY", {0x27, 0x5C}, "X=5ABCD", "Y=5ABCD"},
      {"TZX", {0x27, 0x4E}, "ZR=61234", "X=61234"},
      {"TYZ", {0x27, 0x6D}, "Y=71234", "ZR=71234"},
      {"XGDX keeps XK", {0x37, 0xCC}, "D=1111 X=52222", "D=2222 X=51111"},
      {"XGEY", {0x37, 0x5C}, "E=1111 IY=2222", "E=2222 IY=1111"},
      {"XGDZ", {0x37, 0xEC}, "D=1111 IZ=2222", "D=2222 IZ=1111"},
      {"TBEK", {0x27, 0xFA}, "B=F7", "EK=7"},
      {"TBXK", {0x37, 0x9C}, "B=05", "XK=5"},
      {"TBSK", {0x37, 0x9F}, "B=0A", "SK=A"},
      {"TEKB keeps A", {0x27, 0xBB}, "D=12FF EK=3", "D=1203"},
      {"TSKB", {0x37, 0xAF}, "SK=9", "B=09"},
      {"TZKB", {0x37, 0xAE}, "ZK=4", "B=04"},
  });
}

// The indexed side uses X as it stands and then adds the signed step byte, so FE moves X from
// 0x3000 to 0x2FFE after the access. The step carries into XK: 0x0FFFE + 2 is 0x10000. In the EK
// case the 11 at 0x01234 is a decoy that would show up if the source were read from bank 0. LDED
// and STED keep E at the lower address and D two bytes above.
TEST(CpuMove, MovesAndDoubleWordLoads) {
  RunCases({
      {"MOVB ixp->ext", {0x30, 0x02, 0x40, 0x00}, "X=3000 M3000=5A", "M4000=5A X=3002 CYC=8"},
      {"MOVW ixp->ext negative step",
       {0x31, 0xFE, 0x40, 0x00},
       "X=3000 W3000=8001",
       "W4000=8001 X=2FFE N=1"},
      {"MOVB ext->ixp", {0x32, 0x01, 0x40, 0x00}, "X=3000 M4000=00", "M3000=00 X=3001 Z=1"},
      {"MOVW ext->ixp crosses bank",
       {0x33, 0x02, 0x40, 0x00},
       "X=0FFFE W4000=1234",
       "W0FFFE=1234 X=10000"},
      // Extended to extended: the first address word is the source, both in the EK bank.
      {"MOVB ext->ext", {0x37, 0xFE, 0x50, 0x00, 0x40, 0x00}, "M5000=77 M4000=00", "M4000=77 CYC=10"},
      {"MOVB ext->ext in EK's bank",
       {0x37, 0xFE, 0x12, 0x34, 0x56, 0x78},
       "EK=2 M21234=80 M25678=00 V=1 C=1 M1234=11",
       "M25678=80 M5678=00 N=1 Z=0 V=0 C=1"},
      {"MOVW ext->ext", {0x37, 0xFF, 0x50, 0x00, 0x40, 0x00}, "W5000=ABCD", "W4000=ABCD N=1"},
      {"LDED", {0x27, 0x71, 0x30, 0x00}, "W3000=1234 W3002=5678", "E=1234 D=5678 CYC=8"},
      {"STED", {0x27, 0x73, 0x30, 0x00}, "E=1234 D=5678", "W3000=1234 W3002=5678"},
  });
}

}  // namespace
