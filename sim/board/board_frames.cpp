// Bulk frame shifting: the board takes a run of serial frames and target-busy waits in one
// call instead of the host driving ports +5, +6 and +7 byte by byte. It is the same link,
// only cheaper to drive: every frame reaches the same target-side code (NextAnswer,
// ProcessFrame, FinishAccess) at the bus time the port-by-port exchange would reach it, the
// bus clock is charged for every port access that exchange would make (the write, the
// status polls until the shift is over, the read, three times per frame), and the shifter
// is left as that exchange leaves it.
//
// A step is taken only while its outcome is certain: the CPU halted in background mode and
// out of reset, the shifter idle, no lost, slow or stuck frame due, and for a settle a busy
// bit that clears within the host's polls. Anything else stops the run, so every fault and
// time-out is met by the host on the ports, where its handling lives.
#include <algorithm>

#include "platform/clock.h"
#include "sim/board/board_internal.h"

namespace sim {
namespace {

using namespace board_detail;

// Status polls until a wait of span ends, each poll one port access later: the first poll
// that finds the wait over, and at least one (the host always reads the status once).
uint64_t PollsFor(uint64_t span, uint64_t access) {
  if (span <= access || access == 0) return 1;
  return (span + access - 1) / access;
}

// What one run needs to know of the link's timing, worked out once.
struct RunTiming {
  uint64_t access;      // one port access
  uint64_t shift;       // one byte or bit shift as the host makes it: write, polls, read
  bool shiftInTime;     // the host's polls outlast a shift
};

bool FrameCertain(const EmulatorBoard& b, const RunTiming& t) {
  const ShifterState& sh = b.shifter;
  if (!t.shiftInTime || b.faults.shifterStuck || sh.position != 0 || sh.podShift) return false;
  if (b.lastNanos < sh.busyUntil) return false;
  return b.faults.faultDelayFrames != 0 || (b.faults.loseFrames == 0 && b.faults.slowFrames == 0);
}

// A settle as WaitTargetNotBusy makes it; false (nothing done) when its polls would run out.
bool SettleCertain(EmulatorBoard& b, const RunTiming& t, uint64_t busyPolls) {
  const BdmTargetState& s = b.bdm;
  if (b.faults.targetStuckBusy || s.strayCommand || s.phase == BdmPhase::Hung) return false;
  uint64_t polls = 1;
  if (s.phase == BdmPhase::Busy && s.accessEnd > b.lastNanos) polls = PollsFor(s.accessEnd - b.lastNanos, t.access);
  if (polls > busyPolls) return false;
  b.lastNanos += polls * t.access;
  if (b.bdm.phase == BdmPhase::Busy) FinishAccess(b, b.lastNanos);
  return true;
}

}  // namespace

uint32_t EmulatorBoard::ShiftFrames(uint32_t* steps, uint32_t count, uint32_t shiftPolls, uint32_t busyPolls) {
  // Only a halted CPU lets the board take frames ahead: a running one needs its time from
  // the port accesses that catch it up.
  if (count == 0 || inReset || cpu.state != CpuRunState::Background) return 0;
  const uint64_t now = platform::BusNanos();
  if (now > lastNanos) {
    lastNanos = now;
    cycleRemainder = 0;
  }
  const uint64_t start = lastNanos;
  FinishAccess(*this, lastNanos);
  RunTiming t{};
  t.access = platform::Clock().portAccessNanos;
  const uint64_t polls = PollsFor(config.shiftNanos, t.access);
  t.shift = (polls + 2) * t.access;
  t.shiftInTime = polls - 1 < shiftPolls;  // the host counts the polls that found it busy
  uint32_t done = 0;
  for (; done < count; ++done) {
    if (steps[done] == platform::kLinkSettle) {
      if (!SettleCertain(*this, t, busyPolls)) break;
      steps[done] = 0;
    } else {
      if (!FrameCertain(*this, t)) break;
      // A whole memory write goes in one piece; every other frame one by one.
      if (count - done >= 4 && WriteCommandAhead(*this, t.access, t.shift, steps + done)) {
        done += 3;
        continue;
      }
      steps[done] = ShiftFrameAhead(*this, t.access, t.shift, steps[done]);
    }
  }
  platform::ChargeBus(lastNanos - start);
  return done;
}

}  // namespace sim
