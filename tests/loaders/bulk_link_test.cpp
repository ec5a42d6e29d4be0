// Loads into the simulated board over its bulk frame path against the same loads over the
// board's ports alone (the way the real ISA board is driven): the statistics box, the
// read-back and write failure messages, the abort box, what lands in memory, the frames
// the target saw and the time the link took must all be the same, with and without faults
// on the link part-way through the load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "abort_user.h"
#include "loader_fixture.h"
#include "loaders/load_command.h"
#include "loaders/srecords.h"
#include "target/target_control.h"

namespace loadertest {
namespace {

// The board reached only through its ports: it is never asked to take frames ahead.
struct PortsOnly : platform::PortDevice {
  sim::EmulatorBoard* board = nullptr;
  uint8_t Read(uint16_t offset) override { return board->Read(offset); }
  void Write(uint16_t offset, uint8_t value) override { board->Write(offset, value); }
  uint16_t ReadWord(uint16_t offset) override { return board->ReadWord(offset); }
};

struct Case {
  const char* name;
  uint32_t start;          // first address of the image
  uint32_t length;         // image bytes, in records of up to 16
  uint32_t faultAfter;     // frames that pass before the fault (0: no fault)
  bool lose;               // the fault: a lost frame, else a slow one
  const char* abortAt;     // the abort box text at which the user presses Cancel ("" none)
  bool modules;            // the image covers the module block, which does not read back
  const char* failsAt;     // the address the write error names
  uint8_t attempts;        // how often a BDM command failed on the link is sent
};

struct Outcome {
  int result = 0;
  std::vector<std::string> boxes;
  std::vector<std::string> seen;
  uint32_t bytes = 0, lowest = 0, highest = 0;
  std::vector<uint32_t> frames;
  uint64_t frameCount = 0;
  uint32_t linkResets = 0;
  uint64_t nanos = 0;
  std::vector<uint8_t> ram;
};

std::string Image(uint32_t start, uint32_t length) {
  std::string file;
  uint8_t bytes[16];
  for (uint32_t off = 0; off < length; off += 16) {
    const int n = static_cast<int>(length - off < 16 ? length - off : 16);
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((start + off + i) * 7 + 3);
    file += loaders::FormatS2Record(start + off, bytes, n);
  }
  file += loaders::FormatS8Record(start);
  return file;
}

class BulkLinkTest : public LoaderTest {
 protected:
  Outcome Load(const Case& c, bool portsOnly) {
    board = readerharness::StartBoard();
    PortsOnly ports;
    ports.board = board;
    if (portsOnly) platform::MapPortDevice(0x200, sim::kBoardPortCount, &ports);
    target::PortLink().commandAttempts = c.attempts;
    Boxes();
    board->frameLog.clear();
    board->frameCount = 0;
    board->linkResets = 0;
    if (c.faultAfter) {
      board->faults.faultDelayFrames = c.faultAfter;
      (c.lose ? board->faults.loseFrames : board->faults.slowFrames) = 1;
    }
    std::unique_ptr<AbortUser> user;
    if (*c.abortAt) user = std::make_unique<AbortUser>(c.abortAt);
    Outcome o;
    const uint64_t t0 = platform::ClockNanos();
    o.result = loaders::LoadFile("t.s19", Memory(Image(c.start, c.length)), loaders::kModeAll);
    o.nanos = platform::ClockNanos() - t0;
    o.boxes = Boxes();
    if (user) o.seen = AbortUser::Seen();
    const loaders::LoadStatistics& s = loaders::Loaders().stats;
    o.bytes = s.bytes;
    o.lowest = s.lowest;
    o.highest = s.highest;
    o.frames = board->frameLog;
    o.frameCount = board->frameCount;
    o.linkResets = board->linkResets;
    const uint32_t from = c.start & ~0xFFu;
    o.ram = Ram(from, std::min<size_t>(c.length + 0x200, board->ram.size() - from));
    platform::UnmapPortDevice(&ports);
    return o;
  }
};

TEST_F(BulkLinkTest, LoadsGiveTheSameResultsAsOverThePorts) {
  const Case cases[] = {
      {"odd start and end, across 256-byte checks", 0x10F7, 0x2A5, 0, false, "", false, "", 3},
      {"4 KB boundary and the 8 KB poll", 0x0FF0, 0x2400, 0, false, "", false, "", 3},
      {"user abort at a boundary", 0x1010, 0x1400, 0, false, "address 2000", false, "", 3},
      // A single attempt per command shows each fault as a write error; with the retries
      // the load goes through.
      {"frame lost in a word write", 0x2000, 0x300, 1203, true, "", false, "2252", 1},
      // 0x2000 and 0x2100 are read back: 8 frames, then 128 words of 4 frames, then the
      // read-back's command and address.
      {"frame lost in a read-back", 0x2000, 0x300, 521, true, "", false, "2100", 1},
      {"slow frame", 0x2001, 0x120, 77, false, "", false, "201E", 1},
      {"frame lost in a word write, retried", 0x2000, 0x300, 1203, true, "", false, "", 3},
      {"frame lost in a read-back, retried", 0x2000, 0x300, 521, true, "", false, "", 3},
      {"slow frame, retried", 0x2001, 0x120, 77, false, "", false, "", 3},
      {"module block does not read back", 0xFEFF0, 0x120, 0, false, "", true, "FF000", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome ports = Load(c, true);
    const Outcome bulk = Load(c, false);
    EXPECT_EQ(bulk.result, ports.result);
    EXPECT_EQ(bulk.boxes, ports.boxes);
    EXPECT_EQ(bulk.seen, ports.seen);
    EXPECT_EQ(bulk.bytes, ports.bytes);
    EXPECT_EQ(bulk.lowest, ports.lowest);
    EXPECT_EQ(bulk.highest, ports.highest);
    EXPECT_EQ(bulk.frames, ports.frames);
    EXPECT_EQ(bulk.frameCount, ports.frameCount);
    EXPECT_EQ(bulk.linkResets, ports.linkResets);
    EXPECT_EQ(bulk.nanos, ports.nanos);
    EXPECT_EQ(bulk.ram, ports.ram);
    ASSERT_FALSE(ports.boxes.empty());
    if (*c.abortAt) {
      EXPECT_EQ(ports.boxes.front(), "[Error] User aborted loading after address 200F");
    } else if (*c.failsAt) {
      EXPECT_EQ(ports.boxes.front(), std::string("[Error] Memory write error at ") + c.failsAt);
    } else {
      EXPECT_EQ(ports.result, 1);
      EXPECT_EQ(ports.bytes, c.length);
    }
  }
}

}  // namespace
}  // namespace loadertest
