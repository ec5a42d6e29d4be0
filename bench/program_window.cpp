// Cost of the program window's rows: a full window (40 rows) of mixed code read from the
// simulated board over the background interface, formatted through the window's own row
// code, with name lookup on (hooks that name every address) and switched off (as the
// scroll walks run), and the backward scan of one row up.
// Leaves out painting onto the surface and the symbol database's own lookup cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cpu16/asm.h"
#include "cpu16/disasm.h"
#include "cpu16/hooks.h"
#include "platform/clock.h"
#include "platform/portbus.h"
#include "sim/board/board.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "views/program_hooks.h"
#include "views/program_rows.h"

namespace {

bool g_names = true;

int SwitchNames(int on) {
  int previous = g_names ? 1 : 0;
  g_names = on != 0;
  return previous;
}

bool AnyLabel(uint32_t address, std::string& name) {
  if (!g_names) return false;
  char buf[24];
  std::snprintf(buf, sizeof buf, "label_%05X", static_cast<unsigned>(address));
  name = buf;
  return true;
}

bool AnySymbol(uint32_t, uint32_t address, std::string& name) { return AnyLabel(address, name); }

// A board halted in background mode with a screen of mixed code at 0x1000.
void PrepareBoard() {
  platform::ResetClock(true);
  sim::ResetSimulatedBoard();
  sim::EmulatorBoard* board = sim::AttachSimulatedBoard(0x200);
  sim::BoardPowerOn(*board);
  target::ResetPortLink();
  target::SetPortBase(0x200);
  target::ResetRegisterModel();
  target::ResetTargetControl();
  target::ResetTarget(0, 0);
  const char* lines[] = {
      "LDAA $10,X", "LDD #$1234", "STD $0010,Y", "BRA $1040", "JSR $12345", "BRCLR $10,X,$01,$1026",
      "PSHM D,X,CCR", "MAC 1,-1", "MOVB $1000,$2000", "LDAB E,Z", "ADDD #$10", "BNE $1000",
      "LBRA $4000", "COMW $1234", "BCLR $10,X,$80", "CPX #$100", "NOP", "LDX $1234", "JMP $100,Z",
      "STAA $1234",
  };
  uint32_t at = 0x1000;
  for (int round = 0; round < 3; ++round) {
    for (const char* line : lines) {
      std::string hex;
      if (!cpu16::Assemble(at, line, hex)) continue;
      for (uint8_t b : cpu16::AsmHexToBytes(hex)) board->ram[at++] = b;
    }
  }
  views::ResetProgramHooks();
  views::GetProgramHooks().setNameLookup = SwitchNames;
  cpu16::SymbolHooks hooks;
  hooks.findNameForAddress = AnyLabel;
  hooks.findSymbolName = AnySymbol;
  cpu16::SetSymbolHooks(hooks);
  g_names = true;
}

void FinishBoard() {
  cpu16::ResetSymbolHooks();
  views::ResetProgramHooks();
  sim::ResetSimulatedBoard();
  platform::ClearPortDevices();
}

void WindowRows(benchmark::State& state, bool names) {
  PrepareBoard();
  for (auto _ : state) {
    std::string text = views::ProgramRowsText(0x1000, 40, views::kProgramCopyLimit, names);
    benchmark::DoNotOptimize(text);
  }
  state.counters["rows/s"] = benchmark::Counter(40.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  FinishBoard();
}

void BM_ProgramWindowRowsWithNames(benchmark::State& state) { WindowRows(state, true); }
void BM_ProgramWindowRowsNamesOff(benchmark::State& state) { WindowRows(state, false); }

void BM_ProgramWindowScanOneRowUp(benchmark::State& state) {
  PrepareBoard();
  for (auto _ : state) benchmark::DoNotOptimize(views::ScanRowsBackward(0x1040, 1));
  FinishBoard();
}

BENCHMARK(BM_ProgramWindowRowsWithNames);
BENCHMARK(BM_ProgramWindowRowsNamesOff);
BENCHMARK(BM_ProgramWindowScanOneRowUp);

}  // namespace
