// The chips this program knows, the one in use, and how the pod's chip is recognised: the
// constant chip table (code, name, family, module signature, flags), the current chip with
// its "fixed" flag, the family iteration the hardware dialog lists chips with, the CPU
// family probe on the raw frame exchange and the chip detection by module probes.
//
// Left out: the register definition files (register_defs.h) and where the chip name is
// saved (the hardware configuration keeps it under "Processor").
#pragma once
#include <cstdint>

namespace registers {

inline constexpr uint8_t kFamilyCpu16 = 3;
inline constexpr uint8_t kFamilyCpu32 = 4;

struct ChipRow {
  uint8_t code;
  const char* name;
  uint8_t family;
  uint16_t signature;  // low byte signature byte A, high byte B
  uint8_t flags;       // bit 0 alternative chip selects, bit 1 pod configuration
};

struct ChipState {
  uint8_t currentChip = 0;
  bool chipFixed = false;
};

ChipState& Chips();
void ResetChips();

uint8_t currentChip();
void setChip(uint8_t code);
bool chipFixed();
int selectChipByName(const char* name);
int chipName(uint8_t code, char* text);  // text holds at least 16 characters
const char* chipNameOf(uint8_t code);    // "" when no row has the code
uint8_t firstChipOfFamily(uint8_t family);
uint8_t nextChipOfFamily(uint8_t code);
int chipFlagAltChipSelects(uint8_t code);
int chipFlagPodConfig(uint8_t code);
// 3, 4 or 0xFF.
uint8_t probeCpuFamily();
// The chip code whose signature the module probes give, or 0.
uint8_t detectChip(uint8_t family);

}  // namespace registers
