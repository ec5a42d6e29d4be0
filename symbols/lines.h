// Line tables: per module a chain of records of 100 (line, address) entries kept sorted by
// address, filled by the loaders one pair at a time; the look-ups between addresses and
// lines the source window and run control use, each with a small cache; a function's first
// line (where it is past its prologue); and the temporary breakpoints that source-line
// stepping plants on line starts and function entries.
// Left out: the user's breakpoint table (run/breakpoints.h), which the line breakpoints
// only call into.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "symbols/element_store.h"

namespace symbols {

namespace ln {
inline constexpr int kCount = 6;
inline constexpr int kCapacity = 8;
inline constexpr int kLowLine = 10;
inline constexpr int kHighLine = 12;
inline constexpr int kLowAddress = 14;
inline constexpr int kHighAddress = 18;
inline constexpr int kEntries = 22;
inline constexpr int kEntrySize = 8;
inline constexpr int kEntryLine = 0;
inline constexpr int kEntrySaved = 2;
inline constexpr int kEntryAddress = 4;
inline constexpr uint16_t kRecordCapacity = 100;
inline constexpr unsigned kRecordSize = 830;
}  // namespace ln

struct LineTableState {
  uint32_t totalLines = 0;
  uint32_t duplicates = 0;
  ElementHandle installModule = 0;
  // The install module's chain starts with records that are full and whose highest
  // addresses are at most installHigh, up to and including installRecord: an install at or
  // above installHigh passes over all of them (they stay full; their highest addresses only
  // fall), so it starts behind installRecord.
  ElementHandle installRecord = 0;
  uint32_t installHigh = 0;
  bool lineCacheValid = false;
  uint32_t cachedAddress = 0;
  uint16_t cachedLine = 0;
  ElementHandle cachedModule = 0;
  bool addressCacheValid = false;
  ElementHandle cachedAddrModule = 0;
  uint16_t cachedAddrLine = 0;
  uint32_t cachedAddrAddress = 0;
};
LineTableState& LineTables();
void ResetLineTables();  // counters and caches (the records go with the store)
void ResetLineInstallModule();

int LineInstall(ElementHandle module, uint16_t line, uint32_t address);
ElementHandle GetFirstLineRecord(ElementHandle module);
int GetFirstLine(ElementHandle module, uint16_t* line, uint32_t* address);
// The line, 0 when none. module in: the module to search first (0 or null: from the first
// module); out: the module where the line was found.
uint16_t FindLineForAddress(uint32_t address, int nearest, int acceptRecordEnd, ElementHandle* module);
int FindAddressForLine(ElementHandle module, uint16_t line, uint32_t* address, int nextIfMissing);
int FindAddressForLineCached(ElementHandle module, uint16_t line, uint32_t* address, int nextIfMissing);
int ToggleLineBreakpoint(ElementHandle module, uint16_t line, int kind);
int IsLineBreakpoint(ElementHandle module, uint16_t line);
uint16_t IsAddressOnLine(uint32_t address, int acceptRecordEnd);
uint32_t GetFunctionFirstLine(ElementHandle function, uint16_t* line);

int PlantFunctionBreak(ElementHandle function);
// 1 when the program counter stood on the function's first line (and was moved back).
int RemoveFunctionBreak(ElementHandle function, uint32_t programCounter);
int PlantLineBreaks(ElementHandle module, uint32_t from, uint32_t to, uint32_t* lineStart, uint32_t* lineEnd,
                    uint32_t programCounter);
int RemoveLineBreaks(ElementHandle module, uint32_t from, uint32_t to, uint32_t programCounter);

// "\tLINE  %4d\t addr: %8lx".
std::string LineListText(uint16_t line, uint32_t address);
int ListLines(platform::HWND listBox, ElementHandle module);
// Every entry of a module in record order; visit returns 0 to stop. Returns the count seen.
int ForEachLine(ElementHandle module, int (*visit)(uint16_t line, uint32_t address, void* context), void* context);

}  // namespace symbols
