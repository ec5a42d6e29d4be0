// `board-fault`: a testing aid that injects faults into the simulated emulator board's link,
// so scripts can see how the program meets them (lost or late frames, a stuck shifter, a
// target that stays busy, no board at the port, a power cycle). The real ISA back end has
// no such switches and refuses the command.
// Left out: faults of the trace board and of the target's own program.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "platform/portbus.h"
#include "sim/board/board.h"
#include "target/hardware_config.h"

namespace console {
namespace {

constexpr const char* kUsage =
    "board-fault lose N | slow N | stuck on|off | busy on|off | detach | attach | power-cycle | clear";

bool Usage(CommandContext& ctx) {
  ctx.err << "usage: " << kUsage << '\n';
  return false;
}

// N >= 1 in decimal: the N-th frame from now, 1 being the next.
bool ParseFrame(const std::string& text, uint32_t* n) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  if (value == 0) return false;
  *n = static_cast<uint32_t>(value);
  return true;
}

bool ParseSwitch(const std::string& text, bool* on) {
  if (text == "on") {
    *on = true;
    return true;
  }
  if (text == "off") {
    *on = false;
    return true;
  }
  return false;
}

bool CmdBoardFault(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty()) return Usage(ctx);
  if (platform::CurrentPortBackend() != platform::PortBackend::Simulated) {
    ctx.err << "board-fault: the real emulator board takes no injected faults\n";
    return false;
  }
  sim::EmulatorBoard& board = sim::SimulatedBoard();
  const std::string& what = args[0];
  if ((what == "lose" || what == "slow") && args.size() == 2) {
    uint32_t n = 0;
    if (!ParseFrame(args[1], &n)) {
      ctx.err << "board-fault: not a frame number (1 is the next frame): " << args[1] << '\n';
      return false;
    }
    board.faults.faultDelayFrames = n - 1;
    board.faults.loseFrames = what == "lose" ? 1 : 0;
    board.faults.slowFrames = what == "slow" ? 1 : 0;
    return true;
  }
  if ((what == "stuck" || what == "busy") && args.size() == 2) {
    bool on = false;
    if (!ParseSwitch(args[1], &on)) return Usage(ctx);
    (what == "stuck" ? board.faults.shifterStuck : board.faults.targetStuckBusy) = on;
    return true;
  }
  if (args.size() != 1) return Usage(ctx);
  if (what == "detach") {
    sim::DetachSimulatedBoard();
  } else if (what == "attach") {
    sim::AttachSimulatedBoard(target::GetEmulatorPort());
  } else if (what == "power-cycle") {
    const sim::BoardConfig config = board.config;
    sim::BoardPowerOn(board, config);
  } else if (what == "clear") {
    board.faults = sim::BoardFaults{};
    sim::AttachSimulatedBoard(target::GetEmulatorPort());
  } else {
    return Usage(ctx);
  }
  return true;
}

}  // namespace

void RegisterBoardFaultCommands() { RegisterCommand({"board-fault", kUsage, CmdBoardFault}); }

}  // namespace console
