// Which emulator hardware this program is built for. The full emulator board (kind 0) is
// the product; the BDM-only interface board (kind 1) is kept as a build option because it
// inverts the RESET line and hides the shadow-RAM and trace features, so the code paths
// that ask for it stay compiled and testable. Select it with -DKORB16_BOARD_KIND=1.
#pragma once

#ifndef KORB16_BOARD_KIND
#define KORB16_BOARD_KIND 0
#endif

namespace target {

inline constexpr int kBoardFull = 0;     // full emulator board
inline constexpr int kBoardBdmOnly = 1;  // BDM-only interface board
inline constexpr int kBoardKind = KORB16_BOARD_KIND;
static_assert(kBoardKind == kBoardFull || kBoardKind == kBoardBdmOnly, "board kind is 0 or 1");

}  // namespace target
