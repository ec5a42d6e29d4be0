// The interface between KORB16 and its loader plug-in VETRA, the one header both sides
// include: the callback DO_X the program hands out, the plug-in's entry point, the
// operation numbers of DO_X and the size of the buffers it fills. Nothing else of the
// program or of the plug-in is declared here, so the plug-in links against nothing of ours.
//
// Calling form on this platform:
//  - int32_t DO_X(int32_t operation, intptr_t a1, intptr_t a2, intptr_t a3). Arguments
//    are pointer-sized so that strings and buffers are real pointers; numbers and handles
//    are passed sign-extended from 32 bits. The result is a 32-bit number or handle.
//  - The entry point is extern "C" int32_t VETRA(DoXFn callback, int fd, int32_t mode,
//    int32_t family): the open file as a descriptor, which the plug-in duplicates (the
//    program keeps and closes its own); mode 1 code, 2 symbols, 0 both; family 3 = CPU16.
//  - DO_X may be called only while the program is inside that entry call. Handles stay
//    valid until the symbol table is cleared; a plug-in must not keep them across loads.
//
// Strings the program receives are copied into one of three 256-byte buffers (argument 1,
// 2 and 3 each have their own), so text beyond 255 characters is cut; a null pointer is an
// empty string. Buffers the program fills (D_GetPaths, D_GetCompilerName) must hold
// kVetraBufferSize bytes; the program writes at most that many, the NUL included.
#pragma once
#include <stdint.h>

extern "C" {
typedef int32_t (*DoXFn)(int32_t operation, intptr_t a1, intptr_t a2, intptr_t a3);
typedef int32_t (*VetraEntryFn)(DoXFn callback, int fd, int32_t mode, int32_t family);
}

namespace vetra {

inline constexpr int kVetraBufferSize = 256;
inline constexpr int kAssignMemMax = 256;  // bytes one D_assign_mem may carry

// Operation numbers of DO_X.
enum DoXOperation : int32_t {
  kAssignMem = 0,               // address; count; pointer to the bytes -> 0 ok, 1 error/abort
  kSetError = 1,                // number; source name; text -> 0 (a "Load error" box)
  kSetStackRegisterName = 2,    // name -> 0
  kSetRegNameIndex = 3,         // index 0-15; register number -> 0
  kSetCompilerName = 4,         // name (19 characters kept) -> 0
  kCreateModule = 5,            // name -> module or 0
  kSetFileName = 6,             // module; name -> 1/0
  kCreateFunction = 7,          // module; name -> function or 0
  kSetFunctionStart = 8,        // function; address -> 1/0
  kSetFunctionEnd = 9,
  kSetFunctionReturntype = 10,  // function; type handle -> 1/0
  kSetFunctionParamtype = 11,
  kCreateBlock = 12,            // parent; number -> block or 0
  kSetBlockStart = 13,
  kSetBlockEnd = 14,
  kSetFunctionQuit = 15,
  kSetFunctionOldFpOffset = 16,
  kSetFunctionReturnOffset = 17,
  kCreateSymbol = 18,           // scope; name; kind 0-4 -> symbol or 0
  kSetSymbolValue = 19,         // symbol; value -> 1/0
  kSetSymbolClass = 20,         // symbol; class -> 1/0
  kSetSymbolType = 21,          // symbol; type number -> 1/0
  kLineInstall = 22,            // module; line; address -> 1/0
  kCreateType = 23,             // type number; name -> type or 0
  kSetTypeType = 24,            // type; type handle -> 0 ok / 1 failed (all type setters)
  kSetTypeMember = 25,
  kSetTypeClass = 26,
  kSetTypeFlag = 27,
  kSetTypeValue = 28,
  kSetTypeExtVal = 29,
  kGetFirstModule = 30,
  kGetNextModule = 31,
  kGetFunction = 32,            // module; name
  kGetFirstFunction = 33,
  kGetNextFunction = 34,
  kGetFunctionStart = 35,
  kGetFunctionEnd = 36,
  kGetFunctionOldFpOffset = 37,
  kGetFunctionReturnOffset = 38,
  kGetSymbolType = 39,
  kGetNextType = 40,            // always 0
  kGetTypeSize = 41,
  kGetTypeValue = 42,
  kGetTypeIndex = 43,
  kGetTypeClass = 44,
  kGetModule = 45,              // name
  kCheckForType = 46,           // type number
  kGetTypeMember = 47,
  kGetCompilerName = 48,        // buffer of kVetraBufferSize -> 1 (0 without a buffer)
  kSetTypeName = 49,            // type; name -> 0, or -1 when refused
  kGetTypeExtVal = 50,
  kGetPaths = 51,               // buffer of kVetraBufferSize; index -> 1 set, 0 default
};

// Symbol kinds and classes the plug-in passes.
inline constexpr int32_t kKindGlobal = 0;
inline constexpr int32_t kKindLocal = 2;
inline constexpr int32_t kClassStatic = 0x20;
inline constexpr int32_t kClassFrame = 0x30;

}  // namespace vetra
