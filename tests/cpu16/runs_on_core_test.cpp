// Assembled text run on the simulated CPU16 core: the bytes the assembler writes for a
// line do what the line says. Each case assembles its lines at consecutive addresses,
// steps them on a core with plain RAM and checks registers and memory. This is where the
// assembler's choice of encoding (sign-extended byte forms, MOVB operand order, signed
// post-increment offsets, long BRCLR rows, DES) meets what the CPU really does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu16/asm.h"
#include "cpu16/hooks.h"
#include "sim/cpu/core.h"

namespace {

constexpr uint32_t kCode = 0x4000;

struct Machine {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x100000, 0);
  sim::Cpu16 cpu;
  uint32_t end = kCode;  // where the next assembled line goes

  static bool Read(void* ctx, uint32_t a, uint8_t* v) {
    *v = static_cast<Machine*>(ctx)->mem[a & 0xFFFFF];
    return true;
  }
  static bool Write(void* ctx, uint32_t a, uint8_t v) {
    static_cast<Machine*>(ctx)->mem[a & 0xFFFFF] = v;
    return true;
  }

  Machine() {
    cpu16::ResetSymbolHooks();
    cpu16::ResetAsm();
    sim::CpuBus bus;
    bus.ram = mem.data();
    bus.fastLimit = 0x100000;
    bus.readByte = Read;
    bus.writeByte = Write;
    bus.ctx = this;
    sim::CpuInit(cpu, bus);
    cpu.state = sim::CpuRunState::Running;
    cpu.r.sp = 0x0FFE;
    sim::CpuSetPc(cpu, kCode);
  }

  // Assembles one line at the next free address; returns false (with a test failure)
  // when the assembler refuses it.
  bool Line(const std::string& text) {
    std::string hex;
    if (!cpu16::Assemble(end, text, hex)) {
      ADD_FAILURE() << text << ": error " << cpu16::GetAsmError();
      return false;
    }
    for (uint8_t b : cpu16::AsmHexToBytes(hex)) mem[end++] = b;
    return true;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) ASSERT_GT(sim::CpuStep(cpu), 0u) << "step " << i;
  }
  uint16_t Word(uint32_t a) const { return static_cast<uint16_t>(mem[a] << 8 | mem[a + 1]); }
};

TEST(AssembledCodeOnTheCore, SignExtendedImmediatesAddWhatTheTextSays) {
  Machine m;
  m.cpu.r.ix = 0x1000;
  m.cpu.r.iy = 0x1000;
  m.cpu.r.d = 0x0100;
  m.cpu.r.e = 0x0100;
  ASSERT_TRUE(m.Line("AIX #$80"));    // word form: +128
  ASSERT_TRUE(m.Line("AIY #-$80"));   // byte form: -128
  ASSERT_TRUE(m.Line("ADDD #$80"));
  ASSERT_TRUE(m.Line("ADDE #$FF"));
  ASSERT_TRUE(m.Line("ADDD #-1"));
  ASSERT_TRUE(m.Line("LDZ #-1"));
  m.Step(6);
  EXPECT_EQ(m.cpu.r.ix, 0x1080);
  EXPECT_EQ(m.cpu.r.iy, 0x0F80);
  EXPECT_EQ(m.cpu.r.d, 0x017F);  // 0x100 + 0x80 - 1
  EXPECT_EQ(m.cpu.r.e, 0x01FF);
  EXPECT_EQ(m.cpu.r.iz, 0xFFFF);
}

TEST(AssembledCodeOnTheCore, InsAndDesMoveTheStackByOne) {
  Machine m;
  ASSERT_TRUE(m.Line("DES"));
  ASSERT_TRUE(m.Line("DES"));
  ASSERT_TRUE(m.Line("INS"));
  m.Step();
  EXPECT_EQ(m.cpu.r.sp, 0x0FFD);
  m.Step(2);
  EXPECT_EQ(m.cpu.r.sp, 0x0FFD);
}

TEST(AssembledCodeOnTheCore, PostIncrementMovesUseASignedOffset) {
  Machine m;
  m.mem[0x3000] = 0x5A;
  m.mem[0x2100] = 0xA5;
  m.cpu.r.ix = 0x3000;
  ASSERT_TRUE(m.Line("MOVB -$10,X,$2000"));  // X -> $2000, then X - $10
  ASSERT_TRUE(m.Line("MOVB $2100,$7F,X"));   // $2100 -> X, then X + $7F
  ASSERT_TRUE(m.Line("MOVB $2000,-$80,X"));
  m.Step();
  EXPECT_EQ(m.mem[0x2000], 0x5A);
  EXPECT_EQ(m.cpu.r.ix, 0x2FF0);
  m.Step();
  EXPECT_EQ(m.mem[0x2FF0], 0xA5);
  EXPECT_EQ(m.cpu.r.ix, 0x306F);
  m.Step();
  EXPECT_EQ(m.mem[0x306F], 0x5A);
  EXPECT_EQ(m.cpu.r.ix, 0x2FEF);
}

TEST(AssembledCodeOnTheCore, BitBranchWithAShortOffsetReachesAFarTarget) {
  Machine m;
  m.cpu.r.ix = 0x1000;
  m.mem[0x1010] = 0x00;
  ASSERT_TRUE(m.Line("BRCLR $10,X,$01,$5000"));
  m.Step();
  EXPECT_EQ(m.cpu.r.pc, 0x5000u);
}

TEST(AssembledCodeOnTheCore, LongBranchAliasesBranchOnTheCarry) {
  Machine m;
  m.cpu.r.ccr = static_cast<uint16_t>(m.cpu.r.ccr | 0x0100);  // C set
  ASSERT_TRUE(m.Line("LBLO $6000"));
  m.Step();
  EXPECT_EQ(m.cpu.r.pc, 0x6000u);
  m.end = 0x6000;
  ASSERT_TRUE(m.Line("LBHS $7000"));  // not taken with C set
  m.Step();
  EXPECT_EQ(m.cpu.r.pc, 0x6004u);
}

TEST(AssembledCodeOnTheCore, MovbBetweenExtendedAddressesCopiesFromTheFirst) {
  Machine m;
  m.mem[0x1000] = 0x80;
  m.mem[0x2000] = 0x11;
  ASSERT_TRUE(m.Line("MOVB $1000,$2000"));
  m.Step();
  EXPECT_EQ(m.mem[0x2000], 0x80);
  EXPECT_EQ(m.mem[0x1000], 0x80);
  EXPECT_NE(m.cpu.r.ccr & 0x0800, 0);  // N from the moved byte
  m.mem[0x3000] = 0x12;
  m.mem[0x3001] = 0x34;
  ASSERT_TRUE(m.Line("MOVW $3000,$3100"));
  m.Step();
  EXPECT_EQ(m.Word(0x3100), 0x1234);
}

}  // namespace
