// Address expressions and the shared C preference. An address field accepts a "#" line
// reference, an assembler expression (hexadecimal by default) or a C expression; the C
// preference decides which of the last two is tried first, so a C programmer's "x" means
// the variable and an assembler programmer's "10" means 0x10.
// The preference can only be switched on while the frame's Inspect command is enabled
// (no symbols, no C): that state is looked up in the frame menu once and remembered.
// Left out: the dialogs that set the preference (dialogs.cpp).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpu16/asm_expr.h"
#include "expr/expr.h"
#include "expr/history.h"
#include "platform/menu.h"
#include "shell/frame.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "target/register_model.h"

namespace expr {

namespace {

struct PreferenceState {
  bool on = false;
  int inspectEnabled = -1;  // -1: not looked up yet
};

PreferenceState& Preference() {
  static PreferenceState state;
  return state;
}

bool InspectCommandEnabled() {
  PreferenceState& p = Preference();
  if (p.inspectEnabled < 0) {
    platform::HMENU menu = shell::Frame().menu;
    if (!menu) return true;  // no frame (tests, console): nothing to gate on
    platform::UINT state = platform::GetMenuState(menu, 587, platform::MF_BYCOMMAND);
    p.inspectEnabled = (state != 0xFFFFFFFFu && !(state & (platform::MF_GRAYED | platform::MF_DISABLED))) ? 1 : 0;
  }
  return p.inspectEnabled == 1;
}

// "#n" or "#module#n": 1 with the address, 0 when the text is not a valid line reference.
int LineReference(const char* text, uint32_t* address) {
  std::string t(text);
  if (t.size() > 63) t.resize(63);
  std::string moduleName, digits;
  size_t second = t.find('#', 1);
  symbols::ElementHandle module = 0;
  if (second == std::string::npos) {
    digits = t.substr(1);
    uint32_t pc = target::GetPC();
    symbols::ElementHandle f = symbols::FindFunctionAt(pc);
    if (f) module = symbols::GetFunctionModule(f);
    else symbols::FindLineForAddress(pc, 1, 0, &module);
  } else {
    moduleName = t.substr(1, second - 1);
    digits = t.substr(second + 1);
    module = symbols::FindModule(moduleName.c_str());
  }
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.pop_back();
  if (!module || digits.empty() || digits.size() > 5) return 0;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  unsigned long n = std::strtoul(digits.c_str(), nullptr, 10);
  if (n == 0 || n > 0xFFFF) return 0;
  return symbols::FindAddressForLine(module, static_cast<uint16_t>(n), address, 1) ? 1 : 0;
}

int AssemblerForm(const char* text, uint32_t* address) {
  uint32_t v = 0;
  if (cpu16::EvaluateAsmExpression(text, 0, v) != 0) return 0;
  *address = v;
  return 1;
}

int CForm(const char* text, uint32_t* address) { return EvalInteger(text, address, kModeInteger); }

}  // namespace

void SetCPreference(int checked) {
  Preference().on = checked && InspectCommandEnabled();
}

int GetCPreference() { return Preference().on ? 1 : 0; }

void ResetCPreference() { Preference() = PreferenceState{}; }

int EvalAddress(const char* text, uint32_t* address) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) return 0;
  if (text[0] == '#' && LineReference(text, address)) return 1;
  if (GetCPreference()) return CForm(text, address) || AssemblerForm(text, address);
  return AssemblerForm(text, address) || CForm(text, address);
}

}  // namespace expr
