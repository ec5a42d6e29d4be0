// Frame sequences of the background-debug commands; see bdm_commands.h. Memory commands
// do not look at the status bit of their answers; the register commands check the fixed
// answers that frame their data.
#include "target/bdm_commands.h"

#include "target/port_link.h"

namespace target {
namespace {

constexpr uint32_t kAnswerNotReady = 0x10000;  // status 1, data 0
constexpr uint32_t kAnswerIdle = 0x0FFFF;      // status 0, data 0xFFFF

uint16_t High(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
uint16_t Low(uint32_t address) { return static_cast<uint16_t>(address); }

// After the address and data frames: a shifter time-out or a target that stays busy fails
// the command, after resynchronising the link.
bool Settled() {
  if (GetLinkError() || WaitTargetNotBusy()) {
    ResyncLink();
    return false;
  }
  return true;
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
  ClearLinkError();
  uint32_t steps[] = {command, high, Low(address), kSettleStep, kBdmNop};
  if (!RunSteps(steps, 5)) return -1;
  *word = static_cast<uint16_t>(steps[4]);
  return GetLinkError();
}

int WriteCommand(uint16_t command, uint16_t high, uint32_t address, const uint16_t* data, int count) {
  ClearLinkError();
  uint32_t steps[6] = {command, high, Low(address)};
  int n = 3;
  for (int i = 0; i < count; ++i) steps[n++] = data[i];
  steps[n++] = kSettleStep;
  return RunSteps(steps, static_cast<uint32_t>(n)) ? 0 : -1;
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
    if (!RunSteps(steps + taken, kStepsPerWord - at)) return done;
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
  return GetLinkError();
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
  ClearLinkError();
  ExchangeFrame(kBdmReadRegs);
  if (ExchangeFrame(kBdmRegisterMask) != kAnswerNotReady) return -1;
  for (int i = kRegCcr; i <= kRegD; ++i) FetchRegister(&words[i], &valid[i]);
  if (ExchangeFrame(kBdmReadMac) != kAnswerIdle) return -1;
  for (int i = kRegHr; i <= kRegXyMask; ++i) FetchRegister(&words[i], &valid[i]);
  uint32_t closing = ExchangeFrame(kBdmNop);
  return closing == kAnswerIdle && !GetLinkError() ? 0 : -1;
}

int BdmWriteRegisters(const uint16_t words[kRegisterWords]) {
  ClearLinkError();
  ExchangeFrame(kBdmWriteRegs);
  if (ExchangeFrame(kBdmRegisterMask) != kAnswerNotReady) return -1;
  for (int i = kRegCcr; i <= kRegD; ++i) ExchangeFrame(words[i]);
  if (ExchangeFrame(kBdmWriteMac) != kAnswerIdle) return -1;
  for (int i = kRegXyMask; i >= kRegHr; --i) ExchangeFrame(words[i]);
  if (GetLinkError()) return -1;
  return ExchangeFrame(kBdmNop) == kAnswerIdle ? 0 : -1;
}

int BdmReadPcSp(BdmPointers* pointers) {
  ClearLinkError();
  ExchangeFrame(kBdmReadPcSp);
  uint16_t pk = Fetch();
  uint16_t pc = Fetch();
  uint16_t sk = Fetch();
  uint16_t sp = Fetch();
  Fetch();
  Fetch();
  pointers->pk = static_cast<uint8_t>((pointers->pk & 0xF0) | (pk & 0x0F));
  pointers->pc = pc;
  pointers->sk = static_cast<uint8_t>((pointers->sk & 0xF0) | (sk & 0x0F));
  pointers->sp = sp;
  return GetLinkError();
}

int BdmWritePcSp(const BdmPointers* pointers) {
  ClearLinkError();
  ExchangeFrame(kBdmWritePcSp);
  ExchangeFrame(pointers->pk & 0x0Fu);
  ExchangeFrame(pointers->pc);
  ExchangeFrame(pointers->sk & 0x0Fu);
  ExchangeFrame(pointers->sp);
  ExchangeFrame(kBdmNop);
  ExchangeFrame(kBdmNop);
  return GetLinkError();
}

void BdmGo() {
  ClearLinkError();
  ExchangeFrame(kBdmGo);
}

}  // namespace target
