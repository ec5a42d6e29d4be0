// The default answers of run control's outward hooks (see run_hooks.h): nothing recorded,
// nothing forced, no return address, an empty poke queue, the stand-in address dialog.
#include "run/run_hooks.h"

#include "run/address_dialog.h"

namespace run {

namespace {
RunHooks g_hooks;
}  // namespace

RunHooks& RunHookRegistry() { return g_hooks; }
void ResetRunHooks() { g_hooks = RunHooks{}; }

int StartTracingHook(int withMessages) { return g_hooks.startTracing ? g_hooks.startTracing(withMessages) : 0; }

void StopTracingHook() {
  if (g_hooks.stopTracing) g_hooks.stopTracing();
}

int TracingActiveHook() { return g_hooks.tracingActive ? g_hooks.tracingActive() : 0; }

int ForcedResetPc(uint32_t* pc) { return g_hooks.forcedResetPc ? g_hooks.forcedResetPc(pc) : 0; }
int ForcedResetSp(uint32_t* sp) { return g_hooks.forcedResetSp ? g_hooks.forcedResetSp(sp) : 0; }

int GetCallerReturnAddress(uint32_t pc, uint32_t* address) {
  return g_hooks.callerReturnAddress ? g_hooks.callerReturnAddress(pc, address) : 0;
}

void ServicePokeQueueHook() {
  if (g_hooks.servicePokeQueue) g_hooks.servicePokeQueue();
}

int IsAddressOnLine(uint32_t address, int exact) {
  return g_hooks.isAddressOnLine ? g_hooks.isAddressOnLine(address, exact) : 0;
}

int AskAddress(platform::HWND owner, int keepExpression, uint32_t* address, platform::HGLOBAL* expression) {
  if (g_hooks.askAddress) return g_hooks.askAddress(owner, keepExpression, address, expression);
  return AskHexAddress(owner, keepExpression, address, expression);
}

}  // namespace run
