// Line records: installing pairs with the overflow of a full record into the next one,
// and the look-ups between addresses and lines. Records are scanned whole or skipped by
// their address and line ranges.
// Left out: the breakpoints planted on line starts (line_breaks.cpp).
#include "symbols/lines.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"
#include "symbols/functions.h"
#include "symbols/modules.h"
#include "symbols/records.h"

namespace symbols {

// One state serves every module. It is created on the first call and handed out by reference, so a
// change made through it is seen by the installer, the look-ups and the counters alike.
LineTableState& LineTables() {
  static LineTableState state;
  return state;
}

// Assigning a fresh state also drops the install position and the cached module handles, so none
// of them outlives the store they point into.
void ResetLineTables() { LineTables() = LineTableState{}; }
// Counters and caches stay. With the module at 0, the next LineInstall sees a change of module and
// walks that chain from its first record.
void ResetLineInstallModule() {
  LineTableState& t = LineTables();
  t.installModule = 0;
  t.installRecord = 0;
  t.installHigh = 0;
}

namespace {

// A pair copied out of a record, usable after the lock is gone. The saved breakpoint word is not
// carried along.
struct Entry {
  uint16_t line;
  uint32_t address;
};

// The pointer leads into the locked record, so it must not be used after r is released. Entry 3,
// for example, lies at 22 + 3 * 8 = 46. An index equal to the count is valid while the record has
// room: it is the slot Insert fills.
uint8_t* EntryAt(const LockedRecord& r, int i) { return r.data() + ln::kEntries + i * ln::kEntrySize; }
uint16_t EntryLine(const LockedRecord& r, int i) { return GetU16(EntryAt(r, i) + ln::kEntryLine); }
uint32_t EntryAddress(const LockedRecord& r, int i) { return GetU32(EntryAt(r, i) + ln::kEntryAddress); }

// Makes an empty record and links it at the end of the module's chain. Returns 0 when it cannot be
// created, locked or linked.
ElementHandle NewLineRecord(ElementHandle module, ElementHandle tail) {
  const ElementHandle h = NewElement(ln::kRecordSize);
  if (!h) return 0;
  {
    LockedRecord r(h);
    if (!r) return 0;
    r.set16(ln::kCapacity, ln::kRecordCapacity);
    // The low bounds start at their largest values so that the first pair inserted pulls them down
    // to its own line and address.
    r.set16(ln::kLowLine, 0xFFFF);
    r.set32(ln::kLowAddress, 0xFFFFFFFFu);
  }
  // The caller knows the chain's last record when it has one; linking behind it is what
  // appending to the chain does.
  const ElementHandle first = Field32(module, mod::kFirstLine);
  // An empty chain is entered through the module's own field. Otherwise a known tail is linked to
  // directly, and Append is used only when the caller has no tail to give.
  const int ok = first == 0 ? SetField32(module, mod::kFirstLine, h)
                 : tail     ? SetNextElement(tail, h)
                            : Append(first, h);
  // An unlinked record could not be reached from the module any more, so it is freed here.
  if (!ok) {
    FreeElement(h);
    return 0;
  }
  return h;
}

// Inserts into a record with room; false when the pair was refused as a duplicate.
bool Insert(LockedRecord& r, uint16_t line, uint32_t address) {
  // The bounds are widened before the duplicate test. That does no harm, because a pair already
  // stored lies within them.
  if (line < r.u16(ln::kLowLine)) r.set16(ln::kLowLine, line);
  if (line > r.u16(ln::kHighLine)) r.set16(ln::kHighLine, line);
  if (address < r.u32(ln::kLowAddress)) r.set32(ln::kLowAddress, address);
  if (address > r.u32(ln::kHighAddress)) r.set32(ln::kHighAddress, address);
  const int count = r.u16(ln::kCount);
  int pos = 0;
  // The scan runs from the end, so a pair above the highest address is placed after one
  // comparison. If no entry has an equal or lower address, pos stays 0 and the pair goes in front.
  for (int i = count - 1; i >= 0; --i) {
    const uint32_t a = EntryAddress(r, i);
    if (a == address) {
      const uint16_t l = EntryLine(r, i);
      if (l == line) {
        ++LineTables().duplicates;
        return false;
      }
      // At an address already present, the line decides the side. With only (10, 0x1000) stored,
      // (12, 0x1000) goes behind it and (8, 0x1000) before it.
      pos = l <= line ? i + 1 : i;
      break;
    }
    if (a < address) {
      pos = i + 1;
      break;
    }
  }
  // Source and target overlap, hence memmove. With 5 entries and pos 2, the last three move up by
  // one slot; the caller must have made sure that slot exists.
  std::memmove(EntryAt(r, pos + 1), EntryAt(r, pos), static_cast<size_t>(count - pos) * ln::kEntrySize);
  PutU16(EntryAt(r, pos) + ln::kEntryLine, line);
  PutU32(EntryAt(r, pos) + ln::kEntryAddress, address);
  r.set16(ln::kCount, static_cast<uint16_t>(count + 1));
  ++LineTables().totalLines;
  return true;
}

void SetLineCache(uint32_t address, uint16_t line, ElementHandle module) {
  LineTableState& t = LineTables();
  t.lineCacheValid = true;
  t.cachedAddress = address;
  t.cachedLine = line;
  t.cachedModule = module;
}

// The first entry of a module's first record, when it has one.
bool FirstEntry(ElementHandle module, Entry* e) {
  // Entry 0 has the record's lowest address. SearchModule uses this to see whether the following
  // module begins at the address where a record ends.
  LockedRecord r(Field32(module, mod::kFirstLine));
  if (!r || r.u16(ln::kCount) == 0) return false;
  e->line = EntryLine(r, 0);
  e->address = EntryAddress(r, 0);
  return true;
}

// The best inexact match so far. One instance is passed through all modules searched, so the
// highest address below the target wins across them.
struct Candidate {
  bool found = false;
  uint32_t address = 0;
  uint16_t line = 0;
  ElementHandle module = 0;
};

// Searches one module; returns the exact line (0 when none) and widens the candidate.
uint16_t SearchModule(ElementHandle m, uint32_t address, int nearest, int acceptRecordEnd, Candidate& best,
                      ElementHandle* foundModule) {
  for (ElementHandle rec = Field32(m, mod::kFirstLine); rec;) {
    LockedRecord r(rec);
    if (!r) break;
    const ElementHandle next = r.u32(element::kLink);
    const uint32_t low = r.u32(ln::kLowAddress);
    const uint32_t high = r.u32(ln::kHighAddress);
    // The top address of a module's last record counts only when the caller accepts it. If that
    // record spans 0x1000 to 0x1200, a search for 0x1200 with acceptRecordEnd 0 skips it.
    const bool scan = low <= address && (address < high || (address == high && (next != 0 || acceptRecordEnd)));
    if (scan) {
      const int count = r.u16(ln::kCount);
      for (int i = 0; i < count; ++i) {
        const uint32_t a = EntryAddress(r, i);
        if (a == address) {
          uint16_t line = EntryLine(r, i);
          ElementHandle where = m;
          if (i + 1 < count) {
            if (EntryAddress(r, i + 1) == address) line = EntryLine(r, i + 1);
          } else {
            // The record's last entry may share its address with the start of the next module. The
            // line is then taken from there, and that module is reported as the place found.
            const ElementHandle nextModule = NextElement(m);
            Entry e{};
            if (nextModule && FirstEntry(nextModule, &e) && e.address == address) {
              line = e.line;
              where = nextModule;
            }
          }
          *foundModule = where;
          return line;
        }
        // Entries are sorted by address, so the one before the first larger address is this
        // record's closest. For 0x1008 between 0x1000 and 0x1010 that is 0x1000, kept only if it
        // beats the candidate from earlier records or modules.
        if (a > address && nearest) {
          if (i > 0 && (!best.found || EntryAddress(r, i - 1) > best.address)) {
            best.found = true;
            best.address = EntryAddress(r, i - 1);
            best.line = EntryLine(r, i - 1);
            best.module = m;
          }
          break;
        }
      }
    }
    rec = next;
  }
  return 0;
}

}  // namespace

// Walks the chain until a record has room. A full record that reaches above the address takes the
// pair and gives up its last entry, which then becomes the pair to install further on. A refused
// duplicate also returns 1.
int LineInstall(ElementHandle module, uint16_t line, uint32_t address) {
  if (RecordTag(module) != kTagModule) return 0;
  LineTableState& t = LineTables();
  if (t.installModule != module) {
    t.installModule = module;
    t.installRecord = 0;
    t.installHigh = 0;
  }
  ElementHandle rec = Field32(module, mod::kFirstLine);
  ElementHandle tail = 0;  // the record before rec
  // Only a walk that has passed every record so far may extend the prefix of full records.
  bool extending = true;
  // With installHigh at 0x2000, a pair at 0x2400 starts right behind installRecord. A lower one
  // starts at the first record and must not extend the prefix, since that would move installRecord
  // back to an earlier record.
  if (t.installRecord && address >= t.installHigh) {
    tail = t.installRecord;
    rec = NextElement(t.installRecord);
  } else if (t.installRecord) {
    extending = false;
  }
  // Either the chain is empty or the skipped prefix was all of it; in the second case tail spares
  // the walk to the end.
  if (!rec) rec = NewLineRecord(module, tail);
  for (;;) {
    if (!rec) {
      DbErrorBox("Failed to install a LINE reference");
      return 0;
    }
    Entry carry{};
    ElementHandle next = 0;
    {
      // This block ends the lock before a new record is linked behind this one.
      LockedRecord r(rec);
      if (!r) return 0;
      const int count = r.u16(ln::kCount);
      if (count < r.u16(ln::kCapacity)) {
        Insert(r, line, address);
        return 1;
      }
      next = r.u32(element::kLink);
      if (r.u32(ln::kHighAddress) <= address && extending) {
        // Passed over whole: it joins the prefix the next install can skip.
        t.installRecord = rec;
        if (r.u32(ln::kHighAddress) > t.installHigh) t.installHigh = r.u32(ln::kHighAddress);
      } else {
        extending = false;
      }
      // Suppose a full record ends with (40, 0x1200) and (35, 0x1100) arrives: 40 is taken out, 35
      // is inserted, and (40, 0x1200) travels on to the next record.
      if (r.u32(ln::kHighAddress) > address) {
        carry.line = EntryLine(r, count - 1);
        carry.address = EntryAddress(r, count - 1);
        // Lowering the count makes room without erasing the last entry. If Insert then refuses the
        // pair, nothing has moved and restoring the count brings the entry back.
        r.set16(ln::kCount, static_cast<uint16_t>(count - 1));
        if (!Insert(r, line, address)) {
          r.set16(ln::kCount, static_cast<uint16_t>(count));
          return 1;
        }
        const int last = r.u16(ln::kCount) - 1;
        // Insert only ever raises the high address, so it has to be lowered by hand to that of the
        // new last entry.
        r.set32(ln::kHighAddress, EntryAddress(r, last));
        if (carry.line == r.u16(ln::kHighLine)) r.set16(ln::kHighLine, EntryLine(r, last));
        // The pair moved out was counted when it came in; it is counted again where it lands.
        --LineTables().totalLines;
        line = carry.line;
        address = carry.address;
      }
    }
    // The next round installs either the untouched pair or the one pushed out. Full records keep
    // handing on their last entry until one has room or a new record is made.
    tail = rec;
    rec = next ? next : NewLineRecord(module, rec);
  }
}

ElementHandle GetFirstLineRecord(ElementHandle module) { return Field32(module, mod::kFirstLine); }

// First means first in address order, which need not be the lowest line number. Either output
// pointer may be null.
int GetFirstLine(ElementHandle module, uint16_t* line, uint32_t* address) {
  Entry e{};
  if (!FirstEntry(module, &e)) return 0;
  if (line) *line = e.line;
  if (address) *address = e.address;
  return 1;
}

uint16_t FindLineForAddress(uint32_t address, int nearest, int acceptRecordEnd, ElementHandle* module) {
  LineTableState& t = LineTables();
  // A caller that passes a module gets the cached answer only if it names the cached one; passing
  // 0 therefore leads to a full search.
  if (t.lineCacheValid && t.cachedAddress == address && (!module || *module == t.cachedModule)) {
    if (module) *module = t.cachedModule;
    return t.cachedLine;
  }
  t.lineCacheValid = false;
  t.cachedAddress = 0;
  t.cachedLine = 0;
  const ElementHandle start = module ? *module : 0;
  Candidate best;
  ElementHandle where = 0;
  // An exact hit is cached and reported at once, while inexact ones gather in best over the calls.
  auto found = [&](ElementHandle m) -> uint16_t {
    const uint16_t line = SearchModule(m, address, nearest, acceptRecordEnd, best, &where);
    if (line) {
      SetLineCache(address, line, where);
      if (module) *module = where;
    }
    return line;
  };
  // The caller's module goes first, so its own entry is preferred when several modules hold the
  // address. The loop below then leaves it out.
  if (start) {
    if (uint16_t line = found(start)) return line;
  }
  for (ElementHandle m = GetFirstModule(); m; m = NextElement(m)) {
    if (m == start) continue;
    if (uint16_t line = found(m)) return line;
  }
  // An inexact match is used only after every module has failed to give an exact one.
  if (best.found) {
    SetLineCache(address, best.line, best.module);
    if (module) *module = best.module;
    return best.line;
  }
  t.lineCacheValid = false;
  return 0;
}

int FindAddressForLine(ElementHandle module, uint16_t line, uint32_t* address, int nextIfMissing) {
  for (ElementHandle rec = Field32(module, mod::kFirstLine); rec;) {
    LockedRecord r(rec);
    if (!r) return 0;
    const int count = r.u16(ln::kCount);
    for (int i = 0; i < count; ++i) {
      if (EntryLine(r, i) == line) {
        if (address) *address = EntryAddress(r, i);
        return 1;
      }
    }
    if (nextIfMissing) {
      for (int i = 0; i < count; ++i) {
        if (EntryLine(r, i) > line) {
          if (address) *address = EntryAddress(r, i);
          return 1;
        }
      }
    }
    rec = r.u32(element::kLink);
  }
  return 0;
}

// This cache is separate from the one for addresses. Only successful look-ups are stored, so a
// failed one leaves the earlier answer in place.
int FindAddressForLineCached(ElementHandle module, uint16_t line, uint32_t* address, int nextIfMissing) {
  LineTableState& t = LineTables();
  if (t.addressCacheValid && t.cachedAddrModule == module && t.cachedAddrLine == line) {
    if (address) *address = t.cachedAddrAddress;
    return 1;
  }
  uint32_t a = 0;
  if (!FindAddressForLine(module, line, &a, nextIfMissing)) return 0;
  t.addressCacheValid = true;
  t.cachedAddrModule = module;
  t.cachedAddrLine = line;
  t.cachedAddrAddress = a;
  if (address) *address = a;
  return 1;
}

// Exact matches only, in any module. The result is the line number itself, 0 when there is none.
uint16_t IsAddressOnLine(uint32_t address, int acceptRecordEnd) {
  return FindLineForAddress(address, 0, acceptRecordEnd, nullptr);
}

uint32_t GetFunctionFirstLine(ElementHandle function, uint16_t* line) {
  {
    LockedRecord f(function);
    if (!f) return 0;
    // A stored line of 0 means the search has not yet succeeded; any other value answers without
    // touching the line records.
    if (f.u16(fn::kFirstLine) != 0) {
      if (line) *line = f.u16(fn::kFirstLine);
      return f.u32(fn::kFirstLineAddress);
    }
  }
  const uint32_t start = GetFunctionStart(function);
  const uint32_t end = GetFunctionEnd(function);
  bool found = false;
  uint16_t bestLine = 0xFFFF;
  uint32_t bestAddress = 0;
  for (ElementHandle rec = Field32(GetFunctionModule(function), mod::kFirstLine); rec;) {
    LockedRecord r(rec);
    if (!r) break;
    const ElementHandle next = r.u32(element::kLink);
    const bool meets = r.u32(ln::kLowAddress) <= end && r.u32(ln::kHighAddress) >= start;
    if (meets && (!found || r.u16(ln::kLowLine) < bestLine)) {
      const int count = r.u16(ln::kCount);
      for (int i = 0; i < count; ++i) {
        const uint32_t a = EntryAddress(r, i);
        if (a < start || a > end) continue;
        // The lowest line number wins, not the lowest address: (12, 0x1000) and (10, 0x1008) give
        // 0x1008. On equal lines the entry met first stays.
        if (!found || EntryLine(r, i) < bestLine) {
          found = true;
          bestLine = EntryLine(r, i);
          bestAddress = a;
        }
      }
    }
    rec = next;
  }
  if (!found) return 0;
  // Both fields are kept for later calls, and RemoveFunctionBreak reads the address field directly
  // to find where the opcode was planted.
  SetField16(function, fn::kFirstLine, bestLine);
  SetField32(function, fn::kFirstLineAddress, bestAddress);
  if (line) *line = bestLine;
  return bestAddress;
}

std::string LineListText(uint16_t line, uint32_t address) {
  char text[64];
  std::snprintf(text, sizeof text, "\tLINE  %4d\t addr: %8lx", line, static_cast<unsigned long>(address));
  return text;
}

// Each record is copied and released before its entries are visited, so visit runs without a lock
// held here. The entry at which visit stops is included in the count.
int ForEachLine(ElementHandle module, int (*visit)(uint16_t line, uint32_t address, void* context), void* context) {
  int seen = 0;
  for (ElementHandle rec = Field32(module, mod::kFirstLine); rec;) {
    std::vector<Entry> entries;
    ElementHandle next = 0;
    {
      LockedRecord r(rec);
      if (!r) break;
      next = r.u32(element::kLink);
      const int count = r.u16(ln::kCount);
      for (int i = 0; i < count; ++i) entries.push_back({EntryLine(r, i), EntryAddress(r, i)});
    }
    for (const Entry& e : entries) {
      ++seen;
      if (!visit(e.line, e.address, context)) return seen;
    }
    rec = next;
  }
  return seen;
}

// The callback is a plain function pointer and cannot capture, so the box and the counter travel
// through the context.
int ListLines(platform::HWND listBox, ElementHandle module) {
  struct Ctx {
    platform::HWND box;
    int added;
  } ctx{listBox, 0};
  ForEachLine(
      module,
      [](uint16_t line, uint32_t address, void* c) -> int {
        auto* x = static_cast<Ctx*>(c);
        const std::string text = LineListText(line, address);
        // A negative answer means the list box could not take the string. The listing stops there,
        // and the refused line is not counted as added.
        if (platform::SendMessage(x->box, platform::LB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>(text.c_str())) <
            0) {
          return 0;
        }
        ++x->added;
        return 1;
      },
      &ctx);
  return ctx.added;
}

}  // namespace symbols
