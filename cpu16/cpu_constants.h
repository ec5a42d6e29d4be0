// CPU16 constants the windows ask for: how many hexadecimal digits an address column
// shows and how long instructions can be. Only numbers; no formatting here.
#pragma once

namespace cpu16 {

constexpr int AddressDigits() { return 5; }     // program window address column
constexpr int MemAddressDigits() { return 6; }  // memory and shadow-RAM windows
constexpr int RegAddressDigits() { return 5; }  // register window
constexpr int MaxInstructionBytes() { return 6; }
constexpr int MinInstructionStep() { return 2; }

}  // namespace cpu16
