// The program's one simulated emulator board and its mapping on the port bus. Start-up and
// the console attach it at the configured emulator port; tests may build boards of their
// own instead and map them themselves.
#include <memory>

#include "sim/board/board.h"
#include "sim/board/board_internal.h"
#include "sim/trace/trace_board.h"

namespace sim {
namespace {

struct SimulatedBoardInstance {
  std::unique_ptr<EmulatorBoard> board;
  bool attached = false;
  uint16_t base = 0;
};
SimulatedBoardInstance g_instance;

}  // namespace

EmulatorBoard& SimulatedBoard() {
  if (!g_instance.board) {
    g_instance.board = std::make_unique<EmulatorBoard>();
    BoardPowerOn(*g_instance.board);
  }
  return *g_instance.board;
}

EmulatorBoard* AttachSimulatedBoard(uint16_t base) {
  EmulatorBoard& board = SimulatedBoard();
  if (!g_instance.attached || g_instance.base != base) {
    platform::MapPortDevice(base, kBoardPortCount, &board);
    g_instance.attached = true;
    g_instance.base = base;
  }
  return &board;
}

void DetachSimulatedBoard() {
  if (g_instance.board) platform::UnmapPortDevice(g_instance.board.get());
  g_instance.attached = false;
}

void SetSimulatedChip(ChipKind chip) {
  EmulatorBoard& board = SimulatedBoard();
  if (board.config.chip == chip) return;
  board.config.chip = chip;
  board_detail::FlashPowerOn(board);
  board_detail::ResetModules(board);
  board_detail::AttachCpuBus(board);  // a new pod: its CPU starts halted in background mode
  board.cpu.backgroundEnabled = !(board.control & 0x40);
  CpuEnterBackground(board.cpu);
}

bool SimulatedBoardAttached() { return g_instance.attached; }

void ResetSimulatedBoard() {
  ResetSimulatedTraceBoard();  // its probe is clipped onto this board's CPU
  DetachSimulatedBoard();
  g_instance = SimulatedBoardInstance{};
}

}  // namespace sim
