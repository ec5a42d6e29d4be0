// Number arguments of console commands. Addresses, bytes and register values are
// hexadecimal, as everywhere in the program, written plain or with "0x" or "$".
#pragma once
#include <cstdint>
#include <string>

namespace console {

// The whole text must be a hexadecimal number of at most maxDigits digits.
bool ParseHexArgument(const std::string& text, uint32_t* value, size_t maxDigits = 8);

}  // namespace console
