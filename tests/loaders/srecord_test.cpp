// The S-record reader and the load writer: result codes, where a bad record stops the
// load, the odd-address read-modify-write, statistics, and the writer's space choice.
#include <cstdio>
#include <string>
#include <vector>

#include "loaders/load_writer.h"
#include "loader_fixture.h"
#include "tests/support/srecord_writer.h"

namespace loadertest {
namespace {

using testsupport::SRecord;

// Closes the file but leaves RAM, statistics and message boxes as the reader left them, for the
// caller to look at.
int Read(const std::string& content) {
  std::FILE* f = LoaderTest::Memory(content);
  const int r = loaders::ReadSRecords(f, 1);
  std::fclose(f);
  return r;
}

using SRecordTest = LoaderTest;

// The arguments of SRecord are the record type, the number of address bytes, the address and the
// data.
TEST_F(SRecordTest, ResultCodes) {
  const std::string s1 = SRecord('1', 2, 0x1000, {1, 2});
  std::string badSum = s1;
  badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
  // The last length case is 254 F digits: the first two announce 255 bytes, but the other 252
  // digits make only 126. S7, S8 and S9 all count as an end record; a file without one gives
  // kSrecEndOfFile.
  const struct {
    std::string text;
    int result;
  } cases[] = {
      {s1 + SRecord('9', 2, 0, {}), loaders::kSrecEnd},
      {SRecord('0', 2, 0, {'h', 'd', 'r'}) + s1 + SRecord('8', 3, 0, {}), loaders::kSrecEnd},
      {s1 + SRecord('7', 4, 0, {}), loaders::kSrecEnd},
      {s1, loaders::kSrecEndOfFile},
      {"", loaders::kSrecEndOfFile},
      {"X1130000\n", loaders::kSrecBadLine},
      {SRecord('5', 2, 1, {}), loaders::kSrecEndOfFile},  // a count record; the reading goes on
      {SRecord('4', 2, 1, {}), loaders::kSrecBadLine},
      {"S1\n", loaders::kSrecBadLength},
      {"S1011E\n", loaders::kSrecBadLength},          // fewer than 3 bytes
      {"S106100000E9\n", loaders::kSrecBadLength},    // count 6 for 5 bytes
      {"S1" + std::string(254, 'F') + "\n", loaders::kSrecBadLength},
      {badSum, loaders::kSrecBadChecksum},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.text), c.result) << c.text;
  }
  // The first cases set this flag, and the later reads that met no end record have not cleared it.
  EXPECT_TRUE(loaders::Loaders().stats.endRecord);
}

// S1, S2 and S3 carry two, three and four address bytes. The last two addresses lie above 0xFFFF,
// so one cut to 16 bits would put the data in the wrong place.
TEST_F(SRecordTest, AddressWidthsAndDataCounts) {
  ASSERT_EQ(Read(SRecord('1', 2, 0x1000, {0xA1, 0xA2}) + SRecord('2', 3, 0x12000, {0xB1, 0xB2}) +
                 SRecord('3', 4, 0x13000, {0xC1, 0xC2, 0xC3, 0xC4}) + SRecord('9', 2, 0, {})),
            loaders::kSrecEnd);
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0xA1, 0xA2}));
  EXPECT_EQ(Ram(0x12000, 2), (std::vector<uint8_t>{0xB1, 0xB2}));
  EXPECT_EQ(Ram(0x13000, 4), (std::vector<uint8_t>{0xC1, 0xC2, 0xC3, 0xC4}));
  const loaders::LoadStatistics& s = loaders::Loaders().stats;
  EXPECT_EQ(s.bytes, 8u);
  EXPECT_EQ(s.lowest, 0x1000u);
  // The highest address is inclusive: four bytes from 0x13000 end at 0x13003.
  EXPECT_EQ(s.highest, 0x13003u);
}

TEST_F(SRecordTest, BadChecksumStopsAtThatLine) {
  std::string bad = SRecord('1', 2, 0x1010, {0x22});
  // Flips the lowest bit of the last checksum digit. The bytes 04 10 10 22 add up to 0x46, so the
  // checksum B9 becomes B8, still a valid number but the wrong one.
  bad[bad.size() - 2] ^= 1;
  EXPECT_EQ(Read(SRecord('1', 2, 0x1000, {0x11}) + bad + SRecord('1', 2, 0x1020, {0x33}) + SRecord('9', 2, 0, {})),
            loaders::kSrecBadChecksum);
  // Records take effect as they are read: the one before the bad line stays in memory, while the
  // bad one and those after it are not written.
  EXPECT_EQ(board->ram[0x1000], 0x11);
  EXPECT_EQ(board->ram[0x1010], 0x00);
  EXPECT_EQ(board->ram[0x1020], 0x00);
  EXPECT_FALSE(loaders::Loaders().stats.endRecord);
}

// S5 and S6 count the data records: a count that matches the records before it, or the
// whole file's (written before the data), is silent; any other is a warning, and the data
// after a count record are loaded all the same.
TEST_F(SRecordTest, CountRecordsAreCheckedAndTheReadingGoesOn) {
  const std::string a = SRecord('1', 2, 0x1000, {0x11});
  const std::string b = SRecord('2', 3, 0x1020, {0x33});
  const std::string end = SRecord('9', 2, 0, {});
  // In the fourth case the count 7 stands after one record, yet the warning says two were read:
  // the comparison has to wait for the end of the file, since a count may also be the whole
  // file's. S6 has a three-byte count, so it can hold 0x10000, which is 65536.
  const struct {
    std::string text;
    const char* warning;  // nullptr: no box
  } cases[] = {
      {a + b + SRecord('5', 2, 2, {}) + end, nullptr},
      {SRecord('0', 2, 0, {'h'}) + SRecord('5', 2, 2, {}) + a + b + end, nullptr},  // before the data
      {a + b + SRecord('6', 3, 2, {}) + end, nullptr},
      {a + SRecord('5', 2, 7, {}) + b + end, "[Warning] S-record line 2 counts 7 data records; 2 were read."},
      {a + b + SRecord('6', 3, 0x10000, {}) + end, "[Warning] S-record line 3 counts 65536 data records; 2 were read."},
      {a + "S50200FD\n" + b + end, nullptr},  // too short to hold a count
  };
  for (const auto& c : cases) {
    // Both bytes are cleared, and the log emptied below, so that each case must load its own data
    // and answers only for its own boxes.
    board->ram[0x1000] = board->ram[0x1020] = 0;
    Boxes();
    const int result = Read(c.text);
    loaders::ReportSRecordResult(result);
    EXPECT_EQ(result, loaders::kSrecEnd) << c.text;
    EXPECT_EQ(board->ram[0x1000], 0x11) << c.text;
    EXPECT_EQ(board->ram[0x1020], 0x33) << c.text;
    const std::vector<std::string> boxes = Boxes();
    if (c.warning) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.warning}) << c.text;
    } else {
      // The text after << is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(boxes.empty()) << c.text << boxes.front();
    }
  }
}

// A record that ends the reading early is reported with its line, the reason and the bytes
// that were written before it: what is in memory is only part of the file.
TEST_F(SRecordTest, ABadRecordIsReportedWithItsLine) {
  const std::string good = SRecord('1', 2, 0x1000, {0x11, 0x22, 0x33});
  std::string badSum = SRecord('1', 2, 0x1010, {0x44});
  badSum[badSum.size() - 2] ^= 1;
  std::string cut = SRecord('1', 2, 0x1010, {0x44, 0x55});
  // Takes off the line end, the two checksum digits and the last data byte, leaving S105101044:
  // the count announces five bytes and three are there.
  cut.resize(cut.size() - 5);
  cut += "\n";
  const struct {
    std::string text;
    const char* box;
  } cases[] = {
      {good + badSum, "[Load error] S-record line 2: wrong checksum.\n3 bytes were loaded before it."},
      {good + good + cut, "[Load error] S-record line 3: wrong byte count (a bad length or a cut-off line).\n"
                          "6 bytes were loaded before it."},
      {good + "\n" + good, "[Load error] S-record line 2: not an S-record, or a record type that is not read.\n"
                           "3 bytes were loaded before it."},
      {SRecord('4', 2, 0, {}), "[Load error] S-record line 1: not an S-record, or a record type that is not read.\n"
                           "0 bytes were loaded before it."},
  };
  for (const auto& c : cases) {
    // The reports name the bytes loaded so far, so the count must start at zero for each case. It
    // counts bytes written, not distinct addresses: loading the same three-byte record twice gives
    // 6.
    loaders::ResetStatistics();
    Boxes();
    loaders::ReportSRecordResult(Read(c.text));
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.text;
  }
  // With this fault the write itself fails, which gives two boxes in a fixed order: the writer
  // names the address, then the report names the line.
  board->faults.shifterStuck = true;
  loaders::ResetStatistics();
  loaders::ReportSRecordResult(Read(good));
  board->faults.shifterStuck = false;
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "[Error] Memory write error at 1000");
  EXPECT_EQ(boxes[1], "[Load error] S-record line 1: its data could not be written, so loading stopped.\n"
                      "0 bytes were loaded before it.");
}

// Five bytes from 0x2001 are written as one byte merged into the word at 0x2000, then words at
// 0x2002 and 0x2004. The 0xEE on either side must survive.
TEST_F(SRecordTest, OddStartWritesOneMergedWordThenWords) {
  for (uint32_t a = 0x2000; a < 0x2008; ++a) board->ram[a] = 0xEE;
  const uint8_t five[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(loaders::WriteLoadData(0x2001, 5, five), 0);
  EXPECT_EQ(Ram(0x2000, 8), (std::vector<uint8_t>{0xEE, 1, 2, 3, 4, 5, 0xEE, 0xEE}));
  const uint8_t four[] = {9, 8, 7, 6};
  ASSERT_EQ(loaders::WriteLoadData(0x2010, 4, four), 0);
  EXPECT_EQ(Ram(0x2010, 5), (std::vector<uint8_t>{9, 8, 7, 6, 0}));
  const uint8_t three[] = {0xA, 0xB, 0xC};
  ASSERT_EQ(loaders::WriteLoadData(0x2020, 3, three), 0);  // two bytes as a word, one byte
  EXPECT_EQ(Ram(0x2020, 4), (std::vector<uint8_t>{0xA, 0xB, 0xC, 0}));
  const loaders::LoadStatistics& s = loaders::Loaders().stats;
  // Only the caller's bytes are counted, 5 + 4 + 3 = 12. The neighbour rewritten at 0x2000 is left
  // out, so the lowest address is 0x2001.
  EXPECT_EQ(s.bytes, 12u);
  EXPECT_EQ(s.lowest, 0x2001u);
  EXPECT_EQ(s.highest, 0x2022u);
  // A length of zero succeeds without needing a data pointer and leaves the statistics alone. The
  // reference s shows their current state.
  EXPECT_EQ(loaders::WriteLoadData(0x3000, 0, nullptr), 0);
  EXPECT_EQ(s.bytes, 12u);
}

// A failed write returns 1 from the writer, and the reader turns that into kSrecWriteError. The
// box gives the address in hexadecimal, and the failed bytes are not counted.
TEST_F(SRecordTest, WriteErrorNamesTheAddressAndStopsTheReading) {
  Boxes();
  board->faults.shifterStuck = true;
  const uint8_t data[] = {1, 2};
  EXPECT_EQ(loaders::WriteLoadData(0x1234, 2, data), 1);
  EXPECT_EQ(Read(SRecord('1', 2, 0x1000, {0x11, 0x22}) + SRecord('9', 2, 0, {})), loaders::kSrecWriteError);
  board->faults.shifterStuck = false;
  std::vector<std::string> boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "[Error] Memory write error at 1234");
  EXPECT_EQ(boxes[1], "[Error] Memory write error at 1000");
  EXPECT_EQ(loaders::Loaders().stats.bytes, 0u);
}

// 0x1000 is the first address inside the limits and 0x4000 lies outside them. Both writes are
// looked up in the same board RAM, whichever space carried them.
TEST_F(SRecordTest, CodeLimitsSendOtherAddressesToData) {
  run::AllocBreakpoints();
  run::SetCodeLimits(1, 0x1000, 0x1FFF);
  const uint8_t data[] = {0x12, 0x34};
  EXPECT_EQ(loaders::WriteLoadData(0x4000, 2, data), 0);
  EXPECT_EQ(loaders::WriteLoadData(0x1000, 2, data), 0);
  EXPECT_EQ(Ram(0x4000, 2), (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_EQ(Ram(0x1000, 2), (std::vector<uint8_t>{0x12, 0x34}));
}

TEST_F(SRecordTest, RecordFormatting) {
  const uint8_t d[] = {0x01, 0x02, 0x03, 0x04};
  // The bytes 08 00 10 00 01 02 03 04 add up to 0x22, whose complement is DD.
  EXPECT_EQ(loaders::FormatS2Record(0x1000, d, 4), "S20800100001020304DD\n");
  EXPECT_EQ(loaders::FormatS8Record(0x1000), "S804001000EB\n");
  // What the writer formats, the reader takes back.
  EXPECT_EQ(Read(loaders::FormatS2Record(0x1000, d, 4) + loaders::FormatS8Record(0x1000)), loaders::kSrecEnd);
  EXPECT_EQ(Ram(0x1000, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace loadertest
