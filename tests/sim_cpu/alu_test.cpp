// Arithmetic, logic, load/store, shift and index instructions of the core, one case per
// line: instruction bytes at 0x02000, registers/memory before, registers/flags/memory/
// cycles after.
#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Case;
using cputest::RunCases;

// H is the carry out of bit 3: 0F + 01 = 10 sets H but not C. V marks a signed overflow, so 80 +
// 80 gives 00 with both C and V set. In the subtractions C is the borrow, and a borrow coming in
// counts as one more: 80 - 7F - 1 = 00 with V=1. Subtracting leaves H alone, which is why 10 - 01
// borrows from the high nibble and H still reads 1. CMPA and CBA set flags and must leave A as it
// was.
TEST(CpuAlu, ByteAdditionAndSubtractionFlags) {
  RunCases({
      {"ADDA half carry", {0x71, 0x01}, "A=0F", "A=10 H=1 N=0 Z=0 V=0 C=0 CYC=2"},
      {"ADDA carry+overflow", {0x71, 0x80}, "A=80", "A=00 H=0 Z=1 V=1 C=1"},
      {"ADCA carry in", {0x73, 0x00}, "A=FF C=1", "A=00 H=1 Z=1 V=0 C=1"},
      {"ADCA overflow", {0x73, 0x7F}, "A=00 C=1", "A=80 H=1 N=1 V=1 C=0"},
      {"ADCB no carry in", {0xF3, 0x01}, "B=01 C=0", "B=02 C=0 H=0"},
      {"SBCA borrow in", {0x72, 0x00}, "A=00 C=1", "A=FF N=1 V=0 Z=0 C=1"},
      {"SBCA overflow", {0x72, 0x7F}, "A=80 C=1", "A=00 Z=1 V=1 C=0"},
      {"SUBA keeps H", {0x70, 0x01}, "A=10 H=1", "A=0F H=1 C=0"},
      {"CMPA", {0x78, 0x20}, "A=10", "A=10 N=1 C=1 V=0 Z=0"},
      {"SUBB borrow", {0xF0, 0x02}, "B=01", "B=FF N=1 C=1"},
      {"ABA", {0x37, 0x0B}, "A=08 B=08", "A=10 H=1 C=0"},
      {"SBA", {0x37, 0x0A}, "A=01 B=02", "A=FF C=1 N=1"},
      {"CBA", {0x37, 0x1B}, "A=05 B=05", "A=05 Z=1 C=0"},
  });
}

// Each case is two instructions long, hence the trailing 2 for RunCases. DAA depends on the H and
// C that ADDA leaves behind. For 39+48 the binary sum is 81, whose low digit looks valid; only H=1
// shows that 06 must be added to reach 87. For 88+88 the sum is 10 with H and C set, so 66 is
// added to give 76, and C stays set as the hundreds digit.
TEST(CpuAlu, DecimalAdjust) {
  // ADDA then DAA.
  RunCases(
      {
          {"09+08", {0x71, 0x08, 0x37, 0x21}, "A=09", "A=17 C=0"},
          {"99+01", {0x71, 0x01, 0x37, 0x21}, "A=99", "A=00 C=1 Z=1"},
          {"50+50", {0x71, 0x50, 0x37, 0x21}, "A=50", "A=00 C=1 Z=1"},
          {"88+88", {0x71, 0x88, 0x37, 0x21}, "A=88", "A=76 C=1"},
          {"45+27", {0x71, 0x27, 0x37, 0x21}, "A=45", "A=72 C=0 N=0"},
          {"39+48 with H", {0x71, 0x48, 0x37, 0x21}, "A=39", "A=87 C=0 N=1"},
      },
      2);
}

// Immediates are stored high byte first, and the 8-bit forms are sign-extended to a word: ADDE
// with 80 adds FF80, so 0100 becomes 0080 with a carry out. The compares set flags from a
// difference they do not keep: CPD works out 0001 - 8000 = 8001, which borrows and overflows while
// D stays 0001. ANDD clears V but must leave C alone, so its case starts with both set.
TEST(CpuAlu, WordArithmetic) {
  RunCases({
      {"ADDD #16 overflow", {0x37, 0xB1, 0x00, 0x01}, "D=7FFF", "D=8000 V=1 N=1 C=0 CYC=4"},
      {"ADDD #8 sign-extended", {0xFC, 0xFF}, "D=0001", "D=0000 Z=1 C=1 CYC=2"},
      {"ADCD carry in", {0x37, 0xB3, 0x00, 0x00}, "D=FFFF C=1", "D=0000 Z=1 C=1"},
      {"SBCD borrow in", {0x37, 0xB2, 0x00, 0x00}, "D=0000 C=1", "D=FFFF N=1 C=1"},
      {"SUBD ind8", {0x80, 0x02}, "D=1000 X=3000 W3002=0001", "D=0FFF C=0 CYC=6"},
      {"CPD", {0x37, 0xB8, 0x80, 0x00}, "D=0001", "D=0001 V=1 N=1 C=1"},
      {"ADDE #8", {0x7C, 0x80}, "E=0100", "E=0080 C=1 N=0 V=0"},
      {"ADCE", {0x37, 0x33, 0x00, 0x01}, "E=7FFF C=1", "E=8001 V=1 N=1"},
      {"SBCE", {0x37, 0x32, 0x00, 0x01}, "E=0001 C=1", "E=FFFF C=1 N=1"},
      {"CPE", {0x37, 0x38, 0x12, 0x34}, "E=1234", "Z=1 C=0"},
      // ADE adds into E, not D.
      {"ADE sum in E", {0x27, 0x78}, "D=FFFF E=0001", "E=0000 D=FFFF Z=1 C=1"},
      {"ADE overflow", {0x27, 0x78}, "E=7000 D=1000", "E=8000 D=1000 N=1 Z=0 V=1 C=0"},
      {"SDE is E - D", {0x27, 0x79}, "D=0003 E=0005", "E=0002 D=0003 C=0"},
      {"ANDD", {0x37, 0xB6, 0x0F, 0xF0}, "D=1234 V=1 C=1", "D=0230 V=0 C=1"},
      {"ORD", {0x37, 0xB7, 0x80, 0x00}, "D=0001", "D=8001 N=1"},
      {"EORE", {0x37, 0x34, 0xFF, 0xFF}, "E=FFFF", "E=0000 Z=1"},
      {"LDE", {0x37, 0x35, 0x80, 0x00}, "V=1", "E=8000 N=1 V=0"},
  });
}

// An effective address has 20 bits, and the sum of index and offset may cross a bank. The 8-bit
// offset is unsigned: 0FFF0 + FF = 100EF. The 16-bit offset and E are signed: 14000 with offset
// 8000 goes down to 0C000, and E=FFFF reads one byte below X. Extended addresses take their bank
// from EK. In the case strings X, Y and ZR include the bank nibble, while IX, IY and IZ are the
// low 16 bits. Loads set N and Z from the value and clear V, but keep C.
TEST(CpuAlu, LoadsAndStoresInEveryAddressingForm) {
  RunCases({
      {"LDAA #", {0x75, 0x80}, "V=1 C=1", "A=80 N=1 V=0 C=1 CYC=2"},
      {"LDAA ind8,X", {0x45, 0x10}, "X=3000 M3010=42", "A=42 CYC=6"},
      {"LDAA ind8 unsigned across bank", {0x45, 0xFF}, "X=0FFF0 M100EF=5A", "A=5A"},
      {"LDAA ind16,Y negative", {0x17, 0x55, 0x80, 0x00}, "Y=14000 MC000=99", "A=99 N=1"},
      {"LDAA ind16,Z", {0x17, 0x65, 0x00, 0x20}, "ZR=3000 M3020=07", "A=07"},
      {"LDAA ext uses EK", {0x17, 0x75, 0x12, 0x34}, "EK=F MF1234=11", "A=11"},
      {"LDAA E,X signed E", {0x27, 0x45}, "X=3000 E=FFFF M2FFF=33", "A=33"},
      {"LDAB E,Z", {0x27, 0xE5}, "ZR=3000 E=0010 M3010=44", "B=44"},
      {"LDD ind8,X", {0x85, 0x10}, "X=3000 W3010=8000 V=1 C=1", "D=8000 N=1 V=0 C=1 Z=0 CYC=6"},
      {"LDD ind16 across bank", {0x37, 0xC5, 0x00, 0x10}, "X=0FFF8 W10008=1234", "D=1234"},
      {"LDD ext", {0x37, 0xF5, 0x30, 0x00}, "EK=2 W23000=ABCD", "D=ABCD N=1"},
      {"LDD E,Y", {0x27, 0x95}, "Y=3000 E=0002 W3002=0000", "D=0000 Z=1"},
      {"STD ext", {0x37, 0xFA, 0x20, 0x00}, "D=BEEF EK=1", "W12000=BEEF N=1"},
      {"STD ind8,Z", {0xAA, 0x04}, "D=0000 ZR=3000 W3004=FFFF", "W3004=0000 Z=1"},
      {"STAA E,Z", {0x27, 0x6A}, "A=77 ZR=5000 E=0010", "M5010=77 CYC=4"},
      {"STAB ind16,X", {0x17, 0xCA, 0xFF, 0xFF}, "B=80 X=3001", "M3000=80 N=1"},
      {"STE ext", {0x37, 0x7A, 0x40, 0x00}, "E=1357", "W4000=1357"},
      {"LDX # keeps XK", {0x37, 0xBC, 0x80, 0x00}, "XK=3", "X=38000 N=1"},
      {"LDY ext", {0x17, 0xFD, 0x30, 0x00}, "W3000=0042", "IY=0042 N=0 Z=0"},
      {"LDS #", {0x37, 0xBF, 0x07, 0xFE}, "", "SP=07FE"},
      {"STZ ind8,X", {0x8E, 0x02}, "X=3000 IZ=8888", "W3002=8888 N=1"},
      {"STS ind16,Y", {0x17, 0x9F, 0x00, 0x00}, "Y=3000 SP=0123", "W3000=0123"},
      {"CPX #", {0x37, 0x7C, 0x20, 0x00}, "IX=1000", "N=1 C=1 Z=0"},
      {"CPS ext", {0x17, 0x7F, 0x30, 0x00}, "SP=0800 W3000=0800", "Z=1 C=0"},
      {"BITA", {0x79, 0x0F}, "A=F0", "A=F0 Z=1"},
      {"EORA", {0x74, 0xFF}, "A=0F", "A=F0 N=1"},
      {"ANDB", {0xF6, 0x0F}, "B=3C", "B=0C"},
      {"ORAA", {0x77, 0x01}, "A=80", "A=81 N=1"},
  });
}

// The shifts and rotates set V to N xor C after the operation: ASL of C0 leaves N=1 and C=1, so
// V=0, while LSR of 01 leaves N=0 and C=1, so V=1. INC and DEC must not touch C, so that a loop
// counter can sit inside a multi-byte sum. NEG sets C unless the result is zero, COM sets it even
// so, and TST clears it. 80 is its own negative, which is the one byte where NEG overflows.
TEST(CpuAlu, ReadModifyWriteBytesAndWords) {
  RunCases({
      {"NEG", {0x02, 0x00}, "X=3000 M3000=80", "M3000=80 V=1 C=1 N=1 CYC=8"},
      {"NEG zero", {0x02, 0x00}, "X=3000 M3000=00 C=1", "M3000=00 C=0 Z=1"},
      {"COM", {0x00, 0x00}, "X=3000 M3000=55", "M3000=AA C=1 V=0 N=1"},
      {"INC keeps C", {0x03, 0x00}, "X=3000 M3000=7F C=1", "M3000=80 V=1 C=1 N=1"},
      {"DEC keeps C", {0x01, 0x00}, "X=3000 M3000=00", "M3000=FF N=1 C=0 V=0"},
      {"DEC overflow", {0x01, 0x00}, "X=3000 M3000=80", "M3000=7F V=1"},
      {"ASL", {0x04, 0x00}, "X=3000 M3000=C0", "M3000=80 C=1 N=1 V=0"},
      {"ROR carry in", {0x0E, 0x00}, "X=3000 M3000=01 C=1", "M3000=80 C=1 N=1 V=0"},
      {"LSR", {0x0F, 0x00}, "X=3000 M3000=01", "M3000=00 C=1 Z=1 V=1"},
      {"ASR", {0x0D, 0x00}, "X=3000 M3000=81", "M3000=C0 C=1 N=1 V=0"},
      {"ROL", {0x0C, 0x00}, "X=3000 M3000=80", "M3000=00 C=1 Z=1 V=1"},
      {"CLR", {0x05, 0x00}, "X=3000 M3000=FF C=1 N=1", "M3000=00 Z=1 C=0 N=0"},
      {"TST", {0x06, 0x00}, "X=3000 M3000=80 C=1 V=1", "M3000=80 N=1 C=0 V=0"},
      {"INC ext", {0x17, 0x33, 0x30, 0x00}, "M3000=FF", "M3000=00 Z=1"},
      {"NEGW ind16", {0x27, 0x02, 0x00, 0x00}, "X=3000 W3000=0001", "W3000=FFFF C=1 N=1"},
      {"ASLW ext", {0x27, 0x34, 0x30, 0x00}, "W3000=8001", "W3000=0002 C=1 V=1 N=0"},
      {"INCW", {0x27, 0x03, 0x00, 0x00}, "X=3000 W3000=7FFF", "W3000=8000 V=1"},
      {"CLRW", {0x27, 0x05, 0x00, 0x00}, "X=3000 W3000=1234", "W3000=0000 Z=1"},
      {"RORW", {0x27, 0x0E, 0x00, 0x00}, "X=3000 W3000=0001 C=0", "W3000=0000 C=1 Z=1"},
      {"TSTW", {0x27, 0x06, 0x00, 0x00}, "X=3000 W3000=8000", "N=1 W3000=8000"},
  });
}

// A is the high byte of D and B the low one, so byte operations are checked through D to show that
// the other half survives: CLRA turns FFFF into 00FF. ROLB moves the old carry into bit 0 as bit 7
// leaves into C, giving 01 from 80 with C still 1. ASRD repeats the sign bit, so 8001 becomes
// C000. Moves between D and E set N and Z and clear V as a load does.
TEST(CpuAlu, AccumulatorOperations) {
  RunCases({
      {"NEGD", {0x27, 0xF2}, "D=8000", "D=8000 V=1 C=1 N=1"},
      {"COME", {0x27, 0x70}, "E=00FF", "E=FF00 C=1 N=1"},
      {"ASRD", {0x27, 0xFD}, "D=8001", "D=C000 C=1 N=1"},
      {"LSRE", {0x27, 0x7F}, "E=0002", "E=0001 C=0"},
      {"ROLB", {0x37, 0x1C}, "B=80 C=1", "B=01 C=1"},
      {"TSTA", {0x37, 0x06}, "A=00 C=1", "Z=1 C=0"},
      {"CLRA", {0x37, 0x05}, "D=FFFF", "D=00FF Z=1"},
      {"INCB keeps C", {0x37, 0x13}, "B=FF C=1", "B=00 Z=1 C=1"},
      {"DECA", {0x37, 0x01}, "A=01", "A=00 Z=1"},
      {"ASLD", {0x27, 0xF4}, "D=4000", "D=8000 V=1 N=1 C=0"},
      {"CLRD", {0x27, 0xF5}, "D=1234", "D=0000 Z=1"},
      {"TSTE", {0x27, 0x76}, "E=8000", "N=1"},
      {"TBA", {0x37, 0x07}, "D=0080", "D=8080 N=1"},
      {"TAB", {0x37, 0x17}, "D=0100", "D=0101"},
      {"XGAB", {0x37, 0x1A}, "D=1234", "D=3412"},
      // SXT: N and Z describe all of D, so Z only when B is 00; V and C stay.
      {"SXT negative", {0x27, 0xF8}, "D=0080 Z=1 V=1 C=1", "D=FF80 N=1 Z=0 V=1 C=1"},
      {"SXT positive", {0x27, 0xF8}, "D=FF05 N=1 Z=1", "D=0005 N=0 Z=0"},
      {"SXT zero", {0x27, 0xF8}, "D=FF00 N=1", "D=0000 N=0 Z=1"},
      {"TDE", {0x27, 0x7B}, "D=8000", "E=8000 N=1"},
      {"TED", {0x27, 0xFB}, "E=0000 V=1", "D=0000 Z=1 V=0"},
      {"XGDE", {0x27, 0x7A}, "D=1111 E=2222", "D=2222 E=1111"},
  });
}

// The low nibble of CCR is PK, the bank the program runs in, so a write to CCR must not replace it
// or the next fetch would come from another bank. TDP with D=FFFF therefore gives FFF0 and stays
// in bank 5. TAP fills only the high byte. C is bit 8: the mask FEFF clears it and 0100 sets it.
TEST(CpuAlu, ConditionCodeTransfersKeepPk) {
  RunCases({
      {"TPA", {0x37, 0xFC}, "CCR=A5E0", "A=A5"},
      {"TAP", {0x37, 0xFD}, "A=FF PC=32000", "CCR=FF00 PK=3"},
      {"TPD", {0x37, 0x2C}, "CCR=0100 IP=0", "D=0100"},
      {"TDP", {0x37, 0x2D}, "D=FFFF PC=52000", "CCR=FFF0 PK=5"},
      {"ANDP clears C", {0x37, 0x3A, 0xFE, 0xFF}, "C=1 V=1 PC=12000", "C=0 V=1 PK=1"},
      {"ORP sets C", {0x37, 0x3B, 0x01, 0x00}, "C=0", "C=1"},
  });
}

// The sum is taken over all 20 bits, so a carry or borrow reaches the bank nibble, and FFFFF + 1
// wraps to 00000. Immediates, D and E are signed, but B is not: ABX with B=81 goes from 0FFFF up
// to 10080, where a signed B would go down. AIS leaves the flags alone, so stack space can be
// dropped between a compare and its branch.
TEST(CpuAlu, IndexArithmeticCarriesIntoTheBankNibble) {
  RunCases({
      {"AIX -1 borrows from XK", {0x3C, 0xFF}, "X=10000", "X=0FFFF Z=0 CYC=2"},
      {"AIX +1 wraps to 0", {0x3C, 0x01}, "X=FFFFF", "X=00000 Z=1"},
      {"AIX #16", {0x37, 0x3C, 0x80, 0x00}, "X=18000", "X=10000 CYC=4"},
      {"AIY", {0x3D, 0x10}, "Y=0FFF8", "Y=10008"},
      {"AIZ", {0x3E, 0x02}, "ZR=00000", "ZR=00002"},
      {"AIS -2 borrows from SK", {0x3F, 0xFE}, "SPK=10000 Z=0", "SPK=0FFFE"},
      {"AIS changes no flags", {0x3F, 0x02}, "SPK=FFFFE C=1 Z=1", "SPK=00000 C=1 Z=1"},
      {"ABX unsigned B", {0x37, 0x4F}, "X=0FFFF B=81", "X=10080"},
      {"ADX signed D", {0x37, 0xCD}, "X=10000 D=FFFF", "X=0FFFF"},
      {"AEY signed E", {0x37, 0x5D}, "Y=0FFF0 E=0020", "Y=10010"},
      {"ADZ", {0x37, 0xED}, "ZR=20000 D=8000", "ZR=18000"},
      {"ABZ", {0x37, 0x6F}, "ZR=00010 B=10", "ZR=00020"},
  });
}

}  // namespace
