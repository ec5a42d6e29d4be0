// The chip table and chip detection; see chip_table.h.
#include "registers/chip_table.h"

#include <cstring>
#include <iterator>

#include "target/bdm_commands.h"
#include "target/port_link.h"

namespace registers {
namespace {

// Answers questions about the supported chips by scanning one constant table, and works out which
// chip is attached. probeCpuFamily picks a family from raw frame replies; detectChip turns module
// probes into a signature and matches it against that family's rows, unless the fixed flag makes
// it return the current chip at once. The current code and that flag sit in one shared state, and
// code 0 stands for no chip.
constexpr ChipRow kChips[] = {
    {1, "68HC16Z1", 3, 0x080D, 0},  {2, "68HC16Z2", 3, 0x091D, 0}, {3, "68HC16Y1", 3, 0x095B, 2},
    {4, "68HC916Y1", 3, 0x195B, 2}, {5, "68HC16X1", 3, 0x091D, 0}, {6, "68HC916X1", 3, 0x093D, 0},
    {8, "68331", 4, 0x0005, 0},     {9, "68332", 4, 0x0844, 0},    {10, "68F333", 4, 0x097C, 2},
    {11, "68340", 4, 0x0680, 1},    {12, "68360", 4, 0x2000, 1},
};

ChipState g_chips;

const ChipRow* Row(uint8_t code) {
  for (const ChipRow& r : kChips)
    if (r.code == code) return &r;
  return nullptr;
}

bool Probe(uint32_t address) {
  // The word read is dropped; only a status of 0 counts as an answer.
  uint16_t word = 0;
  return target::BdmReadDataWord(address, &word) == 0;
}

}  // namespace

ChipState& Chips() { return g_chips; }
void ResetChips() { g_chips = ChipState{}; }

uint8_t currentChip() { return g_chips.currentChip; }

void setChip(uint8_t code) {
  g_chips.currentChip = code;
  // Code 0 clears the current chip but leaves the flag as it was.
  if (code) g_chips.chipFixed = true;
}

bool chipFixed() { return g_chips.chipFixed; }

int selectChipByName(const char* name) {
  if (!name) return 0;
  for (const ChipRow& r : kChips) {
    if (std::strcmp(r.name, name) == 0) {
      g_chips.currentChip = r.code;
      return 1;
    }
  }
  return 0;
}

int chipName(uint8_t code, char* text) {
  const ChipRow* r = Row(code);
  std::strcpy(text, r ? r->name : "");
  return r ? 1 : 0;
}

const char* chipNameOf(uint8_t code) {
  const ChipRow* r = Row(code);
  return r ? r->name : "";
}

uint8_t firstChipOfFamily(uint8_t family) {
  for (const ChipRow& r : kChips)
    if (r.family == family) return r.code;
  return 0;
}

uint8_t nextChipOfFamily(uint8_t code) {
  const ChipRow* row = Row(code);
  if (!row) return 0;
  // Goes on in table order: code 9 leads to 10, and code 12 to the end and so 0.
  for (const ChipRow* r = row + 1; r != std::end(kChips); ++r)
    if (r->family == row->family) return r->code;
  return 0;
}

int chipFlagAltChipSelects(uint8_t code) {
  const ChipRow* r = Row(code);
  return r && (r->flags & 1) ? 1 : 0;
}

int chipFlagPodConfig(uint8_t code) {
  const ChipRow* r = Row(code);
  return r && (r->flags & 2) ? 1 : 0;
}

uint8_t probeCpuFamily() {
  uint32_t a = 0;
  uint32_t b = 0;
  // Only the last of the four replies counts, cut to 17 bits, so bit 16 must be clear to match.
  for (int i = 0; i < 4; ++i) a = target::ExchangeFrame(0x01789) & 0x1FFFF;
  for (int i = 0; i < 4; ++i) b = target::ExchangeFrame(0x00000) & 0x1FFFF;
  const bool aOk = a == 0x0FFFF;
  const bool bOk = b == 0x0FFFF;
  if (!aOk && !bOk) return 0xFF;
  return aOk ? kFamilyCpu16 : kFamilyCpu32;
}

uint8_t detectChip(uint8_t family) {
  if (g_chips.chipFixed) return g_chips.currentChip;
  uint8_t a = 0;
  uint8_t b = 0;
  if (Probe(0x00FFF900)) a |= 0x01;
  if (Probe(0x00FFFC00)) a |= Probe(0xFFFFFC40) ? 0x04 : 0x02;
  if (Probe(0xFFFFFB00)) b |= 0x08;
  if (!(a & 0x04) && Probe(0xFFFFFD00)) b |= 0x10;
  if (Probe(0x00FFF806)) a |= 0x20;
  if (Probe(0x00FFF826)) b |= 0x01;
  if (Probe(0x00FFF700)) a |= 0x08;
  if (Probe(0x00FFF820)) a |= 0x10;
  if (Probe(0x00FFFE00)) a |= 0x40;
  // With answers only at FFFE00, FFFC00, FFFFFC40 and FFFFFB00, a is 0x44 and b 0x08: 0x0844, the
  // 68332 row.
  const uint16_t signature = static_cast<uint16_t>(b << 8 | a);
  for (const ChipRow& r : kChips)
    if (r.family == family && r.signature == signature) return r.code;
  return 0;
}

}  // namespace registers
