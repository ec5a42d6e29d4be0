// The HI-CROSS loader plug-in's own declarations: its module state, the byte stream and
// number encodings of the HI-CROSS files, the calls into the program (each a DO_X
// operation), the environment files and file search, the type strings and the source
// line tables. Shared by the plug-in's files only; the program sees vetra_interface.h.
//
// Encodings as this reader takes them:
//  - The file header's words and the code records (word count, long address, start
//    address) are fixed big-endian fields, as is the directory word at a file's end.
//  - Every other count, position, offset and size of the directory, the unit lists and
//    the object files is a number (FE_GetSNum / FE_GetLNum); "short" ones are cut to 16
//    bits. A reference list is a short count followed by that many numbers. A type string
//    is a name followed by a number. Source positions count characters from 1.
//
// Deliberately left out: the enumeration records and everything the loader skips.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/vetra_interface.h"

namespace vetra {

// A file read into memory. Reads past the end give -1 (bytes) or stop (numbers, names)
// and set `bad`; nothing reads outside data.
struct Stream {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool bad = false;
};

int GetByte(Stream& s);
int PeekByte(const Stream& s);
uint16_t GetWord(Stream& s);
uint32_t GetLong(Stream& s);
bool Seek(Stream& s, size_t position);
bool SkipBytes(Stream& s, size_t count);

int32_t FE_GetLNum(Stream& s);
int32_t FE_GetSNum(Stream& s);
void FE_SkipNum(Stream& s);
// A type number inside a type string; advances p, stops at the string's NUL.
int32_t FE_GetTNum(const char*& p);
// Keeps at most size - 1 characters and always terminates; false at the end of the file.
bool FE_GetName(Stream& s, char* buffer, size_t size);
std::string FE_GetName(Stream& s);
void FE_SkipName(Stream& s);
// The header: 0xFE, kind, five words, five names. Returns the second word, -1 when the
// header is not of this kind.
int32_t FE_GetShortHeader(Stream& s, int kind);
bool FE_SetDirPos(Stream& s);
// Compares the next byte with tag; a mismatch reports "Error in HI-CROSS file.".
bool CheckTag(Stream& s, char tag);
// Reports "Error in HI-CROSS file." and returns false.
bool FormatError();

// Calls into the program (plugin/d_calls.cpp).
int32_t DoX(int32_t operation, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0);
int32_t D_assign_mem(uint32_t address, int count, const uint8_t* bytes);
void D_set_error(int number, const char* text);
int32_t D_CreateModule(const char* name);
int32_t D_SetFileName(int32_t module, const char* name);
int32_t D_CreateFunction(int32_t module, const char* name);
int32_t D_CreateSymbol(int32_t scope, const char* name, int32_t kind);
int32_t D_SetSymbolType(int32_t symbol, int32_t number);
int32_t D_LineInstall(int32_t module, int line, uint32_t address);
int32_t D_CreateType(int32_t number, const char* name);
int32_t D_GetPaths(char* buffer, int index);

struct EnvText {
  std::string key;
  std::string text;
};

struct StructInfo {
  int32_t alias = 0, record = 0;  // type numbers
  bool named = false;
};

// Module state; the library is loaded for every load, Reset starts a load afresh.
struct VetraState {
  DoXFn callback = nullptr;
  std::string loadPath, srcPath;
  std::vector<EnvText> env;  // most recent first
  std::string exclude;       // EXCLUDE.TXT upper-cased, a blank in front
  int32_t nextType = 10;
  int32_t dataPointerSize = 2;
  int32_t functionPointerSize = 4;
  std::vector<int32_t> typeHandles;  // by type number, 0 = not created
  std::vector<StructInfo> structs;   // of the current object file
  std::vector<uint32_t> lineStarts;  // of the current unit's source, empty = no lines
  int recursionBudget = 0;           // directories a "*" search may still visit
};
VetraState& St();
void ResetVetra();

// The whole load over a file held in memory (the entry reads the file and calls this).
int32_t LoadFromMemory(DoXFn callback, const uint8_t* data, size_t size, int32_t mode, int32_t family);
bool LoadCode(Stream& s);
bool LoadEMap(Stream& s);

// Environment files and file search (plugin/environment.cpp).
void HE_Init(const std::string& loadPath, const std::string& srcPath);
// The value of name= in the environment files, most recent first; else the process
// environment; empty when neither has it.
std::string HE_GetString(const std::string& name);
std::string ExtractFirstPath(const std::string& path);
// "\\" and "/" alike; what follows the last one (and a drive's ":").
std::string BaseFileName(const std::string& name);
bool HasExtension(const std::string& name);
// Finds and reads a file: directory given -> directory + "/" + name; else the name itself,
// then each entry of the variable's value ("*dir" searched recursively). Fills foundPath
// with the file's path; false when not found.
bool FE_fopen(const std::string& name, const char* extension, const char* variable,
              const char* directory, std::string& foundPath, std::vector<uint8_t>& contents);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents);
void LoadExcludeList();
bool IsExcluded(const std::string& upperName);

// Types (plugin/gentype.cpp).
void LoadBaseTypes();
int32_t GetNewTypeId();
int32_t TypeHandle(int32_t number);
int32_t NewType(const char* name);  // a new number with its record; returns the number
// The type number a type string stands for.
int32_t GenType(const char* typeString);
bool LoadStructs(Stream& s, size_t position);

// Source lines (plugin/source_lines.cpp).
inline constexpr size_t kMaxSourceLines = 6000;
void SLI_SetupLineInfo(const std::vector<uint8_t>& text);
int SLI_LineNumber(uint32_t position);
bool LoadLineInfo(int32_t module, const std::string& sourceName);

}  // namespace vetra
