// The trace window's text and the setup's fields: timestamp units, frame lines from a
// hand-built trace image (odd fetches, the prefetch correction, relative timestamps), the
// frame-number entry, the list-line labels of both data modes, the count checks, the text
// save and the image file's size limit.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/trace/trace_fixture.h"
#include "trace/trace_lines.h"
#include "trace/trace_setup.h"

namespace {

// A trace image in its file layout: a 28-byte header (little-endian; the bus and
// data-option flags 16 bits), then 13 bytes per frame (indexes 0-10, 15, 13).
struct ImageWriter {
  struct Frame {
    uint32_t address;
    uint64_t stamp;
    uint16_t data;
    uint8_t status;
  };
  int32_t first = 0;
  std::vector<Frame> frames;

  void Fetch(uint32_t a, uint16_t w, bool starts, uint64_t t) {
    frames.push_back({a, t, w, uint8_t(0x80 | (starts ? 0 : 1))});
  }
  void Data(uint32_t a, uint16_t v, bool read, uint64_t t) {
    frames.push_back({a, t, v, uint8_t(0x80 | 0x04 | (read ? 0x02 : 0))});
  }
  std::shared_ptr<const std::vector<uint8_t>> Build() const {
    std::vector<uint8_t> v;
    auto put32 = [&](uint32_t x) {
      for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
    };
    put32(uint32_t(first));
    put32(uint32_t(first + int32_t(frames.size())));
    put32(131072);
    put32(262144);
    v.push_back(0);
    v.push_back(0);
    put32(uint32_t(frames.size()));
    v.push_back(1);
    v.push_back(0);
    put32(0);
    for (const Frame& f : frames) {
      for (int i = 0; i < 3; i++) v.push_back(uint8_t(f.address >> (8 * i)));
      for (int i = 0; i < 5; i++) v.push_back(uint8_t(f.stamp >> (8 * i)));
      v.push_back(uint8_t(f.data));
      v.push_back(uint8_t(f.data >> 8));
      v.push_back(f.status);
      v.push_back(0x5A);  // index 15
      v.push_back(0xA5);  // index 13
    }
    return std::make_shared<const std::vector<uint8_t>>(v);
  }
};

// NOP at 1000 and LDAA $3000 at 1002, with an odd fetch and the data read between.
ImageWriter Program() {
  ImageWriter w;
  w.first = -3;
  w.Fetch(0x1000, 0x274C, false, 0);
  w.Fetch(0x1002, 0x1775, false, 2);
  w.Fetch(0x1004, 0x3000, true, 4);   // NOP starts
  w.Fetch(0x1007, 0x4C00, false, 6);  // an odd fetch
  w.Fetch(0x1006, 0x274C, true, 8);   // LDAA starts
  w.Data(0x3000, 0x0042, true, 16000 + 8);
  return w;
}

struct ImageRig {
  tracetest::Rig rig;
  ImageRig() {
    trace::ResetTraceSetup();
    EXPECT_TRUE(trace::useTraceImage(Program().Build()));
  }
  ~ImageRig() { trace::useTraceImage(nullptr); }
};

TEST(TraceLines, TimestampUnits) {
  EXPECT_EQ(trace::FormatTimestamp(16000, true, 16e6), "   1.000000 ms ");
  EXPECT_EQ(trace::FormatTimestamp(16000, false, 16e6), "     16.000 Kcy");
  EXPECT_EQ(trace::FormatTimestamp(999, false, 16e6), "        999 cy ");
  EXPECT_EQ(trace::FormatTimestamp(8, true, 16e6), "        500 ns ");
  EXPECT_EQ(trace::FormatTimestamp(int64_t(16e6) * 5000, true, 16e6), "   5000.000 s  ");
  EXPECT_EQ(trace::FormatTimestamp(int64_t(16e6) * 360000, true, 16e6), " 100.000000 h  ");
  EXPECT_EQ(trace::FormatTimestamp(2000000000000ll, false, 16e6), "   2.000000 Gcy");
}

TEST(TraceLines, CorrectedModeHidesOddAndUnstartedFetches) {
  ImageRig r;
  trace::FrameFormatter f;
  std::vector<std::string> lines;
  for (int32_t n = -3; n < 3; n++) {
    std::string l = trace::formatFrameLine(f, n);
    if (!l.empty()) lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 3u);
  // The instruction piece is padded to 30 characters.
  EXPECT_EQ(lines[0], "      -1,     1000: " + std::string(" 274c          NOP") + std::string(12, ' '));
  // An odd fetch replaces the last instruction byte taken with its high byte.
  EXPECT_EQ(lines[1].substr(0, 38), "       1,     1002:  1775304c      LDA");
  EXPECT_EQ(lines[2], "       2,     3000:  0042    -- r2                ");
  // Raw mode shows every frame; the odd fetch is an "o", the last fetches have no
  // second following fetch ("U").
  f.options = trace::kViewRaw;
  EXPECT_EQ(trace::formatFrameLine(f, 0), "       0,     1007:  4c00    -- o2                ");
  EXPECT_NE(trace::formatFrameLine(f, -3).find("NOP"), std::string::npos);
  EXPECT_NE(trace::formatFrameLine(f, -1).find("-- U2"), std::string::npos);
}

TEST(TraceLines, TimestampAndMiscColumns) {
  ImageRig r;
  trace::FrameFormatter f;
  f.options = trace::kViewRaw | trace::kViewStamp | trace::kViewRelative | trace::kViewMisc;
  EXPECT_EQ(trace::TraceHeaderLine(f.options), "  frame#   address    timestamp     misc.   data          instruction");
  trace::formatFrameLine(f, 0);
  // Relative to the frame formatted before, in an earlier pass too.
  std::string l = trace::formatFrameLine(f, 2);
  EXPECT_NE(l.find("     16.002 Kcy"), std::string::npos) << l;
  EXPECT_NE(l.find(" a5 865a"), std::string::npos) << l;  // signal 1, status, signal 2
}

TEST(TraceLines, FrameNumberEntry) {
  ImageRig r;
  int32_t frame = 99;
  EXPECT_EQ(trace::ParseFrameNumber("-2", &frame), 0);
  EXPECT_EQ(frame, -2);
  EXPECT_EQ(trace::ParseFrameNumber("-5", &frame), 0);
  EXPECT_EQ(frame, -3);  // below the range: the first frame
  EXPECT_EQ(trace::ParseFrameNumber("40", &frame), 0);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(trace::ParseFrameNumber("12x", &frame), 1);
  EXPECT_EQ(trace::ParseFrameNumber("", &frame), 1);
}

TEST(TraceLines, CaptionOfAnImageAndTextSave) {
  ImageRig r;
  EXPECT_EQ(trace::TraceCaption(true), "Saved trace:  6 frames recorded (-3,2)");
  const std::string path = testing::TempDir() + "trace_save.txt";
  EXPECT_EQ(trace::SaveTraceText(path, -3, 3, 0, 16e6), 3);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str().substr(0, s.str().find('\n')), trace::TraceHeaderLine(0));
  EXPECT_NE(s.str().find("-- r2"), std::string::npos);
  std::remove(path.c_str());
  EXPECT_EQ(trace::SaveTraceText("/nonexistent-dir/x.txt", -3, 3, 0, 16e6), -1);
}

TEST(TraceSetupFields, CountsAndRates) {
  uint32_t v = 0;
  double mhz = 0;
  std::string msg;
  EXPECT_EQ(trace::CheckRepeatCount("65536", &v, &msg), 0);
  EXPECT_EQ(v, 65536u);
  EXPECT_EQ(trace::CheckRepeatCount("0", &v, &msg), 1);
  EXPECT_EQ(msg, "Invalid Loop Count!\n(Should be 1 - 65536)");
  EXPECT_EQ(trace::CheckRepeatCount("65537", &v, &msg), 1);
  EXPECT_EQ(trace::CheckStopDelay("16777215", &v, &msg), 0);
  EXPECT_EQ(trace::CheckStopDelay("16777216", &v, &msg), 1);
  EXPECT_EQ(msg, "Invalid Trig Delay!\n16777216\n(Should be 0 - 16777215.)");
  EXPECT_EQ(trace::CheckClockRate("16.78", &mhz, &msg), 0);
  EXPECT_NEAR(mhz, 16.78, 1e-6);
  EXPECT_EQ(trace::CheckClockRate("16MHz", &mhz, &msg), 1);
}

TEST(TraceSetupFields, ListLinesKeepTheirKindAcrossDataModes) {
  std::string line = trace::FormatListLine(2, "1000", "1FFF", true, false, 0x1000, 0x1FFF);
  EXPECT_EQ(line, "      opcode: 1000   1FFF\t  (1000-1FFF)");
  EXPECT_EQ(trace::KindOfLine(line), 2);
  trace::ResetTraceSetup();
  trace::TraceSetup().events[0].addressLines = {line};
  trace::RenameListKinds(true);
  EXPECT_EQ(trace::TraceSetup().events[0].addressLines[0], "  write data: 1000   1FFF\t  (1000-1FFF)");
  EXPECT_EQ(trace::KindOfLine("exclude: 0 1"), 0);
  EXPECT_EQ(trace::KindOfLine("include: 0 1"), 1);
  EXPECT_EQ(trace::KindOfLine("include all: 0 1"), 3);
  EXPECT_EQ(trace::KindOfLine("whatever: 0 1"), 3);
  EXPECT_STREQ(trace::EventName(0, true), "Enable recording");
  EXPECT_STREQ(trace::EventName(2, false), "Trig event 3");
}

TEST(TraceImageFile, LimitAndSharedLoad) {
  tracetest::Rig rig;
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  trace::TraceDriverState& d = trace::TraceDriver();
  const std::string path = testing::TempDir() + "TraceBuf.Sav";
  d.firstFrame = -3847;
  d.endFrame = 0;
  EXPECT_EQ(trace::SaveTraceImageFile(path), 1);
  d.firstFrame = -3846;
  ASSERT_EQ(trace::SaveTraceImageFile(path), 0);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(in.tellg(), 50026);
  EXPECT_EQ(trace::AcquireTraceImageFile(path), 0);
  EXPECT_EQ(trace::AcquireTraceImageFile(path), 0);  // the second window shares it
  trace::ReleaseTraceImageFile();
  EXPECT_TRUE(d.image != nullptr);
  trace::ReleaseTraceImageFile();
  EXPECT_TRUE(d.image == nullptr);
  EXPECT_EQ(trace::AcquireTraceImageFile(path + ".missing"), 1);
  std::remove(path.c_str());
}

}  // namespace
