// Console commands of the peripheral registers: "groups" lists the loaded register groups
// with their registers, "periph NAME" prints a register's value and bit fields, and
// "periph NAME VALUE" writes it the way the EditReg dialog's "Write value" does.
// "menu 503" loads the definitions of the current chip.
//
// Left out: the dialogs themselves ("menu 536" opens them).
#include <cstdio>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "registers/register_defs.h"
#include "registers/register_dialogs.h"
#include "target/port_link.h"

namespace console {
namespace {

using registers::ElementHandle;

// Returns false in every case, so that a command can print the message and fail in one return
// statement.
bool NotLoaded(CommandContext& ctx, const char* name) {
  ctx.err << name << ": no register definitions loaded (menu 503)\n";
  return false;
}

// Walks two nested lists, each ended by a null handle. It needs the definitions but no halted
// target, since no register is read; a group without registers prints just its name and a colon.
bool CmdGroups(CommandContext& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) {
    ctx.err << "usage: groups\n";
    return false;
  }
  if (!registers::registerDefinitionsLoaded()) return NotLoaded(ctx, "groups");
  for (ElementHandle g = registers::firstGroup(); g; g = registers::nextElement(g)) {
    ctx.out << registers::groupName(g) << ":";
    for (ElementHandle r = registers::firstRegister(g); r; r = registers::nextElement(r))
      ctx.out << ' ' << registers::registerName(r);
    ctx.out << '\n';
  }
  return true;
}

bool CmdPeriph(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    ctx.err << "usage: periph NAME [VALUE]\n";
    return false;
  }
  if (!registers::registerDefinitionsLoaded()) return NotLoaded(ctx, "periph");
  uint32_t address = 0;
  // The lookup also stores the register's address, which both forms of the output line print.
  const ElementHandle r = registers::findSpecialRegisterByName(args[0].c_str(), &address);
  if (!r) {
    ctx.err << "periph: no register " << args[0] << '\n';
    return false;
  }
  if (!target::TargetInBdm()) {
    ctx.err << "periph: the target is not halted\n";
    return false;
  }
  // The write comes before the read below, so the line printed shows what the register reads back
  // and not the text typed. A failed write ends the command without a message from here.
  if (args.size() == 2 && !registers::WriteRegisterText(r, args[1])) return false;
  const uint32_t mask = registers::registerMask(r);
  const int width = registers::registerWidth(mask);
  uint32_t value = 0;
  char text[400];
  // An unreadable register shows asterisks in place of its value. That still counts as success for
  // a plain query, but fails a command that also wrote, since the result cannot be shown.
  if (!registers::readPeripheral(r, &value)) {
    std::snprintf(text, sizeof text, "%s %05lX: ********", registers::registerName(r).c_str(),
                  static_cast<unsigned long>(address));
    ctx.out << text << '\n';
    return args.size() == 1;
  }
  value &= mask;
  char format[16];
  // Builds the format from the register's width, one hex digit for four bits: a width of 16 gives
  // %04lX, so 0x3F prints as 003F.
  std::snprintf(format, sizeof format, "%%0%dlX", width / 4);
  char digits[16];
  std::snprintf(digits, sizeof digits, format, static_cast<unsigned long>(value));
  std::snprintf(text, sizeof text, "%s %05lX = %s (bin %s) %.60s", registers::registerName(r).c_str(),
                static_cast<unsigned long>(address), digits, registers::binaryText(value, mask).c_str(),
                registers::registerDescription(r).c_str());
  ctx.out << text << '\n';
  int bit = 0;
  // The bit number is the position in the definition list, so the list has to start at bit 0 and
  // leave no gaps. A value of 5 shows 1, 0, 1 for bits 0 to 2. The loop ends with the list or at
  // the register's width, whichever comes first.
  for (ElementHandle b = registers::firstBit(r); b && bit < width; b = registers::nextElement(b), ++bit) {
    std::snprintf(text, sizeof text, "  bit %2d %-10s %u  %s", bit, registers::bitName(b).c_str(),
                  static_cast<unsigned>(value >> bit & 1), registers::bitDescription(b).c_str());
    ctx.out << text << '\n';
  }
  return true;
}

}  // namespace

void RegisterRegisterCommands() {
  RegisterCommand({"groups", "groups", CmdGroups});
  RegisterCommand({"periph", "periph NAME [VALUE]", CmdPeriph});
}

}  // namespace console
