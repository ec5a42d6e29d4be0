// The Intel OMF, COFF, Cosmic and SDSI loads: generated files with 100 000 and 200 000
// symbols (half of them public, external or static variables, half locals of functions with
// 49 locals each), their functions' line numbers and a small code image, read into the
// symbol database. Each run
// checks that every symbol and function arrived, so a reader that stops early cannot look
// fast. The two sizes show whether the load stays linear.
// Left out: the load command's dialogs (they cost nothing measurable).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "fuzz/reader_harness.h"
#include "loaders/coff.h"
#include "loaders/cosmic.h"
#include "loaders/load_state.h"
#include "loaders/omf.h"
#include "loaders/sdsi.h"
#include "symbols/modules.h"
#include "tests/support/coff_writer.h"
#include "tests/support/cosmic_writer.h"
#include "tests/support/omf_writer.h"
#include "tests/support/sdsi_writer.h"

namespace {

// Together with the function itself this makes a group of 50, so the generators get symbols / 2 /
// 50 functions: 1,000 of them for 100,000 symbols, with 49,000 locals.
constexpr uint32_t kLocalsPerFunction = 49;

std::string OmfImage(uint32_t symbols) {
  using namespace omfwriter;
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  // Publics and locals alone add up to the requested count, here 51,000 + 49,000. A procedure that
  // also counted as a symbol would make the check in BM_Load fail.
  const uint32_t publics = symbols - functions * kLocalsPerFunction;
  std::string out = ModuleHeader("big") + Ancestor("big") + Content(kCode, 0x10000, std::vector<uint8_t>(256, 0x4C));
  // The outer loop has no step because the inner one advances i, 40 publics to a record. The last
  // record takes what is left; 51,000 publics make 1,275 records.
  for (uint32_t i = 0; i < publics;) {
    std::vector<Public> batch;
    for (int k = 0; k < 40 && i < publics; ++k, ++i) batch.push_back({0x100000 + 2 * i, "v" + std::to_string(i), TRef(6)});
    out += Publics(kWide, batch);
  }
  for (uint32_t f = 0; f < functions; ++f) {
    // The spacing equals the length given to Procedure, so functions never overlap. 2,000 of them
    // end at 0x5F400, well below the variables at 0x100000.
    const uint32_t start = 0x40000 + 0x40 * f;
    out += Procedure("f" + std::to_string(f), kWide, start, 0x40, 0, 0, 4);
    std::vector<Local> locals;
    for (uint32_t k = 0; k < kLocalsPerFunction; ++k) locals.push_back({kStack, 2 * k, "l" + std::to_string(k), TRef(6)});
    out += Locals(locals) + BlockEnd();
    // Four lines per function, numbered on from the one before: function 2 gets 9 to 12. The
    // 16-bit casts hold for up to 16,383 functions.
    out += Lines(kWide, {{start, static_cast<uint16_t>(4 * f + 1)}, {start + 8, static_cast<uint16_t>(4 * f + 2)},
                         {start + 16, static_cast<uint16_t>(4 * f + 3)}, {start + 24, static_cast<uint16_t>(4 * f + 4)}});
  }
  return out + EndOfFile();
}

std::string CoffImage(uint32_t symbols) {
  using namespace coffwriter;
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  // A function's own external symbol is part of the count here, so the 51,000 globals are 1,000
  // functions and 50,000 variables.
  const uint32_t globals = symbols - functions * kLocalsPerFunction;
  Coff c(kStandard, true);
  Coff::Section text{".text", 0x10000, std::vector<uint8_t>(256, 0x4C), 0x20, {}, 0, false};
  c.Symbol(".file", 0, 0, kFile, Coff::AuxFile("big.c"), -2);
  for (uint32_t i = 0; i < globals - functions; ++i) c.Symbol("_v" + std::to_string(i), 0x100000 + 2 * i, kShort, kExternal);
  for (uint32_t f = 0; f < functions; ++f) {
    const uint32_t start = 0x40000 + 0x40 * f;
    // The returned record index is kept because the function's line entries have to refer back to
    // this symbol.
    const uint32_t record = c.Symbol("_f" + std::to_string(f), start, FunctionOf(kInt), kExternal, c.AuxFunction(0, 0x40));
    c.Symbol(".bf", start, 0, kFunction, c.AuxLine(static_cast<uint16_t>(4 * f + 1)));
    for (uint32_t k = 0; k < kLocalsPerFunction; ++k) c.Symbol("_l" + std::to_string(k), 2 * k, kShort, kAuto);
    c.Symbol(".ef", start + 0x3F, 0, kFunction);
    // In COFF a line entry with number 0 opens a function and holds its symbol index instead of an
    // address. The entries after it count from the .bf line, so 1 to 4 stand for 4f + 1 to 4f + 4.
    text.lines.push_back({record, 0});
    for (uint16_t l = 0; l < 4; ++l) text.lines.push_back({start + 8u * l, static_cast<uint16_t>(l + 1)});
  }
  // The section is copied, so this has to wait until the loop has added all line entries to text.
  c.sections = {text};
  return c.Build();
}

// Cosmic: module statics in the debug section, functions from the line table (each also a
// module symbol) with their locals in function blocks.
std::string CosmicImage(uint32_t symbols) {
  using namespace cosmicwriter;
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  // Each function takes 50 from the count, its module symbol and its 49 locals, which leaves
  // 50,000 statics of 100,000 symbols.
  const uint32_t statics = symbols - functions * (kLocalsPerFunction + 1);
  Debug d(false);
  std::vector<Debug::Sym> moduleSymbols;
  for (uint32_t i = 0; i < statics; ++i) moduleSymbols.push_back({"v" + std::to_string(i), 8, 0x100000 + 2 * i, 16});
  std::vector<Debug::Function> blocks;
  for (uint32_t f = 0; f < functions; ++f) {
    Debug::Function fn{"f" + std::to_string(f), {}};
    for (uint32_t k = 0; k < kLocalsPerFunction; ++k) fn.symbols.push_back({"l" + std::to_string(k), 3, 2 * k, 16});
    blocks.push_back(std::move(fn));
  }
  // Must come before the sections are set up, which copy the debug bytes, and before the first
  // line entry, which carries the returned module number.
  const uint32_t module = d.Module("big.c", moduleSymbols, blocks);
  File file;
  file.sections = {Section{".text", 0x10000, 0x10000, std::vector<uint8_t>(256, 0x4C)}, Section{"debug", 0, 0, d.b.data}};
  file.lines.push_back({static_cast<uint16_t>(module), 64, 0, "big.c"});
  for (uint32_t f = 0; f < functions; ++f) {
    const std::string name = "big.c~f" + std::to_string(f);
    // Addresses in the line table are 16 bits wide. With 2,000 functions the highest, start +
    // 0x20, is 0xFA00; from 2,048 functions on it would wrap to 0.
    const uint16_t start = static_cast<uint16_t>(0x20 * f);
    file.lines.push_back({start, 32, 1, name + ":" + std::to_string(4 * f + 1)});
    file.lines.push_back({static_cast<uint16_t>(start + 8), 8, 1, name + ":" + std::to_string(4 * f + 2)});
    file.lines.push_back({static_cast<uint16_t>(start + 0x20), 16, 1, name + ":" + std::to_string(4 * f + 3)});
  }
  return file.Build();
}

// SDSI: one module with its statics, then functions with their locals and lines.
std::string SdsiImage(uint32_t symbols) {
  using namespace sdsiwriter;
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  // The split is the one of the OMF image: functions come on top of the count.
  const uint32_t statics = symbols - functions * kLocalsPerFunction;
  Sdsi s(0x0200, true);
  s.sections = {0x10000};
  s.data = {{0, std::vector<uint8_t>(256, 0x4C)}};
  s.Add({'p', 0, 0, 0, 0, "big.c"});
  for (uint32_t i = 0; i < statics; ++i) s.Add({2, 0, 0, kShort, 0x100000 + 2 * i, "v" + std::to_string(i)});
  for (uint32_t f = 0; f < functions; ++f) {
    const uint32_t start = 0x40000 + 0x40 * f;
    // Each function uses two line numbers, this one and the next at start + 8, so function 3 gets
    // 7 and 8.
    s.Add({16, 0, static_cast<uint16_t>(2 * f + 1), kInt, start, "f" + std::to_string(f)});
    s.Add({0, 0, 0, 0, 0, "", false});
    for (uint32_t k = 0; k < kLocalsPerFunction; ++k)
      s.Add({0x60, 0, 0, kShort, 2 * k, "l" + std::to_string(k)});
    s.Add({18, 0, static_cast<uint16_t>(2 * f + 2), 0, start + 8, "", false});
    s.Add({19, 0, 0, 0, start + 0x10, "", false});
    s.Add({17, 0, 0, 0, start + 0x3C, "", false});
  }
  return s.Build();
}

enum class Kind { Omf, Coff, Cosmic, Sdsi };

// The file image is generated once before the loop, so the timed part is opening the memory
// stream, reading it and finishing the load. The kind is a template argument, which gives each
// format its own benchmark from one body.
template <Kind kKind>
void BM_Load(benchmark::State& state) {
  readerharness::StartBoard();
  const uint32_t symbols = static_cast<uint32_t>(state.range(0));
  const std::string image = kKind == Kind::Coff     ? CoffImage(symbols)
                            : kKind == Kind::Omf    ? OmfImage(symbols)
                            : kKind == Kind::Cosmic ? CosmicImage(symbols)
                                                    : SdsiImage(symbols);
  const uint32_t functions = symbols / 2 / (kLocalsPerFunction + 1);
  for (auto _ : state) {
    std::FILE* f = fmemopen(const_cast<char*>(image.data()), image.size(), "rb");
    symbols::PrepareLoad();
    int result = 0;
    switch (kKind) {
      case Kind::Omf: result = loaders::LoadOmf(f); break;
      case Kind::Coff: result = loaders::LoadCoff(f, loaders::kModeAll); break;
      case Kind::Cosmic: result = loaders::loadCosmic(f, loaders::kModeAll); break;
      case Kind::Sdsi: result = loaders::loadSdsi(f, loaders::kModeAll); break;
    }
    symbols::FinishLoad();
    std::fclose(f);
    state.PauseTiming();
    // Compared with the timer stopped. Both counts must match exactly, so symbols created twice
    // fail the run just as missing ones do.
    if (result != 0 || symbols::GetSymbolCount() != symbols || symbols::GetFunctionCount() != functions) {
      state.SkipWithError("the load did not create every symbol and function");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
    // The expected counts are those of a single load, so symbols left from this pass would fail
    // the next one.
    symbols::ResetSymbolDatabase();
    platform::headless::TakeLog();
    state.ResumeTiming();
  }
  state.counters["symbols"] = symbols;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

// Doubling the argument should about double the time if the reader is linear.
BENCHMARK(BM_Load<Kind::Omf>)->Name("BM_LoadOmf")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<Kind::Coff>)->Name("BM_LoadCoff")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<Kind::Cosmic>)->Name("BM_LoadCosmic")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<Kind::Sdsi>)->Name("BM_LoadSdsi")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
