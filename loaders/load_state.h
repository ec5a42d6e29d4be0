// The loaders' module state: the statistics of the last load (what the load information
// dialog shows), the busy flag of the load command, the file a reader kept open for reading
// on demand, the load preferences, the save range, and the entry points of the readers that
// are registered at run time (the object formats that live in files of their own and the
// plug-in's callback table). One struct, reset by ResetLoaders for the tests.
// Deliberately left out: the readers themselves and the dialogs (their own files).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace loaders {

// Load modes (the preference; the readers get 0, 1 or 2).
inline constexpr int kModeCode = 0;
inline constexpr int kModeSymbols = 1;
inline constexpr int kModeAll = 2;
inline constexpr int kModeCodeThenSymbols = 3;

struct LoadStatistics {
  uint32_t bytes = 0;
  uint32_t lowest = 0xFFFFFFFFu;
  uint32_t highest = 0;
  uint32_t startTick = 0;
  bool endRecord = false;     // set by the S-record reader
  bool userAborted = false;   // the user stopped the load in the abort box
  uint32_t pollCounter = 0;   // bytes written since the last abort poll
};

// Object formats whose readers register themselves (SetFormatReader). Until one is
// registered, its files are refused with "Not supported record type".
enum class Format { Coff, IntelOmf, Ieee695, Cosmic, Sdsi, kCount };

// A registered reader: reads the file (positioned as the dispatcher says) in load mode
// 0, 1 or 2; its result is not shown.
using FormatReader = int (*)(std::FILE* file, int mode);

// The plug-in's callback as the program hands it out: operation and three arguments that
// are numbers, handles or pointers (pointer-sized here, since pointers do not fit into 32
// bits on this platform). Until the plug-in interface fills it, every operation answers 0.
using DoXHandler = int32_t (*)(int32_t operation, intptr_t argument1, intptr_t argument2, intptr_t argument3);

// Where the S-record reader is in its file, for the report of a bad record and the check of
// the count records (S5, S6) against the data records read.
struct SRecordProgress {
  int line = 0;                 // the line last read, counted from 1
  uint32_t dataRecords = 0;     // S1, S2 and S3 records read
  int countLine = 0;            // the line of a count record that did not match, or 0
  uint32_t statedCount = 0;     // what that count record said
};

struct LoaderState {
  LoadStatistics stats;
  SRecordProgress srec;
  bool busy = false;
  std::FILE* keptOpen = nullptr;  // closed at the start of the next load
  std::string fileName;           // the loaded file's name, for the load information
  std::string recentPath;         // the file behind the recent-file item 422
  bool preferencesRead = false;
  bool autoClear = true;
  int loadMode = kModeAll;
  uint32_t saveStart = 0;
  uint32_t saveEnd = 0;
  FormatReader readers[static_cast<int>(Format::kCount)] = {};
  DoXHandler doX = nullptr;
  const char* pluginLibrary = "VETRA.so";  // beside the program (platform/library.h)
};

LoaderState& Loaders();
// Closes a kept file and returns to the start-up state (registered readers are dropped).
void ResetLoaders();
void ResetStatistics();

void SetFormatReader(Format format, FormatReader reader);
void SetDoXHandler(DoXHandler handler);

}  // namespace loaders
