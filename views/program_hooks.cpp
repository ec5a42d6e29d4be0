// The stand-ins of program_hooks.h: nothing happens, nothing is found, and name lookup is
// reported as on; the breakpoint and run-control slots go to run control, the function
// lookups to the symbol database, the search and selection dialogs to the memory commands.
#include "views/program_hooks.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "run/breakpoints.h"
#include "run/run_control.h"
#include "symbols/functions.h"
#include "target/register_model.h"
#include "views/memory_commands.h"

namespace views {

namespace {

void NoSwitch(int) {}
int LookupAlwaysOn(int) { return 1; }
// Function lookups go to the symbol database.
bool FunctionByName(const char* name, uint32_t* address) {
  symbols::ElementHandle f = name ? symbols::FindFunctionByName(name) : 0;
  if (!f) return false;
  *address = symbols::GetFunctionStart(f);
  return true;
}
uint32_t FunctionStart(uint32_t function) { return function ? symbols::GetFunctionStart(function) : 0; }

bool HexAddress(const char* text, uint32_t* address) {
  if (text == nullptr) return false;
  while (*text == ' ') ++text;
  if (*text == '$') ++text;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n == 0 || n > 8) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  *address = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
  return true;
}

int NoAssemble(platform::HWND, uint32_t, char) { return 0; }
int NoNewAddress(platform::HWND) { return 0; }

// The memory commands are built: search and the selection dialogs start wired to them.
void Search(platform::HWND window) { OpenSearchDialog(window); }
void RepeatSearch(platform::HWND window, uint32_t from, int forward) { SearchAgain(window, forward ? 518 : 519, from); }
void ModuleDialog(platform::HWND window) { OpenModuleDialog(window); }
void FunctionDialog(platform::HWND window) { OpenFunctionDialog(window, 0); }

// Breakpoints and run control are built: their slots start wired to them.
int ToggleAt(uint32_t address) { return run::ToggleBreakpoint(address, 1, 0) < 0 ? -1 : 0; }
bool BreakpointAt(uint32_t address) { return run::IsBreakpointAt(address, 0) != 0; }
void NewPc(uint32_t address) {
  target::EnsureRegistersRead();
  target::SetPcInImage(address, 0);
}
void RunToCursor(uint32_t address) { run::GoToCursor(address); }
uint32_t UnreadablePc() { return static_cast<uint32_t>(run::RunControl().unreadablePc); }
void SourceMode(int on) { run::SetSourceMode(on); }

ProgramHooks StandIns() {
  return ProgramHooks{ToggleAt, BreakpointAt, NewPc, RunToCursor, UnreadablePc, SourceMode,
                      NoSwitch, LookupAlwaysOn, FunctionByName, FunctionStart, HexAddress, NoAssemble,
                      Search, RepeatSearch, ModuleDialog, FunctionDialog, NoNewAddress};
}

ProgramHooks g_hooks = StandIns();

}  // namespace

ProgramHooks& GetProgramHooks() { return g_hooks; }
void ResetProgramHooks() { g_hooks = StandIns(); }

}  // namespace views
