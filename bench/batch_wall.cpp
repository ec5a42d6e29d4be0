// The program as a user runs it, timed on the wall clock: a batch start-up that does
// nothing (`korb16 -x quit`), a batch load of a 512 KB S-record image with its report
// checked, objcopy converting the same file for comparison, and the processor time the
// GUI (offscreen) uses while the simulated target runs. Each run is a fresh process.
// Left out: anything measured inside one process (bench_load, bench_bdm_link do that).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/srecord_image.h"

extern char** environ;

namespace {

using benchimage::kImageBytes;

std::string Program() { return std::string(KORB16_BINARY_DIR) + "/korb16"; }

std::string WorkDir() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/korb16-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern.c_str() : "/tmp");
  }();
  return dir;
}

// The 512 KB image as S2 records of 16 bytes from 0x10000, written once.
const std::string& ImageFile() {
  static const std::string path = [] {
    std::string file = WorkDir() + "/IMAGE.S19";
    std::ofstream(file, std::ios::binary) << benchimage::SRecordImage();
    return file;
  }();
  return path;
}

struct RunResult {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  std::string out;
};

// Runs argv with stdout to a file (read back afterwards) and optional extra environment.
RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  RunResult r;
  const std::string outFile = WorkDir() + "/out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  for (const std::string& e : env) envText.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return r;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  r.out = text.str();
  return r;
}

void BM_BatchQuit(benchmark::State& state) {
  for (auto _ : state) {
    const RunResult r = Run({Program(), "-x", "quit"});
    if (r.status != 0) state.SkipWithError("korb16 -x quit failed");
    state.SetIterationTime(r.wallSeconds);
  }
}

void BM_BatchLoad512K(benchmark::State& state) {
  const std::string image = ImageFile();
  double wall = 0;
  for (auto _ : state) {
    const RunResult r = Run({Program(), "-x", "load " + image + "; quit"});
    state.SetIterationTime(r.wallSeconds);
    wall += r.wallSeconds;
    if (r.status != 0 || r.out.find("Bytes loaded: 524288") == std::string::npos ||
        r.out.find("Address range: 10000 - 8FFFF.") == std::string::npos) {
      state.SkipWithError("the load did not report 524288 bytes at 10000 - 8FFFF");
      break;
    }
  }
  // Image bytes per second of wall time (the counter's own rates divide by this process's
  // processor time, which is nearly nothing here).
  if (wall > 0) state.counters["image MB/s"] = static_cast<double>(kImageBytes) * state.iterations() / wall / 1e6;
}

void BM_Objcopy512K(benchmark::State& state) {
  const std::string image = ImageFile();
  const std::string bin = WorkDir() + "/image.bin";
  double wall = 0;
  if (access("/usr/bin/objcopy", X_OK) != 0) {
    state.SkipWithError("no /usr/bin/objcopy");
    return;
  }
  for (auto _ : state) {
    const RunResult r = Run({"/usr/bin/objcopy", "-I", "srec", "-O", "binary", image, bin});
    state.SetIterationTime(r.wallSeconds);
    wall += r.wallSeconds;
    struct stat st{};
    if (r.status != 0 || stat(bin.c_str(), &st) != 0 || st.st_size != kImageBytes) {
      state.SkipWithError("objcopy did not write the 512 KB image");
      break;
    }
  }
  if (wall > 0) state.counters["image MB/s"] = static_cast<double>(kImageBytes) * state.iterations() / wall / 1e6;
}

// The GUI, offscreen, with a target looping on the simulated board for three seconds:
// processor time over wall time. The console's wait polls every 50 ms, more often than the
// idle GUI's 250 ms timer, so this is an upper bound for the idle GUI.
void BM_GuiRunningTargetCpu(benchmark::State& state) {
  const std::string commands =
      "write 400 37 B5 00 01 FC 01 B0 F8; setreg PC 400; go; wait 3000; break; regs; quit";
  double share = 0;
  for (auto _ : state) {
    const RunResult r = Run({Program(), "--gui", "-x", commands}, {"QT_QPA_PLATFORM=offscreen"});
    state.SetIterationTime(r.wallSeconds);
    if (r.status != 0 || r.out.find("RUNNING") == std::string::npos || r.out.find("READY PC=00404") == std::string::npos) {
      state.SkipWithError("the target did not run and stop in its loop");
      break;
    }
    share = r.cpuSeconds / r.wallSeconds;
  }
  state.counters["cpu share"] = share;
}

BENCHMARK(BM_BatchQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BatchLoad512K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Objcopy512K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GuiRunningTargetCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
