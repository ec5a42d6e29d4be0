// The display of typed values: the list form of the Inspect dialog (one line per item,
// structure members and array elements one per line), the one-line form of the Evaluate
// dialog and of watch lines, the nested short form for members and elements inside a
// one-line text, and form 3 (one line, character pointers without their string). Values
// are read from target memory in the space the evaluator uses; a failed read shows 0.
// Left out: the dialogs themselves (dialogs.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace expr {

inline constexpr int kFormList = 0;
inline constexpr int kFormLine = 1;
inline constexpr int kFormNested = 2;
inline constexpr int kFormNoString = 3;

// Symbol classes of the display: the address argument is the value itself; a register
// variable; a member or element read at address + offset.
inline constexpr int kValueGiven = 17;
inline constexpr int kValueRegister = 64;
inline constexpr int kValueMember = 32;

// buffer holds at least 256 characters; the text accumulates in it (list form: each line is
// added to window, a list box, and the buffer cleared). 1 when the list refused a line.
int ShowValue(platform::HWND window, uint32_t symbol, uint32_t type, uint32_t address, uint32_t offset,
              char* buffer, int depth, int symbolClass, int form);
void ShowResult(platform::HWND window, uint32_t symbol, uint32_t type, double value, char* buffer, int basicKind,
                int form);
// Appends the text of a basic value (read at address value when fromMemory) to buffer.
void FormatBasicValue(char* buffer, int basicKind, double value, int fromMemory, int form);
// Writes the text of one character; returns its length.
int FormatCharacter(int code, char* buffer, int shortText);
void TypeText(uint32_t type, char* buffer, int extraStars);

// The call-stack parameter text (basic types and pointers; ".." for the others).
std::string FormatParameter(uint32_t parameter, uint32_t frame);

// The same on std::string, for the callers in this folder.
int ShowValueText(platform::HWND window, uint32_t symbol, uint32_t type, uint32_t address, uint32_t offset,
                  std::string& text, int depth, int symbolClass, int form);
std::string TypeTextOf(uint32_t type, int extraStars, uint32_t addressOfWhat = 0);

}  // namespace expr
