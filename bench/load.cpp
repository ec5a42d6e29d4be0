// The S-record load: a 512 KB S-record image (S2 records of 16 bytes) loaded through the
// load writer into the simulated board (BDM word writes, read-back every 256 bytes), and
// the same file parsed alone without writing, so the share of the target link is visible.
// Left out: the load command's dialogs and report (they cost nothing measurable).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/srecord_image.h"
#include "fuzz/reader_harness.h"
#include "loaders/srecords.h"

namespace {

using benchimage::kImageBytes;

const std::string& Image() {
  static const std::string image = benchimage::SRecordImage();
  return image;
}

void Load(benchmark::State& state, int write) {
  readerharness::StartBoard();
  const std::string& image = Image();
  for (auto _ : state) {
    std::FILE* f = fmemopen(const_cast<char*>(image.data()), image.size(), "rb");
    loaders::ResetStatistics();
    benchmark::DoNotOptimize(loaders::ReadSRecords(f, write));
    std::fclose(f);
  }
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(kImageBytes) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["file bytes"] = static_cast<double>(image.size());
}

void BM_LoadSRecordsIntoBoard(benchmark::State& state) { Load(state, 1); }
void BM_ParseSRecordsOnly(benchmark::State& state) { Load(state, 0); }

BENCHMARK(BM_LoadSRecordsIntoBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSRecordsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
