// The miscellaneous setup's settings, queries and poke queue; see misc_setup.h.
#include "target/misc_setup.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

#include "loaders/load_dialogs.h"
#include "run/breakpoints.h"
#include "run/run_hooks.h"
#include "shell/settings.h"
#include "target/port_link.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace target {
namespace {

// Keeps the settings of section "System" in one shared state and carries out queued writes to the
// target. LoadMiscSetup fills g_misc, passes the code limits on to the breakpoint code, and the
// small query functions answer from the flags and values it left. queuePoke appends requests, and
// servicePokeQueue, called through the run hooks, works them off from the front, so writes reach
// the target in the order they were queued.
MiscSetupState g_misc;

constexpr const char* kSection = "System";

std::string Read(const char* key, const char* def) { return shell::ReadSettingText(kSection, key, def); }

bool Yes(const char* key, const char* def, bool noOnlyIsNo) {
  const std::string v = Read(key, def);
  // The flag decides how unclear text is read: when it is true everything but "No" means yes,
  // otherwise nothing but "Yes" does.
  return noOnlyIsNo ? strcasecmp(v.c_str(), "No") != 0 : strcasecmp(v.c_str(), "Yes") == 0;
}

void SetFlag(uint8_t bit, bool on) {
  if (on) g_misc.flags |= bit;
  else g_misc.flags &= static_cast<uint8_t>(~bit);
}

// "%lx%c": exactly one hexadecimal number.
bool OneHex(const std::string& text, long* value) {
  char extra = 0;
  return std::sscanf(text.c_str(), "%lx%c", value, &extra) == 1;
}

}  // namespace

MiscSetupState& MiscSetup() { return g_misc; }
void ResetMiscSetup() { g_misc = MiscSetupState{}; }

uint32_t ParseMemorySize(const char* text) {
  unsigned n = 0;
  char unit = 0;
  // The unit is required: "1024K" is accepted, but "1024" alone gives 0.
  if (std::sscanf(text, "%u%c", &n, &unit) != 2 || n > 1024) return 0;
  uint64_t v = 0;
  switch (std::toupper(static_cast<unsigned char>(unit))) {
    case 'K': v = uint64_t{n} * 1024; break;
    case 'M': v = uint64_t{n} * 1024 * 1024; break;
    case 'G': v = uint64_t{n} * 1024 * 1024 * 1024; break;
    default: return 0;
  }
  if (v == 0) return 0;
  // 4G is 0x100000000, one more than 32 bits hold, so it is held at 0xFFFFFFFF.
  if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  // Turns a size into its last address: 1024K is 0x100000 and becomes 0xFFFFF. The held value
  // above is already odd and stays.
  if (v % 2 == 0) --v;
  return static_cast<uint32_t>(v);
}

void LoadMiscSetup() {
  SetFlag(kMiscResetStartup, Yes("Reset chip at startup", "Yes", true));
  SetFlag(kMiscResetAfterLoad, Yes("Reset chip at after file load", "Yes", true));
  SetFlag(kMiscKeepWatch, Yes("Keep watchpoints", "Yes", true));
  long value = 0;
  SetFlag(kMiscForcePc, OneHex(Read("PC", ""), &value));
  // If the text does not parse, the old address stays in place but has no effect, because ForcedPc
  // looks at the flag first.
  if (g_misc.flags & kMiscForcePc) g_misc.forcedPc = static_cast<uint32_t>(value);
  SetFlag(kMiscForceSp, OneHex(Read("SP", ""), &value));
  if (g_misc.flags & kMiscForceSp) g_misc.forcedSp = static_cast<uint32_t>(value);
  g_misc.pokeEnabled = Yes("DDE poke enabled", "No", false);
  g_misc.pokeFlag = OneHex(Read("DDE poke flag at", "0"), &value) && value > 0 ? static_cast<uint32_t>(value) : 0;
  int interval = 250;
  char extra = 0;
  if (std::sscanf(Read("DDE interval", "250").c_str(), "%d%c", &interval, &extra) != 1) interval = 250;
  // Shorter intervals are raised to 100; text that is not exactly one number has already become
  // 250.
  g_misc.ddeInterval = interval < 100 ? 100 : interval;
  const std::string range = Read("Source code range", "No Limits");
  unsigned long low = 0;
  unsigned long high = 0;
  unsigned extraHex = 0;
  // Limits need two numbers in ascending order with no third after them. "400,7FFF" sets them;
  // "7FFF,400" means no limits.
  bool limits = strcasecmp(range.c_str(), "No Limits") != 0 &&
                std::sscanf(range.c_str(), "%lx,%lx%x", &low, &high, &extraHex) == 2 && low <= high;
  SetFlag(kMiscCodeLimits, limits);
  g_misc.codeLow = limits ? static_cast<uint32_t>(low) : 0;
  g_misc.codeHigh = limits ? static_cast<uint32_t>(high) : 0;
  // Called without limits as well, with 0 as the first argument.
  run::SetCodeLimits(limits ? 1 : 0, g_misc.codeLow, g_misc.codeHigh);
  const uint32_t limit = ParseMemorySize(Read("MemorySize", "1024K").c_str());
  g_misc.scrollLimit = limit ? limit : 0xFFFFF;
  loaders::ReadLoadPreferences();
}

int ResetAtStartup() { return g_misc.flags & kMiscResetStartup ? 1 : 0; }
int ResetAfterLoad() { return g_misc.flags & kMiscResetAfterLoad ? 1 : 0; }
int KeepWatchpoints() { return g_misc.flags & kMiscKeepWatch ? 1 : 0; }

int ForcedPc(uint32_t* address) {
  // The caller's variable is written only when an address is forced.
  if (!(g_misc.flags & kMiscForcePc)) return 0;
  *address = g_misc.forcedPc;
  return 1;
}

int ForcedSp(uint32_t* address) {
  if (!(g_misc.flags & kMiscForceSp)) return 0;
  *address = g_misc.forcedSp;
  return 1;
}

// Both outputs are written in either case and are 0 after loading without limits, so the result
// must be checked before they are used.
int GetCodeLimits(uint32_t* low, uint32_t* high) {
  *low = g_misc.codeLow;
  *high = g_misc.codeHigh;
  return g_misc.flags & kMiscCodeLimits ? 1 : 0;
}

int DdeInterval() { return g_misc.ddeInterval; }

int PokeEnabled(uint32_t* flagAddress) {
  if (flagAddress) *flagAddress = g_misc.pokeFlag;
  return g_misc.pokeEnabled ? 1 : 0;
}

uint32_t ScrollLimit() { return g_misc.scrollLimit; }

int queuePoke(uint32_t address, uint32_t value, uint8_t size) {
  // Sizes above 2 are refused as well, because servicePokeQueue would treat them as long writes.
  if (!g_misc.pokeEnabled || size > 2) return 0;
  g_misc.pokes.push_back({address, value, size});
  return 1;
}

void servicePokeQueue() {
  if (g_misc.pokes.empty()) return;
  // Requests still waiting when pokes are switched off are dropped, not kept for later.
  if (!g_misc.pokeEnabled) {
    g_misc.pokes.clear();
    return;
  }
  // Remembered before the target is stopped, because afterwards it could no longer be told whether
  // to resume it.
  const bool running = !TargetInBdm();
  if (running) {
    uint16_t flag = 0;
    // Without the ready value the request stays at the front and is tried again on the next call.
    if (!ReadTargetWord(kSpaceShadow, g_misc.pokeFlag, &flag) || flag != kPokeReady) return;
    BreakTarget();
  }
  const PokeRequest r = g_misc.pokes.front();
  switch (r.size) {
    case 0: WriteTargetByte(kSpaceData, r.address, static_cast<uint8_t>(r.value)); break;
    case 1: WriteTargetWord(kSpaceData, r.address, static_cast<uint16_t>(r.value)); break;
    default: WriteTargetLong(kSpaceData, r.address, r.value); break;
  }
  // The flag is cleared after the value is written, so a target program that sees 0 finds the new
  // value in place.
  WriteTargetWord(kSpaceData, g_misc.pokeFlag, 0);
  if (running) ResumeTarget(0);
  g_misc.pokes.pop_front();
  TargetBroadcast(652);
}

void InstallMiscSetupHooks() {
  run::RunHooks& h = run::RunHookRegistry();
  h.forcedResetPc = ForcedPc;
  h.forcedResetSp = ForcedSp;
  h.servicePokeQueue = servicePokeQueue;
}

}  // namespace target
