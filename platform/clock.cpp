#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {
uint64_t SteadyNanos() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
// The bus needs wall time on every port access; the coarse clock is a few times cheaper to
// read, and its resolution of a few milliseconds only decides how the time a running target
// gets is split between two polls, not how much it gets.
uint64_t CoarseNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}
ClockState g_clock{false, 0, SteadyNanos(), 1000, 0};
}  // namespace

ClockState& Clock() { return g_clock; }

void ResetClock(bool virtualMode) {
  g_clock.virtualMode = virtualMode;
  g_clock.virtualNanos = 0;
  g_clock.realOrigin = SteadyNanos();
  g_clock.busAhead = 0;
}

uint64_t ClockNanos() {
  if (g_clock.virtualMode) return g_clock.virtualNanos;
  return SteadyNanos() - g_clock.realOrigin;
}

void AdvanceVirtualClock(uint64_t nanos) {
  if (g_clock.virtualMode) g_clock.virtualNanos += nanos;
}

void ChargePortAccess() { ChargeBus(g_clock.portAccessNanos); }

uint64_t BusNanos() {
  if (g_clock.virtualMode) return g_clock.virtualNanos;
  const uint64_t wall = CoarseNanos();
  return (wall > g_clock.realOrigin ? wall - g_clock.realOrigin : 0) + g_clock.busAhead;
}

void ChargeBus(uint64_t nanos) {
  if (g_clock.virtualMode) {
    g_clock.virtualNanos += nanos;
  } else {
    g_clock.busAhead += nanos;
  }
}

uint32_t GetTickCount() { return static_cast<uint32_t>(ClockNanos() / 1000000u); }

}  // namespace platform
