// Keyboard and mouse input: virtual-key codes, the key state that GetKeyState reports, and
// the functions through which a back end (or the console, or a test) feeds the user's input
// into the queue. Input goes to the focus window (keys) or the window under the mouse or the
// capture (mouse), as WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP while Alt is held or for F10) and
// mouse messages; TranslateMessage later adds WM_CHAR. GetKeyState follows the messages as they
// are taken from the queue, so an accelerator sees the modifiers of its own key press.
//
// A key message's lParam carries the repeat count in bits 0-15 and, in bits 16-23 where
// Windows keeps the scan code, the character the key produced when the back end knows it
// (0: TranslateMessage derives it from the key and a US layout).
//
// Deliberately left out: dead keys and input methods, keyboard layouts other than US.
#pragma once
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_EXECUTE = 0x2B;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_OEM_1 = 0xBA;       // ;:
constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
constexpr UINT VK_OEM_2 = 0xBF;       // /?
constexpr UINT VK_OEM_3 = 0xC0;       // `~
constexpr UINT VK_OEM_4 = 0xDB;       // [{
constexpr UINT VK_OEM_5 = 0xDC;       // \|
constexpr UINT VK_OEM_6 = 0xDD;       // ]}
constexpr UINT VK_OEM_7 = 0xDE;       // '"

// Bit 15 (negative result): down; bit 0: toggled.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);

// The character a key gives with these modifiers on a US layout (0: none). Ctrl+letter
// gives 1..26, Enter 13, Escape 27, Tab 9, Backspace 8.
char KeyCharacter(UINT vk, bool shift, bool ctrl);
// The key and Shift for a character (false when the character has no key).
bool KeyForCharacter(char ch, UINT* vk, bool* shift);

// Feeding input (back ends, console, tests).
void InputKey(UINT vk, bool down, char ch = 0, int repeat = 1);
// A key with modifiers: the modifiers go down, the key goes down and up, the modifiers go up.
void InputKeyPress(UINT vk, bool ctrl, bool alt, bool shift);
// Each character as the key that types it (with Shift as needed).
void InputText(const std::string& text);
// A mouse message for hwnd at client coordinates (x, y); keys MK_*. The capture window, if
// any, receives it instead (coordinates converted).
void InputMouse(HWND hwnd, UINT message, int x, int y, UINT keys);

// Key names for scripts: "F7", "Ctrl+F2", "Alt+X", "Shift+Tab", "Enter", "Tab", "Esc",
// "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "Ins", "Del", "Backspace",
// "Space", a single letter or digit; modifiers Ctrl+, Alt+, Shift+ in any order.
struct KeyChord {
  UINT vk = 0;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};
bool ParseKeyChord(const std::string& name, KeyChord* chord);
std::string KeyChordName(const KeyChord& chord);
// A script's key list: names separated by blanks, and texts in double quotes typed as they are.
// False with a message naming the bad key.
bool InputKeyScript(const std::string& keys, std::string* error);

}  // namespace platform
