// The board's memory map: the chip's module register block at 0xFF000 with the modules of
// the chip on the pod, and the emulator memory behind it, either plainly by address or
// through the chip selects CSBOOT and CS0-CS2 the way the system integration module
// decodes them. Module registers are plain storage: they hold what is written, and the
// module block reloads its reset values on every chip reset. Registers with side effects
// (timers, serial ports) are not modelled.
#include <algorithm>

#include "sim/board/board_internal.h"

namespace sim {
namespace {

struct ModuleRange {
  uint16_t first;  // offsets in the module block
  uint16_t last;
};

// The module register blocks each chip answers at. Addresses in the block where no module
// sits do not answer; the host's chip detection reads a few of them to tell the chips apart.
constexpr ModuleRange kZ1[] = {{0x700, 0x73F}, {0x900, 0x93F}, {0xA00, 0xA7F}, {0xB00, 0xB07}, {0xC00, 0xDFF}};
constexpr ModuleRange kZ2[] = {{0x700, 0x73F}, {0x820, 0x83F}, {0x900, 0x93F}, {0xA00, 0xA7F}, {0xB00, 0xB07},
                               {0xC00, 0xDFF}};
constexpr ModuleRange kY1[] = {{0x700, 0x73F}, {0x820, 0x83F}, {0x900, 0x93F}, {0xA00, 0xA7F},
                               {0xB00, 0xB07}, {0xB40, 0xB47}, {0xC00, 0xC3F}, {0xE00, 0xFFF}};
constexpr ModuleRange k916Y1[] = {{0x700, 0x73F}, {0x820, 0x83F}, {0x900, 0x93F}, {0xA00, 0xA7F},   {0xB00, 0xB07},
                                  {0xB40, 0xB47}, {0xC00, 0xC3F}, {0xD00, 0xD1F}, {0xE00, 0xFFF}};
constexpr ModuleRange k916X1[] = {{0x700, 0x73F}, {0x800, 0x83F}, {0x900, 0x93F}, {0xA00, 0xA7F},
                                  {0xB00, 0xB07}, {0xC00, 0xDFF}};

template <size_t N>
bool InRanges(const ModuleRange (&ranges)[N], uint32_t offset) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [offset](const ModuleRange& r) { return offset >= r.first && offset <= r.last; });
}

bool ModulePresent(ChipKind chip, uint32_t offset) {
  switch (chip) {
    case ChipKind::HC16Z1: return InRanges(kZ1, offset);
    case ChipKind::HC16Z2:
    case ChipKind::HC16X1: return InRanges(kZ2, offset);
    case ChipKind::HC16Y1: return InRanges(kY1, offset);
    case ChipKind::HC916Y1: return InRanges(k916Y1, offset);
    case ChipKind::HC916X1: return InRanges(k916X1, offset);
  }
  return false;
}

// System integration module chip-select registers (offsets in the module block).
constexpr uint32_t kCspar0 = 0xA44;
constexpr uint32_t kCspar1 = 0xA46;
constexpr uint32_t kCsbarbt = 0xA48;
constexpr uint32_t kCsorbt = 0xA4A;

uint16_t ModuleWord(const EmulatorBoard& b, uint32_t offset) {
  return static_cast<uint16_t>(b.modules[offset] << 8 | b.modules[offset + 1]);
}
void SetModuleWord(EmulatorBoard& b, uint32_t offset, uint16_t value) {
  b.modules[offset] = static_cast<uint8_t>(value >> 8);
  b.modules[offset + 1] = static_cast<uint8_t>(value);
}

enum class Lane { Answered, Lost, None };

// Which chip select (CSBOOT, CS0, CS1, CS2) claims the byte access, and whether the byte
// reaches the memory. CSPAR0 gives each pin two bits: 10 = 8-bit port, 11 = 16-bit port,
// anything else is not a chip select. The option register's BYTE field (bits 14-13) picks
// the byte lanes, R/W (bits 12-11) the direction; the base register holds address bits
// 23-11 in bits 15-3 and the block size in bits 2-0.
Lane DecodeChipSelects(const EmulatorBoard& b, uint32_t address, bool write) {
  static constexpr uint32_t kBlock[8] = {0x800, 0x2000, 0x4000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000};
  const uint16_t par = ModuleWord(b, kCspar0);
  Lane best = Lane::None;
  for (int cs = 0; cs < 4; ++cs) {
    const unsigned field = par >> (2 * cs) & 3u;
    if (field < 2) continue;
    const uint16_t bar = ModuleWord(b, kCsbarbt + 4u * cs);
    const uint16_t opt = ModuleWord(b, kCsorbt + 4u * cs);
    const uint32_t size = kBlock[bar & 7u];
    const uint32_t base = (static_cast<uint32_t>(bar & 0xFFF8u) << 8) & 0xFFFFF;
    if ((address & ~(size - 1)) != (base & ~(size - 1))) continue;
    const unsigned lanes = opt >> 13 & 3u;
    const unsigned rw = opt >> 11 & 3u;
    if (lanes == 0 || !(rw & (write ? 2u : 1u))) continue;
    const bool port8 = field == 2;
    const bool upper = port8 || !(address & 1);
    if (write && !(lanes & (upper ? 2u : 1u))) continue;
    if (b.config.memory8Bit && !upper) {
      if (best == Lane::None) best = Lane::Lost;  // strobed, but no memory on that lane
      continue;
    }
    return Lane::Answered;
  }
  return best;
}

bool MemoryRead(EmulatorBoard& b, uint32_t address, uint8_t* value) {
  if (!b.config.chipSelectDecode) {
    if (address >= b.ram.size()) return false;
    *value = b.ram[address];
    return true;
  }
  switch (DecodeChipSelects(b, address, false)) {
    case Lane::Answered: *value = b.ram[address % b.ram.size()]; return true;
    case Lane::Lost: *value = 0xFF; return true;
    case Lane::None: return false;
  }
  return false;
}

bool MemoryWrite(EmulatorBoard& b, uint32_t address, uint8_t value) {
  if (!b.config.chipSelectDecode) {
    if (address >= b.ram.size()) return false;
    b.ram[address] = value;
    return true;
  }
  switch (DecodeChipSelects(b, address, true)) {
    case Lane::Answered: b.ram[address % b.ram.size()] = value; return true;
    case Lane::Lost: return true;
    case Lane::None: return false;
  }
  return false;
}

bool CpuReadByte(void* ctx, uint32_t address, uint8_t* value) {
  return BoardBusRead(*static_cast<EmulatorBoard*>(ctx), address & 0xFFFFF, value);
}
bool CpuWriteByte(void* ctx, uint32_t address, uint8_t value) {
  return BoardBusWrite(*static_cast<EmulatorBoard*>(ctx), address & 0xFFFFF, value);
}

}  // namespace

bool BoardBusRead(EmulatorBoard& board, uint32_t address, uint8_t* value) {
  address &= 0xFFFFF;
  if (board.flash.pulsing) ++board.flash.pulseAccesses;
  if (board_detail::FlashClaims(board, address)) {
    *value = board_detail::FlashRead(board, address);
    return true;
  }
  if (address >= kModuleBase) {
    const uint32_t offset = address - kModuleBase;
    if (!ModulePresent(board.config.chip, offset)) return false;
    *value = board.modules[offset];
    return true;
  }
  return MemoryRead(board, address, value);
}

bool BoardBusWrite(EmulatorBoard& board, uint32_t address, uint8_t value) {
  address &= 0xFFFFF;
  if (board.flash.pulsing) ++board.flash.pulseAccesses;
  if (board_detail::FlashClaims(board, address)) {
    board_detail::FlashWrite(board, address, value);
    return true;
  }
  if (address >= kModuleBase) {
    const uint32_t offset = address - kModuleBase;
    if (!ModulePresent(board.config.chip, offset)) return false;
    if (board_detail::FlashControlOffset(board, offset)) {
      board_detail::FlashControlWrite(board, offset, value);
      return true;
    }
    board.modules[offset] = value;
    return true;
  }
  return MemoryWrite(board, address, value);
}

bool BoardBusAnswers(const EmulatorBoard& board, uint32_t address, bool write) {
  address &= 0xFFFFF;
  if (board_detail::FlashClaims(board, address)) return true;
  if (address >= kModuleBase) return ModulePresent(board.config.chip, address - kModuleBase);
  if (!board.config.chipSelectDecode) return address < board.ram.size();
  return DecodeChipSelects(board, address, write) != Lane::None;
}

namespace board_detail {

void ResetModules(EmulatorBoard& board) {
  std::fill(std::begin(board.modules), std::end(board.modules), uint8_t{0});
  // Out of reset the boot chip select maps the whole megabyte, so the reset vector can be
  // fetched; CS0-CS10 are off.
  SetModuleWord(board, kCspar0, 0x3FFF);
  SetModuleWord(board, kCspar1, 0x03FF);
  SetModuleWord(board, kCsbarbt, 0x0007);
  SetModuleWord(board, kCsorbt, 0x7870);
  for (uint32_t cs = 0; cs < 11; ++cs) SetModuleWord(board, 0xA4C + 4 * cs, 0x0003);
  FlashReset(board);
}

void AttachCpuBus(EmulatorBoard& board) {
  CpuBus bus;
  bus.ram = board.ram.data();
  // Plain RAM below the module block takes the fast path unless chip selects decode it, or
  // a flash array (which can move) may sit in it.
  bus.fastLimit = board.config.chipSelectDecode || ChipHasFlash(board.config.chip)
                      ? 0
                      : static_cast<uint32_t>(std::min<size_t>(board.ram.size(), kModuleBase));
  bus.readByte = CpuReadByte;
  bus.writeByte = CpuWriteByte;
  bus.ctx = &board;
  CpuInit(board.cpu, bus);
}

}  // namespace board_detail
}  // namespace sim
