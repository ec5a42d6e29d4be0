// A CPU16 core on plain RAM with the simulated trace board on the port bus at 0x208,
// probing the core, and helpers to build qualifier lists and run a small program. Shared
// by the trace tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/portbus.h"
#include "sim/cpu/core.h"
#include "sim/trace/trace_board.h"
#include "trace/trace_driver.h"

namespace tracetest {

struct Rig {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x100000, 0);
  sim::Cpu16 cpu;
  sim::TraceBoard board;

  explicit Rig(const sim::TraceBoardConfig& config = {}, uint16_t port = 0x208) {
    platform::ClearPortDevices();
    trace::ResetTraceDriver();
    sim::TraceBoardPowerOn(board, config);
    platform::MapPortDevice(port, sim::kTracePortCount, &board);
    sim::CpuBus bus;
    bus.ram = mem.data();
    bus.fastLimit = 0x100000;
    sim::CpuInit(cpu, bus);
    cpu.state = sim::CpuRunState::Running;
    cpu.r.sp = 0x0FFE;
    sim::ConnectTraceProbe(board, &cpu);
  }
  ~Rig() {
    sim::ConnectTraceProbe(board, nullptr);
    platform::ClearPortDevices();
    trace::ResetTraceDriver();
  }
  void Put(uint32_t a, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) mem[a++] = b;
  }
};

inline trace::TraceRange Range(uint8_t kind, uint32_t start, uint32_t endInclusive) {
  return trace::TraceRange{kind, start, endInclusive - start + 1};
}

// Events with everything off except a filter that records all.
struct Events {
  trace::TraceEventQualifier e[4];
  Events() { e[3].address = {Range(3, 0, 0xFFFFFF)}; }
};

}  // namespace tracetest
