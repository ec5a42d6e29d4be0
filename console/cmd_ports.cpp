// Console command of the port access choice: "port-access simulated|direct" switches the
// port bus for this run (the "Port Access" setting is left as it is). A batch run whose
// start asked for Direct port access and was refused fails, so that a script meant for the
// hardware does not seem to succeed on the simulated board; a script that says
// "port-access simulated" has chosen that board itself, which excuses the refusal.
// Left out: the hardware configuration dialog (menu 590) and the setting itself.
#include <string>
#include <strings.h>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "console/runner.h"
#include "shell/port_access.h"

namespace console {
namespace {

bool CmdPortAccess(CommandContext& ctx, const std::vector<std::string>& args) {
  const bool simulated = args.size() == 1 && strcasecmp(args[0].c_str(), "simulated") == 0;
  const bool direct = args.size() == 1 && strcasecmp(args[0].c_str(), "direct") == 0;
  if (!simulated && !direct) {
    ctx.err << "usage: port-access simulated|direct\n";
    return false;
  }
  const bool refusedBefore = shell::PortAccess().directRefused;
  if (!shell::UsePortAccess(direct ? 1 : 0)) return false;
  if (simulated && refusedBefore) ExcuseStartupError();
  ctx.out << "port access: " << (direct ? "direct" : "simulated") << '\n';
  return true;
}

}  // namespace

void RegisterPortCommands() { RegisterCommand({"port-access", "port-access simulated|direct", CmdPortAccess}); }

}  // namespace console
