// Speed of the simulated CPU16 core on two endless programs:
//  - the benchmark mix: a memory-copy loop, arithmetic that sets flags, subroutine calls
//    with stack traffic and a MAC filter loop;
//  - a C-like mix: arguments pushed, JSR, a frame through TSZ with locals at negative
//    offsets from Z, extended-address globals, CPD/BLE loops, byte increments and a
//    switch through a jump table.
// Each runs without and with a bus-cycle listener, and without compiled blocks (the table
// loop alone). Reports simulated instructions per second ("insn/s"); host instructions per
// simulated instruction are measured with callgrind (README.md). After timing, each run steps the program on to the top of its
// outer loop and checks what it computed, so a core that skips work fails the benchmark.
// Leaves out peripherals and the board: the core runs on plain RAM.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/portbus.h"
#include "sim/cpu/compiled.h"
#include "sim/cpu/core.h"
#include "sim/trace/trace_board.h"
#include "trace/trace_driver.h"

namespace {

// A tiny emitter with labels for 8-bit branch displacements (target - (at + 6)) and for
// 16-bit absolute addresses.
struct Code {
  uint32_t base;
  std::vector<uint8_t> bytes;
  std::map<std::string, uint32_t> labels;
  std::vector<std::pair<size_t, std::string>> rel8;   // displacement byte index, label
  std::vector<std::pair<size_t, std::string>> abs16;  // high byte index, label

  uint32_t Here() const { return base + uint32_t(bytes.size()); }
  void Label(const std::string& l) { labels[l] = Here(); }
  void Emit(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
  void Branch(uint8_t op, const std::string& l) {
    Emit({op, 0});
    rel8.push_back({bytes.size() - 1, l});
  }
  void Word(const std::string& l) {
    Emit({0, 0});
    abs16.push_back({bytes.size() - 2, l});
  }
  std::vector<uint8_t> Resolve() {
    for (auto& [i, l] : rel8) {
      uint32_t at = base + uint32_t(i) - 1;
      bytes[i] = uint8_t(labels.at(l) - (at + 6));
    }
    for (auto& [i, l] : abs16) {
      bytes[i] = uint8_t(labels.at(l) >> 8);
      bytes[i + 1] = uint8_t(labels.at(l));
    }
    return bytes;
  }
};

constexpr uint32_t kBase = 0x0400;

// The benchmark mix. Loop counters live where the loop body leaves them alone: the copy
// loop counts in E (LDD/STD move D), the MAC loop compares X with its end (MAC writes D,
// E and IZ).
Code MixProgram() {
  Code c{kBase, {}, {}, {}, {}};
  c.Label("outer");
  c.Emit({0x37, 0xBC, 0x40, 0x00});  // LDX #$4000
  c.Emit({0x37, 0xBD, 0x50, 0x00});  // LDY #$5000
  c.Emit({0x37, 0x35, 0x00, 0x10});  // LDE #16
  c.Label("copy");
  c.Emit({0x85, 0x00});              // LDD 0,X
  c.Emit({0x9A, 0x00});              // STD 0,Y
  c.Emit({0x3C, 0x02});              // AIX #2
  c.Emit({0x3D, 0x02});              // AIY #2
  c.Emit({0x7C, 0xFF});              // ADDE #-1
  c.Branch(0xB6, "copy");            // BNE copy
  c.Emit({0x37, 0xB5, 0x12, 0x34});  // LDD #$1234
  c.Emit({0x37, 0xB1, 0x43, 0x21});  // ADDD #$4321
  c.Emit({0x73, 0x01});              // ADCA #1
  c.Emit({0xF2, 0x02});              // SBCB #2
  c.Emit({0x27, 0xF4});              // ASLD
  c.Emit({0x37, 0xB4, 0xFF, 0x00});  // EORD #$FF00
  c.Branch(0x36, "sub");             // BSR sub
  c.Branch(0x36, "sub");             // BSR sub
  c.Emit({0x37, 0xFA, 0x60, 0x00});  // STD $6000
  c.Emit({0x37, 0xBC, 0x40, 0x00});  // LDX #$4000
  c.Emit({0x37, 0xBD, 0x41, 0x00});  // LDY #$4100
  c.Emit({0x27, 0xB7});              // CLRM
  c.Emit({0x27, 0xB0});              // LDHI
  c.Label("mac");
  c.Emit({0x7B, 0x22});              // MAC 2,2
  c.Emit({0x37, 0x7C, 0x40, 0x10});  // CPX #$4010
  c.Branch(0xB6, "mac");             // BNE mac
  c.Emit({0x27, 0xB4});              // TMER
  c.Emit({0x37, 0x7A, 0x60, 0x02});  // STE $6002
  c.Emit({0x27, 0x33, 0x60, 0x20});  // INCW $6020
  c.Branch(0xB0, "outer");           // BRA outer
  c.Label("sub");
  c.Emit({0x34, 0x03});  // PSHM D,E
  c.Emit({0x27, 0x7B});  // TDE
  c.Emit({0x7C, 0x01});  // ADDE #1
  c.Emit({0x35, 0x60});  // PULM D,E
  c.Emit({0x27, 0xF7});  // RTS
  return c;
}

// The C-like mix: for (i = 0; i <= 15; i++) { r = f(i, 3); switch (i & 3) {...} } with
// f(a, b) summing a b times in locals of its own frame.
Code CProgram() {
  Code c{kBase, {}, {}, {}, {}};
  c.Label("outer");
  c.Emit({0x27, 0xF5});              // CLRD
  c.Emit({0x37, 0xFA, 0x60, 0x00});  // STD $6000         ; i = 0
  c.Label("loop");
  c.Emit({0x37, 0xF5, 0x60, 0x00});  // LDD $6000
  c.Emit({0x37, 0x35, 0x00, 0x03});  // LDE #3
  c.Emit({0x34, 0x03});              // PSHM D,E          ; f(i, 3)
  c.Emit({0xFA, 0x00});              // JSR f (EXT20)
  c.Word("f");
  c.Emit({0x3F, 0x04});              // AIS #4
  c.Emit({0x37, 0xFA, 0x60, 0x02});  // STD $6002         ; r = ...
  c.Emit({0x37, 0xF5, 0x60, 0x00});  // LDD $6000
  c.Emit({0x37, 0xB6, 0x00, 0x03});  // ANDD #3
  c.Emit({0x27, 0xF4});              // ASLD
  c.Emit({0x37, 0xCC});              // XGDX
  c.Emit({0x17, 0xCC});              // LDX table,X
  c.Word("table");
  c.Emit({0x4B, 0x00, 0x00, 0x00});  // JMP 0,X
  c.Label("case0");
  c.Emit({0x17, 0x33, 0x60, 0x10});  // INC $6010
  c.Branch(0xB0, "next");            // BRA next
  c.Label("case1");
  c.Emit({0x17, 0x33, 0x60, 0x11});  // INC $6011
  c.Branch(0xB0, "next");            // BRA next
  c.Label("case2");
  c.Emit({0x17, 0xF5, 0x60, 0x12});  // LDAB $6012
  c.Emit({0xF1, 0x02});              // ADDB #2
  c.Emit({0x17, 0xFA, 0x60, 0x12});  // STAB $6012
  c.Branch(0xB0, "next");            // BRA next
  c.Label("case3");
  c.Emit({0x17, 0x33, 0x60, 0x13});  // INC $6013
  c.Label("next");
  c.Emit({0x37, 0xF5, 0x60, 0x00});  // LDD $6000
  c.Emit({0xFC, 0x01});              // ADDD #1
  c.Emit({0x37, 0xFA, 0x60, 0x00});  // STD $6000
  c.Emit({0x37, 0xB8, 0x00, 0x0F});  // CPD #15
  c.Branch(0xBF, "loop");            // BLE loop
  c.Emit({0x27, 0x33, 0x60, 0x20});  // INCW $6020
  c.Branch(0xB0, "outer");           // BRA outer
  c.Label("table");
  c.Word("case0");
  c.Word("case1");
  c.Word("case2");
  c.Word("case3");
  // f: Z+0 saved Z, Z+2 CCR and Z+4 PC of the call, Z+6 b, Z+8 a; locals x at -2, sum at -4.
  c.Label("f");
  c.Emit({0x34, 0x10});              // PSHM Z
  c.Emit({0x27, 0x6F});              // TSZ
  c.Emit({0x3F, 0xFC});              // AIS #-4
  c.Emit({0xA5, 0x08});              // LDD 8,Z
  c.Emit({0x37, 0xEA, 0xFF, 0xFE});  // STD -2,Z          ; x = a
  c.Emit({0x27, 0xF5});              // CLRD
  c.Emit({0x37, 0xEA, 0xFF, 0xFC});  // STD -4,Z          ; sum = 0
  c.Emit({0x37, 0x65, 0x00, 0x06});  // LDE 6,Z           ; b
  c.Label("inner");
  c.Emit({0x37, 0xE5, 0xFF, 0xFC});  // LDD -4,Z
  c.Emit({0x37, 0xE1, 0xFF, 0xFE});  // ADDD -2,Z
  c.Emit({0x37, 0xEA, 0xFF, 0xFC});  // STD -4,Z
  c.Emit({0x7C, 0xFF});              // ADDE #-1
  c.Branch(0xB6, "inner");           // BNE inner
  c.Emit({0x37, 0xE5, 0xFF, 0xFC});  // LDD -4,Z          ; return sum
  c.Emit({0x3F, 0x04});              // AIS #4
  c.Emit({0x35, 0x04});              // PULM Z
  c.Emit({0x27, 0xF7});              // RTS
  return c;
}

enum class Mix { Benchmark, CLike };

struct Target {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x100000, 0);
  sim::Cpu16 cpu;
  uint64_t seen = 0;

  Target(Mix mix, bool listen) {
    const uint8_t vec[8] = {0x00, 0x00, 0x04, 0x00, 0x0F, 0xFE, 0x00, 0x00};
    for (unsigned i = 0; i < 8; i++) mem[i] = vec[i];
    std::vector<uint8_t> p = (mix == Mix::Benchmark ? MixProgram() : CProgram()).Resolve();
    std::copy(p.begin(), p.end(), mem.begin() + kBase);
    for (unsigned i = 0; i < 0x200; i++) mem[0x4000 + i] = uint8_t(i * 37);
    sim::CpuBus bus;
    bus.ram = mem.data();
    bus.fastLimit = 0x100000;
    if (listen) {
      bus.busCycle = [](void* ctx, const sim::BusCycle&) { static_cast<Target*>(ctx)->seen++; };
      bus.busCycleCtx = this;
    }
    sim::CpuInit(cpu, bus);
    sim::CpuReset(cpu);
  }
  uint16_t Word(uint32_t a) const { return uint16_t(mem[a] << 8 | mem[a + 1]); }
};

// Steps on to the top of the outer loop and checks the program's results there; returns
// an error text or "".
std::string Check(Target& t, Mix mix) {
  for (unsigned i = 0; i < 100000 && t.cpu.r.pc != kBase; i++) sim::CpuStep(t.cpu);
  if (t.cpu.state != sim::CpuRunState::Running || t.cpu.r.pc != kBase)
    return "core left the program";
  if (t.cpu.r.sp != 0x0FFE) return "stack not balanced";
  unsigned rounds = t.Word(0x6020);
  if (rounds == 0) return "no outer round finished";
  if (mix == Mix::Benchmark) {
    for (unsigned i = 0; i < 32; i++)
      if (t.mem[0x5000 + i] != t.mem[0x4000 + i]) return "copy loop result wrong";
    // D: ((0x1234 + 0x4321) with ADCA #1, SBCB #2) << 1, EOR 0xFF00; the calls keep it.
    if (t.Word(0x6000) != 0x53A6) return "arithmetic result wrong";
    // MAC over 8 pairs of the table at 0x4000 against the one at 0x4100, rounded.
    int64_t am = 0;
    for (unsigned i = 0; i < 8; i++) {
      int16_t h = int16_t(t.Word(0x4000 + 2 * i)), r = int16_t(t.Word(0x4100 + 2 * i));
      am += int64_t(int32_t(h) * int32_t(r)) * 2;
    }
    bool roundUp = (am & 0xFFFF) > 0x8000 || (am & 0x1FFFF) == 0x18000;  // ties to even
    uint16_t e = uint16_t((am + (roundUp ? 0x10000 : 0)) >> 16);
    if (t.Word(0x6002) != e) return "MAC result wrong";
  } else {
    if (t.Word(0x6002) != 45) return "call result wrong";  // f(15, 3)
    const unsigned per[4] = {4, 4, 8, 4};
    for (unsigned k = 0; k < 4; k++)
      if (t.mem[0x6010 + k] != uint8_t(per[k] * rounds)) return "switch counts wrong";
  }
  return "";
}

void Run(benchmark::State& state, Mix mix, bool listen, bool blocks = true) {
  // Without compiled blocks every instruction goes through the table loop, as it does on
  // hosts that do not compile and for code outside the fast window.
  sim::cpu::SetBlockLimit(blocks ? sim::cpu::kDefaultBlockLimit : 0);
  Target t(mix, listen);
  uint64_t before = t.cpu.instructions;
  for (auto _ : state) {
    sim::CpuRun(t.cpu, 1000000);
    benchmark::DoNotOptimize(t.cpu.r.d);
  }
  uint64_t n = t.cpu.instructions - before;
  // The library may call a benchmark more than once (a short trial run first); callgrind
  // counts all of them, so the per-instruction figure divides by this total.
  static uint64_t allRuns[8] = {};
  uint64_t& all = allRuns[(mix == Mix::CLike ? 2 : 0) + (listen ? 1 : 0) + (blocks ? 0 : 4)];
  all += n;
  state.counters["insn/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  state.counters["insns"] = double(n);
  state.counters["insns_all_runs"] = double(all);
  state.counters["cycles/insn"] = double(t.cpu.cycles) / double(t.cpu.instructions);
  if (listen) state.counters["bus_cycles/insn"] = double(t.seen) / double(t.cpu.instructions);
  std::string error = Check(t, mix);
  if (!error.empty()) state.SkipWithError(error.c_str());
  sim::cpu::SetBlockLimit(sim::cpu::kDefaultBlockLimit);
}

// The benchmark mix with the simulated trace board recording every bus cycle: the driver
// sets the board up through its ports (a filter that takes every cycle, no trigger), the
// board's probe is the core's listener. Checks that every cycle became a frame.
void BM_CoreMixRecordedByTraceBoard(benchmark::State& state) {
  Target t(Mix::Benchmark, false);
  static sim::TraceBoard board;
  platform::ClearPortDevices();
  sim::TraceBoardPowerOn(board);
  platform::MapPortDevice(0x208, sim::kTracePortCount, &board);
  sim::ConnectTraceProbe(board, &t.cpu);
  trace::ResetTraceDriver();
  trace::TraceEventQualifier events[4];
  events[3].address = {trace::TraceRange{3, 0, 1u << 24}};
  if (trace::initTraceBoard(0x208, 4) != 0 || trace::startTrace(events, {}) != 0) {
    state.SkipWithError("trace board did not start");
    return;
  }
  uint64_t before = t.cpu.instructions;
  for (auto _ : state) {
    sim::CpuRun(t.cpu, 1000000);
    benchmark::DoNotOptimize(t.cpu.r.d);
  }
  uint64_t n = t.cpu.instructions - before;
  static uint64_t all = 0;
  all += n;
  state.counters["insn/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  state.counters["insns"] = double(n);
  state.counters["insns_all_runs"] = double(all);
  state.counters["frames/insn"] = double(board.cyclesSeen) / double(n);
  if (board.frameCounter != (board.cyclesSeen & 0xFFFFFF)) state.SkipWithError("cycles lost");
  trace::stopTrace();
  sim::ConnectTraceProbe(board, nullptr);
  std::string error = Check(t, Mix::Benchmark);
  if (!error.empty()) state.SkipWithError(error.c_str());
  platform::ClearPortDevices();
}

void BM_CoreMix(benchmark::State& state) { Run(state, Mix::Benchmark, false); }
void BM_CoreMixWithBusListener(benchmark::State& state) { Run(state, Mix::Benchmark, true); }
void BM_CoreCMix(benchmark::State& state) { Run(state, Mix::CLike, false); }
void BM_CoreCMixWithBusListener(benchmark::State& state) { Run(state, Mix::CLike, true); }
void BM_CoreMixTableLoop(benchmark::State& state) { Run(state, Mix::Benchmark, false, false); }
void BM_CoreCMixTableLoop(benchmark::State& state) { Run(state, Mix::CLike, false, false); }

BENCHMARK(BM_CoreMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreMixWithBusListener)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreCMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreCMixWithBusListener)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreMixRecordedByTraceBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreMixTableLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreCMixTableLoop)->Unit(benchmark::kMillisecond);

}  // namespace
