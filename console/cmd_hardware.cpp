// Console commands of the hardware configuration: "hwconfig" prints the configuration as the
// "HdwConfig" dialog holds it, "setup" the miscellaneous setup, and "eeprom FILE" programs
// the flash EEPROM from an S-record file through the load command's EEPROM mode.
//
// Left out: changing the configuration (the dialogs do, through "menu 590" and "menu 591").
#include <cstdio>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "loaders/load_command.h"
#include "platform/portbus.h"
#include "registers/chip_table.h"
#include "shell/frame.h"
#include "target/eeprom.h"
#include "target/hardware_config.h"
#include "target/misc_setup.h"
#include "target/target_memory.h"

namespace console {
namespace {

// The digits argument is a minimum width padded with zeros, and a longer value is not cut:
// Hex(0x1F, 4) gives 001F, Hex(0x12345, 4) gives 12345 and Hex(0) gives 0. A 32-bit value needs at
// most eight digits.
std::string Hex(uint32_t v, int digits = 1) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*lX", digits, static_cast<unsigned long>(v));
  return text;
}

bool CmdHwConfig(CommandContext& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) {
    ctx.err << "usage: hwconfig\n";
    return false;
  }
  const target::HardwareConfigState& c = target::HardwareConfig();
  // The name is tested by its first character below, so this has to be a valid string; an empty
  // one prints as (none).
  const char* chip = registers::chipNameOf(registers::currentChip());
  ctx.out << "Emulator Port: " << Hex(c.emulatorPort) << '\n'
          << "Board: "
          << (platform::CurrentPortBackend() == platform::PortBackend::Hardware ? "ISA ports (direct)"
                                                                                 : "simulated")
          << '\n'
          << "Processor: " << (*chip ? chip : "(none)") << '\n'
          << "Enable BGND: " << (c.bgndEnabled ? "Yes" : "No") << '\n'
          << "POD Connection: " << (c.podDirect ? "direct" : "via BERG connector") << '\n'
          << "Chip Select: " << target::ChipSelectModeName(c.chipSelectMode) << '\n';
  for (int i = 0; i < target::kChipSelectRows; ++i) {
    // Value and used mark are independent: a row whose value is not known shows **** and can still
    // be marked used. A known 0x40 prints as 0040.
    const target::ChipSelectRow& r = c.rows[i];
    ctx.out << "  " << target::ChipSelectRowName(i) << ' ' << (r.known ? Hex(r.value, 4) : "****")
            << (r.used ? " used" : "") << '\n';
  }
  // Filled by GetMemorySize in the condition below, which is evaluated before the chosen branch
  // reads k; on a zero result k is not printed.
  uint16_t k = 0;
  ctx.out << "Emulator memory: " << (target::GetMemorySize(&k) ? std::to_string(k) + "K" : "unknown") << '\n'
          << "PodConfig: " << target::PodModeName(c.podMode) << ", " << Hex(target::GetPodConfigValue(), 5) << '\n'
          << "Presets: " << (c.presetsEnabled ? "enabled" : "disabled") << '\n';
  // Presets are listed even when they are disabled, and numbered from 1 although the index starts
  // at 0.
  for (size_t i = 0; i < c.presets.size(); ++i)
    ctx.out << "  #" << i + 1 << ' ' << target::FormatPreset(c.presets[i]) << '\n';
  return true;
}

bool CmdSetup(CommandContext& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) {
    ctx.err << "usage: setup\n";
    return false;
  }
  // Shared by the queries below, each of which overwrites a. For PC and SP it is printed only when
  // the call returns nonzero.
  uint32_t a = 0;
  uint32_t b = 0;
  ctx.out << "Reset chip at startup: " << (target::ResetAtStartup() ? "Yes" : "No") << '\n'
          << "Reset chip after file load: " << (target::ResetAfterLoad() ? "Yes" : "No") << '\n'
          << "Keep watchpoints: " << (target::KeepWatchpoints() ? "Yes" : "No") << '\n';
  ctx.out << "PC: " << (target::ForcedPc(&a) ? Hex(a) : "not forced") << '\n';
  ctx.out << "SP: " << (target::ForcedSp(&a) ? Hex(a) : "not forced") << '\n';
  // Called ahead of the output because both its result and the address it stores are printed; the
  // flag address appears even while the poke is disabled.
  const int poke = target::PokeEnabled(&a);
  ctx.out << "DDE poke: " << (poke ? "enabled" : "disabled") << ", flag at " << Hex(a) << " (ready value "
          << Hex(target::kPokeReady, 4) << "), " << target::MiscSetup().pokes.size() << " queued\n";
  ctx.out << "DDE interval: " << target::DdeInterval() << " ms\n";
  // A zero result means no range is set, and a and b are then not shown. Limits of 0x400 and 0x7FF
  // print as 400,7FF.
  const int limits = target::GetCodeLimits(&a, &b);
  ctx.out << "Source code range: " << (limits ? Hex(a) + "," + Hex(b) : std::string("No Limits")) << '\n';
  ctx.out << "Scroll limit: " << Hex(target::ScrollLimit()) << '\n';
  return true;
}

bool CmdEeprom(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    ctx.err << "usage: eeprom FILE\n";
    return false;
  }
  // Opened only to see whether the file can be read, so a wrong name ends the command before the
  // EEPROM state is reset. The load gets the name and not this handle, which is therefore closed
  // at once.
  std::FILE* probe = std::fopen(args[0].c_str(), "rb");
  if (!probe) {
    ctx.err << "eeprom: can't open " << args[0] << '\n';
    return false;
  }
  std::fclose(probe);
  // Has to come before the load, because programCalls is read from this state afterwards to report
  // the buffers.
  target::ResetEeprom();
  loaders::LoadCommand(shell::Frame().frame, 1, 1, 0, args[0].c_str());
  const target::EepromState& e = target::Eeprom();
  ctx.out << "eeprom: " << e.programCalls << " buffer" << (e.programCalls == 1 ? "" : "s") << " programmed\n";
  return true;
}

}  // namespace

void RegisterHardwareCommands() {
  RegisterCommand({"hwconfig", "hwconfig", CmdHwConfig});
  RegisterCommand({"setup", "setup", CmdSetup});
  RegisterCommand({"eeprom", "eeprom FILE", CmdEeprom});
}

}  // namespace console
