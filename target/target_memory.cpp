// Target memory by space; see target_memory.h. Block transfers move one word per BDM
// command because the link has no block command; an odd start address of a read is
// handled with one byte first, while a write goes word by word from where it starts.
#include "target/target_memory.h"

#include <cctype>

#include "target/bdm_commands.h"
#include "target/port_link.h"

namespace target {
namespace {

struct SpaceEntry {
  uint8_t code;
  const char* name;
};
constexpr SpaceEntry kSpaces[] = {{kSpaceData, "Data memory"}, {kSpaceProgram, "Program memory"}};
constexpr int kSpaceCount = sizeof kSpaces / sizeof kSpaces[0];
constexpr int kSpaceScanLimit = 25;

// The word read of the block transfer: program command, pod bus or data command.
int ReadBlockWord(uint8_t space, uint32_t address, uint16_t* word) {
  if (space == kSpaceProgram) return BdmReadProgramWord(address, word) == 0;
  if (space == kSpaceShadow) return PodBusReadWord(address, word) == 0;
  return BdmReadDataWord(address, word) == 0;
}

}  // namespace

int ReadTargetByte(uint8_t space, uint32_t address, uint8_t* byte) {
  if (space == kSpaceShadow) return PodBusReadByte(address, byte) == 0 ? 1 : 0;
  return BdmReadDataByte(address, byte) == 0 ? 1 : 0;
}

int ReadTargetWord(uint8_t space, uint32_t address, uint16_t* word) {
  return ReadBlockWord(space, address, word) ? 1 : 0;
}

int ReadTargetLong(uint8_t space, uint32_t address, uint32_t* value) {
  if (space == kSpaceProgram || space == kSpaceShadow) {
    uint16_t high = 0;
    uint16_t low = 0;
    if (ReadTargetWord(space, address, &high) && ReadTargetWord(space, address + 2, &low)) {
      *value = static_cast<uint32_t>(high) << 16 | low;
      return 1;
    }
    // A word that failed gets one more chance as a whole long over the data command.
  }
  return BdmReadDataLong(address, value) == 0 ? 1 : 0;
}

int WriteTargetByte(uint8_t space, uint32_t address, uint8_t byte) {
  if (space == kSpaceProgram) {
    // Program memory moves whole words: replace the high byte of the word at the address.
    uint16_t word = 0;
    if (BdmReadProgramWord(address, &word) != 0) return 0;
    word = static_cast<uint16_t>(byte << 8 | (word & 0x00FF));
    return BdmWriteProgramWord(address, word) == 0 ? 1 : 0;
  }
  if (space == kSpaceShadow && !TargetInBdm()) return 0;
  return BdmWriteDataByte(address, byte) == 0 ? 1 : 0;
}

int WriteTargetWord(uint8_t space, uint32_t address, uint16_t word) {
  if (space == kSpaceProgram) return BdmWriteProgramWord(address, word) == 0 ? 1 : 0;
  if (space == kSpaceShadow && !TargetInBdm()) return 0;
  return BdmWriteDataWord(address, word) == 0 ? 1 : 0;
}

int WriteTargetLong(uint8_t space, uint32_t address, uint32_t value) {
  if (space == kSpaceProgram) {
    int high = WriteTargetWord(space, address, static_cast<uint16_t>(value >> 16));
    int low = WriteTargetWord(space, address + 2, static_cast<uint16_t>(value));
    return high && low ? 1 : 0;
  }
  if (space == kSpaceShadow && !TargetInBdm()) return 0;
  return BdmWriteDataLong(address, value) == 0 ? 1 : 0;
}

uint16_t ReadTargetBlock(uint8_t space, uint32_t address, uint8_t* buffer, uint16_t count) {
  if (count == 0) return 0;
  uint32_t done = 0;
  if (address & 1) {
    if (!ReadTargetByte(space, address, &buffer[0])) return 0;
    done = 1;
  }
  while (count - done >= 2) {
    uint16_t word = 0;
    if (!ReadBlockWord(space, address + done, &word)) return static_cast<uint16_t>(done);
    buffer[done] = static_cast<uint8_t>(word >> 8);
    buffer[done + 1] = static_cast<uint8_t>(word);
    done += 2;
  }
  if (done < count) {
    if (!ReadTargetByte(space, address + done, &buffer[done])) return static_cast<uint16_t>(count - 1);
  }
  return count;
}

uint32_t WriteTargetWords(uint8_t space, uint32_t address, const uint8_t* bytes, uint32_t words) {
  if (space == kSpaceProgram) return BdmWriteProgramWords(address, bytes, words);
  if (space == kSpaceShadow) {
    // Each word checks the halted target first, as a single shadow-space write does.
    uint32_t done = 0;
    while (done < words &&
           WriteTargetWord(space, address + 2 * done, static_cast<uint16_t>(bytes[2 * done] << 8 | bytes[2 * done + 1])))
      ++done;
    return done;
  }
  return BdmWriteDataWords(address, bytes, words);
}

uint16_t WriteTargetBlock(uint8_t space, uint32_t address, const uint8_t* buffer, uint16_t count) {
  const uint32_t words = count / 2u;
  // Block writes go to space 6 without the halted check, through the data command.
  const uint32_t written = space == kSpaceProgram ? BdmWriteProgramWords(address, buffer, words)
                                                  : BdmWriteDataWords(address, buffer, words);
  uint32_t done = 2 * written;
  if (written < words) return static_cast<uint16_t>(done);
  if (done < count) {
    if (BdmWriteDataByte(address + done, buffer[done]) == 0) ++done;
  }
  return static_cast<uint16_t>(done);
}

int GetDefaultSpace(uint8_t* code, const char** name) {
  *code = kSpaces[0].code;
  if (name) *name = kSpaces[0].name;
  return 1;
}

int NextSpace(uint8_t* code, const char** name) {
  for (int i = 0; i < kSpaceCount; ++i) {
    if (kSpaces[i].code != *code) continue;
    if (i + 1 >= kSpaceCount) return 0;
    *code = kSpaces[i + 1].code;
    if (name) *name = kSpaces[i + 1].name;
    return 1;
  }
  return 0;
}

int GetSpaceName(uint8_t code, const char** name) {
  for (const SpaceEntry& entry : kSpaces) {
    if (entry.code == code) {
      if (name) *name = entry.name;
      return 1;
    }
  }
  return 0;
}

int IsValidSpace(uint8_t code) {
  uint8_t current = 0;
  GetDefaultSpace(&current, nullptr);
  for (int step = 0; step < kSpaceScanLimit; ++step) {
    if (current == code) return 1;
    if (!NextSpace(&current, nullptr)) return 0;
  }
  return 0;
}

int FindSpaceByName(const char* name, uint8_t* code) {
  if (!name) return 0;
  for (const SpaceEntry& entry : kSpaces) {
    const char* a = entry.name;
    const char* b = name;
    while (*a && *b &&
           std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))) {
      ++a;
      ++b;
    }
    if (*a == 0 && *b == 0) {
      *code = entry.code;
      return 1;
    }
  }
  return 0;
}

}  // namespace target
