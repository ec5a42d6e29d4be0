// The IEEE-695 load: a generated file with 20 000 module variables and 50 000 line numbers
// (plus a small code image) read into the symbol database; the types stay deferred.
// Left out: the load command's dialogs (they cost nothing measurable).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "fuzz/reader_harness.h"
#include "loaders/eee.h"
#include "symbols/modules.h"
#include "tests/loaders_eee/writer.h"

namespace {

using namespace eeewriter;

constexpr uint32_t kSymbols = 20000;
constexpr uint32_t kLines = 50000;

const std::string& Image() {
  static const std::string image = [] {
    Module m;
    m.name = "big";
    m.data = Asp(0, 0x10000) + Ld(std::vector<uint8_t>(256, 0x4C)) + Asg();
    m.debug = Bb(1, "big") + Nn(1, "rec") + Struct(256, 'S', 4, {{4, "a", 0}, {4, "b", 2}}) + Be() + Bb(3, "big");
    for (uint32_t i = 0; i < kSymbols; ++i)
      m.debug += Nn(2, "var" + std::to_string(i)) + Atn(2, 256, 3) + Asn(2, 0x20000 + 4 * i);
    m.debug += Be() + Bb(5, "big.c");
    for (uint32_t i = 0; i < kLines; ++i) m.debug += Line(1 + i % 60000, 0x10000 + 2 * i);
    m.debug += Be();
    return File({m});
  }();
  return image;
}

void BM_LoadIeee695(benchmark::State& state) {
  readerharness::StartBoard();
  const std::string& image = Image();
  for (auto _ : state) {
    std::FILE* f = fmemopen(const_cast<char*>(image.data()), image.size(), "rb");
    loaders::Loaders().keptOpen = f;
    symbols::PrepareLoad();
    loaders::LoadIeee695(f, loaders::kModeAll);
    symbols::FinishLoad();
    state.PauseTiming();
    loaders::ResetLoaders();
    symbols::ResetSymbolDatabase();
    state.ResumeTiming();
  }
  state.counters["symbols"] = kSymbols;
  state.counters["lines"] = kLines;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_LoadIeee695)->Unit(benchmark::kMillisecond);

}  // namespace
