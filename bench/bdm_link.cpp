// BDM data-word writes per second through the whole path: the host's command layer and
// port link, the port bus, and the simulated board's shifter and background-mode target.
// Under both clocks the figure is the code's own cost: the board's shift and bus-cycle
// times run on the bus's own clock, which wall time does not hold back.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/portbus.h"
#include "sim/board/board.h"
#include "target/bdm_commands.h"
#include "target/port_link.h"

namespace {

void WordWrites(benchmark::State& state, bool virtualClock) {
  platform::ResetClock(virtualClock);
  platform::ClearPortDevices();
  static sim::EmulatorBoard board;
  sim::BoardPowerOn(board);
  platform::MapPortDevice(0x200, sim::kBoardPortCount, &board);
  target::ResetPortLink();
  target::SetPortBase(0x200);
  uint32_t address = 0x1000;
  uint16_t value = 0;
  for (auto _ : state) {
    if (target::BdmWriteDataWord(address, value++) != 0) state.SkipWithError("BDM write failed");
    address = (address + 2) & 0xFFFF;
  }
  state.SetItemsProcessed(state.iterations());
  platform::ClearPortDevices();
  platform::ResetClock(true);
}

void BM_BdmWordWriteVirtualClock(benchmark::State& state) { WordWrites(state, true); }
void BM_BdmWordWriteWallClock(benchmark::State& state) { WordWrites(state, false); }

BENCHMARK(BM_BdmWordWriteVirtualClock);
BENCHMARK(BM_BdmWordWriteWallClock);

}  // namespace
