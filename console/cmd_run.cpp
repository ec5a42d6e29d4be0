// Console commands of run control and the breakpoint table: go, break, step [N], over,
// reset, goto ADDR, wait [MS], wait-stop [MS], bp ADDR and bpl. The run commands send their
// Run menu command id to the frame (or, without a frame, hand it to the same command
// handler), so the console drives exactly what the menu and the keys do. "wait" lets the
// message loop and the polling timer run for its whole time whatever the target does (an
// animation goes on stepping); "wait-stop" returns as soon as the target has stopped and
// its stop was processed, and fails when that does not happen in time. Each prints the
// state, and the PC only when the target is halted with its stop processed: the PC of a
// running target, or of a halt not yet processed, would be stale.
// Left out: source-level stepping and the trace, which have their own commands.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "console/runner.h"
#include "platform/clock.h"
#include "platform/layer.h"
#include "platform/messages.h"
#include "run/address_dialog.h"
#include "run/breakpoint_dialog.h"
#include "run/run_control.h"
#include "shell/abort_box.h"
#include "shell/frame.h"
#include "target/port_link.h"
#include "target/register_model.h"

namespace console {
namespace {

constexpr uint32_t kDefaultWaitMs = 1000;
constexpr uint32_t kLastAddress = 0xFFFFF;
constexpr int kWaitText = 2208;  // the abort box's text: "Waiting for the target .."

void MenuCommand(unsigned id) {
  if (platform::HWND frame = shell::Frame().frame) {
    platform::SendMessage(frame, platform::WM_COMMAND, id, 0);
  } else {
    run::RunMenuCommand(0, id, 0);
  }
}

const char* StateName(uint8_t state) {
  switch (state) {
    case run::kStateReady: return "READY";
    case run::kStateRunning: return "RUNNING";
    case run::kStateStopped: return "STOPPED";
    case run::kStateBusy: return "BUSY";
    case run::kStateResetDone: return "RESET";
    default: return "?";
  }
}

bool Halted() {
  const uint8_t state = run::GetEmulatorState();
  return (state == run::kStateReady || state == run::kStateStopped) && target::TargetInBdm();
}

void PrintState(CommandContext& ctx) {
  ctx.out << StateName(run::GetEmulatorState());
  if (Halted()) {
    target::EnsureRegistersRead();
    char pc[16];
    std::snprintf(pc, sizeof pc, " PC=%05lX", static_cast<unsigned long>(target::GetPC()));
    ctx.out << pc;
  }
  ctx.out << '\n';
}

bool Usage(CommandContext& ctx, const char* usage) {
  ctx.err << "usage: " << usage << '\n';
  return false;
}

bool ParseCount(const std::string& text, unsigned long limit, unsigned long* value) {
  char* end = nullptr;
  unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n == 0 || n > limit) return false;
  *value = n;
  return true;
}

bool Simple(CommandContext& ctx, const std::vector<std::string>& args, unsigned id, const char* usage) {
  if (!args.empty()) return Usage(ctx, usage);
  MenuCommand(id);
  PrintState(ctx);
  return true;
}

// Go on a running target is Break (the F9 key toggles); a script that says "go" means go,
// so a target already running is left running, and a stop not yet processed is processed
// first, as the polling timer's next tick would.
bool CmdGo(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.empty() && run::GetEmulatorState() == run::kStateRunning) {
    if (!target::TargetInBdm()) {
      PrintState(ctx);
      return true;
    }
    run::RefreshEmulatorState();
  }
  return Simple(ctx, args, 552, "go");
}
bool CmdBreak(CommandContext& ctx, const std::vector<std::string>& args) { return Simple(ctx, args, 556, "break"); }
bool CmdOver(CommandContext& ctx, const std::vector<std::string>& args) { return Simple(ctx, args, 551, "over"); }
bool CmdReset(CommandContext& ctx, const std::vector<std::string>& args) { return Simple(ctx, args, 559, "reset"); }

bool CmdStep(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() > 1) return Usage(ctx, "step [N]");
  unsigned long count = 1;
  if (args.size() == 1 && !ParseCount(args[0], 1000000, &count)) {
    ctx.err << "step: not a step count: " << args[0] << '\n';
    return false;
  }
  for (unsigned long i = 0; i < count; ++i) MenuCommand(550);
  PrintState(ctx);
  return true;
}

// A hexadecimal address inside the CPU16's 20-bit address space.
bool ParseTargetAddress(CommandContext& ctx, const char* command, const std::string& text, uint32_t* address) {
  if (!run::ParseHexAddress(text, address)) {
    ctx.err << command << ": not a hexadecimal address: " << text << '\n';
    return false;
  }
  if (*address > kLastAddress) {
    ctx.err << command << ": " << text << " is beyond the 20-bit address space (0-FFFFF)\n";
    return false;
  }
  return true;
}

bool CmdGoto(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  if (args.size() != 1) return Usage(ctx, "goto ADDR");
  if (!ParseTargetAddress(ctx, "goto", args[0], &address)) return false;
  if (run::GoToAddress(1, address) < 0) {
    ctx.err << "goto: the target was not started\n";
    return false;
  }
  PrintState(ctx);
  return true;
}

bool ParseWaitTime(CommandContext& ctx, const std::vector<std::string>& args, const char* command,
                   unsigned long* ms) {
  *ms = kDefaultWaitMs;
  if (args.size() > 1) return Usage(ctx, command == std::string("wait") ? "wait [MS]" : "wait-stop [MS]");
  if (args.size() == 1 && !ParseCount(args[0], 3600000, ms)) {
    ctx.err << command << ": not a number of milliseconds: " << args[0] << '\n';
    return false;
  }
  return true;
}

// Stopped for good: halted with the stop processed, and no animation about to step again.
bool Stopped() { return Halted() && !run::RunControl().animating; }

// Lets the message loop and the timers run for up to ms; with untilStopped it returns once
// the target has stopped. A halt the timer has not seen yet is processed at the end, as its
// next tick would. Typed into the command window, a wait shows the abort box, as the
// program's other long operations do, and its button ends the wait early: false then.
bool RunTimers(unsigned long ms, bool untilStopped) {
  const uint64_t start = platform::ClockNanos() / 1000000;
  const bool withBox = InteractiveRun() && !shell::AbortBox().box && shell::OpenAbortBox(kWaitText, 0) != 0;
  bool aborted = false;
  for (;;) {
    platform::DispatchPendingMessages();
    if (withBox && shell::AbortBox().aborted) {
      aborted = true;
      break;
    }
    if (untilStopped && target::TargetInBdm() && run::GetEmulatorState() == run::kStateRunning) {
      run::RefreshEmulatorState();
    }
    if (untilStopped && Stopped()) break;
    const uint64_t now = platform::ClockNanos() / 1000000;
    if (now - start >= ms) break;
    const uint64_t left = ms - (now - start);
    platform::RunFor(static_cast<uint32_t>(left < 50 ? left : 50));
  }
  if (withBox) shell::CloseAbortBox();
  if (target::TargetInBdm() && run::GetEmulatorState() == run::kStateRunning) run::RefreshEmulatorState();
  return !aborted;
}

bool CmdWait(CommandContext& ctx, const std::vector<std::string>& args) {
  unsigned long ms = 0;
  if (!ParseWaitTime(ctx, args, "wait", &ms)) return false;
  const bool whole = RunTimers(ms, false);
  PrintState(ctx);
  if (!whole) ctx.err << "wait: stopped by the user\n";
  return whole;
}

bool CmdWaitStop(CommandContext& ctx, const std::vector<std::string>& args) {
  unsigned long ms = 0;
  if (!ParseWaitTime(ctx, args, "wait-stop", &ms)) return false;
  const bool whole = RunTimers(ms, true);
  PrintState(ctx);
  if (!whole) {
    ctx.err << "wait-stop: stopped by the user\n";
    return false;
  }
  if (!Stopped()) {
    ctx.err << "wait-stop: the target did not stop within " << ms << " ms\n";
    return false;
  }
  return true;
}

bool CmdBp(CommandContext& ctx, const std::vector<std::string>& args) {
  uint32_t address = 0;
  if (args.size() != 1) return Usage(ctx, "bp ADDR");
  if (!ParseTargetAddress(ctx, "bp", args[0], &address)) return false;
  const int index = run::ToggleBreakpointCommand(address, 1, 0);
  if (index < 0) {
    ctx.err << "bp: No more breakpoints available!\n";
    return false;
  }
  ctx.out << run::BreakpointLine(index) << '\n';
  return true;
}

bool CmdBpl(CommandContext& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) return Usage(ctx, "bpl");
  for (const std::string& line : run::BreakpointLines()) ctx.out << line << '\n';
  return true;
}

}  // namespace

void RegisterRunCommands() {
  RegisterCommand({"go", "go", CmdGo});
  RegisterCommand({"break", "break", CmdBreak});
  RegisterCommand({"step", "step [N]", CmdStep});
  RegisterCommand({"over", "over", CmdOver});
  RegisterCommand({"reset", "reset", CmdReset});
  RegisterCommand({"goto", "goto ADDR", CmdGoto});
  RegisterCommand({"wait", "wait [MS]", CmdWait});
  RegisterCommand({"wait-stop", "wait-stop [MS]", CmdWaitStop});
  RegisterCommand({"bp", "bp ADDR", CmdBp});
  RegisterCommand({"bpl", "bpl", CmdBpl});
}

}  // namespace console
