// Modules (the source files of the loaded program) and the database's life cycle: the
// module list, names, extensions, source paths, the loaders' way to attach a source file,
// the preparation before a load and the finishing after it, clearing the whole table, the
// use-symbols switch, and the start-up wiring (hooks of the disassembler and assembler,
// run control's questions, the "Remove symbols" command).
// Left out: functions and blocks (functions.h), symbols (symbols.h), lookups (lookup.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/element_store.h"

namespace symbols {

ElementHandle CreateModule(const char* name);
ElementHandle GetFirstModule();
ElementHandle FindModule(const char* name);

// 1 on success, 0 when the record cannot be locked.
int SetModuleName(ElementHandle module, const char* name);
int SetModuleExt(ElementHandle module, const char* ext);
int SetModulePath(ElementHandle module, const char* path);
int GetModulePathNumber(ElementHandle module);  // -1 when the record cannot be locked
int SetModulePathNumber(ElementHandle module, int number);
int SetFileName(ElementHandle module, const char* fileName);

// Copies into buffer (size bytes, NUL-terminated); 1 on success, 0 (and an empty buffer)
// otherwise.
int GetModuleName(ElementHandle module, char* buffer, size_t size = 65);
int GetModuleExt(ElementHandle module, char* buffer, size_t size = 4);
int GetModulePath(ElementHandle module, char* buffer, size_t size);
int GetModuleFile(ElementHandle module, char* buffer, size_t size);
int GetModuleFullFile(ElementHandle module, char* buffer, size_t size);
ElementHandle GetModuleTree(ElementHandle module);

void PrepareLoad();
void FinishLoad();
void ClearSymbolTable(int alsoRegisterGroups);

// Frame-pointer register and compiler name as the loaders set them.
void SetStackRegisterName(const char* name);
const char* GetStackRegisterName();
void SetCompilerName(const char* name);
const char* GetCompilerName();
// The register-number table (kept; it has no effect on this processor family).
int SetRegNameIndex(int compilerNumber, int index);

// The use-symbols switch: every lookup gives nothing while it is off.
void SetUseSymbols(int on);
int UseSymbols();

uint32_t GetModuleCount();
uint32_t GetFunctionCount();
uint32_t GetBlockCount();
uint32_t GetSymbolCount();

// Start-up: the store's messages to the shell's boxes, the disassembler's and assembler's
// name hooks, run control's return-address and line-start questions, and the commands
// 504 ("Remove symbols") and 537 ("User defined symbols").
void InstallSymbolDatabase();

}  // namespace symbols
