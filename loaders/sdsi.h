// The SDSI object file reader (first bytes 0xAB 0xCD or 0xCD 0xAB): code from the data
// records into target memory; modules, functions, blocks, symbols and lines into the symbol
// database, with types completed on first use from the file the load keeps open.
// Deliberately left out: format detection and statistics (the load command does those).
#pragma once
#include <cstdio>

namespace loaders {

// mode: code unless only symbols are wanted, symbols unless only code is wanted. 0 on
// success, 1 on failure. The file must stay open while its types may be completed (the
// load command keeps it as the loaders' kept-open file).
int loadSdsi(std::FILE* file, int mode);

// Registers the reader with the dispatcher (start-up).
void InstallSdsiReader();

}  // namespace loaders
