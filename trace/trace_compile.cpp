// startTrace: the four events' qualifier lists compiled into the board's memories, the
// options checked, the trigger latches preset and the board started. The address lists
// are normalised (sorted, excludes cut out, same kinds merged), the address space is cut
// into pieces at every range boundary, each 8 KB page gets a mapping page of qualifier
// bytes (uniform pages share one per byte value), the upper address lines get copies of
// the pages with an event masked off, and the data-qualification memory gets one 4-bit
// entry per 16-bit value. Left out: the settings and lists as the user edits them
// (trace_setup.cpp).
#include <algorithm>
#include <cstring>

#include "platform/portbus.h"
#include "trace/trace_driver.h"
#include "trace/trace_ports.h"

namespace trace {

using namespace ports;

namespace {

constexpr uint32_t kPage = 8192;
constexpr size_t kTempRanges = 500;

struct Piece {
  uint32_t start, end;  // [start, end)
  uint8_t kind;
};

// Sorted, disjoint include ranges of one list; 0, 4 (too many ranges) or 5 (includes of
// different kinds overlap).
int Normalise(const std::vector<TraceRange>& list, uint32_t range, std::vector<Piece>& out) {
  out.clear();
  if (list.size() > kTempRanges) return 4;
  std::vector<Piece> includes, excludes;
  for (const TraceRange& r : list) {
    uint32_t start = r.start & (range - 1);
    uint64_t end = uint64_t(start) + r.length;
    if (end > range) end = range;
    if (end <= start) continue;
    Piece p{start, uint32_t(end), uint8_t(r.kind & 3)};
    (p.kind ? includes : excludes).push_back(p);
  }
  // Cut the excluded parts out of the includes.
  for (const Piece& x : excludes) {
    std::vector<Piece> cut;
    for (const Piece& p : includes) {
      if (x.end <= p.start || x.start >= p.end) {
        cut.push_back(p);
        continue;
      }
      if (p.start < x.start) cut.push_back({p.start, x.start, p.kind});
      if (x.end < p.end) cut.push_back({x.end, p.end, p.kind});
    }
    if (cut.size() > kTempRanges) return 4;
    includes.swap(cut);
  }
  std::sort(includes.begin(), includes.end(),
            [](const Piece& a, const Piece& b) { return a.start < b.start; });
  for (const Piece& p : includes) {
    if (!out.empty() && p.start <= out.back().end) {
      Piece& last = out.back();
      if (p.kind == last.kind) {
        last.end = std::max(last.end, p.end);
        continue;
      }
      if (p.start < last.end) return 5;  // touching is fine, overlapping is not
    }
    out.push_back(p);
  }
  return 0;
}

// The qualifier bytes of one page: event 1 in bits 7-6 down to the filter in bits 1-0.
void FillPage(const std::vector<Piece> lists[4], uint32_t pageStart, uint8_t* bytes) {
  std::memset(bytes, 0, kPage);
  for (int e = 0; e < 4; e++) {
    const unsigned shift = unsigned(6 - 2 * e);
    for (const Piece& p : lists[e]) {
      if (p.end <= pageStart || p.start >= pageStart + kPage) continue;
      uint32_t from = std::max(p.start, pageStart) - pageStart;
      uint32_t to = std::min(p.end, pageStart + kPage) - pageStart;
      for (uint32_t a = from; a < to; a++) bytes[a] = uint8_t(bytes[a] | p.kind << shift);
    }
  }
}

void WritePage(unsigned mapping, const uint8_t* bytes) {
  SelectIndex(12);
  SetAddress(uint32_t(mapping) << 13);
  for (uint32_t i = 0; i < kPage; i++) WriteSequential(bytes[i]);
}

// Builds the page map and mapping pages; returns 0 or code 1 (out of mapping pages), and
// the union of the qualifier bytes' bits in *usedBits.
int BuildAddressQualifier(const std::vector<Piece> lists[4], uint8_t pageMap[2048],
                          uint8_t* usedBits) {
  TraceDriverState& d = TraceDriver();
  const uint32_t pagesInRange = std::max<uint32_t>(1, d.addressRange / kPage);
  int shared[256];
  std::fill(std::begin(shared), std::end(shared), -1);
  std::vector<uint8_t> bytes(kPage);
  unsigned next = 0;
  *usedBits = 0;
  for (uint32_t page = 0; page < pagesInRange && page < 2048; page++) {
    FillPage(lists, page * kPage, bytes.data());
    const bool uniform = std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == bytes[0]; });
    for (uint8_t b : bytes) *usedBits |= b;
    if (uniform && shared[bytes[0]] >= 0) {
      pageMap[page] = uint8_t(shared[bytes[0]]);
      continue;
    }
    if (next >= d.mappingPages) return 1;
    if (uniform) shared[bytes[0]] = int(next);
    WritePage(next, bytes.data());
    pageMap[page] = uint8_t(next++);
  }
  for (uint32_t page = pagesInRange; page < 2048; page++) pageMap[page] = pageMap[page % pagesInRange];
  d.pagesUsed = next;
  return 0;
}

// Upper address lines: for each event that cares about them, copies of every mapping page
// so far with that event's code masked off, and the pages whose lines do not match moved
// to the copies. 0 or code 9.
int BuildUpperLines(const TraceEventQualifier events[4], uint8_t pageMap[2048]) {
  TraceDriverState& d = TraceDriver();
  std::vector<uint8_t> chunk(256);
  for (int e = 0; e < 4; e++) {
    const uint8_t care = events[e].upperCare;
    if (!care) continue;
    const unsigned made = d.pagesUsed;
    if (made * 2 > d.mappingPages) return 9;
    const uint8_t keep = uint8_t(~(3u << (6 - 2 * e)));
    for (unsigned m = 0; m < made; m++) {
      for (uint32_t off = 0; off < kPage; off += 256) {
        SelectIndex(12);
        SetAddress(uint32_t(m) << 13 | off);
        for (uint32_t i = 0; i < 256; i++) chunk[i] = uint8_t(ReadSequential() & keep);
        SelectIndex(12);
        SetAddress(uint32_t(made + m) << 13 | off);
        for (uint32_t i = 0; i < 256; i++) WriteSequential(chunk[i]);
      }
    }
    d.pagesUsed = made * 2;
    for (uint32_t page = 0; page < 2048; page++) {
      const uint8_t lines = uint8_t(page >> 3);  // address bits 23-16
      if ((lines & care) != (events[e].upperValue & care)) pageMap[page] = uint8_t(made + pageMap[page]);
    }
  }
  return 0;
}

bool InDataRanges(const TraceEventQualifier& ev, uint16_t value) {
  if (ev.data.empty()) return true;
  bool in = false;
  for (const TraceRange& r : ev.data) {
    if (value < r.start || uint64_t(value) >= uint64_t(r.start) + r.length) continue;
    if (!r.kind) return false;
    in = true;
  }
  return in;
}

// The data-qualification memory: bit (3 - event) of entry v says v passes the event.
int BuildDataQualifier(const TraceEventQualifier events[4]) {
  std::vector<uint8_t> table(65536);
  for (uint32_t v = 0; v < 65536; v++) {
    uint8_t bits = 0;
    for (int e = 0; e < 4; e++)
      if (InDataRanges(events[e], uint16_t(v & events[e].dataMask))) bits = uint8_t(bits | (8 >> e));
    table[v] = bits;
  }
  SelectIndex(14);
  SetAddress(0);
  for (uint32_t v = 0; v < 65536; v++) WriteSequential(table[v]);
  return 0;
}

bool CoversAllValues(const TraceEventQualifier& ev) {
  for (uint32_t v = 0; v < 65536; v++)
    if (!InDataRanges(ev, uint16_t(v))) return false;
  return true;
}

}  // namespace

int startTrace(const TraceEventQualifier events[4], const TraceStartOptions& o) {
  TraceDriverState& d = TraceDriver();
  ResetBoard();
  d.windowMode = o.windowMode;
  d.dataMode = o.dataMode;
  d.postCount = o.postCount & 0xFFFFFF;
  if (!o.unchanged || !d.built) {
    d.built = false;
    std::vector<Piece> lists[4];
    for (int e = 0; e < 4; e++) {
      int r = Normalise(events[e].address, d.addressRange, lists[e]);
      if (r) return r;
    }
    uint8_t pageMap[2048] = {};
    uint8_t used = 0;
    int r = BuildAddressQualifier(lists, pageMap, &used);
    if (r) return r;
    d.upperLinesUsed = false;
    for (int e = 0; e < 4; e++) d.upperLinesUsed = d.upperLinesUsed || events[e].upperCare != 0;
    r = BuildUpperLines(events, pageMap);
    if (r) return r;
    SelectIndex(11);
    for (uint32_t page = 0; page < 2048; page++) {
      SetAddress(page << 13);
      platform::outp(uint16_t(d.port + 5), pageMap[page]);
    }
    if (d.hasDataOption) {
      r = BuildDataQualifier(events);
      if (r) return r;
    } else {
      for (int e = 0; e < 4; e++)
        if (events[e].dataMask != 0xFFFF || !CoversAllValues(events[e])) return 7;
      if (o.extended) return 8;
    }
    // Trigger events that use no address are preset as reached (normal mode).
    d.presetEvents = 0;
    d.preset = 0x03;
    if (o.windowMode) {
      d.preset = 0x33;
    } else {
      if (!(used & 0xC0)) {
        d.preset |= 0xC0;
        d.presetEvents++;
      }
      if (!(used & 0x30)) {
        d.preset |= 0x30;
        d.presetEvents++;
      }
    }
    d.built = true;
  }
  const uint32_t repeat = o.repeatCount == 0 ? 1 : o.repeatCount;  // 65536 goes in as 0
  WriteIndex(16, uint8_t(repeat));
  WriteIndex(17, uint8_t(repeat >> 8));
  WriteIndex(21, uint8_t(d.postCount));
  WriteIndex(22, uint8_t(d.postCount >> 8));
  WriteIndex(23, uint8_t(d.postCount >> 16));
  SetAddress(0);
  setControl(0, 0x8A);
  setControl(o.windowMode ? 0x12 : 0x10, 0);
  WriteIndex(12, d.preset);
  setControl(0, 0x10);
  const uint8_t status = ReadStatus();
  if (((status & 0x20) == 0) != (d.preset >= 0x40)) return 3;
  if (((status & 0x10) == 0) != ((d.preset & 0x30) != 0)) return 2;
  if (o.extended) setControl(0x80, 0);
  if (!o.dataMode) setControl(0x08, 0);
  EnterRunMode(0x80);
  d.recording = true;
  d.stopped = false;
  return 0;
}

}  // namespace trace
