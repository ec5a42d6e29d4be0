/*
 * Reads a command's number text by dropping one prefix, checking every remaining character and
 * only then converting.
 */
#include "console/arguments.h"

#include <cctype>
#include <cstdlib>

namespace console {

bool ParseHexArgument(const std::string& text, uint32_t* value, size_t maxDigits) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
  } else if (digits.size() > 1 && digits[0] == '$') {
    digits = digits.substr(1);
  }
  // The limit excludes the prefix. A bare "0x" or "$" keeps its prefix and fails the digit check.
  if (digits.empty() || digits.size() > maxDigits) return false;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  *value = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
  return true;
}

}  // namespace console
