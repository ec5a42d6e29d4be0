// Entry points of other subsystems that start-up, the frame and its commands call. Those
// whose subsystem is not built yet have stand-in bodies in subsystem_hooks.cpp that do
// nothing (or answer "all is well"), so the start-up order and the frame's flow stay
// complete and later work only replaces bodies. Every hook says what it stands for and,
// once built, where it lives.
#pragma once
#include "platform/wintypes.h"

namespace shell {

// The board's initialisation and exit hooks (nothing to do for this board): 0 success,
// negative failure.
int InitBoardHardware();
void ExitBoardHardware();

// Settings and projects (colours.cpp, projects.cpp, window_layout_restore.cpp, paths.cpp):
// colour settings of the classes, the project marked active, the
// saved frame placement (1 when one applies), whether any default path was never
// configured (1: the frame opens the Paths dialog), and the child windows of the saved
// layout (ShadowRam windows skipped when asked).
void LoadColourSettings();
void RestoreCurrentProject(platform::HWND frame);
int ReadFramePlacement(platform::RECT* rect);
int PathsNeverConfigured();
void RestoreWindowLayout(int skipShadowRam);

// Breakpoints (run/run_menu.cpp): the table allocated at start-up (1 success).
int AllocBreakpointTable();

// Hardware configuration: read at start-up (1 valid), and the configuration dialog (1
// normally, 0 when the frame must close).
int LoadHardwareConfiguration();
int OpenHardwareDialog(platform::HWND frame);

// Miscellaneous setup: "Reset chip at startup" (1 yes).
int ResetChipAtStartup();

// Trace: load the trace settings and initialise the board.
void LoadTraceSettings();

// Run control (run/run_menu.cpp): 1 when the target is halted in background mode; the
// chip reset of commands 559/561/562 (1 when the target is halted afterwards).
int TargetHaltedForStartup();
int ResetChipForStartup(platform::HWND frame, unsigned id);

// Text window base (defined in text_window.cpp): the caret a child window gets back with
// the focus (bitmap: the class's shared caret bitmap, 0 for none).
void RecreateCaret(platform::HWND window, platform::HBITMAP bitmap);

// Polling timer of the status ribbon (polling.cpp).
void StartPolling();
void StopPolling();

// Status ribbon (ribbon.cpp): the modeless dialog and its keyboard handling (1 consumed).
platform::HWND CreateStatusRibbon(platform::HWND frame);
int RibbonDialogMessage(void* msg);

// DDE server: a connect request (frame message 992) and the shutdown at exit.
platform::LRESULT DdeConnectRequest(platform::HWND frame, platform::WPARAM wParam,
                                    platform::LPARAM lParam);
void ShutdownDdeServer();

// Symbol database: emptied at exit (symbols/modules.cpp).
void EmptySymbolDatabase();

}  // namespace shell
