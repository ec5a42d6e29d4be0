// Source-line stepping. The step record in RunControl().sourceStep remembers what is
// planted, so that the stop processing can take every opcode out again before the target
// is shown as stopped. The nesting counter (bits 7-4 of the flags) counts the plants of
// one step and its continuations after returns; a stop on a return continues in the
// caller only while it is below 2, so a step never chases returns up the whole stack.
// Left out: the machine-level steps themselves (run_go.cpp).
#include "run/source_lines.h"

#include <string>

#include "cpu16/disasm.h"
#include "run/run_control.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/modules.h"
#include "target/port_link.h"
#include "target/register_model.h"
#include "target/target_control.h"
#include "target/target_memory.h"

namespace run {

namespace {

constexpr uint8_t kActive = 0x01;
constexpr uint8_t kOver = 0x02;
constexpr uint8_t kLineBreaks = 0x04;
constexpr uint8_t kEntryBreaks = 0x08;
constexpr uint8_t kNestingMask = 0xF0;
constexpr int kReturnScanWords = 8;
constexpr uint16_t kScanBytes = 12;

ShownFunctionFn g_shownFunction = nullptr;

uint32_t Pc() {
  target::EnsureRegistersRead();
  return target::GetPC();
}

bool IsReturnAt(uint32_t address) {
  uint16_t word = 0;
  return target::ReadTargetWord(target::kSpaceProgram, address, &word) && target::IsReturnOpcode(word);
}

// The first RTS or RTI of [from, to), instruction by instruction; 0 when none.
uint32_t FindReturnInRange(uint32_t from, uint32_t to) {
  uint32_t a = from;
  while (a < to) {
    uint8_t bytes[kScanBytes] = {};
    const uint16_t got = target::ReadTargetBlock(target::kSpaceProgram, a, bytes, kScanBytes);
    if (got < 2) return 0;
    const uint16_t word = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    if (target::IsReturnOpcode(word)) return a;
    uint32_t next = a;
    std::string text;
    if (cpu16::Disassemble(next, bytes, got, text) == 0) next = a + 2;
    if (next <= a) return 0;
    a = next;
  }
  return 0;
}

// The first RTS or RTI of up to 8 words from the function end (rounded down to even).
uint32_t FindReturnAfterEnd(uint32_t end) {
  const uint32_t start = end & ~1u;
  for (int i = 0; i < kReturnScanWords; ++i) {
    const uint32_t a = start + 2u * static_cast<uint32_t>(i);
    if (IsReturnAt(a)) return a;
  }
  return 0;
}

void AddNesting(SourceStepRecord& r) {
  const uint8_t n = static_cast<uint8_t>((r.flags & kNestingMask) >> 4);
  if (n < 15) r.flags = static_cast<uint8_t>((r.flags & ~kNestingMask) | (n + 1) << 4);
}

// Plants the first-line breakpoint of every function but one; true when any was planted.
bool PlantEntryBreaks(symbols::ElementHandle except) {
  bool any = false;
  for (symbols::ElementHandle m = symbols::GetFirstModule(); m; m = symbols::NextElement(m)) {
    for (symbols::ElementHandle f = symbols::GetFirstFunction(m); f; f = symbols::NextElement(f)) {
      if (f != except && symbols::PlantFunctionBreak(f)) any = true;
    }
  }
  return any;
}

void RemoveEntryBreaks(uint32_t pc) {
  for (symbols::ElementHandle m = symbols::GetFirstModule(); m; m = symbols::NextElement(m)) {
    for (symbols::ElementHandle f = symbols::GetFirstFunction(m); f; f = symbols::NextElement(f)) {
      symbols::RemoveFunctionBreak(f, pc);
    }
  }
}

}  // namespace

void SetShownFunctionHook(ShownFunctionFn fn) { g_shownFunction = fn; }

int SourceLineStep(int over, int continuation) {
  RunControlState& rc = RunControl();
  if (SourceStepBusy()) return 0;
  if (continuation) {
    over = (rc.sourceStep.flags & kOver) ? 1 : 0;
  } else {
    rc.stepCounter = 0;
  }
  const uint8_t nesting = continuation ? static_cast<uint8_t>(rc.sourceStep.flags & kNestingMask) : 0;
  rc.sourceStep = SourceStepRecord{};
  rc.sourceStep.flags = static_cast<uint8_t>(nesting | (over ? kOver : 0));

  symbols::ElementHandle f = symbols::FindFunctionAt(Pc());
  if (!f && g_shownFunction) f = g_shownFunction();
  if (!f) {
    // No line information: entry breakpoints if any function has lines, else one step.
    if (PlantEntryBreaks(0)) {
      rc.sourceStep.flags |= kEntryBreaks;
      RunNoBreakpoints(0);
    } else {
      MachineStep(1);
    }
    return 1;
  }

  bool passedLineStart = false;
  bool planted = false;
  for (;;) {
    const uint32_t pc = Pc();
    const bool atReturn = IsReturnAt(pc);
    int result = 1;
    uint32_t lineStart = 0;
    uint32_t lineEnd = 0;
    const symbols::ElementHandle module = symbols::GetFunctionModule(f);
    const uint32_t start = symbols::GetFunctionStart(f);
    const uint32_t end = symbols::GetFunctionEnd(f);
    if (!atReturn) result = symbols::PlantLineBreaks(module, start, end, &lineStart, &lineEnd, pc);
    if (result == 2) {
      SourceStepRecord& r = rc.sourceStep;
      r.function = f;
      r.module = module;
      r.functionStart = start;
      r.functionEnd = end;
      AddNesting(r);
      r.flags |= kActive | kLineBreaks;
      if (lineStart && lineEnd) {
        if (const uint32_t ret = FindReturnInRange(lineStart, lineEnd)) {
          if (target::WriteBreakOpcode(ret, &r.lineReturnSaved, 1)) r.lineReturnAddress = ret;
        }
      }
      const uint32_t fret = FindReturnAfterEnd(end);
      if (fret && fret != r.lineReturnAddress) {
        if (target::WriteBreakOpcode(fret, &r.functionReturnSaved, 1)) r.functionReturnAddress = fret;
      }
      planted = true;
      break;
    }
    if (result == 0) {
      over = 0;  // nothing to plant in this function: handled as a step into
      break;
    }
    // On a line start, or at a return.
    if (continuation || passedLineStart) {
      RefreshEmulatorState();
      return 1;
    }
    const int stepped = over ? StepOverCall(1) : MachineStep(1);
    if (!stepped) return 0;
    passedLineStart = true;
    if (atReturn) {
      if (const symbols::ElementHandle caller = symbols::FindFunctionAt(Pc())) {
        f = caller;
        continuation = 1;
      }
    }
  }

  if (!over) {
    if (PlantEntryBreaks(f)) {
      rc.sourceStep.flags |= kEntryBreaks;
    } else if (!planted) {
      MachineStep(1);
      return 1;
    }
  }
  if (planted) {
    RunNoBreakpoints(0);
    return 1;
  }
  return 0;
}

int EndSourceLineStep(int keepPc) {
  RunControlState& rc = RunControl();
  SourceStepRecord& r = rc.sourceStep;
  bool onReturn = false;
  const uint8_t nestingAtStop = static_cast<uint8_t>((r.flags & kNestingMask) >> 4);
  if (r.flags & kActive) {
    const uint32_t pc = Pc();
    if (symbols::RemoveLineBreaks(r.module, r.functionStart, r.functionEnd, pc) && !keepPc) {
      target::SetPcInImage(pc - 2, 0);
    }
    for (uint32_t* address : {&r.lineReturnAddress, &r.functionReturnAddress}) {
      if (*address == 0) continue;
      const uint16_t saved = address == &r.lineReturnAddress ? r.lineReturnSaved : r.functionReturnSaved;
      if (saved != target::kBreakOpcode) target::RestoreBreakOpcode(*address, saved, 1);
      const uint32_t now = Pc();
      if (now - 2 == *address) {
        target::SetPcInImage(now - 2, 0);
        onReturn = true;
      }
      *address = 0;
    }
  }
  if (r.flags & kEntryBreaks) RemoveEntryBreaks(Pc());
  r.flags &= static_cast<uint8_t>(~(kActive | kLineBreaks | kEntryBreaks));
  if (onReturn && !keepPc) {
    ++rc.stepCounter;
    if (MachineStep(1) && nestingAtStop < 2) {
      SourceLineStep(1, 1);
      return 1;
    }
  }
  return 0;
}

}  // namespace run
