// The IEEE-695 (Microtec) object file reader: code from the data part into target memory,
// public symbols, blocks, variables, line numbers and types into the symbol database, type
// descriptions completed on first use from the file the load keeps open, and the readers of
// C++ class records the evaluator and the inspect dialogs call on demand.
// Deliberately left out: format detection and statistics (the load command does those).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace loaders {

// 0 when every part was read; 1-7 name the part that failed (ADX 1, environment 2,
// section 3, external 4, debug 5, data 6, trailer 7). The file stays open: deferred types
// and class records are read from it while it is the loaders' kept-open file (the load
// command stores it there; the next load closes it).
int LoadIeee695(std::FILE* file, int mode);

// The deferred-type completion routine registered with the type table after every load.
void CompleteIeeeType(uint32_t position, uint32_t typeNumber);

// C++ class records. position is the class record's handle (a structure type's extended
// value, the class tag symbol's value).
int GetCxxBaseClass(uint32_t position, std::string* baseName);
// The caller has positioned the reader at the class record (SeekCxxClass). 1 and the
// linkage name of the first "m" or "v" component named name; 0 when none.
int SeekCxxClass(uint32_t position);
int FindCxxMethod(const char* name, std::string* linkageName);
// 1 with the next method; 0 at "s" or the end. start reads the record's head first.
int NextCxxMethod(int start, std::string* methodName, std::string* linkageName);

// Registers LoadIeee695 with the dispatcher and the class readers with the evaluator's
// C++ hooks (start-up; every load installs the hooks again).
void InstallIeee695Reader();
// Forgets the kept file and the per-load reading state (tests).
void ResetIeee695();

}  // namespace loaders
