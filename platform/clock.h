// The program's one clock. In the program it follows wall time; in tests (and when a batch
// run asks for it) it is a virtual clock that only moves when something advances it, so
// timers, delays and the simulated target behave the same on every run.
//
// Each port access costs a little virtual time (an ISA I/O cycle takes about a
// microsecond), so a busy-wait on a port always ends under the virtual clock too.
#pragma once
#include <cstdint>

namespace platform {

struct ClockState {
  bool virtualMode = false;
  uint64_t virtualNanos = 0;   // virtual time since the clock was reset
  uint64_t realOrigin = 0;     // steady-clock nanoseconds at reset (real mode)
  uint32_t portAccessNanos = 1000;
};

ClockState& Clock();
void ResetClock(bool virtualMode);          // tests call ResetClock(true)
uint64_t ClockNanos();                      // monotonic, since reset
inline uint64_t ClockMicros() { return ClockNanos() / 1000; }
void AdvanceVirtualClock(uint64_t nanos);   // no effect in real mode
void ChargePortAccess();                    // the cost of one port access (virtual mode)

// Milliseconds since the clock was reset, as the Windows tick count.
uint32_t GetTickCount();

}  // namespace platform
