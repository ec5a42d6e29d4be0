// Storage of the symbol and register hooks of cpu16/hooks.h and their null-safe wrappers.
// Nothing else: what a name means is the symbol database's business.
#include "cpu16/hooks.h"

namespace cpu16 {

namespace {
SymbolHooks& Hooks() {
  static SymbolHooks hooks;
  return hooks;
}
}  // namespace

void SetSymbolHooks(const SymbolHooks& hooks) { Hooks() = hooks; }
const SymbolHooks& GetSymbolHooks() { return Hooks(); }
void ResetSymbolHooks() { Hooks() = SymbolHooks{}; }

void SetFindNameForAddressHook(bool (*fn)(uint32_t, std::string&)) { Hooks().findNameForAddress = fn; }
void SetFindSymbolNameHook(bool (*fn)(uint32_t, uint32_t, std::string&)) { Hooks().findSymbolName = fn; }
void SetLookupNameHook(bool (*fn)(const std::string&, uint32_t&)) { Hooks().lookupName = fn; }
void SetGetRegisterHook(uint32_t (*fn)(const char*)) { Hooks().getRegister = fn; }

bool FindNameForAddress(uint32_t address, std::string& name) {
  const auto fn = Hooks().findNameForAddress;
  return fn != nullptr && fn(address, name) && !name.empty();
}

bool FindSymbolName(uint32_t contextAddress, uint32_t address, std::string& name) {
  const auto fn = Hooks().findSymbolName;
  return fn != nullptr && fn(contextAddress, address, name) && !name.empty();
}

bool LookupName(const std::string& name, uint32_t& value) {
  const auto fn = Hooks().lookupName;
  return fn != nullptr && fn(name, value);
}

}  // namespace cpu16
