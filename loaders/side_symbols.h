// The three small symbol formats read beside or instead of an object file: the binary
// P&E map (read after an S-record load), the Avocet symbol file ("SY"/"SG" lines) and the
// hex-record symbol file ("#"/"%" lines, which may also carry code).
//
// The Avocet and hex-record formats name no module for their symbols, while the symbol
// database keeps module-level symbols only inside a module: their symbols go into a module
// named after the loaded file (CreateModule cuts the name at its first "."), as global
// symbols of class 0x20 (static address), so they are found both by name and by value.
// Deliberately left out: messages for files that are not P&E maps (ignored silently).
#pragma once
#include <cstdint>
#include <cstdio>

#include "symbols/element_store.h"

namespace loaders {

// Nonzero (the record count) when the header is a P&E map header with records.
int ReadPeMap(std::FILE* file);

// 0, or 10 when the user aborted.
int ReadAvocetSymbols(std::FILE* file);

// ReadHexRecordFile results.
inline constexpr int kHexEnd = 0;
inline constexpr int kHexEndOfFile = 1;
inline constexpr int kHexBadLine = 2;
inline constexpr int kHexBadLength = 3;
inline constexpr int kHexBadDigit = 4;
inline constexpr int kHexBadChecksum = 5;
inline constexpr int kHexBadColumn2 = 6;
inline constexpr int kHexWriteError = 7;
inline constexpr int kHexSymbolFailed = 8;

// mode 0 Code, 1 Symbols, 2 All. moduleFilter: a null-terminated list of module names
// whose symbols are taken, or nullptr for all of them.
int ReadHexRecordFile(std::FILE* file, int mode, const char* const* moduleFilter);

// The module the Avocet and hex-record symbols go to: the loaded file's name without its
// directory (CreateModule cuts it at the "."), "_Global" when no file name is known.
symbols::ElementHandle SideSymbolModule();

}  // namespace loaders
