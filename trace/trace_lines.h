// The text of the trace window: the view options, the header line, the timestamp units,
// one frame's line (raw or corrected for the prefetch, with the instruction disassembled),
// the caption, the frame-number entry, the text save and the "TraceBuf.Sav" image file.
// Everything here is text and files; the window that paints it is trace_window.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trace {

// View-option bits of a trace window.
inline constexpr uint8_t kViewRaw = 0x01, kViewMisc = 0x02, kViewStamp = 0x04, kViewTime = 0x08;
inline constexpr uint8_t kViewRelative = 0x10, kViewSync = 0x20, kViewImage = 0x40;

std::string TraceHeaderLine(uint8_t options);
// A timestamp (or a difference) in cycles, in time units at the clock rate or in cycles.
std::string FormatTimestamp(int64_t cycles, bool time, double clockHz);

// Formats frames in order; the relative timestamp refers to the last frame formatted by
// the same formatter, across calls.
struct FrameFormatter {
  uint8_t options = 0;
  double clockHz = 16.0e6;
  bool havePrevious = false;
  int64_t previousStamp = 0;
};
// The frame's line, or "" when it is hidden (prefetch correction).
std::string formatFrameLine(FrameFormatter& f, int32_t frame);

// "Trace:  Not available.", "Trace busy. ..." or "%s:  %ld frames recorded %s".
std::string TraceCaption(bool imageShown);

// The frame-number entry of "Go to frame": 0 and the frame (clamped into the range), or 1
// ("Frame number out of range!").
int ParseFrameNumber(const std::string& text, int32_t* frame);

// Writes the header and the frames [start, end) as text; returns the lines written or -1
// when the file cannot be created. abort (may be null) is asked every 1000 frames.
long SaveTraceText(const std::string& path, int32_t start, int32_t end, uint8_t options,
                   double clockHz, bool (*abort)(int32_t frame) = nullptr);

// "TraceBuf.Sav" in the current directory: 0 saved, 1 too large (the image would not fit
// in 64 KB), 2 the file could not be written.
int SaveTraceImageFile(const std::string& path = "TraceBuf.Sav");
// Loads the image once for all windows that show it (a use count); 0 loaded, 1 cannot be
// opened, 2 discarded (64 KB or more, a short read, malformed).
int AcquireTraceImageFile(const std::string& path = "TraceBuf.Sav");
void ReleaseTraceImageFile();

}  // namespace trace
