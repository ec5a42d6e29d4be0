// A started shell on the headless back end with the simulated board attached and the chip
// reset into background mode, for the program and register window tests. Code is put into
// the board's memory directly; the windows read it back over the background interface.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cpu16/disasm.h"
#include "cpu16/hooks.h"
#include "loaders/eee.h"
#include "loaders/load_state.h"
#include "platform/globalmem.h"
#include "platform/headless.h"
#include "platform/layer.h"
#include "platform/portbus.h"
#include "platform/surface.h"
#include "platform/win.h"
#include "run/breakpoints.h"
#include "shell/child_windows.h"
#include "sim/board/board.h"
#include "symbols/element_store.h"
#include "symbols/lines.h"
#include "symbols/records.h"
#include "target/detect_hooks.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "tests/shell/shell_fixture.h"
#include "views/program_hooks.h"
#include "views/program_window.h"

namespace viewstest {

class ViewsTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    shelltest::ShellTest::SetUp();
    views::ResetProgramHooks();
    views::ResetProgramWindows();
    cpu16::ResetDisasm();
    cpu16::ResetSymbolHooks();
    sim::ResetSimulatedBoard();
    board = sim::AttachSimulatedBoard(0x200);
    sim::BoardPowerOn(*board);
    target::ResetPortLink();
    target::SetPortBase(0x200);
    target::ResetRegisterModel();
    target::ResetTargetControl();
    target::ResetTargetHooks();
    ResetSymbols();
    Start();
    // Reset vector: PC 0x0400, SP 0x7FFE.
    PutRam(0, {0x00, 0x00, 0x04, 0x00, 0x7F, 0xFE, 0x00, 0x00});
    ASSERT_EQ(target::ResetTarget(0, 0), 1);
    ASSERT_TRUE(target::TargetInBdm());
    target::InvalidateRegisters();
    target::EnsureRegistersRead();
  }

  void TearDown() override {
    // The windows go away with their messages, so their blocks are freed as in the program.
    for (platform::HWND w : Children()) {
      if (platform::IsWindow(w)) platform::DestroyWindow(w);
    }
    // The symbol database frees its blocks itself, before the heaps are emptied below.
    ResetSymbols();
    shelltest::ShellTest::TearDown();
    views::ResetProgramHooks();
    views::ResetProgramWindows();
    cpu16::ResetSymbolHooks();
    sim::ResetSimulatedBoard();
    platform::ClearPortDevices();
    // The layer's reset drops the frame without its messages, so blocks the frame owns
    // (the breakpoint table) are never freed by their owners; empty the heaps here. The
    // table's handle goes first, or the next test would keep it and write into a block
    // the heap has given to someone else.
    run::ResetBreakpoints();
    platform::ResetGlobalMem();
  }

  // The symbol database and the loaders' state go with the heaps they live in.
  static void ResetSymbols() {
    loaders::ResetIeee695();
    loaders::ResetLoaders();
    symbols::ResetSymbolDatabase();
    symbols::ResetElementStore();
    symbols::ResetLineTables();
  }

  void PutRam(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) board->ram[address++] = b;
  }
  void Fill(uint32_t from, uint32_t to, std::initializer_list<uint8_t> pattern) {
    for (uint32_t a = from; a < to;) {
      for (uint8_t b : pattern) board->ram[a++] = b;
    }
  }

  // A child window of a class at x, y with the given size, made active.
  platform::HWND Open(const char* cls, int width, int height) {
    platform::RECT r{0, 0, width, height};
    platform::HWND w = shell::CreateChildWindow(cls, shell::kChildNormalAt, &r, 0);
    EXPECT_NE(w, 0u);
    platform::SetFocus(w);
    Settle();
    return w;
  }

  void Settle() {
    platform::DispatchPendingMessages();
  }

  std::string Row(platform::HWND w, int row) {
    Settle();
    const platform::Surface* s = platform::GetWindowSurface(w);
    return s ? platform::SurfaceRowText(*s, row) : std::string();
  }

  template <class State>
  State& StateOf(platform::HWND w) {
    // Blocks are movable but never moved while a test looks at them.
    platform::HLOCAL block = shell::GetChildDataBlock(w);
    State* st = static_cast<State*>(platform::LocalLock(block));
    platform::LocalUnlock(block);
    return *st;
  }

  sim::EmulatorBoard* board = nullptr;
};

}  // namespace viewstest
