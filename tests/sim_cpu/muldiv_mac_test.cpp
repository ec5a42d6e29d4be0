// Multiplication, division (with zero divisors and overflow) and the MAC unit
// (accumulation, saturation, rounding, masked pointer updates, transfers).
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;
using cputest::RunCases;

// MUL leaves A times B in D; 0C x 0B = 0084 has bit 7 set and so gives C=1. The 32-bit products
// have their high word in E. FMULS treats the operands as signed fractions and doubles the integer
// product: 4000 x 4000 is 10000000, stored as 20000000. Only for -1 x -1 does the doubling leave
// the signed range, giving 80000000 with V set.
TEST(CpuMulDiv, Multiplies) {
  RunCases({
      {"MUL", {0x37, 0x24}, "A=10 B=10", "D=0100 C=0 CYC=10"},
      {"MUL C from bit 7", {0x37, 0x24}, "A=0C B=0B", "D=0084 C=1"},
      {"EMUL", {0x37, 0x25}, "E=FFFF D=FFFF", "E=FFFE D=0001 N=1 Z=0 C=0"},
      {"EMUL zero", {0x37, 0x25}, "E=0000 D=1234", "E=0000 D=0000 Z=1"},
      {"EMULS", {0x37, 0x26}, "E=FFFF D=0002", "E=FFFF D=FFFE N=1 C=1 CYC=8"},
      {"FMULS half x half", {0x37, 0x27}, "E=4000 D=4000 V=1", "E=2000 D=0000 V=0 N=0"},
      {"FMULS -1 x -1 overflows", {0x37, 0x27}, "E=8000 D=8000", "E=8000 D=0000 V=1 N=1 Z=0 C=0"},
      {"FMULS -0.5 x 0.5", {0x37, 0x27}, "E=C000 D=4000", "E=E000 D=0000 N=1 V=0"},
  });
}

// EDIV and EDIVS divide E:D by IX, leaving the quotient in IX and the remainder in D. A quotient
// that does not fit sets V and keeps the operands: 20000 / 1 needs 17 bits. C tells that the
// remainder is at least half the divisor: 8AF6 doubled exceeds 8BC8. EDIVS truncates toward zero
// and the remainder takes the sign of the dividend, so -7 / 2 gives -3 and -1.
TEST(CpuMulDiv, DividesWithZeroDivisorAndOverflow) {
  // The zero divide trap stacks the opcode address plus 8, like SWI. From 0x3FFF8 that is 0x40000,
  // so the PC word is 0000 and the stacked PK is 4. FDIV divides D shifted left by 16 bits: 10000
  // / 3 gives 5555 with remainder 1. A divisor not above D cannot give a 16-bit fraction, and the
  // result is then FFFF with V set.
  RunCases({
      {"EDIV", {0x37, 0x28}, "E=0001 D=0000 IX=0002", "IX=8000 D=0000 N=1 V=0 C=0 CYC=24"},
      {"EDIV remainder", {0x37, 0x28}, "E=0000 D=0007 IX=0002", "IX=0003 D=0001"},
      {"EDIV overflow", {0x37, 0x28}, "E=0002 D=0000 IX=0001", "IX=0001 E=0002 D=0000 V=1 C=0"},
      {"EDIV C rounds the quotient",
       {0x37, 0x28},
       "E=116F D=B6E6 IX=8BC8",
       "IX=1FEE D=8AF6 C=1 V=0 N=0 Z=0"},
      // A zero divisor traps before anything changes: the stacked CCR is the old one.
      {"EDIV by zero",
       {0x37, 0x28},
       "E=0001 D=0002 IX=0000 W0010=4000 SP=3000 CCR=2300",
       "PC=04000 PK=0 SP=2FFC E=0001 IX=0000 D=0002 W3000=2008 W2FFE=2300 CCR=2300"},
      {"EDIV by zero from bank 3, odd vector",
       {0x37, 0x28},
       "PC=3FFF8 IX=0000 W0010=4001 SP=3000",
       "PC=04000 PK=0 W3000=0000 W2FFE=0004"},
      {"EDIVS negative", {0x37, 0x29}, "E=FFFF D=FFF9 IX=0002", "IX=FFFD D=FFFF N=1 V=0 CYC=38"},
      {"EDIVS negative divisor", {0x37, 0x29}, "E=0000 D=0007 IX=FFFE", "IX=FFFD D=0001 N=1"},
      {"EDIVS overflow", {0x37, 0x29}, "E=0001 D=0000 IX=0001", "V=1 IX=0001"},
      {"EDIVS most negative / -1", {0x37, 0x29}, "E=8000 D=0000 IX=FFFF", "V=1 IX=FFFF"},
      {"EDIVS by zero", {0x37, 0x29}, "IX=0000 W0010=0500 C=0", "C=0 PC=00500"},
      {"EDIVS C from the remainder's size",
       {0x37, 0x29},
       "E=FFFF D=FFF9 IX=0004",
       "IX=FFFF D=FFFD C=1 N=1"},
      {"IDIV", {0x37, 0x2A}, "D=0007 IX=0002", "IX=0003 D=0001 Z=0 C=0 CYC=22"},
      {"IDIV quotient zero", {0x37, 0x2A}, "D=0001 IX=0002", "IX=0000 D=0001 Z=1"},
      // IDIV and FDIV never trap.
      {"IDIV by zero",
       {0x37, 0x2A},
       "D=0001 IX=0000 W0010=0500 V=1 Z=1 N=1",
       "IX=FFFF C=1 V=0 Z=0 N=1 PC=02002 D=0001"},
      {"FDIV", {0x37, 0x2B}, "D=0001 IX=0002", "IX=8000 D=0000 V=0 C=0 CYC=22"},
      {"FDIV remainder", {0x37, 0x2B}, "D=0001 IX=0003", "IX=5555 D=0001"},
      {"FDIV divisor not above D", {0x37, 0x2B}, "D=0002 IX=0002 C=1 Z=1", "V=1 C=0 Z=0 IX=FFFF D=0002"},
      {"FDIV by zero",
       {0x37, 0x2B},
       "D=0001 IX=0000 W0010=0500 Z=1",
       "IX=FFFF V=1 C=1 Z=0 PC=02002 D=0001"},
  });
}

// The operand byte holds two signed 4-bit steps, X in the high nibble and Y in the low one, so EE
// moves both by -2. Each product is doubled before it is added to the 36-bit AM: 4000 x 4000 adds
// 20000000. A mask bit that is set lets the pointer bit change and a clear one holds it: 3006 + 2
// with mask 07 becomes 3000.
TEST(CpuMac, MultiplyAccumulateAndPointerUpdates) {
  // RMAC with E=2 runs three rounds. The first multiplies the HR and IR already loaded, the next
  // two use the words at offsets 2 and 4, so three times 20000000 gives 60000000. E counts down
  // past zero to FFFF. A negative E still gets one round.
  RunCases({
      // MAC leaves the product in E:D and the old HR in IZ, then reloads HR and IR from the
      // stepped pointers (in their own banks).
      {"MAC",
       {0x7B, 0x11},
       "HR=4000 IR=4000 X=10100 Y=20200 W10101=1111 W20201=2222 V=1 N=1 Z=1 C=1",
       "AM=20000000 E=2000 D=0000 IZ=4000 HR=1111 IR=2222 X=10101 Y=20201 EV=0 MV=0 V=0 N=1 Z=1 "
       "C=1 CYC=12"},
      {"MAC negative steps",
       {0x7B, 0xEE},
       "HR=4000 IR=C000 X=3000 Y=3100 AM=10000000 SL=1",
       "AM=FF0000000 X=2FFE Y=30FE SL=1 MV=0"},
      // -1 x -1 adds +1.0 and says so in V.
      {"MAC -1 x -1", {0x7B, 0x00}, "HR=8000 IR=8000", "AM=080000000 E=8000 D=0000 EV=1 MV=0 V=1"},
      {"MAC modulo X", {0x7B, 0x22}, "X=3006 Y=3100 XMSK=07", "X=3000 Y=3102"},
      {"MAC modulo Y down", {0x7B, 0x2E}, "X=3000 Y=3100 YMSK=0F", "X=3002 Y=310E"},
      {"MAC mask covers the low byte only", {0x7B, 0x10}, "X=512FF XMSK=FF", "X=51200"},
      {"MAC pointer stays in its bank", {0x7B, 0x20}, "X=5FFFE", "X=50000"},
      // AM always wraps; MV is sticky and SL latches the wrapped sign at the first overflow.
      {"MAC overflow wraps",
       {0x7B, 0x00},
       "HR=4000 IR=4000 AM=7FFFFFFFF SL=0",
       "AM=81FFFFFFF MV=1 SL=1 EV=1"},
      {"MAC overflow wraps with SM too",
       {0x7B, 0x00},
       "HR=4000 IR=4000 AM=7FFFFFFFF SM=1",
       "AM=81FFFFFFF MV=1 SL=1"},
      {"MAC negative overflow latches SL=0",
       {0x7B, 0x00},
       "HR=4000 IR=C000 AM=800000000 SL=1",
       "AM=7E0000000 MV=1 SL=0"},
      {"MAC second overflow keeps SL",
       {0x7B, 0x00},
       "HR=4000 IR=C000 AM=800000000 MV=1 SL=1",
       "AM=7E0000000 MV=1 SL=1"},
      {"MAC keeps MV set", {0x7B, 0x00}, "HR=0000 IR=0000 MV=1", "MV=1 AM=0"},
      {"ACED overflow latches SL",
       {0x37, 0x23},
       "AM=7FFFFFFFF E=0000 D=0001",
       "AM=800000000 MV=1 SL=1 EV=1"},
      {"RMAC repeats E+1 times",
       {0xFB, 0x22},
       "E=0002 X=3000 Y=3100 HR=4000 IR=4000 W3000=4000 W3002=4000 W3004=4000 W3100=4000 "
       "W3102=4000 W3104=4000",
       "AM=60000000 E=FFFF X=3006 Y=3106 IZ=0000 CYC=42"},
      {"RMAC runs once with E negative", {0xFB, 0x22}, "E=8001 X=3000 HR=4000 IR=4000 V=1",
       "AM=20000000 E=8000 X=3002 V=1"},
  });
}

// E receives bits 31 to 16 of AM, so 012345678 gives 1234. TMER rounds on the low word, and a tie
// goes to the even result: 1.5 and 2.5 units both become 2. Rounding 7FFFF8000 carries into the
// sign bit, which sets MV and SL although AM itself stays as it was.
TEST(CpuMac, AccumulatorTransfers) {
  // EV is set when bits 35 to 31 of AM are not all equal, that is when the value no longer fits 32
  // signed bits: F80000000 fits, C00000000 does not. For ASLM, C takes the old bit 35 and MV
  // reports a changed sign, so C00000000 shifts to 800000000 with C but without MV.
  RunCases({
      {"TMET truncates", {0x27, 0xB5}, "AM=012345678", "E=1234 CYC=2"},
      {"TMER rounds tie to even (odd)", {0x27, 0xB4}, "AM=000018000", "E=0002 CYC=6"},
      {"TMER rounds tie to even (even)", {0x27, 0xB4}, "AM=000028000", "E=0002"},
      {"TMER rounds up", {0x27, 0xB4}, "AM=000028001", "E=0003"},
      // Saturation: after an overflow (MV) SL says which way (SL set: the wrapped result
      // went negative, so the true one is positive); on EV alone AM's sign does.
      {"TMER saturates with SM and EV", {0x27, 0xB4}, "AM=123456789 SM=1 EV=1 SL=1", "E=7FFF"},
      {"TMET saturates negative", {0x27, 0xB5}, "AM=823456789 SM=1 EV=1 SL=0", "E=8000 N=1"},
      {"TMET after overflow, SL set", {0x27, 0xB5}, "AM=823456789 SM=1 MV=1 SL=1", "E=7FFF N=0"},
      {"TMER after overflow, SL clear",
       {0x27, 0xB4},
       "AM=012345678 SM=1 MV=1 SL=0 V=1 C=1",
       "E=8000 N=1 V=1 C=1 AM=012345678"},
      {"TMET without SM does not saturate", {0x27, 0xB5}, "AM=123456789 EV=1 V=1", "E=2345 V=1"},
      {"TMER rounding into the sign overflows",
       {0x27, 0xB4},
       "AM=7FFFF8000 SL=0",
       "E=0000 Z=1 MV=1 SL=1 EV=1 AM=7FFFF8000"},
      {"TMXED", {0x27, 0xB3}, "AM=F12345678", "IX=FFFF E=1234 D=5678"},
      // Loading AM clears MV and EV but keeps SL.
      {"TEM", {0x27, 0xB2}, "E=8000 SL=1 MV=1 EV=1", "AM=F80000000 EV=0 MV=0 SL=1"},
      {"TEDM", {0x27, 0xB1}, "E=1234 D=5678 SL=1 MV=1", "AM=012345678 SL=1 MV=0"},
      {"TDMSK", {0x37, 0x2F}, "D=0F07", "XMSK=0F YMSK=07"},
      {"LDHI", {0x27, 0xB0}, "X=3000 Y=13010 W3000=1111 W13010=2222", "HR=1111 IR=2222 CYC=8"},
      {"ACED", {0x37, 0x23}, "E=FFFF D=FFFF", "AM=FFFFFFFFF EV=0"},
      {"ACE", {0x37, 0x22}, "E=0001 AM=000000005", "AM=000010005"},
      {"ASLM", {0x27, 0xB6}, "AM=400000000 Z=1 V=1", "AM=800000000 MV=1 SL=1 C=0 N=1 Z=1 V=1"},
      {"ASLM without a sign change", {0x27, 0xB6}, "AM=C00000000", "AM=800000000 MV=0 C=1 N=1"},
      {"ASRM", {0x27, 0xBA}, "AM=800000001 MV=1 Z=1", "AM=C00000000 C=1 N=1 MV=1 Z=1 EV=1"},
      {"CLRM", {0x27, 0xB7}, "AM=123456789 EV=1 MV=1 SL=1", "AM=0 EV=0 MV=0 SL=1"},
  });
}

// Six words, 12 bytes in all. The first holds XMSK and YMSK; the second has SL in bit 15 and the
// top four bits of AM in its low nibble, so SL=1 with AM=923456789 stacks 8009, then 2345 and
// 6789. IR and HR follow.
TEST(CpuMac, PshmacFrameHasHrAtTheLowestAddress) {
  RunCases({
      {"PSHMAC",
       {0x27, 0xB8},
       "SP=1000 XMSK=12 YMSK=34 SL=1 AM=923456789 HR=1111 IR=2222",
       "W1000=1234 W0FFE=8009 W0FFC=2345 W0FFA=6789 W0FF8=2222 W0FF6=1111 SP=0FF4"},
      {"PULMAC",
       {0x27, 0xB9},
       "SP=0FF4 W1000=1234 W0FFE=8009 W0FFC=2345 W0FFA=6789 W0FF8=2222 W0FF6=1111",
       "XMSK=12 YMSK=34 SL=1 AM=923456789 HR=1111 IR=2222 SP=1000"},
  });
}

TEST(CpuMac, PshmacPulmacRoundTrip) {
  Board b;
  b.Put(0x2000, {0x27, 0xB8, 0x27, 0xB7, 0x27, 0xB9});  // PSHMAC, CLRM, PULMAC
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.r.hr = 0x1111;
  b.cpu.r.ir = 0x2222;
  b.cpu.r.am = 0x923456789ull;
  b.cpu.r.sl = true;
  b.cpu.r.xmsk = 0x0F;
  b.cpu.r.ymsk = 0x07;
  EXPECT_EQ(sim::CpuStep(b.cpu), 14u);
  EXPECT_EQ(b.cpu.r.sp, 0x0FFE - 12);
  sim::CpuStep(b.cpu);
  // CLRM has cleared AM but keeps SL and does not touch the other registers of the frame, so these
  // are wiped by hand. Otherwise a PULMAC that skipped one of them would still pass.
  b.cpu.r.hr = b.cpu.r.ir = 0;
  b.cpu.r.xmsk = b.cpu.r.ymsk = 0;
  b.cpu.r.sl = false;
  EXPECT_EQ(sim::CpuStep(b.cpu), 16u);
  EXPECT_EQ(b.cpu.r.hr, 0x1111);
  EXPECT_EQ(b.cpu.r.ir, 0x2222);
  EXPECT_EQ(b.cpu.r.am, 0x923456789ull);
  EXPECT_TRUE(b.cpu.r.sl);
  EXPECT_EQ(b.cpu.r.xmsk, 0x0F);
  EXPECT_EQ(b.cpu.r.ymsk, 0x07);
  EXPECT_EQ(b.cpu.r.sp, 0x0FFE);
}

}  // namespace
