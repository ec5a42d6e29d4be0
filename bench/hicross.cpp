// The HI-CROSS load through the plug-in's readers and the program's DO_X table: a
// generated program of N x 50 units, each with 20 procedures of 48 locals and 100 source
// references (one line each), 40 globals and a 2020-line source, so N = 1 is 50 000 symbols
// and 100 000 line references. The files are written once into a temporary directory;
// each iteration loads them into an empty symbol database and checks the counts.
// Left out: the load command's dialogs and the dynamic loading of VETRA.so (constant costs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz/reader_harness.h"
#include "loaders/plugin_host.h"
#include "plugin/vetra_internal.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "tests/support/hicross_writer.h"

namespace {

constexpr int kUnitsPerStep = 50;
constexpr int kProcedures = 20, kLocals = 48, kReferences = 100, kGlobals = 40;

// Set by the first call of Program, which therefore has to come before any load: BenchDoX hands
// this directory to the readers.
std::string g_dir;

// The DO_X for the full load. It answers the path query itself, so the readers look in the
// temporary directory, and passes every other operation on to the program's real table. a1 carries
// the address of the caller's buffer, which must hold kVetraBufferSize bytes.
int32_t BenchDoX(int32_t op, intptr_t a1, intptr_t a2, intptr_t a3) {
  if (op == vetra::kGetPaths) {
    std::snprintf(reinterpret_cast<char*>(a1), vetra::kVetraBufferSize, "%s/", g_dir.c_str());
    return 1;
  }
  return loaders::HandleDoX(op, a1, a2, a3);
}

// Builds the program for a step on first use and keeps it, so both benchmarks share one copy and
// the callers' references stay valid. The step indexes programs, so an Arg above 2 needs a larger
// array.
const std::vector<uint8_t>& Program(int step) {
  static std::vector<uint8_t> programs[3];
  if (!programs[step].empty()) return programs[step];
  if (g_dir.empty()) {
    char pattern[] = "/tmp/bench-hicross-XXXXXX";
    g_dir = mkdtemp(pattern) ? pattern : "/tmp";
  }
  const std::string source = hicross::CSource(kProcedures * (kReferences + 1));
  // The dummy entry at index 0 lets positions[l] be the position of line l, counted from 1.
  std::vector<int32_t> positions(1, 0);  // by line
  for (int l = 1; l <= kProcedures * (kReferences + 1) + 1; ++l) {
    positions.push_back(static_cast<int32_t>(hicross::PositionOfLine(source, l)));
  }
  hicross::Program p;
  p.code.push_back({0x10000, std::vector<uint8_t>(1024, 0x27)});
  for (int u = 0; u < kUnitsPerStep * step; ++u) {
    hicross::Unit unit;
    unit.name = "u" + std::to_string(u) + ".o";
    unit.source = "u" + std::to_string(u) + ".c";
    // Units lie 0x1000 apart; their 20 procedures of 202 bytes take 4040 (0xFC8), so the code
    // ranges of two units do not overlap.
    uint32_t address = 0x20000 + static_cast<uint32_t>(u) * 0x1000;
    int line = 1;
    for (int f = 0; f < kProcedures; ++f) {
      hicross::Procedure pr;
      pr.name = "f" + std::to_string(f);
      pr.address = address;
      pr.codeSize = 2 * (kReferences + 1);
      pr.firstPosition = static_cast<uint32_t>(positions[static_cast<size_t>(line)]);
      for (int r = 0; r < kReferences; ++r) {
        const size_t here = static_cast<size_t>(line + r);
        pr.references.emplace_back(positions[here + 1] - positions[here], 2);
      }
      for (int l = 0; l < kLocals; ++l) pr.locals.push_back({"l" + std::to_string(l), 'L', -2 * l, 2, "i"});
      unit.procedures.push_back(pr);
      address += static_cast<uint32_t>(pr.codeSize);
      line += kReferences + 1;
    }
    for (int g = 0; g < kGlobals; ++g) {
      unit.globals.push_back({"g" + std::to_string(g), 0x80000 + static_cast<uint32_t>(u * kGlobals + g) * 2, "i", 2});
    }
    hicross::WriteFile(g_dir + "/" + unit.source, source);
    p.units.push_back(unit);
  }
  hicross::WriteProgram(g_dir, p);
  programs[step] = hicross::AbsoluteFile(p);
  return programs[step];
}

int CountLine(uint16_t, uint32_t, void* context) {
  ++*static_cast<uint32_t*>(context);
  return 1;
}

void BM_LoadHiCross(benchmark::State& state) {
  readerharness::StartBoard();
  const int step = static_cast<int>(state.range(0));
  const std::vector<uint8_t>& image = Program(step);
  const uint32_t units = kUnitsPerStep * static_cast<uint32_t>(step);
  // Procedures are not counted as symbols: for step 1 this is 50 * (20 * 48 + 40) = 50000.
  const uint32_t wantSymbols = units * (kProcedures * kLocals + kGlobals);
  // Each procedure's first position gives a line besides its 100 references, so step 1 expects
  // 101000 lines, while the line_refs counter shows 100000.
  const uint32_t wantLines = units * kProcedures * (kReferences + 1);
  for (auto _ : state) {
    symbols::PrepareLoad();
    const int32_t ok = vetra::LoadFromMemory(BenchDoX, image.data(), image.size(), 0, 3);
    symbols::FinishLoad();
    // Counting and clearing stay out of the measured time. The database must be emptied here, or
    // the next load would add to the old symbols and fail the check.
    state.PauseTiming();
    uint32_t lines = 0;
    for (symbols::ElementHandle m = symbols::GetFirstModule(); m; m = symbols::NextElement(m)) {
      symbols::ForEachLine(m, CountLine, &lines);
    }
    if (ok != 1 || symbols::GetSymbolCount() != wantSymbols || lines != wantLines) {
      state.SkipWithError("the load did not create what the program holds");
    }
    symbols::ResetSymbolDatabase();
    platform::headless::TakeLog();
    state.ResumeTiming();
  }
  state.counters["symbols"] = wantSymbols;
  state.counters["line_refs"] = units * kProcedures * kReferences;
}
BENCHMARK(BM_LoadHiCross)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plug-in's own share: the same files read with a DO_X that only counts, so the
// symbol database's costs drop out.
struct Counts {
  // Global because a DO_X gets no context argument. next is one handle sequence shared by symbols,
  // modules, functions and types.
  uint32_t symbols = 0, lines = 0, next = 0;
} g_counts;

// Stores nothing, but gives each created object a distinct handle counting from 1. The path query
// still needs its real answer, since the readers open the files there.
int32_t CountingDoX(int32_t op, intptr_t a1, intptr_t a2, intptr_t a3) {
  switch (op) {
    case vetra::kGetPaths: return BenchDoX(op, a1, a2, a3);
    case vetra::kCreateSymbol: ++g_counts.symbols; return static_cast<int32_t>(++g_counts.next);
    case vetra::kLineInstall: ++g_counts.lines; return 1;
    case vetra::kCreateModule: case vetra::kCreateFunction: case vetra::kCreateType:
      return static_cast<int32_t>(++g_counts.next);
    // This relies on the numeric order of the operations: one numbered between these two is
    // answered with 0, any other left over with 1.
    default: return op >= vetra::kSetTypeType && op <= vetra::kSetTypeExtVal ? 0 : 1;
  }
}

void BM_ReadHiCross(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  const std::vector<uint8_t>& image = Program(step);
  const uint32_t units = kUnitsPerStep * static_cast<uint32_t>(step);
  for (auto _ : state) {
    // Starting from zero in each iteration makes the totals below those of a single read.
    g_counts = Counts{};
    const int32_t ok = vetra::LoadFromMemory(CountingDoX, image.data(), image.size(), 2, 3);
    if (ok != 1 || g_counts.symbols != units * (kProcedures * kLocals + kGlobals) ||
        g_counts.lines != units * kProcedures * (kReferences + 1)) {
      state.SkipWithError("the readers did not report what the program holds");
    }
  }
  state.counters["symbols"] = units * (kProcedures * kLocals + kGlobals);
}
BENCHMARK(BM_ReadHiCross)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
