// Target memory as every view, loader and dialog reaches it: bytes, words, longs and
// blocks, each addressed by a memory space and a 20-bit target address, big-endian.
// The space decides which BDM command or board access serves a request: data space (1,
// and any unknown code) uses the data-memory commands, program space (0) the program-word
// command, and the shadow space (6) reads over the pod bus, which works while the target
// runs. There is no cache: every call goes to the hardware.
//
// Left out: messages (callers show their own), any check that the target is halted other
// than the one shadow-space single-item writes make, and alignment of block writes.
#pragma once
#include <cstdint>

namespace target {

inline constexpr uint8_t kSpaceProgram = 0;
inline constexpr uint8_t kSpaceData = 1;
inline constexpr uint8_t kSpaceShadow = 6;

// 1 on success, 0 on failure; no message.
int ReadTargetByte(uint8_t space, uint32_t address, uint8_t* byte);
int ReadTargetWord(uint8_t space, uint32_t address, uint16_t* word);
int ReadTargetLong(uint8_t space, uint32_t address, uint32_t* value);
int WriteTargetByte(uint8_t space, uint32_t address, uint8_t byte);
int WriteTargetWord(uint8_t space, uint32_t address, uint16_t word);
int WriteTargetLong(uint8_t space, uint32_t address, uint32_t value);

// words words from bytes (first byte high) at address, address + 2, ..., each written as
// WriteTargetWord writes it, in runs the simulated board takes at once. Returns the words
// written before the first failure.
uint32_t WriteTargetWords(uint8_t space, uint32_t address, const uint8_t* bytes, uint32_t words);

// Number of bytes moved; a failure part-way returns a short count.
uint16_t ReadTargetBlock(uint8_t space, uint32_t address, uint8_t* buffer, uint16_t count);
uint16_t WriteTargetBlock(uint8_t space, uint32_t address, const uint8_t* buffer, uint16_t count);

// The spaces the user can choose, in order: {1, "Data memory"}, {0, "Program memory"}.
int GetDefaultSpace(uint8_t* code, const char** name);
int NextSpace(uint8_t* code, const char** name);
int GetSpaceName(uint8_t code, const char** name);
int IsValidSpace(uint8_t code);
int FindSpaceByName(const char* name, uint8_t* code);

}  // namespace target
