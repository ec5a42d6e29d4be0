#include "platform/clock.h"

#include <chrono>

namespace platform {
namespace {
uint64_t SteadyNanos() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
ClockState g_clock{false, 0, SteadyNanos(), 1000};
}  // namespace

ClockState& Clock() { return g_clock; }

void ResetClock(bool virtualMode) {
  g_clock.virtualMode = virtualMode;
  g_clock.virtualNanos = 0;
  g_clock.realOrigin = SteadyNanos();
}

uint64_t ClockNanos() {
  if (g_clock.virtualMode) return g_clock.virtualNanos;
  return SteadyNanos() - g_clock.realOrigin;
}

void AdvanceVirtualClock(uint64_t nanos) {
  if (g_clock.virtualMode) g_clock.virtualNanos += nanos;
}

void ChargePortAccess() {
  if (g_clock.virtualMode) g_clock.virtualNanos += g_clock.portAccessNanos;
}

uint32_t GetTickCount() { return static_cast<uint32_t>(ClockNanos() / 1000000u); }

}  // namespace platform
