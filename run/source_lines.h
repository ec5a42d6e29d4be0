// Stepping by source lines over the line tables of the symbol database: temporary
// breakpoints on every line start of the function that holds the PC, on the return
// instructions that end the current line and the function, and (stepping into) on the
// first line of every other function; then the target runs until one of them is hit. A
// stop on a return executes the return and continues in the caller.
// The Run menu reaches these through SourceStep / EndSourceStep (source_step.cpp).
// Left out: the source window (it only supplies the function it shows, through a hook).
#pragma once
#include <cstdint>

namespace run {

// The function the active source window shows, for a PC outside every function; 0 none.
using ShownFunctionFn = uint32_t (*)();
void SetShownFunctionHook(ShownFunctionFn fn);

int SourceLineStep(int over, int continuation);
int EndSourceLineStep(int keepPc);

}  // namespace run
