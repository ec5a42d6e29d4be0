// The program's one clock. In the program it follows wall time; in tests (and when a batch
// run asks for it) it is a virtual clock that only moves when something advances it, so
// timers, delays and the simulated target behave the same on every run.
//
// Each port access costs a little virtual time (an ISA I/O cycle takes about a
// microsecond), so a busy-wait on a port always ends under the virtual clock too.
//
// The simulated port bus keeps time of its own (BusNanos): under the virtual clock it is that
// clock; on wall time it is wall time plus every port access, delay and frame shift charged
// to the bus. A simulated board's link timing (2 us shifts, 4 us bus cycles, 20 ms reset
// pulses) runs on it, so the host's next poll or two sees a shift finished and nothing
// waits for the board in real time, while a running target still gets at least the wall
// time that passed. The real ISA back end charges nothing here: its waits are real.
#pragma once
#include <cstdint>

namespace platform {

struct ClockState {
  bool virtualMode = false;
  uint64_t virtualNanos = 0;   // virtual time since the clock was reset
  uint64_t realOrigin = 0;     // steady-clock nanoseconds at reset (real mode)
  uint32_t portAccessNanos = 1000;
  uint64_t busAhead = 0;       // wall mode: how far the bus's time runs ahead of wall time
};

ClockState& Clock();
void ResetClock(bool virtualMode);          // tests call ResetClock(true)
uint64_t ClockNanos();                      // monotonic, since reset
inline uint64_t ClockMicros() { return ClockNanos() / 1000; }
void AdvanceVirtualClock(uint64_t nanos);   // no effect in real mode
void ChargePortAccess();                    // the cost of one port access on the simulated bus

// The simulated bus's time (see above), monotonic, since the clock was reset.
uint64_t BusNanos();
// Time the simulated bus spends without the host waiting for it (delays, bulk frame shifts).
void ChargeBus(uint64_t nanos);

// Milliseconds since the clock was reset, as the Windows tick count.
uint32_t GetTickCount();

}  // namespace platform
