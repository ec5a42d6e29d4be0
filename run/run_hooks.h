// What run control asks of subsystems that sit beside or above it and are wired in later:
// the trace recording (start, stop, is it recording), the miscellaneous setup's forced PC
// and SP after a reset, the symbol database's return address of the current frame and its
// line starts, the queue of DDE writes the polling timer services, and the address dialog
// that "Go to ..", "At .." and the Breakpoints dialog's "New .." open.
//
// Each entry point works without its hook: no trace recording exists, no PC or SP is
// forced, no return address can be found, no address is a line start, the poke queue is
// empty, and the address dialog is the stand-in of address_dialog.h (a hexadecimal
// address). Left out: the subsystems themselves.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace run {

struct RunHooks {
  int (*startTracing)(int withMessages) = nullptr;  // 1 when recording started
  void (*stopTracing)() = nullptr;
  int (*tracingActive)() = nullptr;                 // 1 while recording
  // 1 and the value when the miscellaneous setup forces it after a reset.
  int (*forcedResetPc)(uint32_t* pc) = nullptr;
  int (*forcedResetSp)(uint32_t* sp) = nullptr;
  // 1 and the caller's return address of the frame that holds pc.
  int (*callerReturnAddress)(uint32_t pc, uint32_t* address) = nullptr;
  void (*servicePokeQueue)() = nullptr;             // carries out at most one queued write
  // 1 when the address is the code address of a source line (exact: 1 asks for a line start).
  int (*isAddressOnLine)(uint32_t address, int exact) = nullptr;
  // The address dialog: 1 and the address (and the expression's global handle, 0 for
  // none) when the user confirmed; 0 when cancelled. keepExpression asks for the text as
  // typed to be kept in a global block.
  int (*askAddress)(platform::HWND owner, int keepExpression, uint32_t* address, platform::HGLOBAL* expression) =
      nullptr;
};

RunHooks& RunHookRegistry();
void ResetRunHooks();

int StartTracingHook(int withMessages);
void StopTracingHook();
int TracingActiveHook();
int ForcedResetPc(uint32_t* pc);
int ForcedResetSp(uint32_t* sp);
int GetCallerReturnAddress(uint32_t pc, uint32_t* address);
void ServicePokeQueueHook();
int IsAddressOnLine(uint32_t address, int exact);
int AskAddress(platform::HWND owner, int keepExpression, uint32_t* address, platform::HGLOBAL* expression);

}  // namespace run
