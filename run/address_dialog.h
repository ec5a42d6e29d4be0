// The "Address" dialog as it stands until the expression dialogs take it over: one field
// (1191) that takes a hexadecimal address ("$" prefix allowed), OK, Cancel and Help. It
// serves "Go to ..", the breakpoint command "At .." and the Breakpoints dialog's "New ..".
// Left out: expressions, "#" line references, the C check box and the history list.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace run {

inline constexpr int kAddressField = 1191;
inline constexpr int kAddressHelpTopic = 1008;

// 1 and the value when text is a hexadecimal address of at most 8 digits, blanks around it.
int ParseHexAddress(const std::string& text, uint32_t* address);

// 1 and the address when confirmed, 0 when cancelled. With keepExpression the text as
// typed is returned in a new global block (*expression; the caller owns it), else 0.
int AskHexAddress(platform::HWND owner, int keepExpression, uint32_t* address, platform::HGLOBAL* expression);

platform::BOOL ADDRESSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                              platform::LPARAM lParam);

}  // namespace run
