// A started shell on the headless back end with the simulated board, for the hardware
// configuration, setup, poke and EEPROM tests. Settings can be written into the INI file
// before the start (Settings), so the start-up reads them as the program does; the chip on
// the simulated pod follows the "Processor" setting.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/headless.h"
#include "platform/portbus.h"
#include "platform/profile.h"
#include "registers/chip_table.h"
#include "run/run_hooks.h"
#include "shell/startup.h"
#include "sim/board/board.h"
#include "target/detect_hooks.h"
#include "target/eeprom.h"
#include "target/hardware_config.h"
#include "target/misc_setup.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "tests/shell/shell_fixture.h"

namespace hwtest {

using Setting = std::pair<const char*, const char*>;  // "Section/Key", value

class HardwareTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    shelltest::ShellTest::SetUp();
    ResetAll();
    board = sim::AttachSimulatedBoard(0x200);
    sim::BoardPowerOn(*board);
    // Reset vector: PC 0x0400, SP 0x7FFE.
    const uint8_t vector[8] = {0x00, 0x00, 0x04, 0x00, 0x7F, 0xFE, 0x00, 0x00};
    for (int i = 0; i < 8; ++i) board->ram[i] = vector[i];
  }

  void TearDown() override {
    shelltest::ShellTest::TearDown();
    ResetAll();
    sim::ResetSimulatedBoard();
    platform::ClearPortDevices();
    platform::ResetGlobalMem();
  }

  static void ResetAll() {
    registers::ResetChips();
    target::ResetMiscSetup();
    target::ResetEeprom();
    target::ResetPortLink();
    target::SetPortBase(0x200);
    target::ResetRegisterModel();
    target::ResetTargetControl();
    target::ResetTargetHooks();
    run::ResetRunHooks();
  }

  std::string IniFile() const { return shell::IniFileNameFor(platform::ProgramFilePath()); }

  void Settings(std::initializer_list<Setting> settings) {
    for (const auto& [path, value] : settings) {
      std::string p = path;
      const size_t slash = p.find('/');
      platform::WritePrivateProfileString(p.substr(0, slash).c_str(), p.substr(slash + 1).c_str(), value,
                                          IniFile().c_str());
    }
  }

  // Runs `action` on the modal dialog opened by `open` (the dialog is the innermost one).
  void WithDialog(const std::function<void()>& open, const std::function<void(platform::HWND)>& action) {
    platform::headless::QueueIdleAction([action] {
      platform::HWND d = platform::ModalDialogAt(platform::ModalDialogDepth() - 1);
      ASSERT_NE(d, 0u);
      action(d);
    });
    open();
  }

  std::vector<std::string> Boxes() {
    std::vector<std::string> lines;
    for (const auto& e : platform::headless::TakeLog())
      if (e.rfind("[", 0) == 0) lines.push_back(e);
    return lines;
  }

  sim::EmulatorBoard* board = nullptr;
};

}  // namespace hwtest
