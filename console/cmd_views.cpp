// Console commands over the program and register windows: "disasm ADDR [N]" moves (or
// opens) a program window to ADDR and prints N rows as the window shows them, and "regs"
// prints the register window's rows as painted ("regs -raw" keeps the NAME=VALUE form of
// the target commands). Rows come from the windows' own row code, never from a copy. Both
// forms refuse while the target runs, since the image would be stale.
// Left out: colours, highlights and comments, which only the painted surface carries
// ("screen Program" prints that).
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/arguments.h"
#include "console/command_sets.h"
#include "console/registry.h"
#include "platform/layer.h"
#include "platform/win.h"
#include "registers/register_text.h"
#include "run/run_control.h"
#include "shell/child_windows.h"
#include "shell/frame.h"
#include "shell/view_helpers.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "views/program_rows.h"

namespace console {
namespace {

constexpr int kDefaultRows = 16;
constexpr unsigned long kMaxRows = 4096;

CommandFn g_rawRegs = nullptr;

// The arguments after the command's own name (callers pass it or leave it out).
std::vector<std::string> Arguments(const std::vector<std::string>& args, const char* name) {
  if (!args.empty() && args[0] == name) return {args.begin() + 1, args.end()};
  return args;
}

// The program window the command uses: the first one open, else a new one (when the frame
// is there to hold it).
platform::HWND ProgramWindow() {
  platform::HWND client = shell::Frame().mdiClient;
  if (client == 0) return 0;
  if (platform::HWND w = shell::FindSiblingWindow(0, "Program")) return w;
  return shell::CreateChildWindow("Program", shell::kChildNormalDefault, nullptr, 0);
}

bool CmdDisasm(CommandContext& ctx, const std::vector<std::string>& all) {
  std::vector<std::string> args = Arguments(all, "disasm");
  uint32_t address = 0;
  if (args.empty() || args.size() > 2 || !ParseHexArgument(args[0], &address, 5)) {
    ctx.err << "usage: disasm ADDR [N] (ADDR hexadecimal, N rows)\n";
    return false;
  }
  unsigned long rows = kDefaultRows;
  if (args.size() == 2) {
    char* end = nullptr;
    rows = std::strtoul(args[1].c_str(), &end, 10);
    if (args[1].empty() || *end != '\0' || rows == 0 || rows > kMaxRows) {
      ctx.err << "disasm: not a row count: " << args[1] << '\n';
      return false;
    }
  }
  if (platform::HWND w = ProgramWindow()) {
    // Active, the window moves its top to the address (an inactive one would only mark it).
    platform::SendMessage(shell::Frame().mdiClient, platform::WM_MDIACTIVATE, w, 0);
    platform::SendMessage(w, platform::WM_COMMAND, 656, static_cast<platform::LPARAM>(address));
    platform::DispatchPendingMessages();
  }
  if (!target::TargetInBdm()) {
    ctx.out << views::ProgramPlaceholderRow(address) << '\n';
    return true;
  }
  std::string text = views::ProgramRowsText(address & ~1u, static_cast<int>(rows), std::string::npos);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    ctx.out << text.substr(at, end - at) << '\n';
    at = end + 2;
  }
  return true;
}

// The register image is only worth printing for a halted target whose stop was processed:
// while it runs the image is stale (its PC lies ahead of the code), and a halt the polling
// timer has not seen yet is processed first, as its next tick would (which also corrects
// the PC of a breakpoint hit).
bool RegistersCurrent(CommandContext& ctx) {
  const bool runningState = run::GetEmulatorState() == run::kStateRunning;
  if (!target::TargetInBdm()) {
    ctx.err << (runningState ? "regs: the target is running; break it first (break or wait-stop)\n"
                             : "regs: the target is not halted in background mode\n");
    return false;
  }
  if (runningState) run::RefreshEmulatorState();
  return true;
}

bool CmdRegs(CommandContext& ctx, const std::vector<std::string>& all) {
  std::vector<std::string> args = Arguments(all, "regs");
  if (args.size() <= 1 && (args.empty() || args[0] == "-raw") && !RegistersCurrent(ctx)) return false;
  if (args.size() == 1 && args[0] == "-raw") {
    if (g_rawRegs == nullptr) {
      ctx.err << "regs -raw: not available\n";
      return false;
    }
    return g_rawRegs(ctx, {});
  }
  if (!args.empty()) {
    ctx.err << "usage: regs [-raw]\n";
    return false;
  }
  target::EnsureRegistersRead();
  for (const std::string& line : registers::RegisterWindowLines()) ctx.out << line << '\n';
  return true;
}

}  // namespace

void RegisterViewCommands() {
  // The NAME=VALUE form registered before stays reachable as "regs -raw".
  if (const Command* raw = FindCommand("regs"); raw && raw->fn != CmdRegs) g_rawRegs = raw->fn;
  RegisterCommand({"disasm", "disasm ADDR [N]", CmdDisasm});
  RegisterCommand({"regs", "regs [-raw]", CmdRegs});
}

}  // namespace console
