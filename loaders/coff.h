// The COFF object file reader for the CPU16 tool chains (Introl, Intermetrics, Sierra,
// MASM for CPU16): section contents into target memory, line numbers and the symbol table
// (standard COFF or the Introl dialect) into the symbol database, in either byte order.
// Deliberately left out: format detection and statistics (the load command does those).
#pragma once
#include <cstdio>

namespace loaders {

// mode: 0 code, 1 symbols, 2 all. 0 on success, 1 on failure (the message has been shown;
// an unknown magic fails without one). Reads from the file's current position.
int LoadCoff(std::FILE* file, int mode);

// Registers the reader with the dispatcher (start-up).
void InstallCoffReader();
// Forgets the reading state and the run-long type counter (tests).
void ResetCoff();

}  // namespace loaders
