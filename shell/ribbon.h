// The status ribbon: the modeless dialog "StatusRibbon" along the top of the frame that
// shows whether the target is READY and offers Help, Reset, Step, Go/Break and Trace
// Beg/End next to their function-key names. Its texts change only when the emulator
// state, the animation or the trace recording changed since they were last shown.
// Left out: the polling timer (polling.h) and the operations the buttons start (run/).
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace shell {

inline constexpr int kRibbonState = 1124;
inline constexpr int kRibbonKeyFirst = 1125;  // 1125-1129: "F1" "^F2" "F7" "F9" "F10"
inline constexpr int kRibbonHelp = 1119;
inline constexpr int kRibbonReset = 1120;
inline constexpr int kRibbonStep = 1121;
inline constexpr int kRibbonGo = 1122;
inline constexpr int kRibbonTrace = 1123;

struct RibbonState {
  platform::HWND window = 0;
  uint8_t shownState = 0xFF;  // nothing shown yet
  bool shownAnimate = false;
  bool traceEndShown = false;
  uint8_t clickGuard = 0;
};

RibbonState& Ribbon();
void ResetRibbon();

void UpdateRibbon(platform::HWND ribbon, int force);
platform::BOOL RIBBONDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
// Creates and shows the ribbon as a child of the frame.
platform::HWND CreateStatusRibbon(platform::HWND frame);
// 1 when the ribbon's dialog handling consumed the message (a platform::MSG*).
int RibbonDialogMessage(void* msg);

}  // namespace shell
