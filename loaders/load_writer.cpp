// The load writer (see load_writer.h). The space rule: while the setup's code limits are
// on, an address outside them is data, so a loader that fills data memory beside the code
// does not go through the program-word path.
// Deliberately left out: block writes (a word at a time lets a failure name its address).
#include "loaders/load_writer.h"

#include "loaders/load_state.h"
#include "run/breakpoints.h"
#include "shell/abort_box.h"
#include "shell/messages.h"
#include "target/target_memory.h"

#include <cstdio>

namespace loaders {
namespace {

void Count(uint32_t address) {
  LoadStatistics& s = Loaders().stats;
  ++s.bytes;
  if (address < s.lowest) s.lowest = address;
  s.highest = address;
}

// 0 on success, else 1 with *failed set to the address that could not be written.
int WriteRun(uint8_t space, uint32_t address, uint32_t count, const uint8_t* bytes, uint32_t* failed) {
  uint32_t a = address;
  uint32_t i = 0;
  if (a & 1) {
    uint16_t word = 0;
    if (!target::ReadTargetWord(space, a - 1, &word)) {
      *failed = a;
      return 1;
    }
    word = static_cast<uint16_t>((word & 0xFF00) | bytes[0]);
    if (!target::WriteTargetWord(space, a - 1, word)) {
      *failed = a;
      return 1;
    }
    Count(a);
    ++a;
    ++i;
  }
  while (count - i >= 2) {
    const uint16_t word = static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]);
    if (!target::WriteTargetWord(space, a, word)) {
      *failed = a;
      return 1;
    }
    if ((a & 0xFF) == 0) {
      uint16_t back = 0;
      if (!target::ReadTargetWord(space, a, &back) || back != word) {
        *failed = a;
        return 1;
      }
    }
    Count(a);
    Count(a + 1);
    a += 2;
    i += 2;
  }
  if (i < count) {
    if (!target::WriteTargetByte(space, a, bytes[i])) {
      *failed = a;
      return 1;
    }
    Count(a);
  }
  return 0;
}

}  // namespace

int WriteLoadData(uint32_t address, uint32_t count, const uint8_t* bytes) {
  if (count == 0) return 0;
  const bool limitsOn = (run::Breakpoints().flags & run::kBpLimitsOn) != 0;
  const uint8_t space = limitsOn && !run::InCodeLimits(address) ? target::kSpaceData : target::kSpaceProgram;
  uint32_t failed = 0;
  if (WriteRun(space, address, count, bytes, &failed)) {
    shell::ErrorBox("Memory write error at %lX", static_cast<unsigned long>(failed));
    return 1;
  }
  LoadStatistics& s = Loaders().stats;
  s.pollCounter += count;
  if ((address & 0x0FF8) == 0 || s.pollCounter > 0x2000) {
    char text[32];
    std::snprintf(text, sizeof text, "address %lX", static_cast<unsigned long>(address));
    if (shell::PollUserAbort(text)) {
      s.userAborted = true;
      shell::ErrorBox("User aborted loading after address %lX", static_cast<unsigned long>(address + count - 1));
      return 1;
    }
    s.pollCounter = 0;
  }
  return 0;
}

}  // namespace loaders
