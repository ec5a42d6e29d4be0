// A fresh simulated board at port 0x200 on the virtual clock, every target-layer module at
// its start-up state, and the message hooks captured so tests can see what the user would.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/portbus.h"
#include "sim/board/board.h"
#include "target/bdm_commands.h"
#include "target/detect_hooks.h"
#include "target/hardware_config.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace target_model_test {

struct Captured {
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::vector<std::string> captions;
  std::vector<uint16_t> broadcasts;
  std::deque<int> answers;  // scripted question answers; Cancel when empty
  std::vector<uint32_t> stopChecks;
  uint32_t stopBreakpoint = 0xFFFFFFFF;
};

inline Captured& Log() {
  static Captured captured;
  return captured;
}

class TargetModelTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(sim::BoardConfig{}); }
  void TearDown() override { sim::ResetSimulatedBoard(); }

  // Restarts everything with a board of the given configuration.
  void Start(const sim::BoardConfig& config) {
    platform::ResetClock(true);
    sim::ResetSimulatedBoard();
    board = sim::AttachSimulatedBoard(0x200);
    sim::BoardPowerOn(*board, config);
    target::ResetPortLink();
    target::SetPortBase(0x200);
    target::ResetHardwareConfig();
    target::ResetRegisterModel();
    target::ResetTargetControl();
    target::ResetTargetMessages();
    target::ResetTargetHooks();
    Log() = Captured{};
    auto& hooks = target::TargetMessages().hooks;
    hooks.errorBox = [](const char* text) {
      Log().errors.push_back(text);
      return 0;
    };
    hooks.questionBox = [](int, const char* text) {
      Log().questions.push_back(text);
      if (Log().answers.empty()) return target::kAnswerCancel;
      int answer = Log().answers.front();
      Log().answers.pop_front();
      return answer;
    };
    hooks.captionBox = [](const char* caption, const char* text) {
      Log().captions.push_back(std::string(caption) + ": " + text);
      return 1;
    };
    hooks.broadcastCommand = [](uint16_t id) { Log().broadcasts.push_back(id); };
    target::TargetHookRegistry().hooks.isStopBreakpoint = [](uint32_t address) {
      Log().stopChecks.push_back(address);
      return address == Log().stopBreakpoint ? 1 : 0;
    };
  }

  // Frames of a given command word in the board's log, each with the two frames after it.
  std::vector<std::vector<uint32_t>> Commands(uint16_t word) const {
    std::vector<std::vector<uint32_t>> found;
    const auto& log = board->frameLog;
    for (size_t i = 0; i + 2 < log.size(); ++i) {
      if (log[i] == word) found.push_back({log[i], log[i + 1], log[i + 2]});
    }
    return found;
  }

  void PutRam(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) board->ram[address++] = b;
  }

  sim::EmulatorBoard* board = nullptr;
};

}  // namespace target_model_test
