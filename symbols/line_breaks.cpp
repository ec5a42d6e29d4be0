// The temporary breakpoints of source-line stepping: one on every line start of a
// function (the replaced words kept in the line entries) and one on the first line of a
// function (kept in the function record); and the user's breakpoints set by line. A saved
// word of 0 or of the breakpoint opcode itself means nothing is planted there.
// Records are copied out before target memory is touched, so no record stays locked while
// the target layer may show a message.
// Left out: the stepping logic that decides where to plant (run/source_lines.cpp).
#include <cstring>
#include <vector>

#include "run/breakpoints.h"
#include "symbols/functions.h"
#include "symbols/lines.h"
#include "symbols/records.h"
#include "target/register_model.h"
#include "target/target_control.h"

namespace symbols {

namespace {

struct Slot {
  uint16_t line;
  uint16_t saved;
  uint32_t address;
};

struct RecordCopy {
  ElementHandle handle = 0;
  ElementHandle next = 0;
  uint32_t low = 0;
  uint32_t high = 0;
  std::vector<Slot> slots;
};

bool ReadRecord(ElementHandle rec, RecordCopy* copy) {
  LockedRecord r(rec);
  if (!r) return false;
  copy->handle = rec;
  copy->next = r.u32(element::kLink);
  copy->low = r.u32(ln::kLowAddress);
  copy->high = r.u32(ln::kHighAddress);
  const int count = r.u16(ln::kCount);
  copy->slots.clear();
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = r.data() + ln::kEntries + i * ln::kEntrySize;
    copy->slots.push_back({GetU16(e + ln::kEntryLine), GetU16(e + ln::kEntrySaved), GetU32(e + ln::kEntryAddress)});
  }
  return true;
}

void WriteSaved(const RecordCopy& copy) {
  LockedRecord r(copy.handle);
  if (!r) return;
  const int count = r.u16(ln::kCount);
  for (int i = 0; i < count && i < static_cast<int>(copy.slots.size()); ++i) {
    PutU16(r.data() + ln::kEntries + i * ln::kEntrySize + ln::kEntrySaved, copy.slots[i].saved);
  }
}

bool Meets(const RecordCopy& c, uint32_t from, uint32_t to) { return c.low <= to && c.high >= from; }

bool Planted(uint16_t saved) { return saved != 0 && saved != target::kBreakOpcode; }

}  // namespace

int PlantFunctionBreak(ElementHandle function) {
  uint16_t line = 0;
  const uint32_t a = GetFunctionFirstLine(function, &line);
  if (a == 0) return 0;
  uint16_t saved = 0;
  if (!target::WriteBreakOpcode(a, &saved, 0)) return 0;
  SetFunctionBreakOpcode(function, saved);
  return 1;
}

int RemoveFunctionBreak(ElementHandle function, uint32_t programCounter) {
  const uint16_t saved = GetFunctionBreakOpcode(function);
  if (!Planted(saved)) return 0;
  const uint32_t a = Field32(function, fn::kFirstLineAddress);
  int stopped = 0;
  if (programCounter - 2 == a) {
    target::SetPcInImage(programCounter - 2, 0);
    stopped = 1;
  }
  if (target::RestoreBreakOpcode(a, saved, 1)) SetFunctionBreakOpcode(function, target::kBreakOpcode);
  return stopped;
}

int PlantLineBreaks(ElementHandle module, uint32_t from, uint32_t to, uint32_t* lineStart, uint32_t* lineEnd,
                    uint32_t programCounter) {
  std::vector<ElementHandle> records;
  for (ElementHandle rec = GetFirstLineRecord(module); rec;) {
    RecordCopy c;
    if (!ReadRecord(rec, &c)) break;
    if (Meets(c, from, to)) {
      for (const Slot& s : c.slots) {
        if (s.address == programCounter) return 1;
      }
      records.push_back(rec);
    }
    rec = c.next;
  }
  int planted = 0;
  bool first = true;
  for (ElementHandle rec : records) {
    RecordCopy c;
    if (!ReadRecord(rec, &c)) continue;
    for (size_t i = 0; i < c.slots.size(); ++i) {
      Slot& s = c.slots[i];
      if (s.address <= programCounter && i + 1 < c.slots.size() && c.slots[i + 1].address > programCounter) {
        if (lineStart) *lineStart = s.address;
        if (lineEnd) *lineEnd = c.slots[i + 1].address;
      }
      if (from <= s.address && s.address <= to) {
        uint16_t saved = 0;
        const int ok = target::WriteBreakOpcode(s.address, &saved, first ? 1 : 0);
        first = false;
        if (!ok) {
          s.saved = target::kBreakOpcode;
          break;
        }
        s.saved = saved;
        ++planted;
      }
    }
    WriteSaved(c);
  }
  return planted ? 2 : 0;
}

int RemoveLineBreaks(ElementHandle module, uint32_t from, uint32_t to, uint32_t programCounter) {
  int stopped = 0;
  bool first = true;
  for (ElementHandle rec = GetFirstLineRecord(module); rec;) {
    RecordCopy c;
    if (!ReadRecord(rec, &c)) break;
    if (Meets(c, from, to)) {
      for (Slot& s : c.slots) {
        if (!Planted(s.saved)) continue;
        if (programCounter - 2 == s.address) stopped = 1;
        const int ok = target::RestoreBreakOpcode(s.address, s.saved, first ? 1 : 0);
        first = false;
        if (!ok) break;
        s.saved = target::kBreakOpcode;
      }
      WriteSaved(c);
    }
    rec = c.next;
  }
  return stopped;
}

int ToggleLineBreakpoint(ElementHandle module, uint16_t line, int kind) {
  uint32_t a = 0;
  if (!FindAddressForLineCached(module, line, &a, 1)) return -1;
  return run::ToggleBreakpoint(a, kind, 0);
}

int IsLineBreakpoint(ElementHandle module, uint16_t line) {
  uint32_t a = 0;
  if (!FindAddressForLine(module, line, &a, 0)) return 0;
  return run::IsBreakpointAt(a, 0);
}

}  // namespace symbols
