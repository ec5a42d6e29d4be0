// The load writer (see load_writer.h). The space rule: while the setup's code limits are
// on, an address outside them is data, so a loader that fills data memory beside the code
// does not go through the program-word path.
// Words go to the target in runs (one BDM word write each, the same frames as one by one),
// so a failure still names its address.
#include "loaders/load_writer.h"

#include "loaders/load_state.h"
#include "run/breakpoints.h"
#include "shell/abort_box.h"
#include "shell/messages.h"
#include "target/target_memory.h"

#include <algorithm>
#include <cstdio>

namespace loaders {
namespace {

void Count(uint32_t address) {
  LoadStatistics& s = Loaders().stats;
  ++s.bytes;
  if (address < s.lowest) s.lowest = address;
  s.highest = address;
}

// The bytes of words whole words written from address, as Count would count them one by one.
void CountWords(uint32_t address, uint32_t words) {
  if (words == 0) return;
  LoadStatistics& s = Loaders().stats;
  s.bytes += 2 * words;
  if (address < s.lowest) s.lowest = address;
  s.highest = address + 2 * words - 1;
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
    // The words up to the next one on a 256-byte boundary go in one run; that word is read
    // back and counted only when it compares.
    const uint32_t toCheck = ((0x100u - (a & 0xFFu)) & 0xFFu) / 2u + 1u;
    const uint32_t words = std::min((count - i) / 2u, toCheck);
    const uint32_t written = target::WriteTargetWords(space, a, bytes + i, words);
    const uint32_t last = a + 2 * (words - 1);
    const bool check = written == words && (last & 0xFF) == 0;
    CountWords(a, check ? written - 1 : written);
    if (written < words) {
      *failed = a + 2 * written;
      return 1;
    }
    if (check) {
      const uint16_t word = static_cast<uint16_t>(bytes[i + 2 * (words - 1)] << 8 | bytes[i + 2 * (words - 1) + 1]);
      uint16_t back = 0;
      if (!target::ReadTargetWord(space, last, &back) || back != word) {
        *failed = last;
        return 1;
      }
      CountWords(last, 1);
    }
    a += 2 * words;
    i += 2 * words;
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
  // The CPU16 has 20 address bits: what lies beyond them would land wrapped around, so it
  // fails as a write outside the target's memory does, at its first address.
  constexpr uint64_t kAddressSpace = 0x100000;
  if (static_cast<uint64_t>(address) + count > kAddressSpace) {
    if (address < kAddressSpace && WriteRun(space, address, static_cast<uint32_t>(kAddressSpace - address), bytes, &failed)) {
      shell::ErrorBox("Memory write error at %lX", static_cast<unsigned long>(failed));
      return 1;
    }
    const uint32_t beyond = address < kAddressSpace ? static_cast<uint32_t>(kAddressSpace) : address;
    shell::ErrorBox("Memory write error at %lX", static_cast<unsigned long>(beyond));
    return 1;
  }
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
