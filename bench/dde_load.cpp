// Load on the DDE server over its socket: 4 loopback clients with 8 advise links each on
// words the "target" changes before every sampling tick. Each iteration is one tick at the
// fastest interval (100 ms): every value is changed, the tick samples and posts, the
// transport delivers, and each client reads its lines. Every link must see exactly one
// update per tick carrying the new value (nothing lost, nothing twice), else the run stops
// with an error. The time of an iteration is what a tick costs the program's one thread;
// set against the 100 ms interval it says whether the polling stays on time.
// Leaves out the Qt event loop (the headless back end runs the same code).
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dde/dde_server.h"
#include "platform/appdirs.h"
#include "platform/clock.h"
#include "platform/dde_transport.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/profile.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "sim/board/board.h"
#include "target/target_control.h"

namespace {

constexpr int kClients = 4;
constexpr int kLinksPerClient = 8;

struct Client {
  int fd = -1;
  std::string buffer;
  void Send(const std::string& line) {
    const std::string out = line + "\n";
    send(fd, out.data(), out.size(), MSG_NOSIGNAL);
  }
  std::vector<std::string> Lines() {
    char chunk[8192];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) buffer.append(chunk, static_cast<size_t>(n));
    std::vector<std::string> lines;
    for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
      lines.push_back(buffer.substr(0, nl));
      buffer.erase(0, nl + 1);
    }
    return lines;
  }
};

uint32_t Address(int client, int link) { return 0x1000 + 2u * static_cast<uint32_t>(client * kLinksPerClient + link); }

void BM_DdeAdviseLoad(benchmark::State& state) {
  platform::ResetWindowLayer();
  platform::headless::ResetHeadless();
  platform::ResetClock(true);
  platform::ResetProfile();
  shell::ResetShell();
  char dir[] = "/tmp/korb16-bench-XXXXXX";
  if (!mkdtemp(dir)) return state.SkipWithError("no temporary directory");
  platform::SetConfigDirOverride(dir);
  shell::StartupOptions options;
  options.batch = true;
  if (shell::StartShell(1, "", options) != 1) return state.SkipWithError("the shell did not start");
  platform::DispatchPendingMessages();
  sim::EmulatorBoard& board = sim::SimulatedBoard();
  target::ResetTarget(0, 0);
  const std::string path = std::string(dir) + "/dde.sock";
  std::string error;
  if (!dde::StartDdeSocket(shell::Frame().frame, path, &error)) return state.SkipWithError(error.c_str());
  dde::setSamplingInterval(100);

  std::vector<Client> clients(kClients);
  for (Client& c : clients) {
    c.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return state.SkipWithError("connect");
    c.Send("INITIATE HC16 shadow");
  }
  platform::PollDdeTransport();
  for (int k = 0; k < kClients; ++k) {
    clients[k].Lines();
    for (int l = 0; l < kLinksPerClient; ++l) {
      char item[16];
      std::snprintf(item, sizeof item, "%X", Address(k, l));
      clients[k].Send(std::string("ADVISE ") + item);
    }
  }
  platform::PollDdeTransport();
  for (Client& c : clients) c.Lines();

  uint16_t value = 0;
  int64_t updates = 0;
  for (auto _ : state) {
    ++value;
    for (int k = 0; k < kClients; ++k)
      for (int l = 0; l < kLinksPerClient; ++l) {
        const uint32_t a = Address(k, l);
        const uint16_t v = static_cast<uint16_t>(value + a);
        board.ram[a] = static_cast<uint8_t>(v >> 8);
        board.ram[a + 1] = static_cast<uint8_t>(v);
      }
    dde::TIMERPROCDDE(0, 0, 0, 0);
    platform::PollDdeTransport();
    for (int k = 0; k < kClients; ++k) {
      const std::vector<std::string> lines = clients[k].Lines();
      if (lines.size() != kLinksPerClient) return state.SkipWithError("an update was lost or sent twice");
      for (int l = 0; l < kLinksPerClient; ++l) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "DATA 2000 %X %u", Address(k, l),
                      static_cast<unsigned>(static_cast<uint16_t>(value + Address(k, l))));
        if (lines[l] != expected) return state.SkipWithError(("unexpected: " + lines[l]).c_str());
      }
      updates += kLinksPerClient;
    }
  }
  state.counters["updates"] = static_cast<double>(updates);
  for (Client& c : clients) close(c.fd);
  dde::StopDdeSocket();
  dde::ResetDde();
  platform::ResetWindowLayer();
  shell::ResetShell();
  platform::SetConfigDirOverride("");
}
BENCHMARK(BM_DdeAdviseLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
