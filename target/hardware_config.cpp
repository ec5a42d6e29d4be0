// The hardware configuration's state, its settings and the work it does on the chip after a
// reset (pod pin assignment, presets); see hardware_config.h. The dialogs that edit it are
// in shell/hardware_dialog.cpp and shell/hardware_subdialogs.cpp.
#include "target/hardware_config.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "expr/expr.h"
#include "registers/chip_table.h"
#include "shell/settings.h"
#include "target/board_kind.h"
#include "target/detect_hooks.h"
#include "target/misc_setup.h"
#include "target/port_link.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace target {
namespace {

// Holds the one shared hardware configuration and moves it between the settings file, the dialogs
// and the chip. LoadHardwareConfig fills g_config from the settings, the save functions write
// parts of it back, and the accessors answer from it without touching the chip.
// InstallHardwareConfigHooks gives the target layer the callbacks that detect the pod, supply the
// user's chip-select values and write pin assignments and presets. Those callbacks read g_config
// when called, so a change made after installation takes effect at the next call.
HardwareConfigState g_config;

constexpr const char* kSection = "Hardware";
constexpr const char* kPresetSection = "Presets";

// The order is fixed: a row number indexes both this table and g_config.rows, and the name is also
// the row's settings key.
const char* const kRowNames[kChipSelectRows] = {
    "CSPAR0", "CSPAR1", "CSBARBT", "CSORBT", "CSBAR0", "CSOR0",  "CSBAR1", "CSOR1",   "CSBAR2",
    "CSOR2",  "CSBAR3", "CSOR3",   "CSBAR4", "CSOR4",  "CSBAR5", "CSOR5",  "CSBAR6",  "CSOR6",
    "CSBAR7", "CSOR7",  "CSBAR8",  "CSOR8",  "CSBAR9", "CSOR9",  "CSBAR10", "CSOR10"};

std::string Read(const char* key, const char* def) { return shell::ReadSettingText(kSection, key, def); }

// "%x%c" yielding exactly one number.
bool ParseHexOnly(const std::string& text, unsigned long* value) {
  char extra = 0;
  // A character after the number makes the result 2, so "200" is accepted and "200h" is not.
  return std::sscanf(text.c_str(), "%lx%c", value, &extra) == 1;
}

// Leaves the value untouched and returns 0 unless the row is both used and known. The row must be
// 0 to 25, as it is not checked here.
int HookUserChipSelect(int row, uint16_t* value) {
  const ChipSelectRow& r = g_config.rows[row];
  if (!r.used || !r.known) return 0;
  *value = r.value;
  return 1;
}

const char* HookRowName(int row) { return kRowNames[row]; }

void LoadPresets() {
  g_config.presetsEnabled = strcasecmp(shell::ReadSettingText(kPresetSection, "Enabled", "No").c_str(), "Yes") == 0;
  g_config.presets.clear();
  // Keys are numbered from #1 without gaps: the first empty one ends the list, so #4 is not
  // reached if #3 is absent. A line that does not parse is left out, but the scan goes on.
  for (int i = 1;; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "#%d", i);
    const std::string text = shell::ReadSettingText(kPresetSection, key, "");
    if (text.empty()) break;
    Preset p;
    if (ParsePreset(text.c_str(), &p)) g_config.presets.push_back(p);
  }
}

void LoadPodConfig() {
  const std::string text = Read("PodConfig", "");
  unsigned mode = 0;
  unsigned long value = 0;
  char extra = 0;
  // The mode is checked before it is used as an index. "1,26FA" selects mode 1 and sets its user
  // bits to 0x26FA; text that fails the test leaves the current mode and bits as they were.
  if (std::sscanf(text.c_str(), "%u,%lX%c", &mode, &value, &extra) >= 2 && mode <= 3) {
    g_config.podMode = static_cast<uint8_t>(mode);
    g_config.podUser[mode] = static_cast<uint32_t>(value);
  }
}

}  // namespace

HardwareConfigState& HardwareConfig() { return g_config; }
void ResetHardwareConfig() { g_config = HardwareConfigState{}; }

const char* ChipSelectRowName(int row) { return row >= 0 && row < kChipSelectRows ? kRowNames[row] : ""; }

const char* ChipSelectModeName(uint8_t mode) {
  static const char* const kNames[] = {"User", "Ignore", "8-bit", "16-bit"};
  // The bound test protects the table and maps an unknown code to the same choice an unknown
  // settings text gets.
  return mode < 4 ? kNames[mode] : "Ignore";
}

const char* PodModeName(uint8_t mode) {
  static const char* const kNames[] = {"Single Chip", "Partially Expanded", "Fully Expanded", "Transparent"};
  // Two bits are kept, so any value finds one of the four names.
  return kNames[mode & 3];
}

void LoadChipSelectRows() {
  for (int i = 0; i < kChipSelectRows; ++i) {
    ChipSelectRow& r = g_config.rows[i];
    unsigned long value = 0;
    // Unlike ParseHexOnly this accepts text after the number. An absent key reads as empty text,
    // which does not convert, and the row becomes unused with value 0.
    const bool ok = std::sscanf(Read(kRowNames[i], "").c_str(), "%lx", &value) == 1;
    r.used = ok;
    r.known = ok;
    r.value = ok ? static_cast<uint16_t>(value) : 0;
  }
}

int LoadHardwareConfig() {
  LoadMiscSetup();
  registers::selectChipByName(Read("Processor", "").c_str());
  const char* connectionDefault = kBoardKind == kBoardBdmOnly ? "via BERG connector" : "direct";
  g_config.podDirect = strcasecmp(Read("POD Connection", connectionDefault).c_str(), "direct") == 0;
  g_config.bgndEnabled = strcasecmp(Read("Enable BGND", "Yes").c_str(), "No") != 0;
  const std::string cs = Read("Chip Select", "16-bit");
  // Text that matches none of the four names ends up as ignore, while an absent key means 16-bit.
  uint8_t mode = kCsIgnore;
  for (uint8_t m = 0; m < 4; ++m)
    if (strcasecmp(cs.c_str(), ChipSelectModeName(m)) == 0) mode = m;
  g_config.chipSelectMode = g_config.savedChipSelectMode = mode;
  LoadChipSelectRows();
  unsigned long port = 0;
  const int portOk = ParseHexOnly(Read("Emulator Port", "200"), &port) ? 1 : 0;
  if (portOk) g_config.emulatorPort = static_cast<uint16_t>(port);
  // Called even when the text did not parse; the port layer then gets the port already held in
  // g_config.
  SetPortBase(g_config.emulatorPort);
  LoadPodConfig();
  LoadPresets();
  return portOk;
}

uint16_t GetEmulatorPort() { return g_config.emulatorPort; }

int GetHdwCfg(int item) {
  switch (item) {
    case 1: return g_config.chipSelectMode;
    case 2: return g_config.bgndEnabled ? 1 : 0;
    case 3: return g_config.podDirect ? 1 : 0;
    default: TargetCaptionBox("Internal Error", "GetHdwCfg()"); return 0;
  }
}

void SetHdwCfg(int item, int on) {
  // Only background mode can be set through this function, although GetHdwCfg answers for three
  // items.
  if (item != 2) {
    TargetCaptionBox("Internal Error", "SetHdwCfg()");
    return;
  }
  g_config.bgndEnabled = on != 0;
  SetBgndEnable(on);
  shell::WriteSetting(kSection, "Enable BGND", on ? "Yes" : "No");
}

int BgndEnabled() { return g_config.bgndEnabled ? 1 : 0; }

// Changes the state and the board but not the settings file; the hook installed below adds the
// saving.
void EnableBgnd() {
  g_config.bgndEnabled = true;
  SetBgndEnable(1);
}

int PresetsEnabled() { return g_config.presetsEnabled ? 1 : 0; }

void SetMemorySize(uint16_t kilobytes) {
  g_config.memorySizeK = kilobytes;
  // A separate flag marks the size as known, so a size of 0 can be told from one never set.
  g_config.memorySizeKnown = true;
}

int GetMemorySize(uint16_t* kilobytes) {
  if (!g_config.memorySizeKnown) return 0;
  *kilobytes = g_config.memorySizeK;
  return 1;
}

uint32_t PodValueOfMode(uint8_t mode) {
  const unsigned m = mode & 3u;
  // Bits under the mask come from the forced value, the others from the user. With the defaults of
  // mode 0, the user gives 0x0F000 and the forced bits 0x30BFD, together 0x3FBFD.
  return (g_config.podUser[m] & ~g_config.podMask[m]) | (g_config.podForced[m] & g_config.podMask[m]);
}

uint32_t GetPodConfigValue() { return PodValueOfMode(g_config.podMode); }

int DetectPod() {
  // A running target is no error here: the result is 0 without a message, and the chip setting
  // stays as it is.
  if (!TargetInBdm()) return 0;
  if (registers::probeCpuFamily() != registers::kFamilyCpu16) {
    TargetCaptionBox("Warning", "CPU not recognized or not supported by this software version.");
    return 0;
  }
  const uint8_t chip = registers::detectChip(registers::kFamilyCpu16);
  if (!chip) TargetCaptionBox("Warning", "Type of pod not detected.");
  // An undetected chip is passed on as 0, after the warning.
  registers::setChip(chip);
  return chip ? 1 : 0;
}

void ApplyPodPinAssignment() {
  if (registers::currentChip() != 3) return;  // the 68HC16Y1 only
  // Modes 2 and 3 write nothing, so both registers keep what they hold.
  if (g_config.podMode == 0) {
    WriteModuleWord(0xA44, 0x00FF);
    WriteModuleWord(0xA46, 0x0300);
  } else if (g_config.podMode == 1) {
    WriteModuleWord(0xA44, 0x26FA);
    WriteModuleWord(0xA46, 0x02AA);
  }
}

// Applies the list in order without looking at presetsEnabled, so that test is up to the caller.
// Where two presets touch the same address, the later one works on the result of the earlier.
void ApplyPresets() {
  for (const Preset& p : g_config.presets) {
    const uint32_t full = p.size == 1 ? 0xFFu : p.size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t value = p.value;
    // Memory is read only if some bits must be preserved; a mask that covers the full size leads
    // straight to the write.
    if ((p.mask & full) != full) {
      uint32_t old = 0;
      bool ok = false;
      if (p.size == 1) {
        uint8_t b = 0;
        ok = ReadTargetByte(p.space, p.address, &b);
        old = b;
      } else if (p.size == 2) {
        uint16_t w = 0;
        ok = ReadTargetWord(p.space, p.address, &w);
        old = w;
      } else {
        ok = ReadTargetLong(p.space, p.address, &old);
      }
      // Without the old contents the preserved bits are unknown, so this preset is skipped and the
      // next one tried.
      if (!ok) continue;
      // With old 0x1234, mask 0x00F0 and value 0x0050, the result is 0x1254.
      value = (old & ~p.mask) | (p.value & p.mask);
    }
    if (p.size == 1) WriteTargetByte(p.space, p.address, static_cast<uint8_t>(value));
    else if (p.size == 2) WriteTargetWord(p.space, p.address, static_cast<uint16_t>(value));
    else WriteTargetLong(p.space, p.address, value);
  }
}

void SaveChipSelectRow(int row) {
  const ChipSelectRow& r = g_config.rows[row];
  // An unused row must not leave a number behind, since LoadChipSelectRows marks every row whose
  // text converts as used.
  if (!r.used) {
    shell::WriteSetting(kSection, kRowNames[row], nullptr);
    return;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%04X", r.value);
  shell::WriteSetting(kSection, kRowNames[row], text);
}

void SavePodConfig() {
  char text[32];
  // The combined value is saved, not the raw user bits. Cutting it to 16 bits loses nothing with
  // the default masks, because bits 16 and 17 are forced in all four modes.
  std::snprintf(text, sizeof text, "%u,%lX", static_cast<unsigned>(g_config.podMode),
                static_cast<unsigned long>(GetPodConfigValue() & 0xFFFF));
  shell::WriteSetting(kSection, "PodConfig", text);
}

std::string FormatPreset(const Preset& p) {
  char text[400];
  std::snprintf(text, sizeof text, "%s,%lX,%lX,%d,%d", p.expression.c_str(), static_cast<unsigned long>(p.value),
                static_cast<unsigned long>(p.mask), p.size, p.space);
  std::string out = text;
  if (!p.comment.empty()) {
    out += " ";
    // A semicolon among the first three characters counts as the comment's own mark. "note" is
    // written with " ;" before it and comes back from ParsePreset as ";note", so saving again does
    // not add a second one.
    if (p.comment.substr(0, 3).find(';') == std::string::npos) out += " ;";
    out += p.comment;
  }
  return out;
}

int ParsePreset(const char* text, Preset* p) {
  char expression[256] = "";
  char comment[256] = "";
  unsigned long value = 0;
  unsigned long mask = 0;
  int size = 0;
  int space = 0;
  // Both text buffers hold 256 characters, so a line below this limit fits whichever field it
  // falls into.
  if (std::strlen(text) >= 250) return 0;
  // Five fields are required and the comment is optional. The expression ends at the first comma,
  // so it cannot contain one.
  if (std::sscanf(text, "%255[^,],%lx,%lx,%d,%d %255[^\n]", expression, &value, &mask, &size, &space, comment) < 5)
    return 0;
  if (size != 1 && size != 2 && size != 4) return 0;
  uint32_t address = 0;
  // The expression is evaluated here, and ApplyPresets uses the stored address without evaluating
  // again. All checks come before the first assignment, so a rejected line leaves the preset
  // unchanged.
  if (!expr::EvalAddress(expression, &address)) return 0;
  p->expression = expression;
  p->value = static_cast<uint32_t>(value);
  p->mask = static_cast<uint32_t>(mask);
  p->size = static_cast<uint8_t>(size);
  p->space = static_cast<uint8_t>(space);
  p->address = address;
  std::string c = comment;
  while (!c.empty() && (c[0] == ' ')) c.erase(0, 1);
  p->comment = c;
  return 1;
}

void SavePresets() {
  // The whole section is cleared first; otherwise a shortened list would leave old numbered keys
  // for LoadPresets to pick up. The enabled key goes with it and must be written again.
  shell::WriteSetting(kPresetSection, nullptr, nullptr);
  SavePresetsEnabled();
  for (size_t i = 0; i < g_config.presets.size(); ++i) {
    char key[32];
    // Numbering starts at 1 and has no gaps, as LoadPresets expects.
    std::snprintf(key, sizeof key, "#%zu", i + 1);
    shell::WriteSetting(kPresetSection, key, FormatPreset(g_config.presets[i]).c_str());
  }
}

void SavePresetsEnabled() { shell::WriteSetting(kPresetSection, "Enabled", g_config.presetsEnabled ? "Yes" : "No"); }

void InstallHardwareConfigHooks() {
  TargetHooks& h = TargetHookRegistry().hooks;
  h.detectPod = DetectPod;
  // Enabling through the hook also saves the choice, so it holds at the next start.
  h.enableBgndSetting = [] {
    EnableBgnd();
    shell::WriteSetting(kSection, "Enable BGND", "Yes");
  };
  h.userChipSelect = HookUserChipSelect;
  h.userChipSelectName = HookRowName;
  h.setMemorySize = SetMemorySize;
  h.applyPodPinAssignment = ApplyPodPinAssignment;
  h.applyPresets = ApplyPresets;
}

}  // namespace target
