// The trace window's text: header, timestamps, frame lines, caption, frame entry, text
// save and the image file (see trace_lines.h).
#include "trace/trace_lines.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "cpu16/disasm.h"
#include "trace/trace_driver.h"
#include "trace/trace_setup.h"

namespace trace {

// The optional columns are 15 and 8 characters wide, the widths that FormatTimestamp and the
// signal bytes in formatFrameLine produce, so header and lines have to change together.
std::string TraceHeaderLine(uint8_t options) {
  std::string line = "  frame#   address   ";
  if (options & kViewStamp) line += " timestamp     ";
  if (options & kViewMisc) line += "misc.   ";
  line += "data          instruction";
  return line;
}

// Each step divides the value left by the one before, until it falls below that step's limit.
// 1500000 cycles at 10 MHz are 1.5e8 ns, then 150000 us, then 150 ms, printed as 150.000000 ms.
std::string FormatTimestamp(int64_t cycles, bool time, double clockHz) {
  struct Step {
    double below, divisor;
    const char* unit;
    int decimals;
  };
  // Seconds appear twice: the second entry divides by 1 and only drops to three decimals, for
  // values from 1000 s up to 100000 s.
  static const Step kTime[] = {{1000, 1, "ns", 0},      {1000, 1000, "us", 3}, {1000, 1000, "ms", 6},
                               {1000, 1000, "s", 6},    {100000, 1, "s", 3},   {INFINITY, 3600, "h", 6}};
  static const Step kCycles[] = {{1000, 1, "cy", 0},     {1000, 1000, "Kcy", 3}, {1000, 1000, "Mcy", 6},
                                 {1000, 1000, "Bcy", 6}, {INFINITY, 1000, "Gcy", 6}};
  if (clockHz < 100) clockHz = 100;
  double v = time ? double(cycles) / clockHz * 1e9 : double(cycles);
  const Step* steps = time ? kTime : kCycles;
  const size_t n = time ? std::size(kTime) : std::size(kCycles);
  size_t i = 0;
  for (;; i++) {
    if (i > 0) v /= steps[i].divisor;
    // The magnitude is compared, so negative stamps get the same units as positive ones. The last
    // step takes whatever is left.
    if (i + 1 == n || std::fabs(v) < steps[i].below) break;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%11.*f %-3s", steps[i].decimals, v, steps[i].unit);
  return buf;
}

// The address and instruction come from c.shown, but the stamp and signals from the frame itself.
// The formatter carries the previous stamp from call to call, so relative times depend on the
// order of calls.
std::string formatFrameLine(FrameFormatter& f, int32_t frame) {
  const TraceDriverState& d = TraceDriver();
  const FrameClass c = classifyFrame(frame, !(f.options & kViewRaw));
  // Returns before the stamp is stored, so a relative time spans the hidden frames in between.
  if (c.kind == 0) return "";
  char buf[256];
  const uint32_t address = frameAddress(c.shown);
  if (d.upperLinesUsed) {
    // Splits the address into upper lines and offset: 0xFA1234 with a 512 KB range prints as 1f
    // and 21234.
    std::snprintf(buf, sizeof buf, "%8li, %2lx %5lX: ", long(frame), (unsigned long)(address / d.addressRange),
                  (unsigned long)(address % d.addressRange));
  } else {
    std::snprintf(buf, sizeof buf, "%8li, %8lX: ", long(frame), (unsigned long)address);
  }
  std::string line = buf;
  if (f.options & kViewStamp) {
    const int64_t stamp = frameTimestamp(frame);
    int64_t shown = stamp;
    if (f.options & kViewRelative) shown = f.havePrevious ? stamp - f.previousStamp : 0;
    f.previousStamp = stamp;
    f.havePrevious = true;
    line += FormatTimestamp(shown, f.options & kViewTime, f.clockHz);
  }
  if (f.options & kViewMisc) {
    uint8_t s[3];
    frameSignals(frame, s);
    std::snprintf(buf, sizeof buf, " %02x %02x%02x", s[0], s[1], s[2]);
    line += buf;
  }
  std::string last;
  if (c.kind == 4) {
    uint8_t bytes[6] = {};
    const int count = collectOpcodeBytes(c.shown, bytes, 6);
    uint32_t at = address;
    std::string text;
    const int length = count > 0 ? cpu16::Disassemble(at, bytes, size_t(count), text) : 0;
    last = " ";
    if (length > 0) {
      const int columns = length + 1 > 7 ? length + 1 : 7;
      for (int i = 0; i < length; i++) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        last += buf;
      }
      last.append(size_t(2 * (columns - length)), ' ');
      last += text;
    } else {
      std::snprintf(buf, sizeof buf, "%02x%02x", bytes[0], bytes[1]);
      last += buf;
      last.append(10, ' ');
      last += "???";
    }
  } else {
    // Indexed by frame kind. Kinds 0 and 4 are dealt with earlier, so their entries are only
    // placeholders.
    static const char* const kLetter[6] = {"", "r", "w", "o", "", "U"};
    std::snprintf(buf, sizeof buf, " %04x    -- %s%d ", c.data, kLetter[c.kind], c.size);
    last = buf;
  }
  if (last.size() < 30) last.append(30 - last.size(), ' ');
  line += last;
  if (line.size() > 199) line.resize(199);
  return line;
}

// An image bypasses the board checks and the busy text, and traceStatus is asked only while
// recording.
std::string TraceCaption(bool imageShown) {
  const TraceSetupState& s = TraceSetup();
  const TraceDriverState& d = TraceDriver();
  char buf[160];
  if (!imageShown && (!s.boardInstalled || !s.boardReady)) return "Trace:  Not available.";
  if (!imageShown && d.recording) {
    TraceStatusInfo st = traceStatus();
    std::string text;
    if (d.windowMode) {
      std::snprintf(buf, sizeof buf, "Trace busy. %s Got %ld frames", st.triggerEvents ? "Trigged, " : "",
                    long(st.frames));
    } else {
      std::snprintf(buf, sizeof buf, "Trace busy. Got %d trig event%s, %ld frames", st.triggerEvents,
                    st.triggerEvents == 1 ? "" : "s", long(st.frames));
    }
    text = buf;
    if (st.stampOverflow) text += ", timestamp overflowed";
    return text;
  }
  const char* what = imageShown ? "Saved trace" : s.done ? "Trace done" : "Trace stopped";
  const long count = d.endFrame - d.firstFrame;
  std::string range;
  if (count > 0) {
    // endFrame is one past the last frame, so the caption shows endFrame - 1.
    std::snprintf(buf, sizeof buf, "(%ld,%ld)", long(d.firstFrame), long(d.endFrame - 1));
    range = buf;
  }
  std::snprintf(buf, sizeof buf, "%s:  %ld frames recorded %s", what, count > 0 ? count : 0L, range.c_str());
  return buf;
}

int ParseFrameNumber(const std::string& text, int32_t* frame) {
  long v = 0;
  char extra = 0;
  // The extra %c catches trailing characters: "12x" converts two items and is refused.
  if (std::sscanf(text.c_str(), "%ld%c", &v, &extra) != 1) return 1;
  const TraceDriverState& d = TraceDriver();
  // Numbers outside the range are moved to its nearest end: with frames -3999 to 1000, 5000
  // becomes 1000.
  if (v < d.firstFrame) v = d.firstFrame;
  if (v >= d.endFrame) v = d.endFrame - 1;
  *frame = int32_t(v);
  return 0;
}

// Returns the number of frame lines written, or -1 when the file cannot be opened. Hidden frames
// are not counted, and an abort keeps what was written so far.
long SaveTraceText(const std::string& path, int32_t start, int32_t end, uint8_t options, double clockHz,
                   bool (*abort)(int32_t frame)) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return -1;
  out << TraceHeaderLine(options) << "\n";
  FrameFormatter f;
  f.options = options;
  f.clockHz = clockHz;
  long lines = 0;
  for (int32_t n = start; n < end; n++) {
    // Asks only once per 1000 frames, first at the 1000th, before that frame is written.
    if (abort && (n - start) % 1000 == 999 && abort(n)) break;
    std::string line = formatFrameLine(f, n);
    if (line.empty()) continue;
    out << line << "\n";
    lines++;
  }
  return lines;
}

namespace {

// One loaded image shared by its users; uses is the number of acquires not yet released.
struct ImageFile {
  std::shared_ptr<const std::vector<uint8_t>> image;
  int uses = 0;
};
ImageFile g_imageFile;

}  // namespace

// Returns 1 when captureTraceImage gives nothing, such as for too many frames, and 2 for a file
// error.
int SaveTraceImageFile(const std::string& path) {
  std::vector<uint8_t> img = captureTraceImage();
  if (img.empty()) return 1;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return 2;
  out.write(reinterpret_cast<const char*>(img.data()), std::streamsize(img.size()));
  return out ? 0 : 2;
}

int AcquireTraceImageFile(const std::string& path) {
  // While an image is held, path is not looked at: the loaded image is selected again and gains a
  // user.
  if (g_imageFile.uses > 0) {
    g_imageFile.uses++;
    useTraceImage(g_imageFile.image);
    return 0;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() >= 65536) return 2;
  auto image = std::make_shared<const std::vector<uint8_t>>(std::move(data));
  // The image is kept and counted only after it is accepted, so a refused file leaves nothing to
  // release.
  if (!useTraceImage(image)) return 2;
  g_imageFile.image = image;
  g_imageFile.uses = 1;
  return 0;
}

// Extra calls are ignored. The last release sends frame reads back to the board, with an empty
// range.
void ReleaseTraceImageFile() {
  if (g_imageFile.uses == 0) return;
  if (--g_imageFile.uses == 0) {
    g_imageFile.image.reset();
    useTraceImage(nullptr);
  }
}

}  // namespace trace
