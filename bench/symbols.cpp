// Cost of the symbol database at the size of a large program: creating 100 000 module
// symbols in 100 modules and finishing the load (the tree rebuild), the disassembler's
// label look-up with and without a name (the second answered by the no-name cache), the
// name search (through the name index; each answer is checked), and the line look-up over
// 200 000 line entries.
// Leaves out loading files (the loaders' benchmarks) and the dialogs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/layer.h"
#include "symbols/element_store.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/lookup.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "symbols/symbols.h"

namespace {

constexpr int kModules = 100;
constexpr int kSymbolsPerModule = 1000;
constexpr int kLinesPerModule = 2000;

uint32_t SymbolValue(int module, int index) { return static_cast<uint32_t>((module * kSymbolsPerModule + index) * 4); }

void BuildSymbols() {
  platform::ResetWindowLayer();
  symbols::ResetElementStore();
  symbols::ResetSymbolDatabase();
  char name[32];
  for (int m = 0; m < kModules; ++m) {
    std::snprintf(name, sizeof name, "mod%03d", m);
    const symbols::ElementHandle module = symbols::CreateModule(name);
    // Symbols arrive in no particular order (a hash order in most object files).
    for (int j = 0; j < kSymbolsPerModule; ++j) {
      const int k = (j * 397) % kSymbolsPerModule;
      std::snprintf(name, sizeof name, "sym_%03d_%04d", m, k);
      const symbols::ElementHandle s = symbols::CreateSymbol(module, name, symbols::kKindGlobal);
      symbols::SetSymbolValue(s, SymbolValue(m, k));
      symbols::SetSymbolClass(s, symbols::kClassStatic);
    }
  }
  symbols::FinishLoad();
}

void BM_CreateSymbolsAndFinishLoad(benchmark::State& state) {
  for (auto _ : state) {
    BuildSymbols();
    benchmark::DoNotOptimize(symbols::GetSymbolCount());
  }
  state.SetItemsProcessed(state.iterations() * kModules * kSymbolsPerModule);
}
BENCHMARK(BM_CreateSymbolsAndFinishLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindNameForAddressHit(benchmark::State& state) {
  BuildSymbols();
  char name[80];
  uint32_t i = 0;
  for (auto _ : state) {
    i = (i + 7919) % (kModules * kSymbolsPerModule);
    benchmark::DoNotOptimize(symbols::FindNameForAddress(i * 4, name));
  }
}
BENCHMARK(BM_FindNameForAddressHit);

void BM_FindNameForAddressCachedMiss(benchmark::State& state) {
  BuildSymbols();
  char name[80];
  uint32_t i = 0;
  for (auto _ : state) {
    i = (i + 1) % 50;  // 50 unnamed addresses: all in the cache after the first round
    benchmark::DoNotOptimize(symbols::FindNameForAddress(i * 4 + 2, name));
  }
}
BENCHMARK(BM_FindNameForAddressCachedMiss);

void BM_FindNameForAddressUncachedMiss(benchmark::State& state) {
  BuildSymbols();
  char name[80];
  uint32_t i = 0;
  for (auto _ : state) {
    i = (i + 1) % 1000;  // more unnamed addresses than the cache holds
    benchmark::DoNotOptimize(symbols::FindNameForAddress(i * 4 + 2, name));
  }
}
BENCHMARK(BM_FindNameForAddressUncachedMiss);

void BM_FindSymbolValue(benchmark::State& state) {
  BuildSymbols();
  char name[32];
  int i = 0;
  uint32_t value = 0;
  for (auto _ : state) {
    i = (i + 7919) % (kModules * kSymbolsPerModule);
    std::snprintf(name, sizeof name, "sym_%03d_%04d", i / kSymbolsPerModule, i % kSymbolsPerModule);
    if (!symbols::FindSymbolValue(0xFFFFF, name, &value) ||
        value != SymbolValue(i / kSymbolsPerModule, i % kSymbolsPerModule)) {
      state.SkipWithError("FindSymbolValue gave a wrong answer");
      break;
    }
  }
}
BENCHMARK(BM_FindSymbolValue)->Unit(benchmark::kMicrosecond);

void BM_FindLineForAddress(benchmark::State& state) {
  platform::ResetWindowLayer();
  symbols::ResetElementStore();
  symbols::ResetSymbolDatabase();
  char name[32];
  for (int m = 0; m < kModules; ++m) {
    std::snprintf(name, sizeof name, "mod%03d", m);
    const symbols::ElementHandle module = symbols::CreateModule(name);
    for (int j = 0; j < kLinesPerModule; ++j) {
      symbols::LineInstall(module, static_cast<uint16_t>(j + 1), static_cast<uint32_t>((m * kLinesPerModule + j) * 4));
    }
  }
  uint32_t i = 0;
  const uint32_t total = kModules * kLinesPerModule;
  for (auto _ : state) {
    i = (i + 7919) % total;
    benchmark::DoNotOptimize(symbols::FindLineForAddress(i * 4 + 2, 1, 1, nullptr));  // nearest, never cached
  }
}
BENCHMARK(BM_FindLineForAddress)->Unit(benchmark::kMicrosecond);

}  // namespace
