// Source-line stepping as the Run menu reaches it: the busy test, and the step and its end,
// which walk the line tables (source_lines.cpp).
// Left out: the line-table walk itself, its line, entry and return breakpoints and the
// nesting of steps that continue after a return (all in source_lines.cpp).
#include "run/run_control.h"
#include "run/source_lines.h"

namespace run {

int SourceStepBusy() {
  const uint8_t flags = RunControl().sourceStep.flags;
  return (flags & 0x01) || (flags & 0x08) ? 1 : 0;
}

int SourceStep(int over, int continuation) { return SourceLineStep(over, continuation); }

int EndSourceStep(int keepPc) { return EndSourceLineStep(keepPc); }

}  // namespace run
