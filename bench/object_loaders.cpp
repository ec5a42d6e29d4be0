// The Intel OMF and COFF loads: generated files with 100 000 and 200 000 symbols (half of
// them public or external variables, half locals of functions with 49 locals each), their
// functions' line numbers and a small code image, read into the symbol database. Each run
// checks that every symbol and function arrived, so a reader that stops early cannot look
// fast. The two sizes show whether the load stays linear.
// Left out: the load command's dialogs (they cost nothing measurable).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "fuzz/reader_harness.h"
#include "loaders/coff.h"
#include "loaders/omf.h"
#include "symbols/modules.h"
#include "tests/support/coff_writer.h"
#include "tests/support/omf_writer.h"

namespace {

constexpr uint32_t kLocalsPerFunction = 49;

std::string OmfImage(uint32_t symbols) {
  using namespace omfwriter;
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  const uint32_t publics = symbols - functions * kLocalsPerFunction;
  std::string out = ModuleHeader("big") + Ancestor("big") + Content(kCode, 0x10000, std::vector<uint8_t>(256, 0x4C));
  for (uint32_t i = 0; i < publics;) {
    std::vector<Public> batch;
    for (int k = 0; k < 40 && i < publics; ++k, ++i) batch.push_back({0x100000 + 2 * i, "v" + std::to_string(i), TRef(6)});
    out += Publics(kWide, batch);
  }
  for (uint32_t f = 0; f < functions; ++f) {
    const uint32_t start = 0x40000 + 0x40 * f;
    out += Procedure("f" + std::to_string(f), kWide, start, 0x40, 0, 0, 4);
    std::vector<Local> locals;
    for (uint32_t k = 0; k < kLocalsPerFunction; ++k) locals.push_back({kStack, 2 * k, "l" + std::to_string(k), TRef(6)});
    out += Locals(locals) + BlockEnd();
    out += Lines(kWide, {{start, static_cast<uint16_t>(4 * f + 1)}, {start + 8, static_cast<uint16_t>(4 * f + 2)},
                         {start + 16, static_cast<uint16_t>(4 * f + 3)}, {start + 24, static_cast<uint16_t>(4 * f + 4)}});
  }
  return out + EndOfFile();
}

std::string CoffImage(uint32_t symbols) {
  using namespace coffwriter;
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  const uint32_t globals = symbols - functions * kLocalsPerFunction;
  Coff c(kStandard, true);
  Coff::Section text{".text", 0x10000, std::vector<uint8_t>(256, 0x4C), 0x20, {}, 0, false};
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("big.c"), -2);
  for (uint32_t i = 0; i < globals - functions; ++i) c.Symbol("_v" + std::to_string(i), 0x100000 + 2 * i, kShort, kExternal);
  for (uint32_t f = 0; f < functions; ++f) {
    const uint32_t start = 0x40000 + 0x40 * f;
    const uint32_t record = c.Symbol("_f" + std::to_string(f), start, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x40));
    c.Symbol(".bf", start, 0, kFunction, c.AuxLine(static_cast<uint16_t>(4 * f + 1)));
    for (uint32_t k = 0; k < kLocalsPerFunction; ++k) c.Symbol("_l" + std::to_string(k), 2 * k, kShort, kAuto);
    c.Symbol(".ef", start + 0x3F, 0, kFunction);
    text.lines.push_back({record, 0});
    for (uint16_t l = 0; l < 4; ++l) text.lines.push_back({start + 8u * l, static_cast<uint16_t>(l + 1)});
  }
  c.sections = {text};
  return c.Build();
}

template <bool kCoff>
void BM_Load(benchmark::State& state) {
  readerharness::StartBoard();
  const uint32_t symbols = static_cast<uint32_t>(state.range(0));
  const std::string image = kCoff ? CoffImage(symbols) : OmfImage(symbols);
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  for (auto _ : state) {
    std::FILE* f = fmemopen(const_cast<char*>(image.data()), image.size(), "rb");
    symbols::PrepareLoad();
    const int result = kCoff ? loaders::LoadCoff(f, loaders::kModeAll) : loaders::LoadOmf(f);
    symbols::FinishLoad();
    std::fclose(f);
    state.PauseTiming();
    if (result != 0 || symbols::GetSymbolCount() != symbols || symbols::GetFunctionCount() != functions) {
      state.SkipWithError("the load did not create every symbol and function");
      break;
    }
    symbols::ResetSymbolDatabase();
    platform::headless::TakeLog();
    state.ResumeTiming();
  }
  state.counters["symbols"] = symbols;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

BENCHMARK(BM_Load<false>)->Name("BM_LoadOmf")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<true>)->Name("BM_LoadCoff")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
