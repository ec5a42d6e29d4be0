// The trace board driver's port access, initialisation, stop, status, frame reads and
// classification, instruction bytes and the saved image (see trace_driver.h). Compiling
// the qualifier lists (startTrace) lives in trace_compile.cpp.
#include "trace/trace_driver.h"

#include "platform/portbus.h"
#include "trace/trace_ports.h"

namespace trace {

namespace {
// The one driver state, shared with startTrace through TraceDriver(). runMode and control are
// shadow copies of what was last sent to the board, so register writes here must go through
// SelectIndex and setControl to keep them true.
TraceDriverState g_driver;
}  // namespace

TraceDriverState& TraceDriver() { return g_driver; }
void ResetTraceDriver() { g_driver = TraceDriverState{}; }

namespace ports {

// The run mode is merged into each index write, so selecting a register while recording does not
// drop the board out of run mode: index 17 goes out as 0x91 while runMode is 0x80.
void SelectIndex(uint8_t index) { platform::outp(g_driver.port, uint8_t(index | g_driver.runMode)); }

// Sends a 24-bit address, high byte first. Callers such as WritePage set it once and then count on
// port + 4 stepping it with each byte; accesses through port + 5 set it again each time.
void SetAddress(uint32_t address) {
  platform::outp(uint16_t(g_driver.port + 3), uint8_t(address >> 16));
  platform::outp(uint16_t(g_driver.port + 2), uint8_t(address >> 8));
  platform::outp(uint16_t(g_driver.port + 1), uint8_t(address));
}

uint8_t ReadIndex(uint8_t index) {
  SelectIndex(index);
  return platform::inp(uint16_t(g_driver.port + 5));
}

void WriteIndex(uint8_t index, uint8_t value) {
  SelectIndex(index);
  platform::outp(uint16_t(g_driver.port + 5), value);
}

uint8_t ReadAt(uint8_t index, uint32_t address) {
  SelectIndex(index);
  SetAddress(address);
  return platform::inp(uint16_t(g_driver.port + 5));
}

void WriteAt(uint8_t index, uint32_t address, uint8_t value) {
  SelectIndex(index);
  SetAddress(address);
  platform::outp(uint16_t(g_driver.port + 5), value);
}

uint8_t ReadSequential() { return platform::inp(uint16_t(g_driver.port + 4)); }
void WriteSequential(uint8_t value) { platform::outp(uint16_t(g_driver.port + 4), value); }
uint8_t ReadStatus() { return platform::inp(g_driver.port); }

void EnterRunMode(uint8_t mode) {
  g_driver.runMode = mode;
  SelectIndex(0);
}

// Clears runMode before the first SelectIndex so that the index goes out without run bits. Control
// bit 0x20 is then raised and dropped again around a status read, and bit 0x10 is left clear.
void ResetBoard() {
  g_driver.runMode = 0;
  SelectIndex(0);
  setControl(0x20, 0x10);
  ReadStatus();
  setControl(0, 0x20);
}

}  // namespace ports

using namespace ports;

// The register is rewritten whole from the shadow copy, so bits named in neither argument survive.
// A bit in both arguments ends up clear: setControl(0x20, 0x10) on 0x12 gives 0x22.
void setControl(uint8_t set, uint8_t clear) {
  g_driver.control = uint8_t((g_driver.control | set) & ~clear);
  SelectIndex(24);
  platform::outp(uint16_t(g_driver.port + 6), g_driver.control);
}

namespace {

// The trigger repeat counter read high, low, high: a high byte that moved makes the low
// byte unreliable (0xFF).
uint32_t ReadRepeatCounter() {
  uint8_t hi = ReadIndex(17);
  uint8_t lo = ReadIndex(16);
  uint8_t hi2 = ReadIndex(17);
  if (hi2 != hi) lo = 0xFF;
  return uint32_t(hi2) << 8 | lo;
}

// A 24-bit counter read top down and then again upward: a byte that moved between the
// two reads invalidates the bytes below it (fill: 0xFF for the self-test, 0 for the frame
// counter), so a moving counter never gives a torn value.
uint32_t ReadCounter24(uint8_t lowIndex, uint8_t fill) {
  const uint8_t b2 = ReadIndex(uint8_t(lowIndex + 2));
  const uint8_t b1 = ReadIndex(uint8_t(lowIndex + 1));
  const uint8_t b0 = ReadIndex(lowIndex);
  const uint8_t c1 = ReadIndex(uint8_t(lowIndex + 1));
  const uint8_t c2 = ReadIndex(uint8_t(lowIndex + 2));
  // With fill 0, a count that goes from 0x01FFFF to 0x020003 between the two passes comes out as
  // 0x020000, a value it really passed through.
  if (c2 != b2) return uint32_t(c2) << 16 | uint32_t(fill) << 8 | fill;
  if (c1 != b1) return uint32_t(c2) << 16 | uint32_t(c1) << 8 | fill;
  return uint32_t(c2) << 16 | uint32_t(c1) << 8 | b0;
}

// Walks a single 1 through the 16 bits of the repeat counter and the 24 bits of the post-trigger
// counter, so each bit is proved on its own. The last patterns stay in the counters; startTrace
// loads them afresh.
bool CounterTest() {
  for (uint32_t v = 1; v <= 0x8000; v <<= 1) {
    WriteIndex(16, uint8_t(v));
    WriteIndex(17, uint8_t(v >> 8));
    if (ReadRepeatCounter() != v) return false;
  }
  for (uint32_t v = 1; v <= 0x800000; v <<= 1) {
    WriteIndex(21, uint8_t(v));
    WriteIndex(22, uint8_t(v >> 8));
    WriteIndex(23, uint8_t(v >> 16));
    if (ReadCounter24(21, 0xFF) != v) return false;
  }
  return true;
}

// The size of one memory: it wraps where address 0 reads back what was written at the
// size. 0 when it does not answer or passes 2 MB.
uint32_t MemorySize(uint8_t index) {
  // The data-qualification memory holds 4-bit entries, so the upper half of a byte read from it is
  // ignored.
  const uint8_t mask = index == 14 ? 0x0F : 0xFF;
  WriteAt(index, 2, 5);
  WriteAt(index, 0, 0);
  if ((ReadAt(index, 2) & mask) != 5 || (ReadAt(index, 0) & mask) != 0) return 0;
  // Probes each multiple of 1024. With 2048 entries, the write at 1024 leaves address 0 at 0, but
  // the one at 2048 wraps and puts 1 there, so 2048 is returned. The probes overwrite the memory's
  // contents.
  for (uint32_t a = 1024; a <= (2u << 20); a += 1024) {
    WriteAt(index, a + 2, 6);
    WriteAt(index, a, 1);
    if ((ReadAt(index, a + 2) & mask) != 6 || (ReadAt(index, a) & mask) != 1) return 0;
    if ((ReadAt(index, 0) & mask) != 0) return a;
  }
  return 0;
}

}  // namespace

// Clears built because the sizing overwrites the qualifier memories, which forces the next
// startTrace to compile even when the setup is unchanged. The board description is stored only
// after every check has passed; a failure leaves initialised false.
int initTraceBoard(uint16_t port, int wrapBits, uint32_t* frameDepth, uint32_t* qualifierSize) {
  TraceDriverState& d = g_driver;
  d.port = port;
  d.initialised = false;
  d.built = false;
  d.recording = false;
  ResetBoard();
  setControl(0, 0x04);
  if (!CounterTest()) return 1;
  uint32_t sizes[16];
  for (uint8_t i = 0; i < 16; i++) sizes[i] = MemorySize(i);
  const uint32_t depth = sizes[0];
  if (depth == 0) return 1;
  // These indexes and index 0 hold the bytes of a frame. FrameByte reads them all at the same
  // address, so their depths must agree.
  for (uint8_t i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 15})
    if (sizes[i] != depth) return 1;
  // The page map needs one entry for each 8 KB page of the 24-bit address space: 16777216 / 8192 =
  // 2048.
  if (sizes[11] != 2048 || sizes[12] == 0) return 1;
  // This memory is optional: size 0 means the option is absent, 65536 gives one entry per 16-bit
  // data value, and any other size fails the board.
  if (sizes[14] != 0 && sizes[14] != 65536) return 1;
  if (wrapBits < 0) wrapBits = 0;
  if (wrapBits > 5) wrapBits = 5;
  d.frameDepth = depth;
  d.qualifierSize = sizes[12];
  d.hasDataOption = sizes[14] == 65536;
  // Each wrap bit halves the address range, from 16 MB at 0 down to 512 KB (0x80000) at 5. It
  // stays a power of two, which the masking with addressRange - 1 in Normalise and frameAddress
  // depends on.
  d.addressRange = (1u << 24) >> wrapBits;
  d.mappingPages = sizes[12] / 8192;
  d.initialised = true;
  d.firstFrame = d.endFrame = 0;
  d.stopped = false;
  if (frameDepth) *frameDepth = depth;
  if (qualifierSize) *qualifierSize = sizes[12];
  return 0;
}

namespace {

// Whether the filter admits a cycle: code 0 none, 3 all; in data mode 1 = data reads and
// 2 = data writes, in opcode mode 1 = data cycles and 2 = program fetches.
bool FilterAdmits(uint8_t code, uint8_t status, bool dataMode) {
  const bool data = status & 0x04, read = status & 0x02;
  switch (code & 3) {
    case 0: return false;
    case 3: return true;
    case 1: return dataMode ? (data && read) : data;
    default: return dataMode ? (data && !read) : !data;
  }
}

uint8_t FrameByte(int32_t n, uint8_t index);

}  // namespace

// Takes the board out of run mode, then turns its counters into a frame range in which the trigger
// is frame 0. With 5000 frames written, a postCount of 1000 and nothing remaining, p is 1000,
// frameBase 3999, firstFrame -3999 and endFrame 1001. Does nothing while an image stands in for
// the board.
void stopTrace() {
  TraceDriverState& d = g_driver;
  if (d.image) return;
  EnterRunMode(0);
  setControl(0, 0x01);
  const bool wrapped = !(ReadStatus() & 0x04);
  int64_t w = ReadCounter24(18, 0);
  // After a wrap the write counter no longer tells how much was recorded, so the count is taken as
  // the depth less one.
  if (wrapped || w >= int64_t(d.frameDepth)) w = int64_t(d.frameDepth) - 1;
  if (w < 0) w = 0;
  const uint32_t remainder = ReadCounter24(21, 0);
  const int64_t p = int64_t(d.postCount) - int64_t(remainder);
  const uint32_t w2 = ReadCounter24(18, 0);
  // Masking brings a negative difference back into the ring: w2 = 10 and p = 1000 at a depth of
  // 131072 give 130081. This needs a power-of-two depth.
  d.frameBase = uint32_t(int64_t(w2) - p - 1) & (d.frameDepth - 1);
  d.firstFrame = int32_t(p + 1 - w);
  d.endFrame = int32_t(p + 1);
  d.recording = false;
  d.stopped = true;
  if (d.endFrame <= d.firstFrame) return;
  // The last frame may be the cycle that stopped the recording: keep it only when the
  // filter admits it.
  const int32_t last = d.endFrame - 1;
  const uint8_t status = FrameByte(last, 10);
  const uint16_t data = uint16_t(FrameByte(last, 9) << 8 | FrameByte(last, 8));
  const uint32_t address = (uint32_t(FrameByte(last, 2)) << 16 | uint32_t(FrameByte(last, 1)) << 8 |
                            FrameByte(last, 0)) & 0xFFFFFF;
  // Bit 0 is the filter's bit, since BuildDataQualifier sets 8 >> e and the filter is event 3. The
  // data mask is already worked into the table, so the raw data value is the address.
  const bool dataBit = !d.hasDataOption || (ReadAt(14, data) & 0x01);
  // Repeats the qualifier lookup in software. Address 0x012345 lies in page 9 at offset 0x0345; if
  // the page map gives 3 there, the qualifier byte is at 0x6345, with the filter code in its low
  // two bits.
  const uint8_t page = ReadAt(11, (address >> 13) << 13);
  const uint8_t q = ReadAt(12, (uint32_t(page) << 13 | (address & 0x1FFF)) & 0xFFFFFF);
  if (dataBit && FilterAdmits(q, status, d.dataMode)) return;
  if (d.endFrame > 1) {
    d.endFrame--;
  } else {
    // With no frames after the trigger, the numbering moves instead of the end, so the range still
    // finishes at frame 0. Frames -9 to 0 become -8 to 0, and frame 0 now reads the slot that was
    // frame -1.
    d.firstFrame++;
    d.frameBase = (d.frameBase - 1) & (d.frameDepth - 1);
  }
}

// The status bits are active low: a cleared bit means the event, the end, the wrap or the overflow
// has happened. An image reports itself as finished with its whole range.
TraceStatusInfo traceStatus() {
  TraceDriverState& d = g_driver;
  TraceStatusInfo s;
  if (d.image) {
    s.triggerEvents = 1;
    s.finished = true;
    s.frames = d.endFrame - d.firstFrame;
    return s;
  }
  const uint8_t st = ReadStatus();
  int events = 0;
  if (d.windowMode) {
    events = (st & 0x01) ? 0 : 1;
  } else {
    for (uint8_t bit : {0x01, 0x10, 0x20})
      if (!(st & bit)) events++;
    // Events that startTrace preset as reached read as reached from the start, so they are taken
    // off: with one preset, two cleared bits count as one event.
    events -= d.presetEvents;
    if (events < 0) events = 0;
  }
  s.triggerEvents = events;
  // A repeat counter of 0 before the trigger is a full 65536, so the counters only say
  // "finished" once the trigger was reached.
  const bool triggered = !(st & 0x01);
  s.finished = !(st & 0x02) || (triggered && ReadRepeatCounter() == 0 && ReadCounter24(21, 0) == 0);
  s.stampOverflow = !(st & 0x08);
  const bool wrapped = !(st & 0x04);
  s.frames = wrapped ? int32_t(d.frameDepth) - 1 : int32_t(ReadCounter24(18, 0));
  return s;
}

namespace {

// Single access point for frame bytes, from the image or from the board. In both cases a number
// outside the range wraps round rather than being refused, so callers keep to firstFrame and
// endFrame themselves.
uint8_t FrameByte(int32_t n, uint8_t index) {
  TraceDriverState& d = g_driver;
  if (d.image) {
    const std::vector<uint8_t>& img = *d.image;
    const int32_t count = d.endFrame - d.firstFrame;
    if (count <= 0) return 0xFF;
    int32_t i = (n - d.firstFrame) % count;
    // The remainder keeps the sign of n - firstFrame: with firstFrame -5 and 10 frames, n = -7
    // gives -2, which becomes 8.
    if (i < 0) i += count;
    // Must match kOrder in captureTraceImage: indexes 0-10 sit at their own position, 15 at 11 and
    // 13 at 12.
    const size_t pos = index <= 10 ? index : index == 15 ? 11 : 12;
    return img[kTraceImageHeader + size_t(i) * kTraceFrameImage + pos];
  }
  return ReadAt(index, (d.frameBase + uint32_t(n)) & (d.frameDepth - 1));
}

uint8_t FrameStatus(int32_t n) { return FrameByte(n, 10); }
bool OddAddress(int32_t n) { return FrameByte(n, 0) & 1; }

}  // namespace

uint32_t frameAddress(int32_t n) {
  const TraceDriverState& d = g_driver;
  uint32_t a = uint32_t(FrameByte(n, 2)) << 16 | uint32_t(FrameByte(n, 1)) << 8 | FrameByte(n, 0);
  // Without an upper-line qualifier the lines above the range are dropped: 0xFA1234 in a 512 KB
  // range becomes 0x21234.
  if (!d.upperLinesUsed) a &= d.addressRange - 1;
  return a;
}

int64_t frameTimestamp(int32_t n) {
  uint32_t high = uint32_t(FrameByte(n, 7)) << 16 | uint32_t(FrameByte(n, 6)) << 8 | FrameByte(n, 5);
  // Sign-extends the 24-bit upper part, so stamps can be negative: high 0xFFFFFF with low 0xFFF0
  // gives -65536 + 65520 = -16.
  int32_t signedHigh = int32_t(high << 8) >> 8;
  uint32_t low = uint32_t(FrameByte(n, 4)) << 8 | FrameByte(n, 3);
  return int64_t(signedHigh) * 65536 + low;
}

void frameSignals(int32_t n, uint8_t out[3]) {
  out[0] = FrameByte(n, 13);
  out[1] = FrameByte(n, 10);
  out[2] = FrameByte(n, 15);
}

// Bit 0 of an even fetch's status judges the even fetch two before it. For even fetches 10, 11 and
// 12, the raw view looks ahead from 10 to 12 and marks 10 as executed or not; the corrected view
// works at 12, hiding it if the bit is set and otherwise showing 10 in its place.
FrameClass classifyFrame(int32_t n, bool corrected) {
  const TraceDriverState& d = g_driver;
  FrameClass c;
  c.shown = n;
  const bool odd = OddAddress(n);
  c.data = uint16_t(FrameByte(n, 9) << 8 | FrameByte(n, 8));
  const uint8_t status = FrameStatus(n);
  c.size = (status >> 6) ? (status >> 6) : 4;
  if (status & 0x04) {
    c.kind = (status & 0x02) ? 1 : 2;
    return c;
  }
  if (!corrected) {
    if (odd) {
      c.kind = 3;
      return c;
    }
    int seen = 0;
    // Data cycles and odd fetches are passed over but still count towards the 2000 steps, which
    // bound the time spent per frame. Running out of steps or frames gives kind 5.
    for (int32_t m = n + 1, steps = 0; m < d.endFrame && steps < 2000; m++, steps++) {
      const uint8_t s = FrameStatus(m);
      if ((s & 0x04) || OddAddress(m)) continue;
      if (++seen == 2) {
        c.kind = (s & 0x01) ? 3 : 4;
        return c;
      }
    }
    c.kind = 5;
    return c;
  }
  if (odd || (status & 0x01)) {
    c.kind = 0;
    return c;
  }
  int seen = 0;
  for (int32_t m = n - 1, steps = 0; m >= d.firstFrame && steps < 2000; m--, steps++) {
    const uint8_t s = FrameStatus(m);
    if ((s & 0x04) || OddAddress(m)) continue;
    if (++seen == 2) {
      c.kind = 4;
      c.shown = m;
      return c;
    }
  }
  c.kind = 5;
  return c;
}

// Gathers bytes from consecutive even fetches, high byte first, skipping data cycles and stopping
// at the first address that does not follow on. The result can be shorter than max, or 0.
int collectOpcodeBytes(int32_t n, uint8_t* buffer, int max) {
  const TraceDriverState& d = g_driver;
  int count = 0;
  uint32_t next = 0;
  bool first = true;
  for (int32_t m = n; m < d.endFrame && count < max; m++) {
    const uint8_t s = FrameStatus(m);
    if (s & 0x04) continue;
    const uint32_t a = frameAddress(m);
    const uint16_t w = uint16_t(FrameByte(m, 9) << 8 | FrameByte(m, 8));
    if (a & 1) {
      // An odd fetch replaces the last byte taken with its high data byte.
      if (count > 0) buffer[count - 1] = uint8_t(w >> 8);
      continue;
    }
    if (!first && a != next) break;
    first = false;
    buffer[count++] = uint8_t(w >> 8);
    if (count < max) buffer[count++] = uint8_t(w);
    next = a + 2;
  }
  return count;
}

namespace {

// Least significant byte first whatever the host's byte order; Get32 reads it back the same way.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
int32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return int32_t(uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 |
                 uint32_t(v[at + 3]) << 24);
}

}  // namespace

std::vector<uint8_t> captureTraceImage() {
  const TraceDriverState& d = g_driver;
  std::vector<uint8_t> img;
  const int32_t count = d.endFrame - d.firstFrame;
  // The largest image is 28 + 3846 * 13 = 50026 bytes. A range with no frames is not refused and
  // gives a bare header.
  if (count < 0 || uint32_t(count) >= kTraceImageFrameLimit) return img;
  img.reserve(kTraceImageHeader + size_t(count) * kTraceFrameImage);
  // The header fields add up to kTraceImageHeader (28 bytes). useTraceImage reads back only the
  // first two, the frame range.
  Put32(img, uint32_t(d.firstFrame));
  Put32(img, uint32_t(d.endFrame));
  Put32(img, d.frameDepth);
  Put32(img, d.qualifierSize);
  Put16(img, 0);  // 32-bit bus: never
  Put32(img, uint32_t(count));
  Put16(img, d.hasDataOption ? 1 : 0);
  Put32(img, 0);
  static const uint8_t kOrder[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 13};
  for (int32_t n = d.firstFrame; n < d.endFrame; n++)
    for (uint8_t index : kOrder) img.push_back(FrameByte(n, index));
  return img;
}

bool useTraceImage(std::shared_ptr<const std::vector<uint8_t>> image) {
  TraceDriverState& d = g_driver;
  // Dropping an image leaves an empty range, as the board's own range was overwritten when the
  // image was taken up. With no image in use, nullptr leaves the board's range alone.
  if (!image) {
    if (d.image) {
      d.image.reset();
      d.firstFrame = d.endFrame = 0;
      d.stopped = false;
    }
    return true;
  }
  if (image->size() < kTraceImageHeader) return false;
  const int32_t first = Get32(*image, 0), end = Get32(*image, 4);
  // Checked before anything is switched, so a rejected image leaves the current source and range
  // as they were. Extra bytes at the end are accepted.
  if (end < first || image->size() < kTraceImageHeader + size_t(end - first) * kTraceFrameImage)
    return false;
  d.image = std::move(image);
  d.firstFrame = first;
  d.endFrame = end;
  d.stopped = true;
  return true;
}

const char* TraceErrorText(int code) {
  switch (code) {
    case 1: return "too complex trace conditions";
    case 2: return "trig1 latch failure";
    case 3: return "trig2 latch failure";
    case 4: return "out of temp storage";
    case 5: return "overlapping differing type";
    case 6: return "unavailable temporary storage";
    case 7: return "board's data qualification option not present";
    case 8: return "extra trace sampling option not present";
    case 9: return "too complex trace conditions";
    default: return "";
  }
}

}  // namespace trace
