// Shared between the IEEE-695 reader's files: the reading state of one load (byte reader
// with its push-back byte, the "continue" flag, the type-number base and counters, the
// current module), the primitive readers, the type-number mapping and the error helpers.
// Deliberately left out: the parts themselves (eee.cpp, eee_debug.cpp, eee_types.cpp).
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "symbols/element_store.h"

namespace loaders::eee {

using symbols::ElementHandle;

// Record heads the reader tells apart.
inline constexpr int kMB = 0xE0, kME = 0xE1, kAS = 0xE2, kIR = 0xE3, kLR = 0xE4, kSB = 0xE5,
                     kST = 0xE6, kSA = 0xE7, kNI = 0xE8, kNX = 0xE9, kAD = 0xEC, kLD = 0xED,
                     kNN = 0xF0, kAT = 0xF1, kTY = 0xF2, kWX = 0xF4, kRE = 0xF7, kBB = 0xF8,
                     kBE = 0xF9, kLT = 0xFA;
// Second bytes of E2 (AS) and F1 (AT) records: the letters of the record names.
inline constexpr int kLetterG = 0xC7, kLetterI = 0xC9, kLetterL = 0xCC, kLetterM = 0xCD,
                     kLetterN = 0xCE, kLetterP = 0xD0, kLetterS = 0xD3, kLetterW = 0xD7,
                     kLetterX = 0xD8;

inline constexpr int kMaxDepth = 48;  // nested blocks deeper than this are a bad file

struct State {
  std::FILE* file = nullptr;
  int pushed = -1;            // the look-ahead byte given back, -1 when none
  bool cont = true;           // cleared by any error; every loop checks it
  bool atEnd = false;         // the last read hit the end of the file
  int mode = 2;
  std::FILE* verbose = nullptr;
  ElementHandle module = 0;
  std::string moduleName;  // the current module's name, as the blocks give it
  ElementHandle global = 0;
  uint32_t loadAddress = 0;
  uint32_t repeat = 1;
  uint32_t base = 0xFFFFFFFFu;
  uint32_t counter = 0x80000000u;
  // Type indexes each module's types block defined, by type-number base, and those of the
  // global types block: a module that does not define an index uses the global one.
  std::map<uint32_t, std::set<uint32_t>> defined;
  std::set<uint32_t> globalDefined;
  // NN records by name index: a TY names its type through one of them.
  std::map<uint32_t, std::string> names;
  // Function types ('x', 'X') by type number: return type index and argument count
  // (0xFFFFFFFF unknown), for the function blocks that name them.
  struct Procedure {
    uint32_t returnType = 0;
    uint32_t argCount = 0xFFFFFFFFu;
  };
  std::map<uint32_t, Procedure> procedures;
  uint32_t predefinedMask = 0;
  uint32_t sectionSize[21] = {};
  // Class tag symbols of this load by module and name (TY "S", "U", "G").
  std::map<std::pair<ElementHandle, std::string>, ElementHandle> tags;
  // Symbols of the "_Global" module by name (publics and global variables).
  std::map<std::string, ElementHandle> globals;
  int completionDepth = 0;  // nested deferred completions under way
  // The on-demand method walk.
  uint32_t itemsLeft = 0;
};

State& St();

// Byte reader. Get returns -1 at the end of the file (and clears the continue flag).
int Get();
int Peek();
void Unget(int byte);
long Position();  // of the next byte to be read
bool Seek(long position);
bool Number(uint32_t* value);
bool Name(std::string* name);
// Present unless the next byte is 0x90 or above (or the file ends).
bool Optional(uint32_t* value);
void SkipOptionals();
// Reads count bytes; false (continue cleared) when the file ends first.
bool Bytes(uint32_t count, std::vector<uint8_t>* out);
// Reads the two bytes of a head; false (and nothing consumed) when they differ.
bool Expect2(int first, int second);

void Fail(int number, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

uint32_t BitReverse(uint32_t value);
// The base of the global types block (BB2): above every module's base, so its numbers never
// meet a module's.
inline constexpr uint32_t kGlobalTypesBase = 0xFFF00000u;
// The type-number base of a type number made from a type index (the inverse of the mapping).
inline uint32_t BaseOfNumber(uint32_t number) { return BitReverse(number) & 0xFFF00000u; }
// The type number of an IEEE type index (predefined ones are created on first use).
uint32_t TypeNumber(uint32_t index);
uint32_t NextSynthetic();

// A parsed TY record (the fields each letter carries). Lists carry no count: they run up to
// the next record head.
struct TyMember {
  std::string name;
  uint32_t type = 0;    // type index
  uint32_t offset = 0;  // bytes ("S", "U"; bits for a 'g' member type), bits ("G"); enumerator value
  uint32_t bits = 0;    // "G": the member's size in bits
};
struct TyRecord {
  uint32_t index = 0;
  uint32_t nameIndex = 0;  // the NN record that names the type
  int letter = 0;
  // Letter-specific numbers: 'S' 'U' 'G' 'E' 'N' '!' size in a; 'g' signed, width, base in a b c
  // (hasBase); 'R' low, high, signed, size in a b c d; 'x' 'X' return type in d;
  // 'P' 'O' 'T' type in a; 'n' kind, type in a b; 'Z' element, high; 'A' element, low, high.
  uint32_t a = 0, b = 0, c = 0, d = 0;
  bool hasBase = false;
  uint32_t argCount = 0xFFFFFFFFu;  // 'x' 'X'
  std::vector<TyMember> members;
};
// Reads a TY record from its head on. false on a malformed record.
bool ReadTy(TyRecord* ty);

// Hands the C++ class readers to the expression evaluator.
void InstallCxxHooks();

// Parts.
int ReadDebugPart();
std::string CleanName(const std::string& name);
// A name made into a C string the symbol database keeps (at most 255 characters).
ElementHandle FindTag(ElementHandle module, const std::string& name);

}  // namespace loaders::eee
