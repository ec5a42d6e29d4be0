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

int ReadWordCommand(uint16_t command, uint16_t high, uint32_t address, uint16_t* word) {
  ClearLinkError();
  ExchangeFrame(command);
  ExchangeFrame(high);
  ExchangeFrame(Low(address));
  if (!Settled()) return -1;
  *word = Fetch();
  return GetLinkError();
}

int WriteCommand(uint16_t command, uint16_t high, uint32_t address, const uint16_t* data, int count) {
  ClearLinkError();
  ExchangeFrame(command);
  ExchangeFrame(high);
  ExchangeFrame(Low(address));
  for (int i = 0; i < count; ++i) ExchangeFrame(data[i]);
  return Settled() ? 0 : -1;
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
  ExchangeFrame(kBdmReadData);
  ExchangeFrame(High(address) | kSizeLong);
  ExchangeFrame(Low(address));
  if (!Settled()) return -1;
  uint32_t high = Fetch();
  *value = (*value & 0x0000FFFFu) | high << 16;
  if (!Settled()) return -1;
  uint32_t low = Fetch();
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
