// Console commands of the DDE server: "dde" prints what the "DDE Links" dialog shows (the
// links with their flags and counters), "dde serve MS" keeps the program serving its DDE
// peers for a while whatever the target does (a batch "wait" ends when the target halts).
// Left out: acting as a DDE client, which korb16-dde does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/command_sets.h"
#include "console/registry.h"
#include "dde/dde_server.h"
#include "platform/clock.h"
#include "platform/dde_transport.h"
#include "platform/layer.h"
#include "target/misc_setup.h"

namespace console {
namespace {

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

bool CmdDde(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "serve") {
    unsigned long ms = 0;
    if (!ParseCount(args[1], 3600000, &ms)) {
      ctx.err << "dde: not a number of milliseconds: " << args[1] << '\n';
      return false;
    }
    const uint64_t start = platform::ClockNanos() / 1000000;
    for (;;) {
      platform::DispatchPendingMessages();
      const uint64_t now = platform::ClockNanos() / 1000000;
      if (now - start >= ms || platform::QuitPending()) break;
      const uint64_t left = ms - (now - start);
      platform::RunFor(static_cast<uint32_t>(left < 20 ? left : 20));
    }
    return true;
  }
  if (!args.empty()) return Usage(ctx, "dde [serve MS]");
  const dde::DdeState& d = dde::Dde();
  const platform::DdeTransportState& t = platform::DdeTransport();
  ctx.out << "socket: " << (t.listenFd >= 0 ? t.path : std::string("(not listening)")) << '\n';
  char line[96];
  std::snprintf(line, sizeof line, "%d conversations, %2d Active Links, interval %d ms\n",
                static_cast<int>(d.conversations.size()), static_cast<int>(d.links.size()),
                d.interval > 0 ? d.interval : target::DdeInterval());
  ctx.out << line;
  const std::vector<std::string> lines = dde::LinkListLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const dde::Link& l = d.links[i];
    std::snprintf(line, sizeof line, "  sent %5u acks %5u requests %5u failed %u last %ld%s%s\n", l.dataSent,
                  l.acksReceived, l.requestsReceived, l.failedPosts, static_cast<long>(static_cast<int32_t>(l.lastValue)),
                  l.ackReq ? " ack" : "", l.deferUpd ? " defer" : "");
    ctx.out << lines[i] << line;
  }
  return true;
}

}  // namespace

void RegisterDdeCommands() { RegisterCommand({"dde", "dde [serve MS]", CmdDde}); }

}  // namespace console
