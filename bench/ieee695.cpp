// The IEEE-695 load: generated programs of 10 modules with module variables (ATN 8 with their
// ASN), line numbers (ATN 7 through one NN per module), a structure type and a small code
// image, read through the reader into the symbol database; the types stay deferred. The full
// size is 100 000 variables and 250 000 line records; the same program at a quarter, a half
// and twice that size shows how the time grows. Each run checks what it loaded.
// Left out: the load command's dialogs (they cost nothing measurable).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "fuzz/reader_harness.h"
#include "loaders/eee.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "tests/loaders_eee/writer.h"

namespace {

using namespace eeewriter;

constexpr uint32_t kModules = 10;
constexpr uint32_t kFullSymbols = 100000;
constexpr uint32_t kFullLines = 250000;

// scale4 = 4 is the full size (1 a quarter, 2 a half, 8 twice).
const std::string& Image(int scale4) {
  static std::map<int, std::string> images;
  auto it = images.find(scale4);
  if (it != images.end()) return it->second;
  const uint32_t symbols = kFullSymbols / 4 * static_cast<uint32_t>(scale4) / kModules;
  const uint32_t lines = kFullLines / 4 * static_cast<uint32_t>(scale4) / kModules;
  std::vector<Module> modules;
  for (uint32_t k = 0; k < kModules; ++k) {
    Module m;
    const std::string name = "m" + std::to_string(k);
    m.name = name;
    if (k == 0) m.data = Code(0x10000, std::vector<uint8_t>(256, 0x4C)) + Asg();
    m.debug = Bb1(name) + NamedTy(256, 0x20, "rec", 'S', Members(4, {{"a", kShort, 0}, {"b", kShort, 2}})) + Be() +
              Bb3(name);
    const uint32_t dataBase = 0x20000u + k * symbols * 4;
    for (uint32_t i = 0; i < symbols; ++i)
      m.debug += Global(0x21, name + "_v" + std::to_string(i), 256, dataBase + 4 * i);
    m.debug += Be() + Bb5(name + ".c") + Nn(0x22, "");
    const uint32_t codeBase = 0x40000u + k * lines * 2;
    for (uint32_t i = 0; i < lines; ++i) m.debug += Line(0x22, 1 + i % 60000, codeBase + 2 * i);
    m.debug += Be();
    modules.push_back(std::move(m));
  }
  return images.emplace(scale4, File(modules)).first->second;
}

void BM_LoadIeee695(benchmark::State& state) {
  readerharness::StartBoard();
  const int scale4 = static_cast<int>(state.range(0));
  const std::string& image = Image(scale4);
  const uint32_t symbols = kFullSymbols / 4 * static_cast<uint32_t>(scale4);
  const uint32_t lines = kFullLines / 4 * static_cast<uint32_t>(scale4);
  for (auto _ : state) {
    std::FILE* f = fmemopen(const_cast<char*>(image.data()), image.size(), "rb");
    loaders::Loaders().keptOpen = f;
    symbols::PrepareLoad();
    const int result = loaders::LoadIeee695(f, loaders::kModeAll);
    symbols::FinishLoad();
    state.PauseTiming();
    // The load did the work: every variable and line is there and can be found.
    uint32_t value = 0;
    const std::string last = "m9_v" + std::to_string(symbols / kModules - 1);
    if (result != 0 || symbols::LineTables().totalLines != lines ||
        !symbols::FindSymbolValue(0xFFFFF, last.c_str(), &value) ||
        value != 0x20000u + 9 * (symbols / kModules) * 4 + 4 * (symbols / kModules - 1))
      state.SkipWithError("the load did not produce the generated program");
    loaders::ResetLoaders();
    symbols::ResetSymbolDatabase();
    state.ResumeTiming();
  }
  state.counters["symbols"] = symbols;
  state.counters["lines"] = lines;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_LoadIeee695)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
