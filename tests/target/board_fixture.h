// Test fixtures for the host side of the BDM link: a simulated emulator board mapped at
// the default emulator port on the virtual clock, and a recording device that logs every
// port write for tests that check exact port sequences.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/portbus.h"
#include "sim/board/board.h"
#include "target/hardware_config.h"
#include "target/port_link.h"

namespace testing_bdm {

inline constexpr uint16_t kBase = 0x200;

inline void ResetHost() {
  platform::ResetClock(true);
  platform::ClearPortDevices();
  sim::ResetSimulatedBoard();
  target::ResetPortLink();
  target::ResetHardwareConfig();
  target::SetPortBase(kBase);
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(sim::BoardConfig{}); }
  void TearDown() override { platform::ClearPortDevices(); }

  void Start(const sim::BoardConfig& config) {
    ResetHost();
    sim::BoardPowerOn(board, config);
    platform::MapPortDevice(kBase, sim::kBoardPortCount, &board);
  }

  sim::EmulatorBoard board;
};

// Logs writes; reads answer a fixed status (shifter idle, target halted) and zeros.
struct RecordingPorts : platform::PortDevice {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  uint8_t status = 0;
  uint8_t Read(uint16_t offset) override { return offset == target::kPortStatus ? status : 0; }
  void Write(uint16_t offset, uint8_t value) override { writes.emplace_back(offset, value); }
};

}  // namespace testing_bdm
