// The searches over the symbol database: name to value and value to name in the scope of
// a reference address (the function that holds it, its blocks two levels deep, then module
// trees), the assembler's and DDE server's LookupName, and the disassembler's label of an
// address with its cache of addresses known to have none.
// Left out: the register names that the register definitions give; until they are wired
// (SetRegisterNameHooks) those fall-backs find nothing.
#pragma once
#include <cstdint>

#include "symbols/element_store.h"

namespace symbols {

// 1 and the raw value of the first symbol of that name seen from address.
int FindSymbolValue(uint32_t address, const char* name, uint32_t* value);
// The symbol itself (0 when none); same search.
ElementHandle FindSymbolByName(uint32_t address, const char* name);
// 1 and the name (buffer of 65 bytes) of a symbol with that value seen from the program
// counter, else of a register at that address.
int FindSymbolName(uint32_t value, char* name);
int LookupName(const char* name, uint32_t* value);
// 1 and the label (buffer of 65 bytes) of a module symbol or function starting at address.
int FindNameForAddress(uint32_t address, char* name);
void ClearNoNameCache();
// byName 1: names compared, value returned; byName 0: values compared, name copied.
int SymbolMatch(ElementHandle symbol, uint32_t* value, char* name, int byName);

// The register fall-backs: a peripheral register's name at an address, and a register's
// value by name. Either may be null.
using RegisterAtAddressFn = int (*)(uint32_t address, char* name);
using RegisterByNameFn = int (*)(const char* name, uint32_t* value);
void SetRegisterNameHooks(RegisterAtAddressFn atAddress, RegisterByNameFn byName);
// The register-name hook alone: 1 and the peripheral register's address.
int LookupRegisterName(const char* name, uint32_t* address);

}  // namespace symbols
