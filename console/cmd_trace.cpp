// Console commands of the trace: "trace on" and "trace off" (F10's toggle, one way each),
// "trace" (the trace window's caption), "trace show [FIRST [N]] [raw|corrected]" (the
// trace window's header and frame lines, as the window formats them), and "trace save
// FILE" (the text save of the whole recorded range). "trace on" goes through the frame's
// command 672 like F10 when that starts a recording; the lines come from the window's own
// formatter, never from a copy.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "platform/messages.h"
#include "platform/win.h"
#include "shell/frame.h"
#include "trace/trace_driver.h"
#include "trace/trace_lines.h"
#include "trace/trace_setup.h"

namespace console {
namespace {

constexpr long kDefaultLines = 50;

void Toggle() {
  if (platform::HWND frame = shell::Frame().frame)
    platform::SendMessage(frame, platform::WM_COMMAND, 672, 0);
  else
    trace::toggleTracing();
}

bool ParseLong(const std::string& text, long* value) {
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

bool Show(CommandContext& ctx, const std::vector<std::string>& args) {
  uint8_t options = 0;
  std::vector<long> numbers;
  for (size_t i = 1; i < args.size(); i++) {
    long v = 0;
    if (args[i] == "raw") {
      options |= trace::kViewRaw;
    } else if (args[i] == "corrected") {
      options &= uint8_t(~trace::kViewRaw);
    } else if (numbers.size() < 2 && ParseLong(args[i], &v)) {
      numbers.push_back(v);
    } else {
      ctx.err << "usage: trace show [FIRST [N]] [raw|corrected]\n";
      return false;
    }
  }
  if (trace::TracingActive()) {
    ctx.err << "trace show: the trace is recording (trace off first)\n";
    return false;
  }
  const trace::TraceDriverState& d = trace::TraceDriver();
  long first = numbers.empty() ? d.firstFrame : numbers[0];
  long count = numbers.size() > 1 ? numbers[1] : kDefaultLines;
  if (first < d.firstFrame) first = d.firstFrame;
  ctx.out << trace::TraceHeaderLine(options) << '\n';
  trace::FrameFormatter f;
  f.options = options;
  f.clockHz = trace::TraceSetup().clockHz;
  for (long n = first, shown = 0; n < d.endFrame && shown < count; n++) {
    std::string line = trace::formatFrameLine(f, int32_t(n));
    if (line.empty()) continue;
    ctx.out << line << '\n';
    shown++;
  }
  return true;
}

bool CmdTrace(CommandContext& ctx, const std::vector<std::string>& all) {
  std::vector<std::string> args = all;
  if (!args.empty() && args[0] == "trace") args.erase(args.begin());
  if (args.empty()) {
    ctx.out << trace::TraceCaption(trace::TraceDriver().image != nullptr) << '\n';
    return true;
  }
  if (args[0] == "on" && args.size() == 1) {
    if (!trace::TracingActive()) Toggle();
    if (!trace::TracingActive()) {
      ctx.err << "trace on: recording did not start\n";
      return false;
    }
    ctx.out << trace::TraceCaption(false) << '\n';
    return true;
  }
  if (args[0] == "off" && args.size() == 1) {
    if (trace::TracingActive()) Toggle();
    ctx.out << trace::TraceCaption(false) << '\n';
    return true;
  }
  if (args[0] == "show") return Show(ctx, args);
  if (args[0] == "save" && args.size() == 2) {
    const trace::TraceDriverState& d = trace::TraceDriver();
    long lines = trace::SaveTraceText(args[1], d.firstFrame, d.endFrame, 0, trace::TraceSetup().clockHz);
    if (lines < 0) {
      ctx.err << "trace save: Can't open the file!\n";
      return false;
    }
    ctx.out << lines << " lines saved between frame " << d.firstFrame << " and " << d.endFrame - 1
            << ".\n(Corrected mode)\n";
    return true;
  }
  ctx.err << "usage: trace [on|off|show [FIRST [N]] [raw|corrected]|save FILE]\n";
  return false;
}

}  // namespace

void RegisterTraceCommands() {
  RegisterCommand({"trace", "trace [on|off|show [FIRST [N]] [raw|corrected]|save FILE]", CmdTrace});
}

}  // namespace console
