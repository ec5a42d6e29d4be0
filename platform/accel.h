// Accelerator tables: loaded from resources (virtual key with Ctrl, Alt and Shift, or a
// character) and applied to keyboard messages before translation.
//
// Deliberately left out: CreateAcceleratorTable / CopyAcceleratorTable.
#pragma once
#include <vector>

#include "platform/messages.h"
#include "platform/wintypes.h"

namespace platform {

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;  // a virtual key with FVIRTKEY, else a character
  WORD cmd = 0;
};

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
std::vector<ACCEL> ReadAccelerators(HACCEL table);
// For WM_KEYDOWN / WM_SYSKEYDOWN (virtual keys, with the modifiers' state when the message was
// taken from the queue) and WM_CHAR (characters): sends WM_INITMENU and then WM_COMMAND
// (MAKEWPARAM(cmd, 1), 0) to hwnd, unless the command's item in hwnd's menu is grayed or
// disabled. TRUE when the key was an accelerator (also when its command was refused).
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

}  // namespace platform
