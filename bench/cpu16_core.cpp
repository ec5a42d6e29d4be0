// Speed of the simulated CPU16 core on a representative mix: a memory-copy loop,
// arithmetic that sets flags, subroutine calls with stack traffic and a MAC filter loop,
// all in one endless program. Reports simulated instructions per second ("insn/s");
// host instructions per simulated instruction are measured with callgrind (README.md).
// Leaves out peripherals and the board: the core runs on plain RAM.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/cpu/core.h"

namespace {

// A tiny emitter with labels for 8-bit branch displacements (target - (at + 6)).
struct Code {
  uint32_t base;
  std::vector<uint8_t> bytes;
  std::map<std::string, uint32_t> labels;
  std::vector<std::pair<size_t, std::string>> fixups;  // displacement byte index, label

  uint32_t Here() const { return base + uint32_t(bytes.size()); }
  void Label(const std::string& l) { labels[l] = Here(); }
  void Emit(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
  void Branch(uint8_t op, const std::string& l) {
    Emit({op, 0});
    fixups.push_back({bytes.size() - 1, l});
  }
  void Resolve() {
    for (auto& [i, l] : fixups) {
      uint32_t at = base + uint32_t(i) - 1;
      bytes[i] = uint8_t(labels.at(l) - (at + 6));
    }
  }
};

std::vector<uint8_t> MixProgram(uint32_t base) {
  Code c{base, {}, {}, {}};
  c.Label("outer");
  c.Emit({0x37, 0xBC, 0x40, 0x00});  // LDX #$4000
  c.Emit({0x37, 0xBD, 0x50, 0x00});  // LDY #$5000
  c.Emit({0xF5, 0x10});              // LDAB #16
  c.Label("copy");
  c.Emit({0x85, 0x00});              // LDD 0,X
  c.Emit({0x9A, 0x00});              // STD 0,Y
  c.Emit({0x3C, 0x02});              // AIX #2
  c.Emit({0x3D, 0x02});              // AIY #2
  c.Emit({0x37, 0x11});              // DECB
  c.Branch(0xB6, "copy");            // BNE copy
  c.Emit({0x37, 0xB5, 0x12, 0x34});  // LDD #$1234
  c.Emit({0x37, 0xB1, 0x43, 0x21});  // ADDD #$4321
  c.Emit({0x73, 0x01});              // ADCA #1
  c.Emit({0xF2, 0x02});              // SBCB #2
  c.Emit({0x27, 0xF4});              // ASLD
  c.Emit({0x37, 0xB4, 0xFF, 0x00});  // EORD #$FF00
  c.Branch(0x36, "sub");             // BSR sub
  c.Branch(0x36, "sub");             // BSR sub
  c.Emit({0x37, 0xBC, 0x40, 0x00});  // LDX #$4000
  c.Emit({0x37, 0xBD, 0x41, 0x00});  // LDY #$4100
  c.Emit({0x27, 0xB7});              // CLRM
  c.Emit({0x27, 0xB0});              // LDHI
  c.Emit({0xF5, 0x08});              // LDAB #8
  c.Label("mac");
  c.Emit({0x7B, 0x22});     // MAC 2,2
  c.Emit({0x37, 0x11});     // DECB
  c.Branch(0xB6, "mac");    // BNE mac
  c.Emit({0x27, 0xB4});     // TMER
  c.Branch(0xB0, "outer");  // BRA outer
  c.Label("sub");
  c.Emit({0x34, 0x03});  // PSHM D,E
  c.Emit({0x27, 0x7B});  // TDE
  c.Emit({0x7C, 0x01});  // ADDE #1
  c.Emit({0x35, 0x60});  // PULM D,E
  c.Emit({0x27, 0xF7});  // RTS
  c.Resolve();
  return c.bytes;
}

struct Target {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x100000, 0);
  sim::Cpu16 cpu;
  uint64_t seen = 0;

  explicit Target(bool listen) {
    const uint8_t vec[8] = {0x00, 0x00, 0x04, 0x00, 0x0F, 0xFE, 0x00, 0x00};
    for (unsigned i = 0; i < 8; i++) mem[i] = vec[i];
    std::vector<uint8_t> p = MixProgram(0x0400);
    std::copy(p.begin(), p.end(), mem.begin() + 0x0400);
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
};

void Run(benchmark::State& state, bool listen) {
  Target t(listen);
  uint64_t before = t.cpu.instructions;
  for (auto _ : state) {
    sim::CpuRun(t.cpu, 1000000);
    benchmark::DoNotOptimize(t.cpu.r.d);
  }
  uint64_t n = t.cpu.instructions - before;
  // The library may call a benchmark more than once (a short trial run first); callgrind
  // counts all of them, so the per-instruction figure divides by this total.
  static uint64_t allRuns[2] = {0, 0};
  allRuns[listen ? 1 : 0] += n;
  state.counters["insn/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  state.counters["insns"] = double(n);
  state.counters["insns_all_runs"] = double(allRuns[listen ? 1 : 0]);
  state.counters["cycles/insn"] = double(t.cpu.cycles) / double(t.cpu.instructions);
  if (t.cpu.state != sim::CpuRunState::Running) state.SkipWithError("core left the program");
}

void BM_CoreMix(benchmark::State& state) { Run(state, false); }
void BM_CoreMixWithBusListener(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_CoreMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreMixWithBusListener)->Unit(benchmark::kMillisecond);

}  // namespace
