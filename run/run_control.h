// Run control: the emulator state the ribbon shows and every window consults, the stop
// processing that brings registers, breakpoints and windows up to date whenever the
// target halts, and the Run menu's operations (go, break, steps into and over calls, run
// to an address or the return address, animation, chip and soft reset).
//
// The operations are split by concern: run_state.cpp (state machine, stop processing,
// waiting for the halt), run_go.cpp (go and steps), run_reset.cpp (break, reset, the
// "not ready" questions), run_animate.cpp, source_step.cpp and run_menu.cpp (the menu
// commands). Left out: source-line stepping over the line tables (SourceStep falls back
// to machine-level steps until the symbol database lands) and the trace recording itself.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace run {

// Emulator states.
inline constexpr uint8_t kStateReady = 0;
inline constexpr uint8_t kStateRunning = 1;
inline constexpr uint8_t kStateStopped = 2;
inline constexpr uint8_t kStateBusy = 3;
inline constexpr uint8_t kStateResetDone = 4;

inline constexpr int32_t kNoUnreadablePc = -1;

struct SourceStepRecord {
  uint8_t flags = 0;  // bit 0 active, 1 over, 2 line breakpoints, 3 entry breakpoints, 7-4 nesting
  uint32_t module = 0;
  uint32_t function = 0;
  uint32_t functionStart = 0;
  uint32_t functionEnd = 0;
  uint32_t lineReturnAddress = 0;
  uint16_t lineReturnSaved = 0;
  uint32_t functionReturnAddress = 0;
  uint16_t functionReturnSaved = 0;
};

struct RunControlState {
  uint8_t state = kStateBusy;
  uint8_t previous = kStateBusy;
  uint8_t sourceMode = 0;
  bool animating = false;
  uint8_t animateCountdown = 0;
  bool stepBusy = false;     // a step has not been processed by the stop processing yet
  bool animateTickBusy = false;
  bool gotoPending = false;
  uint32_t gotoAddress = 0;
  SourceStepRecord sourceStep;
  uint16_t stepCounter = 0;
  int32_t unreadablePc = kNoUnreadablePc;
};

RunControlState& RunControl();
void ResetRunControl();  // the start-up state (tests)

// 1 when the state changed.
int SetEmulatorState(uint8_t state);
int RefreshEmulatorState();
int EmulatorIdle();
uint8_t GetEmulatorState();
void StopProcessing(int afterReset);
void SetSourceMode(int on);
// 0 when the target halted within n x (loops per millisecond) polls, 1 otherwise.
int WaitForHalt(uint32_t n);

int Go();
int RunFromPc(int armTrace);  // 0, or -1 on failure
void RunNoBreakpoints(int armTrace);
int MachineStep(int follow);  // 1 when the target is halted afterwards
int StepInto(int armTrace, int follow);
void StepOver(int armTrace);
int StepOverCall(int follow);
int GoToAddress(int armTrace, uint32_t address);  // RunFromPc's result, -1 when one is pending
void GoToReturnAddress();
// "Go to cursor" as the program and source windows carry it out (command 553).
int GoToCursor(uint32_t address);

void Animate();
void AnimateTick();
void StopAnimate();

void BreakEmulation();
int EnsureReady();
int ResetChip(int run, int firstStart);
void SoftReset();

int SourceStep(int over, int continuation);
int EndSourceStep(int keepPc);
int SourceStepBusy();

// Run menu (550-565) and breakpoint menu (681-684) commands on the frame: true when handled.
bool RunMenuCommand(platform::HWND frame, platform::WPARAM id, platform::LPARAM param);
// Installs the run and breakpoint commands in the frame's table and the table's hook in
// the target layer.
void InstallRunControl();

}  // namespace run
