// WinHelp: asks the back end to open the help viewer at a topic (headless: the call is
// logged). The help file itself is outside this layer.
#pragma once
#include "platform/wintypes.h"

namespace platform {

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_SETCONTENTS = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FORCEFILE = 0x0009;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;

// data: the context number for HELP_CONTEXT, a string pointer for HELP_KEY.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, uintptr_t data);

}  // namespace platform
