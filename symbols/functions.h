// Functions and blocks: creating them in their module or parent, their fields, the
// look-ups by name and by address, the function list box and the one-line dumps the symbol
// list dialog shows.
// Left out: the symbols of a function or block (symbols.h) and line information (lines.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "symbols/element_store.h"

namespace symbols {

ElementHandle CreateFunction(ElementHandle module, const char* name);
ElementHandle GetFirstFunction(ElementHandle module);
ElementHandle GetFunction(ElementHandle module, const char* name);
ElementHandle FindFunctionByName(const char* name);
ElementHandle FindFunctionAt(uint32_t address);
int FunctionContains(ElementHandle function, uint32_t address);
ElementHandle GetFunctionModule(ElementHandle function);
int GetFunctionName(ElementHandle function, char* buffer, size_t size = 65);

// 1 on success, 0 when the record cannot be locked.
int SetFunctionStart(ElementHandle function, uint32_t address);
int SetFunctionEnd(ElementHandle function, uint32_t address);
int SetFunctionReturntype(ElementHandle function, ElementHandle type);
int SetFunctionParamtype(ElementHandle function, ElementHandle type);
int SetFunctionQuit(ElementHandle function, uint32_t address);
int SetFunctionOldFpOffset(ElementHandle function, int32_t offset);
int SetFunctionReturnOffset(ElementHandle function, int32_t offset);
int SetFunctionBreakOpcode(ElementHandle function, uint16_t word);

// The stored value, or 0 when the record cannot be locked.
uint32_t GetFunctionStart(ElementHandle function);
uint32_t GetFunctionEnd(ElementHandle function);
ElementHandle GetFunctionReturntype(ElementHandle function);  // completes a deferred type
ElementHandle GetFunctionParamtype(ElementHandle function);
uint32_t GetFunctionQuit(ElementHandle function);
int32_t GetFunctionOldFpOffset(ElementHandle function);
int32_t GetFunctionReturnOffset(ElementHandle function);
uint16_t GetFunctionBreakOpcode(ElementHandle function);
int32_t GetFunctionLowestLocal(ElementHandle function);
int32_t GetFunctionHighestLocal(ElementHandle function);

ElementHandle CreateBlock(ElementHandle parent, int number);
int SetBlockStart(ElementHandle block, uint32_t address);
int SetBlockEnd(ElementHandle block, uint32_t address);
uint32_t GetBlockStart(ElementHandle block);
uint32_t GetBlockEnd(ElementHandle block);
ElementHandle GetBlockParent(ElementHandle block);
// A function's first block or a block's first child, else 0.
ElementHandle GetFirstBlock(ElementHandle scope);

// Every function with a non-blank name (of one module, or of all for 0), padded to 20
// characters, then " (module: NAME)"; item data = the function. Returns the count added.
int ListFunctions(platform::HWND listBox, ElementHandle module);

// "func: %s():\t(%lX-%lx)\t Offs(%ld.,%ld.) Ret %lx ParTyp %lx" and "block: (%lX-%lx)".
std::string FunctionDumpLine(ElementHandle function);
std::string BlockDumpLine(ElementHandle block);

}  // namespace symbols
