// The background-debug command set on top of the frame exchange: data memory in bytes,
// words and longs, program memory in words, the CPU and MAC registers, the program and
// stack pointers, and GO. Each command is a fixed frame sequence; results are clocked out
// with the no-operation word. A command that fails has resynchronised the link before it
// returns, so the next one starts clean. Commands return 0 on success and -1 on failure
// and never show a message. The target must be halted in background mode for everything
// but BdmGo; callers check TargetInBdm first.
#pragma once
#include <cstdint>

namespace target {

inline constexpr uint16_t kBdmReadRegs = 0x1780;
inline constexpr uint16_t kBdmWriteRegs = 0x1781;
inline constexpr uint16_t kBdmReadPcSp = 0x1782;
inline constexpr uint16_t kBdmWritePcSp = 0x1783;
inline constexpr uint16_t kBdmReadData = 0x1784;
inline constexpr uint16_t kBdmWriteData = 0x1785;
inline constexpr uint16_t kBdmReadProgram = 0x1786;
inline constexpr uint16_t kBdmWriteProgram = 0x1787;
inline constexpr uint16_t kBdmGo = 0x1788;
inline constexpr uint16_t kBdmNop = 0x1789;
inline constexpr uint16_t kBdmReadMac = 0x178A;
inline constexpr uint16_t kBdmWriteMac = 0x178B;
inline constexpr uint16_t kBdmRegisterMask = 0x007F;

// Size field ORed into the high address word of the data-memory commands.
inline constexpr uint16_t kSizeLong = 0x8000;
inline constexpr uint16_t kSizeWord = 0x4000;
inline constexpr uint16_t kSizeByte = 0x0000;

// Register block word order.
enum BdmRegisterWord {
  kRegCcr, kRegK, kRegIz, kRegIy, kRegIx, kRegE, kRegD,
  kRegHr, kRegIr, kRegAmLow, kRegAmMid, kRegSlAmHigh, kRegXyMask,
  kRegisterWords  // 13
};

// Program and stack pointer in the layout the register image uses for its first 8 bytes:
// PC at 0, the PK byte at 2, SP at 4, the SK byte at 6. Only bits 3-0 of the PK and SK
// bytes belong to the pointers; a read keeps the other bits.
struct BdmPointers {
  uint16_t pc = 0;
  uint8_t pk = 0;
  uint8_t reserved1 = 0;
  uint16_t sp = 0;
  uint8_t sk = 0;
  uint8_t reserved2 = 0;
};
static_assert(sizeof(BdmPointers) == 8);

// Reads return -1 when the command failed (link resynchronised) and the link error flag
// (1) when only the last fetch timed out; the value is then not to be trusted.
int BdmReadDataLong(uint32_t address, uint32_t* value);
int BdmReadDataWord(uint32_t address, uint16_t* word);
int BdmReadDataByte(uint32_t address, uint8_t* byte);
int BdmWriteDataLong(uint32_t address, uint32_t value);
int BdmWriteDataWord(uint32_t address, uint16_t word);
int BdmWriteDataByte(uint32_t address, uint8_t byte);
int BdmReadProgramWord(uint32_t address, uint16_t* word);
int BdmWriteProgramWord(uint32_t address, uint16_t word);
// count words from bytes (first byte high) at address, address + 2, ..., each with exactly
// the frames of BdmWriteProgramWord / BdmWriteDataWord, handed to the board in runs where it
// takes them. Returns the words written before the first failure (which resynchronised).
uint32_t BdmWriteProgramWords(uint32_t address, const uint8_t* bytes, uint32_t count);
uint32_t BdmWriteDataWords(uint32_t address, const uint8_t* bytes, uint32_t count);

// valid[] is set to 1 by the caller; a word lost to a time-out gets 0.
int BdmReadRegisters(uint16_t words[kRegisterWords], uint8_t valid[kRegisterWords]);
int BdmWriteRegisters(const uint16_t words[kRegisterWords]);

// Return the link error flag (0 = success).
int BdmReadPcSp(BdmPointers* pointers);
int BdmWritePcSp(const BdmPointers* pointers);

void BdmGo();

}  // namespace target
