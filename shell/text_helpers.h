// Small text helpers that many subsystems share: hexadecimal digits, trimming, bounded
// copies, and the program-wide last-error byte some of them leave behind.
// Deliberately left out: strings kept in global memory (messages.h / global_strings.h)
// and anything that formats numbers for display (each view owns its formats).
#pragma once
#include <cstdint>
#include <string>

namespace shell {

// The last-error byte: 0 none, 3 a breakpoint word could not be restored, 4 a character
// that is not a hexadecimal digit; other codes belong to the assembler dialog.
struct LastErrorState {
  uint8_t code = 0;
};
LastErrorState& LastError();
void ResetLastError();

char HexDigitChar(int n);            // "0123456789ABCDEF"[n & 15]
int HexCharValue(char c);            // 0-15, or -1
// Two (four) characters as one byte (word); a character that is not a hexadecimal digit
// counts as 0 and sets the last-error code to 4.
uint8_t HexPairToByte(const char* text);
uint16_t HexQuadToWord(const char* text);
// 1 when, after an optional "0x" that is followed by at least one more character, every
// character is a hexadecimal digit; an empty text counts as a number.
int IsHexNumber(const char* text);
// Removes trailing blanks, tabs and commas. Returns the first removed character (in text
// order), or 0 when nothing was removed.
char TrimTrailing(char* text);
char TrimTrailing(std::string& text);
// Copies at most size - 1 characters and terminates; a size below 1 copies the whole
// source (the caller vouches for the room).
char* CopyLimited(char* target, const char* source, int size);

}  // namespace shell
