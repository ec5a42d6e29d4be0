// Load on the DDE server over its socket (loopback only, bounded): 4 clients with 8 hot
// links each, sampled at the fastest interval (100 ms) for 10 seconds, while the value behind
// every link changes on every tick. The server runs on this thread as in the program; the
// clients are threads that read their sockets and keep every value they get.
//
// Checked, not only timed: every link must have received each value from its first one to
// the last exactly once, in order (no lost or duplicated update), and a 250 ms timer on the
// same message loop, standing for the ribbon's polling timer, must keep its period (its worst
// lateness is reported and must stay under 50 ms).
// Leaves out the simulated target's own running: the values are written into the board's RAM
// before each tick, so that each tick has exactly one new value to deliver.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dde/dde_server.h"
#include "platform/appdirs.h"
#include "platform/clock.h"
#include "platform/dde_transport.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/local_socket.h"
#include "platform/profile.h"
#include "platform/timer.h"
#include "shell/startup.h"
#include "sim/board/board.h"

namespace {

constexpr int kClients = 4;
constexpr int kLinksPerClient = 8;
constexpr int kIntervalMs = 100;
constexpr int kRunMs = 10000;
constexpr uint32_t kBase = 0x1000;

struct ClientResult {
  std::map<std::string, std::vector<long>> values;
  bool connected = false;
  std::string error;
};

std::atomic<bool> g_stop{false};

bool ReadLine(int fd, std::string& buffer, std::string* line) {
  for (;;) {
    const size_t nl = buffer.find('\n');
    if (nl != std::string::npos) {
      *line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return true;
    }
    char chunk[4096];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

void SendLine(int fd, const std::string& line) {
  std::string bytes = line + "\n";
  ssize_t ignored = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  (void)ignored;
}

void Client(const std::string& path, int index, ClientResult* result) {
  int fd = platform::ConnectLocalSocket(path);
  if (fd < 0) {
    result->error = "cannot connect";
    return;
  }
  timeval tv{0, 200000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string buffer;
  std::string line;
  SendLine(fd, "INITIATE HC16 shadow");
  while (!ReadLine(fd, buffer, &line)) {}
  if (line.rfind("CONNECTED", 0) != 0) {
    result->error = "refused: " + line;
    close(fd);
    return;
  }
  for (int k = 0; k < kLinksPerClient; ++k) {
    char item[16];
    std::snprintf(item, sizeof item, "%X,W", kBase + 2u * static_cast<unsigned>(index * kLinksPerClient + k));
    SendLine(fd, std::string("ADVISE ") + item);
    for (;;) {
      if (!ReadLine(fd, buffer, &line)) continue;
      if (line.rfind("ACK ", 0) == 0) break;
      if (line.rfind("DATA ", 0) == 0) {
        const size_t a = line.find(' ', 5);
        const size_t b = line.rfind(' ');
        result->values[line.substr(5, a - 5)].push_back(std::strtol(line.c_str() + b + 1, nullptr, 10));
      }
    }
    if (line.rfind("ACK + ", 0) != 0) result->error = "advise refused: " + line;
  }
  result->connected = true;
  bool terminated = false;
  bool asked = false;
  while (!terminated) {
    if (g_stop.load() && !asked) {
      SendLine(fd, "TERMINATE");
      asked = true;
    }
    if (!ReadLine(fd, buffer, &line)) {
      if (asked && errno != EAGAIN && errno != EWOULDBLOCK) break;  // the server is gone
      continue;
    }
    if (line == "TERMINATE") terminated = true;
    if (line.rfind("DATA ", 0) != 0) continue;
    const size_t a = line.find(' ', 5);
    const size_t b = line.rfind(' ');
    result->values[line.substr(5, a - 5)].push_back(std::strtol(line.c_str() + b + 1, nullptr, 10));
  }
  close(fd);
}

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

uint64_t g_lastPoll = 0;
uint64_t g_worstLate = 0;
uint64_t g_polls = 0;
void PollingStandIn(platform::HWND, platform::UINT, platform::UINT, platform::DWORD) {
  const uint64_t now = NowMs();
  if (g_lastPoll && now - g_lastPoll > 250 && now - g_lastPoll - 250 > g_worstLate) g_worstLate = now - g_lastPoll - 250;
  g_lastPoll = now;
  ++g_polls;
}

void BM_DdeLoad(benchmark::State& state) {
  for (auto _ : state) {
    platform::ResetWindowLayer();
    platform::headless::ResetHeadless();
    platform::ResetClock(false);
    platform::ResetProfile();
    shell::ResetShell();
    dde::ResetDde();
    platform::ResetDdeTransport();
    char dir[] = "/tmp/korb16-bench-dde-XXXXXX";
    if (!mkdtemp(dir)) {
      state.SkipWithError("no temporary directory");
      return;
    }
    platform::SetConfigDirOverride(dir);
    const std::string ini = shell::IniFileNameFor(platform::ProgramFilePath());
    for (const char* key : {"LoadFilePath", "SourceFilePath", "EmulatorPath"})
      platform::WritePrivateProfileString("Paths", key, (std::string(dir) + ",.S19").c_str(), ini.c_str());
    sim::ResetSimulatedBoard();
    sim::EmulatorBoard* board = sim::AttachSimulatedBoard(0x200);
    sim::BoardPowerOn(*board);
    shell::StartupOptions options;
    options.batch = true;
    if (shell::StartShell(1, "", options) != 1) {
      state.SkipWithError("the program did not start");
      return;
    }
    platform::DispatchPendingMessages();
    const std::string path = std::string(dir) + "/korb16-dde.sock";
    if (!dde::StartDdeServer(path)) {
      state.SkipWithError("the DDE server does not listen");
      return;
    }
    dde::setSamplingInterval(kIntervalMs);
    g_stop = false;
    g_lastPoll = 0;
    g_worstLate = 0;
    g_polls = 0;
    platform::SetTimer(0, 0, 250, PollingStandIn);

    std::vector<ClientResult> results(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) clients.emplace_back(Client, path, i, &results[static_cast<size_t>(i)]);

    // The sampling ticks come from here, each after a new value, instead of from the timer.
    uint16_t counter = 0;
    uint64_t ticks = 0;
    const uint64_t start = NowMs();
    uint64_t nextTick = start + kIntervalMs;
    bool stopping = false;
    uint64_t stopAt = 0;
    for (;;) {
      if (dde::Dde().timer) {
        platform::KillTimer(0, dde::Dde().timer);
        dde::Dde().timer = 0;
      }
      platform::PollDdeTransport();
      platform::DispatchPendingMessages();
      const uint64_t now = NowMs();
      if (!stopping && now >= nextTick) {
        ++counter;
        for (int k = 0; k < kClients * kLinksPerClient; ++k) {
          board->ram[kBase + 2 * k] = static_cast<uint8_t>(counter >> 8);
          board->ram[kBase + 2 * k + 1] = static_cast<uint8_t>(counter);
        }
        dde::TIMERPROCDDE(0, 0, 0, 0);
        ++ticks;
        nextTick += kIntervalMs;
      }
      if (!stopping && now - start >= static_cast<uint64_t>(kRunMs)) {
        stopping = true;
        stopAt = now;
        g_stop = true;
      }
      if (stopping && (dde::Dde().conversations.empty() || now - stopAt > 3000)) break;
      usleep(500);
    }
    for (int i = 0; i < 100; ++i) {
      platform::PollDdeTransport();
      platform::DispatchPendingMessages();
      usleep(1000);
    }
    platform::ResetDdeTransport();  // ends any client still waiting
    for (std::thread& t : clients) t.join();

    uint64_t updates = 0;
    int lost = 0;
    int duplicated = 0;
    int links = 0;
    for (const ClientResult& r : results) {
      if (!r.error.empty()) state.SkipWithError(r.error.c_str());
      for (const auto& [item, values] : r.values) {
        ++links;
        updates += values.size();
        for (size_t i = 1; i < values.size(); ++i) {
          if (values[i] == values[i - 1]) ++duplicated;
          else if (values[i] != values[i - 1] + 1) lost += static_cast<int>(values[i] - values[i - 1] - 1);
        }
        if (!values.empty() && values.back() != counter) lost += static_cast<int>(counter - values.back());
      }
    }
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["links"] = links;
    state.counters["updates"] = static_cast<double>(updates);
    state.counters["updates/s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
    state.counters["lost"] = lost;
    state.counters["duplicated"] = duplicated;
    state.counters["poll_worst_late_ms"] = static_cast<double>(g_worstLate);
    state.counters["polls"] = static_cast<double>(g_polls);
    if (links != kClients * kLinksPerClient) state.SkipWithError("a link received nothing");
    if (lost || duplicated) state.SkipWithError("updates were lost or duplicated");
    if (g_worstLate >= 50) state.SkipWithError("the polling timer fell behind");
    dde::ResetDde();
    platform::ResetWindowLayer();
    shell::ResetShell();
    platform::SetConfigDirOverride("");
  }
}

BENCHMARK(BM_DdeLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
