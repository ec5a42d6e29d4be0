// Console commands of the DDE server: "dde" prints what the "DDE Links" dialog shows (the
// socket, the conversations, each link with its flags and counters); "dde serve MS" keeps a
// batch run serving its DDE peers for a while whatever the target does (a "wait" ends as
// soon as the target is halted).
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
#include "platform/window.h"

namespace console {
namespace {

bool Usage(CommandContext& ctx) {
  ctx.err << "usage: dde [serve MS]\n";
  return false;
}

bool Serve(CommandContext& ctx, const std::string& text) {
  char* end = nullptr;
  const unsigned long ms = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end || ms == 0 || ms > 3600000) {
    ctx.err << "dde: not a number of milliseconds: " << text << '\n';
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

bool CmdDde(CommandContext& ctx, const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "serve") return Serve(ctx, args[1]);
  if (!args.empty()) return Usage(ctx);
  const dde::DdeState& d = dde::Dde();
  ctx.out << "socket: " << (platform::DdeTransportRunning() ? platform::DdeTransportPath() : "(not listening)")
          << '\n';
  char line[256];
  std::snprintf(line, sizeof line, "%d conversations, %2d Active Links, interval %d ms\n", d.conversationCount,
                d.linkCount, d.intervalMs);
  ctx.out << line;
  for (int i = 0; i < d.linkCount; ++i) {
    const dde::Link& l = d.links[i];
    char caption[64] = "";
    platform::GetWindowText(l.client, caption, sizeof caption);
    std::snprintf(line, sizeof line, "%-28s  %-10s  %10s  sent %5d acks %5d requests %5d failed %d last %ld%s%s\n",
                  caption, "shadow", l.itemName.c_str(), l.dataSent, l.acksReceived, l.requests, l.failedPosts,
                  static_cast<long>(static_cast<int32_t>(l.lastValue)), l.ackReq ? " ack" : "",
                  l.deferUpd ? " defer" : "");
    ctx.out << line;
  }
  return true;
}

}  // namespace

void RegisterDdeCommands() { RegisterCommand({"dde", "dde [serve MS]", CmdDde}); }

}  // namespace console
