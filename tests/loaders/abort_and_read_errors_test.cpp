// The long-operation paths of loading and saving: where the load writer polls the abort box
// (4 KB boundaries, more than 8 KB since the last poll) and what a Cancel press there does
// to a running S-record load; the save's short reads, retried after the chip-select question
// and given up after the third; the save's own abort at its 128-record polls; and a
// directory named to the load command.
#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abort_user.h"
#include "loader_fixture.h"
#include "loaders/load_command.h"
#include "loaders/save_code.h"
#include "loaders/srecords.h"
#include "target/target_control.h"

namespace loadertest {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LongOperationTest : public LoaderTest {
 protected:
  // Powers the board up again with another memory layout and resets the chip into
  // background mode, as the fixture does for the default board.
  void Restart(const sim::BoardConfig& config, uint8_t chipSelectMode) {
    sim::BoardPowerOn(*board, config);
    target::ResetTargetControl();
    target::HardwareConfig().chipSelectMode = chipSelectMode;
    ASSERT_EQ(run::ResetChip(0, 0), 1);
    Boxes();
  }

  // The progress text of the box's last poll ("" when it was not polled since Clear).
  std::string Polled() const {
    char text[64] = "";
    platform::GetDlgItemText(shell::AbortBox().box, 1701, text, sizeof text);
    return text;
  }
  void ClearPolled() const { platform::SetDlgItemText(shell::AbortBox().box, 1701, ""); }
};

using LoadWriterAbortTest = LongOperationTest;

TEST_F(LoadWriterAbortTest, PollsOnlyAtFourKBoundariesAndAfterMoreThan8K) {
  ASSERT_NE(shell::OpenAbortBox(2200, 0), 0u);
  loaders::ResetStatistics();
  std::vector<uint8_t> data(0x100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  // Runs of 256 bytes that never start on a boundary: the 33rd takes the counter past 8 KB.
  for (uint32_t k = 0; k < 33; ++k) {
    SCOPED_TRACE(k);
    ClearPolled();
    const uint32_t address = 0x1010 + k * 0x100;
    ASSERT_EQ(loaders::WriteLoadData(address, 0x100, data.data()), 0);
    char expected[32] = "";
    if (k == 32) std::snprintf(expected, sizeof expected, "address %lX", static_cast<unsigned long>(address));
    EXPECT_EQ(Polled(), expected);
  }
  // The poll started the count afresh.
  ClearPolled();
  ASSERT_EQ(loaders::WriteLoadData(0x3110, 0x100, data.data()), 0);
  EXPECT_EQ(Polled(), "");

  const struct {
    uint32_t address;
    uint32_t count;
    bool polled;
  } cases[] = {
      {0x2000, 2, true},  {0x2007, 1, true},  {0x2008, 2, false},
      {0x2FF8, 2, false}, {0x1FFF, 2, false}, {0x12000, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    loaders::ResetStatistics();
    ClearPolled();
    ASSERT_EQ(loaders::WriteLoadData(c.address, c.count, data.data()), 0);
    EXPECT_EQ(!Polled().empty(), c.polled);
  }
  EXPECT_TRUE(Boxes().empty());

  // A press waits in the queue until the writer next polls; the run it polls after is in.
  platform::PostMessage(platform::GetDlgItem(shell::AbortBox().box, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
  loaders::ResetStatistics();
  EXPECT_EQ(loaders::WriteLoadData(0x5010, 2, data.data()), 0);
  EXPECT_FALSE(shell::AbortBox().aborted);
  EXPECT_EQ(loaders::WriteLoadData(0x6000, 4, data.data() + 0x10), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Error] User aborted loading after address 6003"});
  EXPECT_EQ(Ram(0x6000, 4), (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13}));
}

TEST_F(LoadWriterAbortTest, CancelDuringAnSRecordLoadStopsItAtTheNextBoundary) {
  std::string file;
  uint8_t bytes[16];
  for (uint32_t a = 0x1010; a < 0x3000; a += 16) {
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(a + i + 1);
    file += loaders::FormatS2Record(a, bytes, 16);
  }
  file += loaders::FormatS8Record(0x1010);
  AbortUser user("address 2000");
  EXPECT_EQ(loaders::LoadFile("t.s19", Memory(file), loaders::kModeAll), 0);  // no end record reached
  EXPECT_TRUE(AbortUser::Pressed());
  // The first poll of the load was the one at the boundary.
  ASSERT_FALSE(AbortUser::Seen().empty());
  EXPECT_EQ(AbortUser::Seen().front(), "address 2000");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[Error] User aborted loading after address 200F",
                                               "[t.s19] Bytes loaded: 4096\nSymbols loaded: 0\n"
                                               "Address range: 01010 - 0200F."}));
  EXPECT_EQ(board->ram[0x200F], static_cast<uint8_t>(0x2010));
  EXPECT_EQ(board->ram[0x2010], 0);
  EXPECT_EQ(shell::AbortBox().box, 0u);
}

using SaveReadTest = LongOperationTest;

TEST_F(SaveReadTest, ShortReadIsTriedThreeTimesThenTheSaveEnds) {
  sim::BoardConfig config;
  config.memorySize = 0x8000;
  Restart(config, 1);
  for (int i = 0; i < 16; ++i) board->ram[0x7FF0 + i] = static_cast<uint8_t>(0xA0 + i);
  const std::string path = dir + "/short.s19";
  EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x7FF0, 0x801F), -1);
  const std::string error = "[Error] Can't read code memory at address 8000.";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{error, error, error}));  // and no report
  // No partial file is left that could pass for the whole range, and an earlier file of
  // that name stays as it was.
  EXPECT_EQ(ReadAll(path), "");
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("S9030000FC\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x7FF0, 0x801F), -1);
  EXPECT_EQ(ReadAll(path), "S9030000FC\n");
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x7FF0, 0x7FFF), 16);
  EXPECT_EQ(ReadAll(path), loaders::FormatS2Record(0x7FF0, board->ram.data() + 0x7FF0, 16) +
                               loaders::FormatS8Record(0x7FF0));
  int leftovers = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) leftovers += std::string(e->d_name).find(".partial-") != std::string::npos;
    closedir(d);
  }
  EXPECT_EQ(leftovers, 0);
}

TEST_F(SaveReadTest, RestoredChipSelectsLetTheRetrySucceed) {
  sim::BoardConfig config;
  config.memorySize = 256 * 1024;
  config.chipSelectDecode = true;
  Restart(config, 3);
  if (!target::CheckChipSelects()) {
    ASSERT_EQ(target::RestoreChipSelects(0), 1);
  }
  for (int i = 0; i < 16; ++i) board->ram[0x1000 + i] = static_cast<uint8_t>(i * 3);
  // The target program switched the boot chip select off: nothing answers any more.
  ASSERT_EQ(target::WriteModuleWord(target::kRegCsorbt, 0), 1);
  platform::headless::QueueMessageBoxAnswer(platform::IDOK);     // the read error
  platform::headless::QueueMessageBoxAnswer(platform::IDRETRY);  // restore and retry
  const std::string path = dir + "/retry.s19";
  EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x1000, 0x100F), 16);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "[Error] Can't read code memory at address 1000.");
  EXPECT_NE(boxes[1].find("Can't access memory.\nChip select registers suspected.\nRestore chip selects and RETRY?"),
            std::string::npos);
  EXPECT_EQ(boxes[2], "[Done] 16 bytes saved between\naddress 1000 and 100F.");
  EXPECT_EQ(ReadAll(path), loaders::FormatS2Record(0x1000, board->ram.data() + 0x1000, 16) + loaders::FormatS8Record(0x1000));
}

using SaveAbortTest = LongOperationTest;

TEST_F(SaveAbortTest, CancelEndsTheDataAtTheNextPollAndKeepsTheEndRecord) {
  for (int i = 0; i < 0x1000; ++i) board->ram[0x4000 + i] = static_cast<uint8_t>(i * 5);
  const std::string path = dir + "/abort.s19";
  {
    AbortUser user("Addr 4800");
    EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x4000, 0x4FFF), 2048);
    EXPECT_EQ(AbortUser::Seen(), (std::vector<std::string>{"Addr 4000", "Addr 4800"}));
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Aborted by user] 2048 bytes saved between\naddress 4000 and 47FF."});
  const std::vector<std::string> lines = Lines(ReadAll(path));
  ASSERT_EQ(lines.size(), 129u);
  EXPECT_EQ(lines[127].substr(0, 10), "S2140047F0");
  EXPECT_EQ(lines[128], "S804004000BB");
  EXPECT_EQ(shell::AbortBox().box, 0u);
  // The next save, too short for a box, is not taken for aborted.
  EXPECT_EQ(loaders::WriteSRecordFile(0, path.c_str(), 0x4000, 0x400F), 16);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[Done] 16 bytes saved between\naddress 4000 and 400F."});
}

using LoadDirectoryTest = LongOperationTest;

TEST_F(LoadDirectoryTest, ADirectoryIsAFileThatCannotBeOpened) {
  const std::string sub = dir + "/somedir";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  EXPECT_EQ(loaders::LoadCommand(0, 1, 0, 0, sub.c_str()), 0);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "[Error] Can't open file " + sub);
  EXPECT_FALSE(loaders::Loaders().busy);
  EXPECT_TRUE(loaders::Loaders().recentPath.empty());
}

}  // namespace
}  // namespace loadertest
