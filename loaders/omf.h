// The Intel OMF object file reader (first byte 0x02, the module-header record): code from
// the content records into target memory, modules, functions, blocks, symbols, line
// numbers and types into the symbol database.
// Deliberately left out: format detection and statistics (the load command does those).
#pragma once
#include <cstdio>

namespace loaders {

// Reads records from the file's start until the end-of-file record or the first error
// (shown in the load-error box). 0 when the end-of-file record was reached, 1 otherwise.
// Sets the frame-pointer register name "FRAM01".
int LoadOmf(std::FILE* file);

// Registers the reader with the dispatcher (start-up).
void InstallOmfReader();
// Forgets the reading state of the last load (tests).
void ResetOmf();

}  // namespace loaders
