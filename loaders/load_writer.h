// The load writer: every reader puts its code bytes into target memory through
// WriteLoadData, which chooses the memory space, writes whole words where it can, reads a
// word back once per 256 bytes, keeps the load statistics and polls the abort box now and
// then (never for every record, so the abort box does not slow a load down).
// Deliberately left out: opening the abort box (the load command does) and retries (a
// failed write ends the run; what was written stays).
#pragma once
#include <cstdint>

namespace loaders {

// 0 on success; 1 after a write error or a user abort (the message has been shown).
// bytes in target order (big-endian words).
int WriteLoadData(uint32_t address, uint32_t count, const uint8_t* bytes);

}  // namespace loaders
