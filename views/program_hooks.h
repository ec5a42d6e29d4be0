// The entry points the program window calls in subsystems that are not built yet:
// breakpoints, run control, the symbol database's name-lookup switch and function lookups,
// the address-expression evaluator, and the dialogs of the memory commands and the
// assembler. Each slot starts with a stand-in that does nothing (or answers "none"); the
// owning subsystem installs its function when it lands, and tests install fakes.
// Deliberately left out: any behaviour of those subsystems; this file only routes calls.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace views {

struct ProgramHooks {
  // Breakpoints: toggle at an address (0 done, -1 the table is full), and whether one is set.
  int (*toggleBreakpoint)(uint32_t address);
  bool (*isBreakpointAt)(uint32_t address);
  // Run control: the PC becomes address (written back before the next run); run to the
  // cursor when no run is in progress; the address last found unreadable at the PC
  // (0xFFFFFFFF: none); machine-level (0) or source-level (1) stepping.
  void (*setNewPc)(uint32_t address);
  void (*goToAddress)(uint32_t address);
  uint32_t (*unreadablePcAddress)();
  void (*setSourceMode)(int on);
  // Expressions: the C preference switched on or off.
  void (*setCPreference)(int on);
  // Symbol database: switches name lookup on (1) or off (0), returning the previous state;
  // a function's start by name (true when known) and by handle.
  int (*setNameLookup)(int on);
  bool (*findFunctionByName)(const char* name, uint32_t* address);
  uint32_t (*getFunctionStart)(uint32_t function);
  // Address expressions: true with the address when the text is a valid one. The stand-in
  // reads a plain hexadecimal number (the default format of every address field).
  bool (*evaluateAddress)(const char* text, uint32_t* address);
  // Dialogs: the assembler's entry with its first character (1 after a successful
  // assembly); the memory search, repeated forwards or backwards from an address; module
  // and function selection; the "NewAddress" dialog (1 when it moved the window).
  int (*openAssemble)(platform::HWND window, uint32_t address, char first);
  void (*openSearch)(platform::HWND window);
  void (*repeatSearch)(platform::HWND window, uint32_t from, int forward);
  void (*openModuleDialog)(platform::HWND window);
  void (*openFunctionDialog)(platform::HWND window);
  int (*openNewAddress)(platform::HWND window);
};

ProgramHooks& GetProgramHooks();
void ResetProgramHooks();  // every slot back to its stand-in

}  // namespace views
