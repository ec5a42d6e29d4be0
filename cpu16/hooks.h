// The points where the instruction-set code reaches the rest of the debugger: symbol
// names for addresses, names for values in assembler expressions, and the register model.
// The owners of those services install functions here (the symbol database its name
// lookups, the register model its register read); until they do, every hook gives
// nothing and the disassembler prints plain addresses. Kept as function pointers so that
// cpu16/ links and tests without the symbol database or the target layer.
//
// Leaves out: any policy about when names are wanted. The symbol database's own
// "name lookup off" switch makes its functions give nothing; callers that need only
// lengths use that switch.
#pragma once
#include <cstdint>
#include <string>

namespace cpu16 {

struct SymbolHooks {
  // A code label exactly at address (branch targets, 20-bit jump targets).
  bool (*findNameForAddress)(uint32_t address, std::string& name) = nullptr;
  // The name of a data address as seen from the instruction at contextAddress: locals of
  // the enclosing function, then globals, then peripheral register names.
  bool (*findSymbolName)(uint32_t contextAddress, uint32_t address, std::string& name) = nullptr;
  // The value of a name in an assembler expression: symbols, then function names, then
  // register names.
  bool (*lookupName)(const std::string& name, uint32_t& value) = nullptr;
  // A register's value by name as the register model gives it; 0xFFFFFFFF (-1) when no
  // register has that name. Used by RefreshDisasmFlags / RefreshDisasmRegisters.
  uint32_t (*getRegister)(const char* name) = nullptr;
};

// Installs all hooks at once (fields left null give nothing); tests use this.
// ResetSymbolHooks clears them all.
void SetSymbolHooks(const SymbolHooks& hooks);
// One hook each, for the subsystems that own them (the symbol database installs the
// three name hooks, the register model getRegister) without touching the others.
// nullptr removes a hook.
void SetFindNameForAddressHook(bool (*fn)(uint32_t address, std::string& name));
void SetFindSymbolNameHook(bool (*fn)(uint32_t contextAddress, uint32_t address, std::string& name));
void SetLookupNameHook(bool (*fn)(const std::string& name, uint32_t& value));
void SetGetRegisterHook(uint32_t (*fn)(const char* name));
const SymbolHooks& GetSymbolHooks();
void ResetSymbolHooks();

// Wrappers that give false (no name / no value) while a hook is not installed.
bool FindNameForAddress(uint32_t address, std::string& name);
bool FindSymbolName(uint32_t contextAddress, uint32_t address, std::string& name);
bool LookupName(const std::string& name, uint32_t& value);

}  // namespace cpu16
