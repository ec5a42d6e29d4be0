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
