// Whole programs on the core: a loop calling a subroutine, a MAC filter with and without
// saturation, stops on BGND and on the break line, and what the bus sees (prefetch ahead
// of execution, data cycles, callbacks outside the fast window, bus errors).
#include <memory>

#include "tests/sim_cpu/cpu_fixture.h"

namespace {

using cputest::Board;

const uint8_t kResetVector[8] = {0x00, 0x00, 0x04, 0x00, 0x0F, 0xFE, 0x00, 0x00};

void Boot(Board& b) {
  for (unsigned i = 0; i < 8; i++) b.mem[i] = kResetVector[i];
  sim::CpuReset(b.cpu);
}

// E = 10 + 9 + ... + 1 through a subroutine that adds B to E (ADE: E + D -> E).
const std::vector<uint8_t> kSumProgram = {
    0x27, 0xF5,              // 0400 CLRD
    0xF5, 0x0A,              // 0402 LDAB #10
    0x37, 0x35, 0x00, 0x00,  // 0404 LDE #0
    0x36, 0x08,              // 0408 loop: BSR add (0x0416)
    0x37, 0x11,              // 040A DECB
    0xB6, 0xF6,              // 040C BNE loop
    0x37, 0x7A, 0x30, 0x00,  // 040E STE $3000
    0x37, 0xA6,              // 0412 BGND
    0x27, 0x4C,              // 0414 NOP
    0x34, 0x01,              // 0416 add: PSHM D
    0x37, 0x05,              // 0418 CLRA
    0x27, 0x78,              // 041A ADE
    0x27, 0x4C,              // 041C NOP
    0x35, 0x40,              // 041E PULM D
    0x27, 0xF7,              // 0420 RTS
};

TEST(CpuProgram, LoopWithSubroutine) {
  Board b;
  b.Put(0x0400, kSumProgram);
  Boot(b);
  uint64_t used = sim::CpuRun(b.cpu, 100000);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.Word(0x3000), 55);
  EXPECT_EQ(b.cpu.r.pc, 0x0414u);  // BGND at 0x0412: shown over background mode as 0x041A
  EXPECT_EQ(b.cpu.r.sp, 0x0FFE);
  // 8 to set up, 10 rounds of BSR 10 + PSHM 6 + CLRA 2 + ADE 2 + NOP 2 + PULM 6 + RTS 12 +
  // DECB 2 + BNE (6 taken, 2 the last time), STE 6 and BGND 2.
  EXPECT_EQ(used, 8u + 9 * 48 + 44 + 8);
  EXPECT_EQ(b.cpu.cycles, used);
  EXPECT_EQ(b.cpu.instructions, 3u + 10 * 9 + 2);
}

TEST(CpuProgram, BreakpointInTheLoopAndResume) {
  Board b;
  b.Put(0x0400, kSumProgram);
  b.Put(0x040A, {0x37, 0xA6});  // BGND over DECB
  Boot(b);
  sim::CpuRun(b.cpu, 100000);
  ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x040Cu);
  EXPECT_EQ(b.cpu.r.e, 10);
  // The debugger restores the instruction, moves the PC back onto it and goes.
  b.Put(0x040A, {0x37, 0x11});
  sim::CpuSetPc(b.cpu, 0x040A);
  sim::CpuResume(b.cpu);
  sim::CpuRun(b.cpu, 100000);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.Word(0x3000), 55);
}

TEST(CpuProgram, BreakLineStopsAtTheNextBoundary) {
  Board b;
  b.Put(0x0400, kSumProgram);
  Boot(b);
  sim::CpuRun(b.cpu, 10);
  uint32_t pc = b.cpu.r.pc;
  b.cpu.breakRequest = true;
  EXPECT_EQ(sim::CpuRun(b.cpu, 1000), 0u);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, pc);
  // A step from background mode runs one instruction and stays there.
  EXPECT_GT(sim::CpuStep(b.cpu), 0u);
  EXPECT_NE(b.cpu.r.pc, pc);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
}

// Four-tap filter: AM = sum of x[i] * c[i] (fractions), rounded into E.
std::vector<uint8_t> FilterProgram(bool saturate) {
  std::vector<uint8_t> p = {
      0x27, 0x4C, 0x27, 0x4C,  // NOP, NOP (or ORP #$0010 to set SM)
      0x37, 0xBC, 0x31, 0x00,  // LDX #$3100 samples
      0x37, 0xBD, 0x30, 0x00,  // LDY #$3000 coefficients
      0x27, 0xB7,              // CLRM
      0x27, 0xB0,              // LDHI
      0x37, 0x35, 0x00, 0x03,  // LDE #3
      0xFB, 0x22,              // RMAC 2,2
      0x27, 0xB4,              // TMER
      0x37, 0x7A, 0x32, 0x00,  // STE $3200
      0x37, 0xA6,              // BGND
  };
  if (saturate) {
    const uint8_t orp[4] = {0x37, 0x3B, 0x00, 0x10};
    for (unsigned i = 0; i < 4; i++) p[i] = orp[i];
  }
  return p;
}

TEST(CpuProgram, MacFilter) {
  Board b;
  b.Put(0x0400, FilterProgram(false));
  b.Put(0x3100, {0x40, 0x00, 0x20, 0x00, 0xC0, 0x00, 0x10, 0x00});  // .5 .25 -.5 .125
  b.Put(0x3000, {0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00});  // .5 each
  Boot(b);
  sim::CpuRun(b.cpu, 100000);
  ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.Word(0x3200), 0x1800);  // 0.1875
  EXPECT_EQ(b.cpu.r.am, 0x18000000u);
  EXPECT_EQ(b.cpu.r.ix, 0x3108);
  EXPECT_EQ(b.cpu.r.iy, 0x3008);
}

TEST(CpuProgram, MacFilterSaturates) {
  for (bool sm : {false, true}) {
    Board b;
    b.Put(0x0400, FilterProgram(sm));
    for (unsigned i = 0; i < 4; i++) {
      b.Put(0x3100 + 2 * i, {0x7F, 0xFF});
      b.Put(0x3000 + 2 * i, {0x7F, 0xFF});
    }
    Boot(b);
    sim::CpuRun(b.cpu, 100000);
    ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background);
    EXPECT_TRUE(b.cpu.r.ccr & 0x1000) << "EV";
    // AM = 4 x 0x7FFE0002 = 0x1FFF80008. Without saturation E is its bits 31-16 (which
    // read as a negative fraction); with saturation it is the largest positive fraction.
    EXPECT_EQ(b.cpu.r.am, 0x1FFF80008u);
    EXPECT_EQ(b.Word(0x3200), sm ? 0x7FFF : 0xFFF8) << sm;
  }
}

// Byte stack traffic, a two-tap MAC and a call through a function pointer into bank 2.
TEST(CpuProgram, BytesOnTheStackMacAndAFarCallThroughAPointer) {
  Board b;
  b.Put(0x0400, {
                    0x37, 0xBF, 0x10, 0x00,  // 0400 LDS #$1000
                    0x75, 0x5A,              // 0404 LDAA #$5A
                    0x37, 0x08,              // 0406 PSHA        ; 5A at 1001, SP 0FFF
                    0x75, 0xC3,              // 0408 LDAA #$C3
                    0x37, 0x08,              // 040A PSHA        ; C3 at 1000, SP 0FFE
                    0x27, 0x4F,              // 040C TSX         ; X = SP + 2 = 1000
                    0xC5, 0x00,              // 040E LDAB 0,X    ; the byte pushed last
                    0x17, 0xFA, 0x30, 0x00,  // 0410 STAB $3000
                    0x37, 0x19,              // 0414 PULB        ; C3
                    0x37, 0x09,              // 0416 PULA        ; 5A
                    0x37, 0xFA, 0x30, 0x02,  // 0418 STD $3002
                    0x37, 0xBC, 0x31, 0x00,  // 041C LDX #$3100
                    0x37, 0xBD, 0x32, 0x00,  // 0420 LDY #$3200
                    0x27, 0xB7,              // 0424 CLRM
                    0x27, 0xB0,              // 0426 LDHI
                    0x7B, 0x22,              // 0428 MAC 2,2     ; + 0.5 x 0.5
                    0x7B, 0x22,              // 042A MAC 2,2     ; + 0.25 x -0.5
                    0x27, 0xB4,              // 042C TMER
                    0x37, 0x7A, 0x30, 0x04,  // 042E STE $3004
                    0x17, 0xFC, 0x30, 0x06,  // 0432 LDX $3006   ; the pointer's 16 bits
                    0xF5, 0x07,              // 0436 LDAB #7
                    0x37, 0x9C,              // 0438 TBXK        ; XK plays no part
                    0x89, 0x02, 0x00, 0x00,  // 043A JSR $20000,X
                    0x37, 0xFA, 0x30, 0x08,  // 043E STD $3008
                    0x37, 0xA6,              // 0442 BGND
                });
  b.Put(0x21000, {
                     0x37, 0xB5, 0x12, 0x34,  // LDD #$1234
                     0x27, 0x78,              // ADE         ; E = E + D
                     0x27, 0xFB,              // TED
                     0x27, 0xF7,              // RTS
                 });
  b.Put(0x3006, {0x10, 0x00});
  b.Put(0x3100, {0x40, 0x00, 0x20, 0x00, 0x00, 0x00});  // 0.5, 0.25
  b.Put(0x3200, {0x40, 0x00, 0xC0, 0x00, 0x00, 0x00});  // 0.5, -0.5
  Boot(b);
  sim::CpuRun(b.cpu, 100000);
  ASSERT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x0444u);
  EXPECT_EQ(b.mem[0x3000], 0xC3);
  EXPECT_EQ(b.Word(0x3002), 0x5AC3);
  EXPECT_EQ(b.cpu.r.am, 0x010000000u);   // 0.25 - 0.125
  EXPECT_EQ(b.cpu.r.iz, 0x2000);         // the HR of the last MAC
  EXPECT_EQ(b.Word(0x3004), 0x1000);     // 0.125 rounded to 16 bits
  EXPECT_EQ(b.Word(0x3008), 0x2234);     // computed in bank 2
  EXPECT_EQ(b.Word(0x1000), 0x0440);     // JSR's stacked return (+2 of the next instruction)
  EXPECT_EQ(b.cpu.r.sp, 0x1000);
  EXPECT_EQ(b.cpu.r.xk, 7);
  EXPECT_EQ(b.cpu.r.ccr & 0xF, 0);
}

TEST(CpuBus, PrefetchRunsAheadOfDataCycles) {
  Board b(0x100000, true);
  b.Put(0x2000, {0x37, 0xF5, 0x30, 0x00,  // LDD $3000
                 0xB0, 0xFA});            // BRA to itself (0x2004 + 6 - 6)
  b.Put(0x3000, {0x12, 0x34});
  sim::CpuSetPc(b.cpu, 0x2000);
  sim::CpuStep(b.cpu);
  ASSERT_EQ(b.cycles.size(), 4u);
  for (unsigned i = 0; i < 3; i++) {
    EXPECT_TRUE(b.cycles[i].program);
    EXPECT_FALSE(b.cycles[i].write);
    EXPECT_EQ(b.cycles[i].size, 2);
    EXPECT_EQ(b.cycles[i].address, 0x2000u + 2 * i);
  }
  EXPECT_EQ(b.cycles[1].data, 0x3000);
  EXPECT_FALSE(b.cycles[3].program);
  EXPECT_EQ(b.cycles[3].address, 0x3000u);
  EXPECT_EQ(b.cycles[3].data, 0x1234);
  b.cycles.clear();
  sim::CpuStep(b.cpu);  // BRA at 0x2004: the queue moves on by the LDD's two words
  ASSERT_EQ(b.cycles.size(), 2u);
  EXPECT_EQ(b.cycles[0].address, 0x2006u);
  EXPECT_EQ(b.cycles[1].address, 0x2008u);
  b.cycles.clear();
  sim::CpuStep(b.cpu);  // at the branch target 0x2004 the queue starts afresh
  ASSERT_EQ(b.cycles.size(), 3u);
  EXPECT_EQ(b.cycles[0].address, 0x2004u);
}

// The run loop reports program fetches of code in plain RAM its own quicker way; it must
// tell the listener exactly what single steps through the bus tell it: 2-, 4- and 6-byte
// instructions (the queue running on by one, two and three words), taken and untaken
// branches, a call and its return (the queue starting afresh), and data cycles between.
TEST(CpuBus, RunReportsTheCyclesThatStepsReport) {
  const std::vector<uint8_t> code = {
      0x37, 0xB5, 0x00, 0x03,              // 2000 LDD #3
      0x37, 0xFA, 0x30, 0x00,              // 2004 STD $3000
      0x37, 0xFF, 0x30, 0x00, 0x30, 0x04,  // 2008 MOVW $3000,$3004
      0x27, 0x7B,                          // 200E TDE
      0x37, 0x7C, 0x00, 0x02,              // 2010 CPX #2
      0xB7, 0x02,                          // 2014 BEQ 201C (not taken: X is 0)
      0x36, 0x0A,                          // 2016 BSR 2024
      0x17, 0xF5, 0x30, 0x01,              // 2018 LDAB $3001
      0x27, 0x33, 0x30, 0x02,              // 201C INCW $3002
      0xB0, 0xDE,                          // 2020 BRA 2004
      0x00, 0x00,                          // 2022
      0x37, 0x65, 0x00, 0x02,              // 2024 LDE 2,Z
      0x27, 0xF7,                          // 2028 RTS
  };
  auto run = [&](bool steps, uint64_t count) {
    auto b = std::make_unique<Board>(0x100000, true);
    b->Put(0x2000, code);
    sim::CpuSetPc(b->cpu, 0x2000);
    b->cpu.r.iz = 0x3000;
    if (steps) {
      for (uint64_t i = 0; i < count; i++) sim::CpuStep(b->cpu);
    } else {
      sim::CpuRun(b->cpu, 300);
    }
    return b;
  };
  auto byRun = run(false, 0);
  ASSERT_GT(byRun->cpu.instructions, 30u);
  auto bySteps = run(true, byRun->cpu.instructions);
  ASSERT_EQ(byRun->cycles.size(), bySteps->cycles.size());
  for (size_t i = 0; i < byRun->cycles.size(); i++) {
    const sim::BusCycle &r = byRun->cycles[i], &s = bySteps->cycles[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.address, s.address);
    EXPECT_EQ(r.data, s.data);
    EXPECT_EQ(r.size, s.size);
    EXPECT_EQ(r.write, s.write);
    EXPECT_EQ(r.program, s.program);
    EXPECT_EQ(r.start, s.start);
  }
  EXPECT_EQ(byRun->cpu.r.pc, bySteps->cpu.r.pc);
  EXPECT_EQ(byRun->Word(0x3002), bySteps->Word(0x3002));
}

// A listener may take itself off the bus from inside a report (a trace board whose
// recording has just ended does): it hears nothing more, neither the rest of the prefetch
// nor the data cycles, and the run goes on without it. Each case stops at a different
// report of the first instruction (three prefetch words, then the operand read).
TEST(CpuBus, ListenerThatLeavesDuringAnInstructionHearsNoMore) {
  struct Leaver {
    Board* b;
    unsigned heard = 0, leaveAfter = 0;
    static void Listen(void* ctx, const sim::BusCycle&) {
      auto* l = static_cast<Leaver*>(ctx);
      if (++l->heard == l->leaveAfter) {
        l->b->cpu.bus.busCycle = nullptr;
        l->b->cpu.bus.busCycleCtx = nullptr;
      }
    }
  };
  for (unsigned leaveAfter : {1u, 2u, 3u, 4u}) {
    for (bool run : {false, true}) {
      SCOPED_TRACE(testing::Message() << "leave after " << leaveAfter << (run ? " run" : " step"));
      Board b;
      Leaver l{&b, 0, leaveAfter};
      b.cpu.bus.busCycle = Leaver::Listen;
      b.cpu.bus.busCycleCtx = &l;
      b.Put(0x2000, {0x37, 0xF5, 0x30, 0x00,  // LDD $3000
                     0xB0, 0xFA});            // BRA to itself
      b.Put(0x3000, {0x12, 0x34});
      sim::CpuSetPc(b.cpu, 0x2000);
      if (run)
        sim::CpuRun(b.cpu, 200);
      else
        sim::CpuStep(b.cpu);
      EXPECT_EQ(l.heard, leaveAfter);
      EXPECT_EQ(b.cpu.r.d, 0x1234);
      EXPECT_EQ(b.cpu.bus.busCycle, nullptr);
      if (run) {
        EXPECT_GT(b.cpu.instructions, 10u);  // the rest of the budget ran unheard
      }
    }
  }
}

TEST(CpuBus, WritesAreReportedWithSize) {
  Board b(0x100000, true);
  b.Put(0x2000, {0x17, 0x7A, 0x30, 0x00});  // STAA $3000
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.r.d = 0xAB00;
  sim::CpuStep(b.cpu);
  ASSERT_FALSE(b.cycles.empty());
  const sim::BusCycle& w = b.cycles.back();
  EXPECT_TRUE(w.write);
  EXPECT_FALSE(w.program);
  EXPECT_EQ(w.size, 1);
  EXPECT_EQ(w.address, 0x3000u);
  EXPECT_EQ(w.data, 0xAB);
}

TEST(CpuBus, SlowPathAndBusError) {
  Board b(0x8000);  // above 0x8000 everything goes through the callbacks
  b.refuseFrom = 0xF0000;
  b.Put(0x000A, {0x05, 0x00});              // bus error vector
  b.Put(0x9000, {0x37, 0xF5, 0xA0, 0x00,    // LDD $A000 (through the callbacks)
                 0x37, 0xFA, 0xA0, 0x02,    // STD $A002
                 0x17, 0x75, 0x00, 0x00});  // LDAA $F0000 (EK = F): refused
  b.Put(0xA000, {0xCA, 0xFE});
  sim::CpuSetPc(b.cpu, 0x9000);
  sim::CpuStep(b.cpu);
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.d, 0xCAFE);
  EXPECT_EQ(b.Word(0xA002), 0xCAFE);
  b.cpu.r.ek = 0xF;
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.pc, 0x0500u);
  EXPECT_EQ(b.Word(0x0FFE), 0x900C + 6);  // return behind the faulting instruction
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Running);
}

TEST(CpuBus, FetchFromRefusedMemoryTakesBusError) {
  Board b(0x8000);
  b.refuseFrom = 0xF0000;
  b.Put(0x000A, {0x05, 0x00});
  sim::CpuSetPc(b.cpu, 0xF0000);
  sim::CpuStep(b.cpu);
  EXPECT_EQ(b.cpu.r.pc, 0x0500u);
}

TEST(CpuBus, BusErrorWhileRunningTakesTheVector) {
  Board b(0x8000);
  b.refuseFrom = 0xF0000;
  b.Put(0x000A, {0x05, 0x00});
  b.Put(0x0500, {0x37, 0xA6});            // BGND in the bus error handler
  b.Put(0x2000, {0x27, 0x4C,              // NOP
                 0x37, 0xBC, 0x00, 0x00,  // LDX #0
                 0x37, 0x9C,              // TBXK (B = 0x0F): X = F0000
                 0x85, 0x00,              // LDD 0,X: refused
                 0x27, 0x4C});
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.r.d = 0x000F;
  sim::CpuRun(b.cpu, 1000);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x0502u);
  EXPECT_EQ(b.Word(0x0FFE), 0x200A + 6);
  EXPECT_EQ(b.cpu.instructions, 5u);
}

// A bus error whose stacking faults too (the stack points at refused memory) is a double
// bus fault: background mode when it is enabled, else the halted state only a reset ends.
TEST(CpuBus, DoubleBusFault) {
  for (bool background : {true, false}) {
    Board b(0x8000);
    b.refuseFrom = 0xF0000;
    b.cpu.backgroundEnabled = background;
    b.Put(0x2000, {0x17, 0x75, 0x00, 0x00});  // LDAA $F0000 (EK = F): refused
    sim::CpuSetPc(b.cpu, 0x2000);
    b.cpu.r.ek = 0xF;
    b.cpu.r.sk = 0xF;  // stack at F0FFE: refused as well
    b.cpu.r.sp = 0x0FFE;
    sim::CpuRun(b.cpu, 1000);
    if (background) {
      EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
      EXPECT_EQ(b.cpu.r.pc, 0x2004u);
    } else {
      EXPECT_EQ(b.cpu.state, sim::CpuRunState::Halted);
    }
  }
}

// The break line raised from inside a bus callback stops the run at the next boundary.
TEST(CpuBus, BreakRaisedDuringABusCallback) {
  Board b(0x8000);
  b.Put(0x2000, {0x17, 0x75, 0x90, 0x00,  // LDAA $9000 (through the callback)
                 0x27, 0x4C, 0x27, 0x4C});
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.bus.readByte = [](void* ctx, uint32_t a, uint8_t* v) {
    auto* board = static_cast<Board*>(ctx);
    if (a == 0x9000) board->cpu.breakRequest = true;
    *v = board->mem[a];
    return true;
  };
  sim::CpuRun(b.cpu, 1000);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x2004u);
  EXPECT_EQ(b.cpu.instructions, 1u);
}

// The listener itself may raise the break line (a trace trigger does): the run stops at the
// next instruction boundary, and the listener has seen the same cycles as single steps.
TEST(CpuBus, ListenerCanRaiseTheBreakLine) {
  Board b(0x100000, true);
  b.Put(0x2000, {0x37, 0xFA, 0x30, 0x00,  // STD $3000
                 0x27, 0x4C, 0x27, 0x4C, 0x27, 0x4C});
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.bus.busCycle = [](void* ctx, const sim::BusCycle& c) {
    auto* board = static_cast<Board*>(ctx);
    board->cycles.push_back(c);
    if (c.write && c.address == 0x3000) board->cpu.breakRequest = true;
  };
  sim::CpuRun(b.cpu, 1000);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Background);
  EXPECT_EQ(b.cpu.r.pc, 0x2004u);
  EXPECT_EQ(b.cpu.instructions, 1u);
  // Three prefetch words, then the write.
  ASSERT_EQ(b.cycles.size(), 4u);
  EXPECT_TRUE(b.cycles[0].program);
  EXPECT_EQ(b.cycles[2].address, 0x2004u);
  EXPECT_TRUE(b.cycles[3].write);
  EXPECT_EQ(b.cycles[3].size, 2);
}

// A listener may take itself off the bus in the middle of a run (a trace board that has
// finished recording): the run goes on without it for the rest of the budget.
TEST(CpuBus, ListenerLeavingMidRunLetsTheRunContinue) {
  Board b(0x100000, true);
  b.Put(0x2000, {0x27, 0x33, 0x30, 0x00, 0xB0, 0xF6});  // INCW $3000; BRA back
  sim::CpuSetPc(b.cpu, 0x2000);
  b.cpu.bus.busCycle = [](void* ctx, const sim::BusCycle& c) {
    auto* board = static_cast<Board*>(ctx);
    board->cycles.push_back(c);
    if (board->cycles.size() == 10) board->cpu.bus.busCycle = nullptr;
  };
  sim::CpuRun(b.cpu, 1000);
  EXPECT_EQ(b.cycles.size(), 10u);
  EXPECT_EQ(b.cpu.state, sim::CpuRunState::Running);
  EXPECT_GE(b.cpu.cycles, 1000u);  // the budget, counted once
  EXPECT_LT(b.cpu.cycles, 1020u);
  EXPECT_GT(b.Word(0x3000), 50);  // the loop kept running after the listener left
}

}  // namespace
