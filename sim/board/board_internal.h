// Functions the board's source files share; not for use outside sim/board.
#pragma once
#include "sim/board/board.h"

namespace sim::board_detail {

// Background-mode target side (bdm_target.cpp).
BdmAnswer NextAnswer(EmulatorBoard& board, bool* fromQueue);
void UnshiftAnswer(EmulatorBoard& board, const BdmAnswer& answer);
void ProcessFrame(EmulatorBoard& board, uint32_t frame);
void FinishAccess(EmulatorBoard& board, uint64_t now);
void AbortBdm(EmulatorBoard& board);  // link reset or chip reset: parser idle, queue empty
bool TargetBusy(const EmulatorBoard& board);
// One frame with its three shifts of shift nanoseconds each (write, polls, read) starting at
// the board's present, the port accesses access apart; returns the answer shifted out.
uint32_t ShiftFrameAhead(EmulatorBoard& board, uint64_t access, uint64_t shift, uint32_t frame);
// The four frames of a word or byte memory write (command, address high, address low, data)
// at once, leaving the board as four ShiftFrameAhead calls would; false, with nothing done,
// for anything else (another command, a target not idle, a frame fault due, an address that
// would hang).
bool WriteCommandAhead(EmulatorBoard& board, uint64_t access, uint64_t shift, uint32_t* steps);

// Memory and modules (board_memory.cpp).
void ResetModules(EmulatorBoard& board);
void AttachCpuBus(EmulatorBoard& board);

// Flash EEPROM of the 68HC916 chips (flash_eeprom.cpp). Claims tells whether an address
// is in the enabled array; the control hooks see every write into its register block.
bool ChipHasFlash(ChipKind chip);
void FlashPowerOn(EmulatorBoard& board);
void FlashReset(EmulatorBoard& board);  // after the module block took its reset values
bool FlashClaims(const EmulatorBoard& board, uint32_t address);
uint8_t FlashRead(const EmulatorBoard& board, uint32_t address);
void FlashWrite(EmulatorBoard& board, uint32_t address, uint8_t value);
bool FlashControlOffset(const EmulatorBoard& board, uint32_t offset);
void FlashControlWrite(EmulatorBoard& board, uint32_t offset, uint8_t value);

}  // namespace sim::board_detail
