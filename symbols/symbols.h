// Symbols of every scope: module symbols (kinds GLOBAL and MOD) live in their module's
// address tree keyed by value, with a chain of further symbols of the same value hung from
// each tree node; function and block symbols (LOCAL, PARAM, BLOCK) are kept in creation
// order in their scope's list. A module symbol enters the tree only once both its value
// and its class are known; until then it is the one pending symbol, freed by the next
// CreateSymbol if it never gets both.
// Left out: the searches (lookup.h).
#pragma once
#include <cstdint>
#include <string>

#include "symbols/element_store.h"

namespace symbols {

ElementHandle CreateSymbol(ElementHandle scope, const char* name, int kind);

// 1 on success, 0 when the record cannot be locked.
int SetSymbolValue(ElementHandle symbol, uint32_t value);
int SetSymbolClass(ElementHandle symbol, int symbolClass);
int SetSymbolType(ElementHandle symbol, uint32_t typeNumber);  // 1 when the type exists
int SetSymbolTypeHandle(ElementHandle symbol, ElementHandle type);
int SetSymbolAuxiliary(ElementHandle symbol, uint16_t n);

uint32_t GetSymbolValue(ElementHandle symbol);
int GetSymbolClass(ElementHandle symbol);
int GetSymbolKind(ElementHandle symbol);
ElementHandle GetSymbolType(ElementHandle symbol);  // completes a deferred type
uint16_t GetSymbolAuxiliary(ElementHandle symbol);
// max 0 or above 64 means 64 characters; buffer holds max + 1 bytes.
int GetSymbolName(ElementHandle symbol, char* buffer, int max);
ElementHandle GetNextEqualSymbol(ElementHandle symbol);

ElementHandle GetFirstSymbol(ElementHandle scope, int fromTree);
// The value, plus the current frame pointer for a frame-relative symbol.
uint32_t GetSymbolAddress(ElementHandle symbol);
ElementHandle AddSymbolRange(ElementHandle symbol, uint32_t from, uint32_t to, uint8_t location);

// "GLOBAL", "MOD", "LOCAL", "PARAM", "BLOCK"; "?" for any other kind.
const char* SymbolKindName(int kind);
// "  symb: %s\t%8lX,\tclass %2X, type %8lX %s".
std::string SymbolDumpLine(ElementHandle symbol);

}  // namespace symbols
