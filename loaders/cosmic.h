// The Cosmic C object file reader (first byte 0xC3, or 0xC2 and "("): code into target
// memory; modules, functions, lines, symbols and types into the symbol database, with each
// function's frame layout read from its prologue on the target.
// Deliberately left out: format detection and statistics (the load command does those).
#pragma once
#include <cstdio>

namespace loaders {

// mode: code in modes 0 and 2, symbols in modes 1 and 2. 0 on success, 1 after a reported
// failure. Reads from the file's start.
int loadCosmic(std::FILE* file, int mode);

// Registers the reader with the dispatcher (start-up).
void InstallCosmicReader();

}  // namespace loaders
