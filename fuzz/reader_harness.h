// Shared by the fuzz targets and the deterministic mutation test: a simulated board on the
// virtual clock, halted in background mode, and one entry per reader that runs the reader
// over an in-memory file and then empties what it created, so that runs do not pile up.
// Left out: any check of the results (the point is that every input ends cleanly).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "loaders/load_state.h"
#include "loaders/loadobj.h"
#include "loaders/side_symbols.h"
#include "loaders/srecords.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "shell/messages.h"
#include "sim/board/board.h"
#include "symbols/modules.h"
#include "symbols/records.h"
#include "target/hardware_config.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "target/target_messages.h"

namespace readerharness {

enum class Reader { SRecords, PeMap, Avocet, HexRecords, Dispatch, kCount };

inline sim::EmulatorBoard* StartBoard() {
  platform::ResetWindowLayer();
  platform::headless::ResetHeadless();
  platform::ResetClock(true);
  shell::ResetMessages();
  sim::ResetSimulatedBoard();
  sim::EmulatorBoard* board = sim::AttachSimulatedBoard(0x200);
  sim::BoardPowerOn(*board, sim::BoardConfig{});
  target::ResetPortLink();
  target::SetPortBase(0x200);
  target::ResetHardwareConfig();
  target::ResetRegisterModel();
  target::ResetTargetControl();
  target::ResetTargetMessages();
  shell::InstallTargetMessageHooks();
  run::ResetRunControl();
  run::ResetBreakpoints();
  run::ResetChip(0, 0);
  loaders::ResetLoaders();
  symbols::ResetSymbolDatabase();
  platform::headless::TakeLog();
  return board;
}

// The input as a read-only file; an empty input becomes an empty temporary file, because
// fmemopen refuses a zero-length buffer.
inline std::FILE* OpenInput(const uint8_t* data, size_t size) {
  return size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
}

// Empties what one run left behind, so that the next input starts from the same state.
inline void EndRun() {
  symbols::ResetSymbolDatabase();
  shell::ResetMessages();
  platform::headless::TakeLog();
}

// Runs one reader over data. The file name decides the module of the side symbols.
inline void RunReader(Reader reader, const uint8_t* data, size_t size) {
  std::FILE* file = OpenInput(data, size);
  if (!file) return;
  loaders::ResetStatistics();
  loaders::Loaders().fileName = "fuzz.s19";
  switch (reader) {
    case Reader::SRecords: loaders::ReadSRecords(file, 1); break;
    case Reader::PeMap: loaders::ReadPeMap(file); break;
    case Reader::Avocet: loaders::ReadAvocetSymbols(file); break;
    case Reader::HexRecords: loaders::ReadHexRecordFile(file, static_cast<int>(size % 3), nullptr); break;
    case Reader::Dispatch: file = loaders::DispatchLoad(0, file, static_cast<int>(size % 3), 0); break;
    case Reader::kCount: break;
  }
  if (file) std::fclose(file);
  EndRun();
}

// Runs one object-file reader over data inside a symbol load, then `after` over what it
// loaded. With keepOpen the loaders hold the file (readers that complete types lazily read
// it again from `after`), and resetting the loaders closes it; otherwise it is closed first.
template <class Load, class After>
void RunObjectReader(const uint8_t* data, size_t size, bool keepOpen, Load load, After after) {
  std::FILE* file = OpenInput(data, size);
  if (!file) return;
  loaders::ResetStatistics();
  if (keepOpen) loaders::Loaders().keptOpen = file;
  symbols::PrepareLoad();
  load(file);
  symbols::FinishLoad();
  if (!keepOpen) std::fclose(file);
  after();
  if (keepOpen) loaders::ResetLoaders();
  EndRun();
}

}  // namespace readerharness
