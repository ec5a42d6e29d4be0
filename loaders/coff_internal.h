// Shared between the COFF reader's files: the reading state of one load (byte order,
// dialect, section headers, line entries, string table), the state that lasts for the
// whole run of the program (the derived-type counter and the last ".bf" line), the byte
// order conversions, the line installer and the two symbol-table readers.
// Deliberately left out: the readers' own bookkeeping (coff_introl.cpp, coff_standard.cpp).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "symbols/element_store.h"

namespace loaders::coff {

using symbols::ElementHandle;

inline constexpr uint32_t kFlagData = 0x40, kFlagBss = 0x80;
inline constexpr size_t kSymbolSize = 18;

struct Section {
  std::string name;
  uint32_t physical = 0, virtualAddress = 0, size = 0, rawData = 0, relocations = 0, lineNumbers = 0;
  uint16_t relocationCount = 0, lineCount = 0;
  uint32_t flags = 0;
};

struct LineEntry {
  uint32_t address = 0;  // or the symbol index when line is 0
  uint16_t line = 0;
};

// A function whose frame record the Introl reader stored in this load.
struct FrameRecord {
  ElementHandle function = 0;
  ElementHandle symbol = 0;
  uint32_t offset = 0;
};

struct State {
  std::FILE* file = nullptr;
  long base = 0;  // file position of the file header; every offset counts from here
  bool bigEndian = false;
  bool introl = false;
  bool fileLines = false;  // magic 0x0330: lines also under file records
  uint32_t symbolTable = 0, symbolCount = 0;
  std::vector<Section> sections;
  std::vector<LineEntry> lines;  // every section's entries in order
  // Symbol index -> positions in lines of the entries with line number 0 that carry it,
  // so installing a function's lines does not walk every entry of the file.
  std::unordered_map<uint32_t, std::vector<size_t>> lineRuns;
  std::vector<char> strings;
  bool aliasShown = false;
  std::vector<FrameRecord> frames;
};

// Lasts for the whole run of the program (ResetCoff returns it to the start).
struct RunState {
  uint32_t counter = static_cast<uint32_t>(-20);
  uint32_t lastBfLine = 0;
};

State& St();
RunState& Run();

uint16_t U16(const uint8_t* p);
uint32_t U32(const uint8_t* p);

// A name from the string table; false when the offset lies outside it. At most max
// characters are taken.
bool StringAt(uint32_t offset, size_t max, std::string* name);
// The module name of a file name: after its last "\\", "/", ">" or ":", cut at the first ".".
std::string ModuleNameOf(const std::string& fileName);

void InstallCoffLines(ElementHandle module, uint32_t symbolIndex, uint32_t baseLine);

// Seek to a position counted from the file header.
bool SeekTo(uint32_t offset);

// 0 on success.
int ReadIntrolSymbols();
void IntrolFramePass();
int ReadStandardSymbols();

}  // namespace loaders::coff
