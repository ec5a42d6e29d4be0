// The on-chip flash EEPROM of the 68HC916Y1 and 68HC916X1 as the simulated pod carries it:
// a 48K array behind one control block at 0xFF820 (the 916X1's 32K and 16K arrays are
// modelled as one, since both answer the same control sequence). The array ignores plain
// writes; only the chip's programming sequence changes it, so a programming routine that
// gets the sequence wrong fails here as it would on silicon.
//
// Control block (offsets from 0xFF820): FEEMCR +0, FEETST +2, FEEBAH +4, FEEBAL +6,
// FEECTL +8 (control bits in its low byte), FEEBS0-FEEBS3 +0x10.
// - FEEMCR: STOP (bit 15) switches the array off the bus; LOCK (bit 11) freezes FEEMCR,
//   FEEBAH and FEEBAL until the next reset; PROT (bit 3) protects the array: programming
//   and erase pulses have no effect while it is set. Out of reset PROT is set.
// - FEEBAH/FEEBAL: the array's base; it sits on a 64K boundary (out of reset 0x10000).
// - FEECTL: VFPE (bit 3) programming voltage, ERAS (bit 2) erase instead of program, LAT
//   (bit 1) latch: while set, a write to the array latches its address and data instead of
//   storing anything; ENPE (bit 0) starts the pulse, clearing it (or VFPE) ends it.
// Programming one byte: LAT, write the byte, VFPE, then pulses of ENPE; each pulse must last
// at least kProgramAccesses bus accesses (the CPU's cycle count is only brought up to date
// between runs, while its bus accesses happen in order, so they are the clock of a pulse). After kPulsesToRead pulses the byte reads back as
// programmed (the margin read), but it holds through a reset only once the routine has given
// as many pulses again (kPulsesToHold in all). Programming only clears bits; erase (LAT and
// ERAS, a write anywhere in the array, VFPE, one pulse of kEraseAccesses) sets the whole array
// to 0xFF. Reads during a pulse see 0xFF.
//
// Left out: the bootstrap words' use at reset, the test register's functions, stop and
// freeze modes, the array's access wait states, and wear.
#include <algorithm>

#include "sim/board/board_internal.h"

namespace sim::board_detail {
namespace {

constexpr uint32_t kControl = 0x820;  // control block offset in the module block
constexpr uint32_t kControlSize = 0x20;
constexpr uint32_t kArraySize = 0xC000;
constexpr uint16_t kMcrStop = 0x8000;
constexpr uint16_t kMcrLock = 0x0800;
constexpr uint16_t kMcrProt = 0x0008;
constexpr uint8_t kCtlVfpe = 0x08;
constexpr uint8_t kCtlEras = 0x04;
constexpr uint8_t kCtlLat = 0x02;
constexpr uint8_t kCtlEnpe = 0x01;
// Byte accesses: a 2-clock bus cycle moves a word, so 200 accesses are 400 clocks or more,
// about 25 microseconds at 16.78 MHz.
constexpr uint64_t kProgramAccesses = 200;
constexpr uint64_t kEraseAccesses = 50000;
constexpr uint8_t kPulsesToRead = 3;
constexpr uint8_t kPulsesToHold = 6;

uint16_t Word(const EmulatorBoard& b, uint32_t offset) {
  return static_cast<uint16_t>(b.modules[offset] << 8 | b.modules[offset + 1]);
}
void SetWord(EmulatorBoard& b, uint32_t offset, uint16_t value) {
  b.modules[offset] = static_cast<uint8_t>(value >> 8);
  b.modules[offset + 1] = static_cast<uint8_t>(value);
}

uint32_t ArrayBase(const EmulatorBoard& b) {
  return (static_cast<uint32_t>(Word(b, kControl + 4) & 0xFF) << 16) & 0xF0000;
}

FlashEepromState::Pending* FindPending(FlashEepromState& f, uint32_t offset) {
  for (auto& p : f.pending)
    if (p.first == offset) return &p.second;
  return nullptr;
}

void EndPulse(EmulatorBoard& b, uint8_t ctl) {
  FlashEepromState& f = b.flash;
  f.pulsing = false;
  const uint64_t length = f.pulseAccesses;
  if (Word(b, kControl) & kMcrProt) return;
  if (ctl & kCtlEras) {
    if (length < kEraseAccesses) return;
    std::fill(f.array.begin(), f.array.end(), uint8_t{0xFF});
    f.pending.clear();
    ++f.pulses;
    return;
  }
  if (length < kProgramAccesses || f.latchOffset >= f.array.size()) return;
  ++f.pulses;
  const uint8_t bits = static_cast<uint8_t>(~f.latchData & f.array[f.latchOffset]);
  if (!bits) return;
  FlashEepromState::Pending* p = FindPending(f, f.latchOffset);
  if (!p) {
    f.pending.push_back({f.latchOffset, {}});
    p = &f.pending.back().second;
  }
  p->bits |= bits;
  if (++p->pulses >= kPulsesToHold) {
    f.array[f.latchOffset] &= static_cast<uint8_t>(~p->bits);
    const uint32_t offset = f.latchOffset;
    f.pending.erase(std::remove_if(f.pending.begin(), f.pending.end(),
                                   [offset](const auto& e) { return e.first == offset; }),
                    f.pending.end());
  }
}

void ControlChanged(EmulatorBoard& b, uint8_t before, uint8_t after) {
  FlashEepromState& f = b.flash;
  const bool wasOn = (before & (kCtlEnpe | kCtlVfpe)) == (kCtlEnpe | kCtlVfpe);
  const bool isOn = (after & (kCtlEnpe | kCtlVfpe)) == (kCtlEnpe | kCtlVfpe);
  if (f.pulsing && !isOn) EndPulse(b, before);
  if (!wasOn && isOn && (after & kCtlLat) && f.latched) {
    f.pulsing = true;
    f.pulseAccesses = 0;
  }
  if (!(after & kCtlLat)) {
    f.latched = false;
    f.pulsing = false;
  }
}

}  // namespace

bool ChipHasFlash(ChipKind chip) { return chip == ChipKind::HC916Y1 || chip == ChipKind::HC916X1; }

void FlashPowerOn(EmulatorBoard& board) {
  board.flash = FlashEepromState{};
  if (ChipHasFlash(board.config.chip)) board.flash.array.assign(kArraySize, 0xFF);
}

void FlashReset(EmulatorBoard& board) {
  FlashEepromState& f = board.flash;
  f.latched = false;
  f.pulsing = false;
  f.pending.clear();  // bits short of their margin do not hold
  if (!ChipHasFlash(board.config.chip)) return;
  if (f.array.empty()) f.array.assign(kArraySize, 0xFF);
  SetWord(board, kControl, kMcrProt);
  SetWord(board, kControl + 2, 0);
  SetWord(board, kControl + 4, 0x0001);
  SetWord(board, kControl + 6, 0x0000);
  SetWord(board, kControl + 8, 0);
}

bool FlashClaims(const EmulatorBoard& board, uint32_t address) {
  if (board.flash.array.empty() || !ChipHasFlash(board.config.chip)) return false;
  if (Word(board, kControl) & kMcrStop) return false;
  const uint32_t base = ArrayBase(board);
  return address >= base && address - base < board.flash.array.size();
}

uint8_t FlashRead(const EmulatorBoard& board, uint32_t address) {
  const FlashEepromState& f = board.flash;
  if (f.pulsing) return 0xFF;
  const uint32_t offset = address - ArrayBase(board);
  uint8_t value = f.array[offset];
  for (const auto& p : f.pending)
    if (p.first == offset && p.second.pulses >= kPulsesToRead) value &= static_cast<uint8_t>(~p.second.bits);
  return value;
}

void FlashWrite(EmulatorBoard& board, uint32_t address, uint8_t value) {
  FlashEepromState& f = board.flash;
  const uint8_t ctl = board.modules[kControl + 9];
  if (!(ctl & kCtlLat) || f.pulsing) return;  // a plain write changes nothing
  f.latched = true;
  f.latchOffset = address - ArrayBase(board);
  f.latchData = value;
}

bool FlashControlOffset(const EmulatorBoard& board, uint32_t offset) {
  return ChipHasFlash(board.config.chip) && offset >= kControl && offset < kControl + kControlSize;
}

void FlashControlWrite(EmulatorBoard& board, uint32_t offset, uint8_t value) {
  if (offset < kControl + 8 && (Word(board, kControl) & kMcrLock)) return;
  const uint8_t before = board.modules[kControl + 9];
  board.modules[offset] = value;
  if (offset == kControl + 9) ControlChanged(board, before, value);
}

}  // namespace sim::board_detail
