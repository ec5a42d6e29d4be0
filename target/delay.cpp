// The millisecond delay that all hardware timing uses (20 ms reset pulses, 1 ms polling
// steps). The calibration counts how often the system tick can be read within one tick of
// the old 55 ms system clock, as the board timing was first tuned to; the delay itself
// waits on the program's clock, so it always lasts at least the time asked for, and under
// the virtual clock of tests and batch runs it advances that clock instead of spinning.
#include <cstdint>

#include "platform/clock.h"
#include "target/port_link.h"

namespace target {
namespace {

constexpr uint32_t kTickMs = 55;
// Under the virtual clock the tick never moves by itself: there the count stops at this
// many reads, which lands on the top clamp. Wall time always moves, so no bound is needed.
constexpr uint32_t kMaxTickReads = 10000u * 54u;

uint32_t SystemTick() { return platform::GetTickCount() / kTickMs; }

}  // namespace

void CalibrateDelay() {
  const uint32_t limit = platform::Clock().virtualMode ? kMaxTickReads : UINT32_MAX;
  uint32_t start = SystemTick();
  uint32_t reads = 0;
  while (SystemTick() == start && reads < limit) ++reads;
  uint32_t edge = SystemTick();
  uint32_t count = 0;
  while (SystemTick() == edge && count < limit) ++count;
  uint32_t loops = count / 54;
  if (loops < 10) loops = 10;
  if (loops > 10000) loops = 10000;
  PortLink().loopsPerMs = loops;
}

void DelayMs(uint32_t n) {
  if (n == 0) return;
  const uint64_t span = static_cast<uint64_t>(n) * 1000000u;
  if (platform::Clock().virtualMode) {
    platform::AdvanceVirtualClock(span);
    return;
  }
  const uint64_t end = platform::ClockNanos() + span;
  while (platform::ClockNanos() < end) {
  }
}

}  // namespace target
