// The trace board driver: the board's ports and indexes, its reset, the self-test and
// sizing of initTraceBoard, compiling the four events' qualifier lists into the page map,
// the qualifier memory and the data-qualification memory (startTrace), stopping and the
// recorded range (stopTrace), the status while recording (traceStatus), reading frames
// back and classifying them for the raw and the prefetch-corrected view, the instruction
// bytes behind a frame, and the saved trace image that can stand in for the board.
// Nothing here shows a message: callers get codes. Left out: the settings and dialogs
// (trace_setup.h) and the window (trace_window.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace trace {

// One range of a qualifier list: kind 0 = exclude, 1-3 = the cycle kind; [start, start + length).
struct TraceRange {
  uint8_t kind = 3;
  uint32_t start = 0;
  uint32_t length = 0;
};

// One of the four events (trigger events 1-3, then the filter) as startTrace takes it.
// The upper-address-line qualifier is a care mask and a value over address bits 23-16, of
// which lines A23-A19 (bits 7-3) can be used.
struct TraceEventQualifier {
  std::vector<TraceRange> address;
  std::vector<TraceRange> data;
  uint16_t dataMask = 0xFFFF;
  uint8_t upperCare = 0;
  uint8_t upperValue = 0;
};

struct TraceStartOptions {
  uint32_t repeatCount = 1;  // 1-65536
  uint32_t postCount = 0;    // post-trigger samples, 0-16777215
  bool windowMode = false;
  bool dataMode = false;     // false: opcode mode
  bool extended = false;
  bool unchanged = false;    // the setup is the same as at the last start
};

struct TraceStatusInfo {
  int triggerEvents = 0;
  bool finished = false;
  bool stampOverflow = false;
  int32_t frames = 0;
};

// Frame kinds of classifyFrame: 0 hidden, 1 read, 2 write, 3 prefetch not executed,
// 4 executed instruction, 5 unknown.
struct FrameClass {
  int kind = 0;
  int size = 4;        // the size digit
  uint16_t data = 0;
  int32_t shown = 0;   // the frame whose address and instruction bytes are shown
};

struct TraceDriverState {
  uint16_t port = 0x208;
  uint8_t runMode = 0;
  uint8_t control = 0;
  bool initialised = false;
  bool recording = false;
  // Board description.
  uint32_t frameDepth = 131072;
  uint32_t addressRange = 1u << 24;
  uint32_t mappingPages = 32;
  uint32_t qualifierSize = 32 * 8192;
  bool hasDataOption = false;
  // The last start.
  bool built = false;            // qualifier memories hold a compiled setup
  uint8_t preset = 0x03;
  int presetEvents = 0;
  uint32_t postCount = 0;
  bool windowMode = false;
  bool dataMode = false;
  bool upperLinesUsed = false;
  unsigned pagesUsed = 0;        // mapping pages the last compile took
  // The recorded range after a stop; frame n is at (frameBase + n) & (frameDepth - 1).
  int32_t firstFrame = 0;
  int32_t endFrame = 0;
  uint32_t frameBase = 0;
  bool stopped = false;          // a range has been read back since the last start
  // A saved image standing in for the board (header, then 13-byte frames).
  std::shared_ptr<const std::vector<uint8_t>> image;
};

TraceDriverState& TraceDriver();
void ResetTraceDriver();

// 0 on success, 1 when the self-test or sizing fails; the frame memory size (frames) and
// qualifier memory size (bytes) come back for the setup dialog.
int initTraceBoard(uint16_t port, int wrapBits, uint32_t* frameDepth = nullptr,
                   uint32_t* qualifierSize = nullptr);
// The four events in order (trigger 1, 2, 3, filter). 0, or an error code 1-9.
int startTrace(const TraceEventQualifier events[4], const TraceStartOptions& options);
void stopTrace();
TraceStatusInfo traceStatus();
// Sets control bits (ORs set in, clears clear) and writes the control register.
void setControl(uint8_t set, uint8_t clear);

FrameClass classifyFrame(int32_t n, bool corrected);
uint32_t frameAddress(int32_t n);
int64_t frameTimestamp(int32_t n);
void frameSignals(int32_t n, uint8_t out[3]);  // index 13, index 10, index 15
int collectOpcodeBytes(int32_t n, uint8_t* buffer, int max);

// The image of the recorded range, or an empty vector when it holds 3847 frames or more.
std::vector<uint8_t> captureTraceImage();
// Switches frame reads to the image (nullptr: back to the board). False when the image is
// malformed (too short for its header or its frames).
bool useTraceImage(std::shared_ptr<const std::vector<uint8_t>> image);

inline constexpr size_t kTraceImageHeader = 28;
inline constexpr size_t kTraceFrameImage = 13;
inline constexpr uint32_t kTraceImageFrameLimit = 3847;  // this many frames no longer fit

// The texts of startTrace's error codes.
const char* TraceErrorText(int code);

}  // namespace trace
