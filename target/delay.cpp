// The millisecond delay that all hardware timing uses (20 ms reset pulses, 1 ms polling
// steps) and the loops-per-millisecond figure that run control's halt polls count with.
//
// Nothing here spins on the wall clock. On the real ISA board a delay sleeps, so it lasts
// at least the time asked for without burning the processor, and the figure is measured
// from a hundred status reads of the board itself. On the simulated bus a delay is time the
// bus spends (the virtual clock of tests and batch runs, or the bus's own clock on wall
// time), so the board sees its 20 ms pulse and nobody waits for it; the figure there is
// how many status reads fit into a millisecond of bus time, one port access each.
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/clock.h"
#include "platform/portbus.h"
#include "target/port_link.h"

namespace target {
namespace {

constexpr uint32_t kMinLoops = 10;
constexpr uint32_t kMaxLoops = 10000;
constexpr int kSampleReads = 100;

uint32_t Clamp(uint64_t loops) {
  if (loops < kMinLoops) return kMinLoops;
  if (loops > kMaxLoops) return kMaxLoops;
  return static_cast<uint32_t>(loops);
}

}  // namespace

void CalibrateDelay() {
  if (platform::CurrentPortBackend() == platform::PortBackend::Hardware) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSampleReads; ++i) TargetInBdm();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    const uint64_t per = static_cast<uint64_t>(nanos.count()) / kSampleReads;
    PortLink().loopsPerMs = Clamp(per ? 1000000u / per : kMaxLoops);
    return;
  }
  const uint32_t access = platform::Clock().portAccessNanos;
  PortLink().loopsPerMs = Clamp(access ? 1000000u / access : kMaxLoops);
}

void DelayMs(uint32_t n) {
  if (n == 0) return;
  const uint64_t span = static_cast<uint64_t>(n) * 1000000u;
  if (platform::CurrentPortBackend() == platform::PortBackend::Hardware && !platform::Clock().virtualMode) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(span));
    return;
  }
  platform::ChargeBus(span);
}

}  // namespace target
