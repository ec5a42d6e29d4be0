// A simulated board at port 0x200 on the virtual clock, reset into background mode, with
// run control, the breakpoint table, the ribbon and the polling timer at their start-up
// state and the shell's message boxes answered by the headless back end (their lines are
// read back from its log). A small program is assembled into emulator memory:
//
//   0400 INCB            0440 sub: INCB
//   0402 BSR  sub        0442      RTS
//   0404 JSR  sub        (extended)
//   0408 JSR  0,X        (X = sub)
//   040C JSR  0,Y        (Y = sub)
//   0410 JSR  0,Z        (Z = sub)
//   0414 NOP
//   0416 BRA  0400
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu16/asm.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/portbus.h"
#include "run/breakpoints.h"
#include "run/run_control.h"
#include "run/run_hooks.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/polling.h"
#include "shell/ribbon.h"
#include "sim/board/board.h"
#include "target/detect_hooks.h"
#include "target/hardware_config.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace runtest {

inline constexpr uint32_t kStart = 0x400;
inline constexpr uint32_t kSub = 0x440;
inline constexpr uint32_t kNop = 0x414;
inline constexpr uint32_t kLoopBranch = 0x416;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetWindowLayer();
    platform::headless::ResetHeadless();
    platform::ResetClock(true);
    shell::ResetMessages();
    shell::ResetFrame();
    shell::ResetRibbon();
    shell::ResetPolling();
    sim::ResetSimulatedBoard();
    board = sim::AttachSimulatedBoard(0x200);
    sim::BoardPowerOn(*board, sim::BoardConfig{});
    target::ResetPortLink();
    target::SetPortBase(0x200);
    target::ResetHardwareConfig();
    target::ResetRegisterModel();
    target::ResetTargetControl();
    target::ResetTargetMessages();
    target::ResetTargetHooks();
    shell::InstallTargetMessageHooks();
    run::ResetRunHooks();
    run::ResetRunControl();
    run::ResetBreakpoints();
    run::InstallRunControl();
    // Reset vector: PK 0, PC 0400, SK 0, SP 7FFE, IZ 0440 (so JSR 0,Z reaches sub).
    PutRam(0, {0x00, 0x00, 0x04, 0x00, 0x7F, 0xFE, 0x04, 0x40});
    uint32_t a = kStart;
    for (const char* line : {"INCB", "BSR $440", "JSR $440", "JSR 0,X", "JSR 0,Y", "JSR 0,Z", "NOP", "BRA $400"}) {
      a = Asm(a, line);
    }
    Asm(Asm(kSub, "INCB"), "RTS");
    ASSERT_EQ(run::ResetChip(0, 0), 1);
    ASSERT_EQ(run::GetEmulatorState(), run::kStateReady);
    target::SetRegister("X", 0x0440, 0, 0);
    target::SetRegister("Y", 0x0440, 0, 0);
    platform::headless::TakeLog();
  }

  void TearDown() override {
    shell::ResetPolling();
    run::ResetBreakpoints();
    run::ResetRunHooks();
    platform::ResetWindowLayer();
    sim::ResetSimulatedBoard();
  }

  // Assembles one line into emulator memory; returns the next instruction's address.
  uint32_t Asm(uint32_t address, const char* text) {
    std::string hex;
    EXPECT_TRUE(cpu16::Assemble(address, text, hex)) << text;
    std::vector<uint8_t> bytes = cpu16::AsmHexToBytes(hex);
    for (uint8_t b : bytes) board->ram[address++] = b;
    return address;
  }

  void PutRam(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) board->ram[address++] = b;
  }

  uint16_t Word(uint32_t address) const {
    return static_cast<uint16_t>(board->ram[address] << 8 | board->ram[address + 1]);
  }

  uint32_t Pc() {
    target::EnsureRegistersRead();
    return target::GetPC();
  }

  void SetPc(uint32_t pc) {
    target::EnsureRegistersRead();
    target::SetPcInImage(pc, 0);
  }

  uint8_t B() {
    target::EnsureRegistersRead();
    return static_cast<uint8_t>(target::GetRegister("B"));
  }

  // Lets the message loop and the polling timer run for ms of virtual time.
  void Run(uint32_t ms) { platform::RunFor(ms); }

  std::vector<std::string> Boxes() { return platform::headless::TakeLog(); }

  sim::EmulatorBoard* board = nullptr;
};

}  // namespace runtest
