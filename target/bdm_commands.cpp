// Frame sequences of the background-debug commands; see bdm_commands.h. Memory commands
// do not look at the status bit of their answers; the register commands check the fixed
// answers that frame their data.
#include "target/bdm_commands.h"

#include <algorithm>

#include "target/port_link.h"

namespace target {
namespace {

constexpr uint32_t kAnswerNotReady = 0x10000;  // status 1, data 0
constexpr uint32_t kAnswerIdle = 0x0FFFF;      // status 0, data 0xFFFF

uint16_t High(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
uint16_t Low(uint32_t address) { return static_cast<uint16_t>(address); }

// After the address and data frames: a shifter time-out or a target that stays busy fails
// the command, after resynchronising the link.
// Whether the last attempt of a command failed on the link (a frame that timed out, an
// answer that cannot be right) rather than on the target (a bus cycle that hangs): only a
// link fault is worth sending the command again.
bool g_linkFault = false;

bool Settled() {
  if (GetLinkError()) {
    g_linkFault = true;
    ResyncLink();
    return false;
  }
  if (WaitTargetNotBusy()) {
    ResyncLink();
    return false;
  }
  return true;
}

// A command whose attempt failed on the link is sent again after a resynchronisation, up to
// PortLink().commandAttempts times in all; the last attempt's result stands. Reads and
// writes of memory and registers give the same result however often they are repeated.
template <class Attempt>
int WithRetries(Attempt attempt) {
  int rc = 0;
  const int attempts = PortLink().commandAttempts > 0 ? PortLink().commandAttempts : 1;
  for (int i = 0; i < attempts; ++i) {
    g_linkFault = false;
    rc = attempt();
    if (rc == 0 || !g_linkFault) return rc;
    if (i + 1 < attempts) ResyncLink();
  }
  return rc;
}

uint16_t Fetch() { return static_cast<uint16_t>(ExchangeFrame(kBdmNop)); }

// Runs a command's frames and settles in order: the board takes what it can ahead, the
// ports the rest, each step exactly as ExchangeFrame or Settled makes it. Frames become
// their answers. False when a settle failed (the link has been resynchronised). Once a
// frame has timed out on the ports nothing more is taken ahead, so the next settle sees
// the link error as it always does.
bool RunSteps(uint32_t* steps, uint32_t count) {
  uint32_t i = GetLinkError() ? 0 : TakeLinkSteps(steps, count);
  while (i < count) {
    if (steps[i] == kSettleStep) {
      if (!Settled()) return false;
      steps[i] = 0;
    } else {
      steps[i] = ExchangeFrame(steps[i]);
    }
    ++i;
    if (i < count && !GetLinkError()) i += TakeLinkSteps(steps + i, count - i);
  }
  return true;
}

int ReadWordCommand(uint16_t command, uint16_t high, uint32_t address, uint16_t* word) {
  return WithRetries([&] {
    ClearLinkError();
    uint32_t steps[] = {command, high, Low(address), kSettleStep, kBdmNop};
    if (!RunSteps(steps, 5)) return -1;
    *word = static_cast<uint16_t>(steps[4]);
    if (GetLinkError()) g_linkFault = true;
    return static_cast<int>(GetLinkError());
  });
}

int WriteCommand(uint16_t command, uint16_t high, uint32_t address, const uint16_t* data, int count) {
  return WithRetries([&] {
    ClearLinkError();
    uint32_t steps[6] = {command, high, Low(address)};
    int n = 3;
    for (int i = 0; i < count; ++i) steps[n++] = data[i];
    steps[n++] = kSettleStep;
    return RunSteps(steps, static_cast<uint32_t>(n)) ? 0 : -1;
  });
}

// A run of word writes, each with the frames and the settle of WriteCommand, handed to the
// board many words at a time.
uint32_t WriteWordRun(uint16_t command, uint16_t size, uint32_t address, const uint8_t* bytes, uint32_t count) {
  constexpr uint32_t kWordsAhead = 64;
  constexpr uint32_t kStepsPerWord = 5;
  uint32_t steps[kWordsAhead * kStepsPerWord];
  uint32_t done = 0;
  while (done < count) {
    const uint32_t n = count - done < kWordsAhead ? count - done : kWordsAhead;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t a = address + 2 * (done + k);
      uint32_t* w = steps + kStepsPerWord * k;
      w[0] = command;
      w[1] = static_cast<uint16_t>(High(a) | size);
      w[2] = Low(a);
      w[3] = static_cast<uint16_t>(bytes[2 * (done + k)] << 8 | bytes[2 * (done + k) + 1]);
      w[4] = kSettleStep;
    }
    ClearLinkError();
    const uint32_t taken = TakeLinkSteps(steps, n * kStepsPerWord);
    done += taken / kStepsPerWord;
    if (taken == n * kStepsPerWord) continue;
    // The word the board stopped in goes on over the ports from the step it stopped at.
    const uint32_t at = taken % kStepsPerWord;
    g_linkFault = false;
    if (!RunSteps(steps + taken, kStepsPerWord - at)) {
      // This word failed part-way (resynchronised); a link fault earns it the rest of the
      // attempts a single write has.
      bool written = false;
      for (int i = 1; g_linkFault && !written && i < PortLink().commandAttempts; ++i) {
        g_linkFault = false;
        ClearLinkError();
        const uint32_t a = address + 2 * done;
        uint32_t again[kStepsPerWord] = {command, static_cast<uint16_t>(High(a) | size), Low(a),
                                         static_cast<uint16_t>(bytes[2 * done] << 8 | bytes[2 * done + 1]),
                                         kSettleStep};
        written = RunSteps(again, kStepsPerWord);
      }
      if (!written) return done;
    }
    ++done;
  }
  return done;
}

// One register word fetched with the no-operation frame; a time-out marks it invalid.
void FetchRegister(uint16_t* word, uint8_t* valid) {
  *word = Fetch();
  if (GetLinkError()) {
    *valid = 0;
    ClearLinkError();
  }
}

}  // namespace

int BdmReadDataLong(uint32_t address, uint32_t* value) {
  return WithRetries([&] {
    ClearLinkError();
    uint32_t first[] = {kBdmReadData, static_cast<uint16_t>(High(address) | kSizeLong), Low(address), kSettleStep,
                        kBdmNop};
    if (!RunSteps(first, 5)) return -1;
    const uint32_t high = static_cast<uint16_t>(first[4]);
    *value = (*value & 0x0000FFFFu) | high << 16;
    uint32_t second[] = {kSettleStep, kBdmNop};
    if (!RunSteps(second, 2)) return -1;
    const uint32_t low = static_cast<uint16_t>(second[1]);
    *value = high << 16 | low;
    // Like the word read, a low word whose fetch timed out is not reported as read.
    if (GetLinkError()) g_linkFault = true;
    return static_cast<int>(GetLinkError());
  });
}

int BdmReadDataWord(uint32_t address, uint16_t* word) {
  return ReadWordCommand(kBdmReadData, High(address) | kSizeWord, address, word);
}

int BdmReadDataByte(uint32_t address, uint8_t* byte) {
  uint16_t word = 0;
  int rc = ReadWordCommand(kBdmReadData, High(address) | kSizeByte, address, &word);
  if (rc == -1) return -1;
  *byte = static_cast<uint8_t>(word);
  return rc;
}

int BdmWriteDataLong(uint32_t address, uint32_t value) {
  const uint16_t data[2] = {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value)};
  return WriteCommand(kBdmWriteData, High(address) | kSizeLong, address, data, 2);
}

int BdmWriteDataWord(uint32_t address, uint16_t word) {
  return WriteCommand(kBdmWriteData, High(address) | kSizeWord, address, &word, 1);
}

int BdmWriteDataByte(uint32_t address, uint8_t byte) {
  const uint16_t data = byte;
  return WriteCommand(kBdmWriteData, High(address) | kSizeByte, address, &data, 1);
}

int BdmReadProgramWord(uint32_t address, uint16_t* word) {
  return ReadWordCommand(kBdmReadProgram, High(address), address, word);
}

int BdmWriteProgramWord(uint32_t address, uint16_t word) {
  return WriteCommand(kBdmWriteProgram, High(address), address, &word, 1);
}

uint32_t BdmWriteProgramWords(uint32_t address, const uint8_t* bytes, uint32_t count) {
  return WriteWordRun(kBdmWriteProgram, 0, address, bytes, count);
}

uint32_t BdmWriteDataWords(uint32_t address, const uint8_t* bytes, uint32_t count) {
  return WriteWordRun(kBdmWriteData, kSizeWord, address, bytes, count);
}

int BdmReadRegisters(uint16_t words[kRegisterWords], uint8_t valid[kRegisterWords]) {
  uint8_t given[kRegisterWords];
  std::copy(valid, valid + kRegisterWords, given);
  // 0: all words read; 2: read to the end with words lost to time-outs (marked invalid);
  // -1: the framing answers were wrong.
  const int rc = WithRetries([&] {
    std::copy(given, given + kRegisterWords, valid);
    ClearLinkError();
    ExchangeFrame(kBdmReadRegs);
    const uint32_t mask = ExchangeFrame(kBdmRegisterMask);
    if (GetLinkError()) g_linkFault = true;
    if (mask != kAnswerNotReady) {
      g_linkFault = true;
      return -1;
    }
    for (int i = kRegCcr; i <= kRegD; ++i) FetchRegister(&words[i], &valid[i]);
    if (ExchangeFrame(kBdmReadMac) != kAnswerIdle) {
      g_linkFault = true;
      return -1;
    }
    for (int i = kRegHr; i <= kRegXyMask; ++i) FetchRegister(&words[i], &valid[i]);
    const uint32_t closing = ExchangeFrame(kBdmNop);
    if (closing != kAnswerIdle || GetLinkError()) {
      g_linkFault = true;
      return -1;
    }
    // A word lost to a time-out may shift the ones after it: worth reading again.
    for (int i = 0; i < kRegisterWords; ++i) {
      if (!valid[i] && given[i]) g_linkFault = true;
    }
    return g_linkFault ? 2 : 0;
  });
  return rc == -1 ? -1 : 0;
}

int BdmWriteRegisters(const uint16_t words[kRegisterWords]) {
  return WithRetries([&] {
    ClearLinkError();
    ExchangeFrame(kBdmWriteRegs);
    const uint32_t mask = ExchangeFrame(kBdmRegisterMask);
    if (mask != kAnswerNotReady || GetLinkError()) {
      g_linkFault = true;
      return -1;
    }
    for (int i = kRegCcr; i <= kRegD; ++i) ExchangeFrame(words[i]);
    if (ExchangeFrame(kBdmWriteMac) != kAnswerIdle) {
      g_linkFault = true;
      return -1;
    }
    for (int i = kRegXyMask; i >= kRegHr; --i) ExchangeFrame(words[i]);
    if (GetLinkError()) {
      g_linkFault = true;
      return -1;
    }
    if (ExchangeFrame(kBdmNop) != kAnswerIdle || GetLinkError()) {
      g_linkFault = true;
      return -1;
    }
    return 0;
  });
}

// The pointer commands do not wait for the target; their answers show a shifted or lost
// frame all the same: PK and SK carry four bits, the two trailing fetches find nothing
// queued, and the operand frames of a write are answered "not ready".
int BdmReadPcSp(BdmPointers* pointers) {
  return WithRetries([&] {
    ClearLinkError();
    ExchangeFrame(kBdmReadPcSp);
    const uint32_t pk = ExchangeFrame(kBdmNop);
    const uint32_t pc = ExchangeFrame(kBdmNop);
    const uint32_t sk = ExchangeFrame(kBdmNop);
    const uint32_t sp = ExchangeFrame(kBdmNop);
    const uint32_t end1 = ExchangeFrame(kBdmNop);
    const uint32_t end2 = ExchangeFrame(kBdmNop);
    pointers->pk = static_cast<uint8_t>((pointers->pk & 0xF0) | (pk & 0x0F));
    pointers->pc = static_cast<uint16_t>(pc);
    pointers->sk = static_cast<uint8_t>((pointers->sk & 0xF0) | (sk & 0x0F));
    pointers->sp = static_cast<uint16_t>(sp);
    const bool plausible = (pk & 0x1FFF0u) == 0 && (pc & 0x10000u) == 0 && (sk & 0x1FFF0u) == 0 &&
                           (sp & 0x10000u) == 0 && end1 == kAnswerIdle && end2 == kAnswerIdle;
    if (GetLinkError() || !plausible) {
      g_linkFault = true;
      return GetLinkError() ? static_cast<int>(GetLinkError()) : 1;
    }
    return 0;
  });
}

int BdmWritePcSp(const BdmPointers* pointers) {
  return WithRetries([&] {
    ClearLinkError();
    ExchangeFrame(kBdmWritePcSp);
    bool plausible = ExchangeFrame(pointers->pk & 0x0Fu) == kAnswerNotReady;
    plausible = ExchangeFrame(pointers->pc) == kAnswerNotReady && plausible;
    plausible = ExchangeFrame(pointers->sk & 0x0Fu) == kAnswerNotReady && plausible;
    plausible = ExchangeFrame(pointers->sp) == kAnswerNotReady && plausible;
    plausible = ExchangeFrame(kBdmNop) == kAnswerIdle && plausible;
    plausible = ExchangeFrame(kBdmNop) == kAnswerIdle && plausible;
    if (GetLinkError() || !plausible) {
      g_linkFault = true;
      return GetLinkError() ? static_cast<int>(GetLinkError()) : 1;
    }
    return 0;
  });
}

void BdmGo() {
  ClearLinkError();
  ExchangeFrame(kBdmGo);
}

}  // namespace target
