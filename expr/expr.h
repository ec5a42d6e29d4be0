// The C expression evaluator: reads a C expression typed by the user and computes it over the
// loaded program's symbols and types, the CPU registers and target memory, with C's
// operators, precedence and type rules as far as a debugger needs them, including assignment
// into target memory and registers. Each evaluation runs in a mode that decides what is
// allowed and what happens to the result (see EvalMode).
// Left out: function calls (their error texts exist in the table only) and the display of
// results, which lives in display.h; the C++ class readers are reached through hooks that a
// loader installs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace expr {

// Small type codes: a type value below 5 is one of these instead of a type handle.
inline constexpr uint32_t kTypeUntyped = 0;
inline constexpr uint32_t kTypeAddressOf = 1;  // the pointed-to type is kept in "what"
inline constexpr uint32_t kTypeString = 2;
inline constexpr uint32_t kTypeRegister = 3;
inline constexpr uint32_t kTypeFloat = 4;
inline bool IsSmallType(uint32_t type) { return type < 5; }

struct ExprOperand {
  uint32_t what = 0;   // symbol handle, or the pointed-to type for code 1, else 0
  uint32_t type = 0;   // type handle or small code
  uint8_t lvalue = 0;  // 1: the value is the address of an object (or a register)
};

// The modes of an evaluation.
enum EvalMode : int {
  kModeInteger = 0,  // address expressions and data entry
  kModeInspect = 1,  // result shown in the list box given
  kModeWatch = 2,    // result formatted into the output text
  kModeEvaluate = 3, // result shown and set as the window's text
  kModeCheck = 5,    // only the type of the result; nothing written, last result kept
  kModeBranch = 10,  // the chosen branch of "?:"
};

// Evaluates text; output (for modes 2 and 3, at least 256 bytes) receives the one-line text. The
// result value; afterwards ExprFailed tells whether an error occurred.
double EvalExpression(platform::HWND window, const char* text, int mode, char* output);
bool ExprFailed();
int GetExprErrorCode();
// Copies the message of the last error into buffer (at least 128 bytes); returns it.
const char* GetExprErrorText(char* buffer);
// The message text of any code from the "CEXPERROR" table.
std::string ExprErrorText(int code);

// Mode 0 without a window; value truncated to 32 bits. 1 on success.
int EvalInteger(const char* text, uint32_t* value, int mode);
// withValue 1: mode 2 into output (256 bytes); 0: mode 5 (a check). 1 on success.
int EvalToText(const char* text, char* output, int withValue);

ExprOperand GetLastResult();
// The type of the result of the last mode-5 check (which does not become the last result).
ExprOperand GetCheckedResult();

int SizeOfType(uint32_t type);

// Type helpers shared with the value display.
uint32_t ResolveType(uint32_t type);       // passes through aliases and typedefs
int TypeClassOf(uint32_t type);            // small codes as their class
int BasicKindOf(uint32_t type);            // flag of a basic type; code 4 as 8, 0 and 3 as 0
uint8_t EvalSpace();                       // 1 while the target is halted, else 6
bool IsSignedKind(int kind);               // char, short, long

// The IEEE-695 readers of C++ class records, installed by that loader. getBaseClass: the
// base-class type of a class by name (0 none); findMethod: the first method record of a
// class (0 none) with its name; nextMethod: the following one.
struct CxxHooks {
  uint32_t (*getBaseClass)(uint32_t classType, const char* baseName) = nullptr;
  uint32_t (*findMethod)(uint32_t classType, char* name, int size) = nullptr;
  uint32_t (*nextMethod)(uint32_t classType, uint32_t method, char* name, int size) = nullptr;
};
CxxHooks& GetCxxHooks();

// Everything back to the start-up state (tests).
void ResetExpr();

// An address expression: a "#" line reference, then the assembler expression and the C
// expression in the order the C preference gives. 1 with the address, else 0.
int EvalAddress(const char* text, uint32_t* address);

}  // namespace expr
