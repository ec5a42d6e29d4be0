// The trace driver against the simulated trace board: initialisation and sizing, the
// qualifier compilation (mapping pages, normalisation errors, excludes, upper lines),
// recording a program run and reading it back raw and prefetch-corrected, qualifiers,
// triggers with the post-trigger count, status, and the saved image.
#include <string>

#include "tests/trace/trace_fixture.h"

namespace {

using tracetest::Events;
using tracetest::Range;
using tracetest::Rig;

TEST(TraceInit, SizesTheBoardAndRefusesWhatDoesNotAnswer) {
  {
    Rig rig;
    uint32_t depth = 0, qsize = 0;
    ASSERT_EQ(trace::initTraceBoard(0x208, 5, &depth, &qsize), 0);
    EXPECT_EQ(depth, 131072u);
    EXPECT_EQ(qsize, 32u * 8192);
    EXPECT_TRUE(trace::TraceDriver().hasDataOption);
    EXPECT_EQ(trace::TraceDriver().mappingPages, 32u);
    EXPECT_EQ(trace::TraceDriver().addressRange, 512u * 1024);
  }
  {
    Rig rig(sim::TraceBoardConfig{4096, 8, false});
    uint32_t depth = 0;
    ASSERT_EQ(trace::initTraceBoard(0x208, 0, &depth), 0);
    EXPECT_EQ(depth, 4096u);
    EXPECT_FALSE(trace::TraceDriver().hasDataOption);
    EXPECT_EQ(trace::TraceDriver().addressRange, 16u << 20);
  }
  Rig rig;
  EXPECT_EQ(trace::initTraceBoard(0x300, 5), 1);  // nothing answers there
}

TEST(TraceCompile, MappingPagesAreSharedAndRunOut) {
  Rig rig;
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  // One range inside page 0x1000-0x1FFF: a page of its own, and one shared by all others.
  Events one;
  one.e[0].address = {Range(3, 0x1000, 0x1FFF)};
  ASSERT_EQ(trace::startTrace(one.e, {}), 0);
  EXPECT_EQ(trace::TraceDriver().pagesUsed, 2u);
  // A second list over the same page with another kind still fits in that page.
  one.e[1].address = {Range(2, 0x1800, 0x1FFF)};
  ASSERT_EQ(trace::startTrace(one.e, {}), 0);
  EXPECT_EQ(trace::TraceDriver().pagesUsed, 2u);
  // 33 partial pages (and the shared one) on a 32-page board.
  Events many;
  for (uint32_t p = 0; p < 33; p++) many.e[0].address.push_back(Range(1, p * 0x2000 + 0x100, p * 0x2000 + 0x1FF));
  EXPECT_EQ(trace::startTrace(many.e, {}), 1);
  many.e[0].address.resize(30);
  EXPECT_EQ(trace::startTrace(many.e, {}), 0);
}

TEST(TraceCompile, NormalisationErrors) {
  Rig rig;
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  Events e;
  e.e[0].address = {Range(1, 0x1000, 0x1FFF), Range(2, 0x1FFF, 0x2FFF)};  // one byte shared
  EXPECT_EQ(trace::startTrace(e.e, {}), 5);
  e.e[0].address = {Range(1, 0x1000, 0x1FFF), Range(2, 0x2000, 0x2FFF)};  // touching, other kind
  EXPECT_EQ(trace::startTrace(e.e, {}), 0);
  e.e[0].address = {Range(1, 0x1000, 0x1FFF), Range(1, 0x2000, 0x2FFF), Range(1, 0x1800, 0x27FF)};
  EXPECT_EQ(trace::startTrace(e.e, {}), 0);
  e.e[0].address.assign(501, Range(1, 0x1000, 0x1FFF));
  EXPECT_EQ(trace::startTrace(e.e, {}), 4);
}

TEST(TraceCompile, OptionsNeedTheDataOption) {
  Rig rig(sim::TraceBoardConfig{4096, 32, false});
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  Events e;
  e.e[0].address = {Range(1, 0x1000, 0x1FFF)};
  e.e[0].dataMask = 0x00FF;
  EXPECT_EQ(trace::startTrace(e.e, {}), 7);
  e.e[0].dataMask = 0xFFFF;
  e.e[0].data = {Range(1, 0, 0x7FFF)};
  EXPECT_EQ(trace::startTrace(e.e, {}), 7);
  e.e[0].data = {Range(1, 0, 0xFFFF)};
  trace::TraceStartOptions o;
  o.extended = true;
  EXPECT_EQ(trace::startTrace(e.e, o), 8);
  EXPECT_EQ(trace::startTrace(e.e, {}), 0);
}

TEST(TraceStatus, CountsActiveTriggerBitsLessPresets) {
  Rig rig;
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  rig.board.triggered = rig.board.latch1 = rig.board.latch2 = true;
  EXPECT_EQ(platform::inp(0x208), 0xCE);
  EXPECT_EQ(trace::traceStatus().triggerEvents, 3);
  trace::TraceDriver().presetEvents = 2;
  EXPECT_EQ(trace::traceStatus().triggerEvents, 1);
}

// LDD #5; STD $3000; BSR sub; LDD $3002; NOP; BGND -- sub: LDAB $3000; RTS
void PutProgram(Rig& rig) {
  rig.Put(0x2000, {0x37, 0xB5, 0x00, 0x05, 0x37, 0xFA, 0x30, 0x00, 0x36, 0x06, 0x37, 0xF5,
                   0x30, 0x02, 0x27, 0x4C, 0x37, 0xA6, 0x27, 0x4C, 0x17, 0xF5, 0x30, 0x00,
                   0x27, 0xF7, 0x27, 0x4C, 0x27, 0x4C});
  rig.Put(0x3002, {0x12, 0x34});
  sim::CpuSetPc(rig.cpu, 0x2000);
}

struct Line {
  int kind;
  uint32_t address;
  uint16_t data;
};

std::vector<Line> Lines(bool corrected) {
  std::vector<Line> out;
  const trace::TraceDriverState& d = trace::TraceDriver();
  for (int32_t n = d.firstFrame; n < d.endFrame; n++) {
    trace::FrameClass c = trace::classifyFrame(n, corrected);
    if (c.kind == 0) continue;
    out.push_back({c.kind, trace::frameAddress(c.shown), c.data});
  }
  return out;
}

TEST(TraceRecording, CorrectedModeShowsExactlyTheExecutedInstructions) {
  // The core's own sequence, by single steps.
  std::vector<uint32_t> steps;
  {
    Rig rig;
    PutProgram(rig);
    while (rig.cpu.state == sim::CpuRunState::Running) {
      steps.push_back(rig.cpu.r.pc);
      sim::CpuStep(rig.cpu);
    }
  }
  Rig rig;
  PutProgram(rig);
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  Events all;
  ASSERT_EQ(trace::startTrace(all.e, {}), 0);
  sim::CpuRun(rig.cpu, 1000);
  trace::stopTrace();
  std::vector<uint32_t> shown;
  std::vector<Line> data;
  for (const Line& l : Lines(true)) {
    if (l.kind == 4) shown.push_back(l.address);
    if (l.kind == 1 || l.kind == 2) data.push_back(l);
  }
  EXPECT_EQ(shown, steps);
  ASSERT_EQ(data.size(), 7u);
  EXPECT_EQ(data[0].kind, 2);  // STD $3000
  EXPECT_EQ(data[0].address, 0x3000u);
  EXPECT_EQ(data[0].data, 0x0005);
  EXPECT_EQ(data[1].address, 0x0FFEu);  // BSR pushes the return address ...
  EXPECT_EQ(data[1].data, 0x200C);
  EXPECT_EQ(data[2].address, 0x0FFCu);  // ... and the CCR
  EXPECT_EQ(data[3].kind, 1);           // LDAB $3000
  EXPECT_EQ(data[3].address, 0x3000u);
  EXPECT_EQ(data[4].address, 0x0FFCu);  // RTS
  EXPECT_EQ(data[5].address, 0x0FFEu);
  EXPECT_EQ(data[6].address, 0x3002u);  // LDD $3002
  EXPECT_EQ(data[6].data, 0x1234);
  // Raw mode shows every frame; the prefetch the BSR threw away is an "o".
  std::vector<Line> raw = Lines(false);
  EXPECT_GT(raw.size(), shown.size() + data.size());
  uint8_t bytes[6];
  // The first shown instruction's bytes come from the fetches that follow it.
  const trace::TraceDriverState& d = trace::TraceDriver();
  int32_t first = d.firstFrame;
  ASSERT_EQ(trace::collectOpcodeBytes(first, bytes, 6), 6);
  EXPECT_EQ(bytes[0], 0x37);
  EXPECT_EQ(bytes[3], 0x05);
}

TEST(TraceRecording, AQualifierRecordsOnlyItsRange) {
  Rig rig;
  PutProgram(rig);
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  Events e;
  // Only the data page 0x3000-0x3FFF, but not the word at 0x3002.
  e.e[3].address = {Range(3, 0x3000, 0x3FFF), Range(0, 0x3002, 0x3003)};
  ASSERT_EQ(trace::startTrace(e.e, {}), 0);
  sim::CpuRun(rig.cpu, 1000);
  trace::stopTrace();
  std::vector<Line> lines = Lines(false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].address, 0x3000u);
  EXPECT_EQ(lines[0].kind, 2);
  EXPECT_EQ(lines[1].address, 0x3000u);
  EXPECT_EQ(lines[1].kind, 1);
}

TEST(TraceRecording, TriggerStopsAfterThePostTriggerCount) {
  Rig rig;
  // A loop: INCW $3000; BRA loop.
  rig.Put(0x2000, {0x27, 0x33, 0x30, 0x00, 0xB0, 0xF6});
  sim::CpuSetPc(rig.cpu, 0x2000);
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  Events e;
  e.e[2].address = {Range(1, 0x3000, 0x3001)};  // trigger on the counter's data cycles
  trace::TraceStartOptions o;
  o.repeatCount = 5;  // the fifth data cycle (the read of the third INCW)
  o.postCount = 10;
  ASSERT_EQ(trace::startTrace(e.e, o), 0);
  EXPECT_EQ(trace::TraceDriver().presetEvents, 2);
  sim::CpuRun(rig.cpu, 2000);
  trace::TraceStatusInfo s = trace::traceStatus();
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.triggerEvents, 1);
  trace::stopTrace();
  const trace::TraceDriverState& d = trace::TraceDriver();
  EXPECT_EQ(d.endFrame, 11);
  EXPECT_LT(d.firstFrame, 0);
  trace::FrameClass trig = trace::classifyFrame(0, false);
  EXPECT_EQ(trig.kind, 1);
  EXPECT_EQ(trace::frameAddress(0), 0x3000u);
  EXPECT_EQ(trig.data, 2);  // the third INCW reads 2
  EXPECT_GT(trace::frameTimestamp(10), trace::frameTimestamp(0));
}

// The board takes itself off the CPU's bus from inside the cycle that ends the recording;
// whichever cycle of an instruction that is (a word of a three-word prefetch, a data
// cycle), the run goes on unrecorded and the recording holds the trigger and its count.
TEST(TraceRecording, RecordingMayEndOnAnyCycleOfAnInstruction) {
  for (unsigned post = 1; post <= 12; post++) {
    SCOPED_TRACE(post);
    Rig rig;
    rig.Put(0x2000, {0x27, 0x33, 0x30, 0x00, 0xB0, 0xF6});  // INCW $3000; BRA back
    sim::CpuSetPc(rig.cpu, 0x2000);
    ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
    Events e;
    e.e[2].address = {Range(1, 0x3000, 0x3001)};
    trace::TraceStartOptions o;
    o.repeatCount = 1;
    o.postCount = uint16_t(post);
    ASSERT_EQ(trace::startTrace(e.e, o), 0);
    sim::CpuRun(rig.cpu, 2000);
    EXPECT_TRUE(trace::traceStatus().finished);
    EXPECT_EQ(rig.cpu.bus.busCycle, nullptr);
    EXPECT_EQ(rig.cpu.state, sim::CpuRunState::Running);
    EXPECT_GT(rig.mem[0x3001], 20);  // the loop ran on after the recording ended
    trace::stopTrace();
    EXPECT_EQ(trace::TraceDriver().endFrame, int(post) + 1);
  }
}

TEST(TraceRecording, WrapBitsFoldTheAddressSpace) {
  Rig rig;
  rig.Put(0x2000, {0x17, 0xF5, 0x00, 0x10, 0x37, 0xA6});  // LDAB $0010 with EK = 8
  rig.cpu.r.ek = 8;
  sim::CpuSetPc(rig.cpu, 0x2000);
  ASSERT_EQ(trace::initTraceBoard(0x208, 5), 0);
  Events e;
  e.e[3].address = {Range(1, 0x0010, 0x0010)};
  ASSERT_EQ(trace::startTrace(e.e, {}), 0);
  sim::CpuRun(rig.cpu, 100);
  trace::stopTrace();
  std::vector<Line> lines = Lines(false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].address, 0x00010u);  // recorded at 0x80010
}

// Upper address lines: the filter cares for A19 = 1, so only cycles in the upper half of
// the CPU's space pass (the CPU16 drives A23-A20 like A19), and addresses are shown whole.
TEST(TraceRecording, UpperAddressLinesQualify) {
  Rig rig;
  rig.Put(0x2000, {0x17, 0xF5, 0x00, 0x10, 0x27, 0xFA, 0x17, 0xF5, 0x00, 0x20, 0x37, 0xA6});
  // With EK = 8: LDAB $0010 reads 80010 (B = 0), TBEK makes EK 0, LDAB $0020 reads 00020.
  rig.cpu.r.ek = 8;
  rig.mem[0x80010] = 0x00;
  sim::CpuSetPc(rig.cpu, 0x2000);
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  Events e;
  e.e[3].upperCare = 0x08;
  e.e[3].upperValue = 0x08;
  ASSERT_EQ(trace::startTrace(e.e, {}), 0);
  EXPECT_EQ(trace::TraceDriver().pagesUsed, 2u);  // the shared page and its copy
  sim::CpuRun(rig.cpu, 200);
  trace::stopTrace();
  std::vector<Line> lines = Lines(false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].address, 0xF80010u);
  EXPECT_EQ(lines[0].kind, 1);
}

TEST(TraceImage, LimitAndRoundTrip) {
  Rig rig;
  ASSERT_EQ(trace::initTraceBoard(0x208, 0), 0);
  trace::TraceDriverState& d = trace::TraceDriver();
  d.firstFrame = -3846;
  d.endFrame = 0;
  std::vector<uint8_t> img = trace::captureTraceImage();
  EXPECT_EQ(img.size(), 50026u);
  d.firstFrame = -3847;
  EXPECT_TRUE(trace::captureTraceImage().empty());
  // An image stands in for the board: frames come from it, status says finished.
  d.firstFrame = -3846;
  rig.board.frames[((d.frameBase - 1) & (d.frameDepth - 1)) * 13 + 0] = 0x42;
  img = trace::captureTraceImage();
  ASSERT_TRUE(trace::useTraceImage(std::make_shared<const std::vector<uint8_t>>(img)));
  EXPECT_EQ(trace::frameAddress(-1) & 0xFF, 0x42u);
  EXPECT_TRUE(trace::traceStatus().finished);
  EXPECT_EQ(trace::traceStatus().frames, 3846);
  EXPECT_FALSE(trace::useTraceImage(std::make_shared<const std::vector<uint8_t>>(img.begin(), img.begin() + 40)));
  trace::useTraceImage(nullptr);
}

}  // namespace
