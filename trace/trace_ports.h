// Port access to the trace board, shared by the driver's files: selecting an index (with
// the run mode), setting the memory address, single and sequential data transfers, and
// the board reset. Not for use outside trace/.
#pragma once
#include <cstdint>

namespace trace::ports {

void SelectIndex(uint8_t index);
void SetAddress(uint32_t address);
uint8_t ReadIndex(uint8_t index);
void WriteIndex(uint8_t index, uint8_t value);
uint8_t ReadAt(uint8_t index, uint32_t address);
void WriteAt(uint8_t index, uint32_t address, uint8_t value);
uint8_t ReadSequential();
void WriteSequential(uint8_t value);
uint8_t ReadStatus();
void EnterRunMode(uint8_t mode);
void ResetBoard();

}  // namespace trace::ports
