// Memory access by space on the simulated board: byte order, block splitting, short
// counts, the shadow space and the space list.
#include "tests/target_model/fixture.h"

#include <cstring>

namespace target_model_test {
namespace {

using namespace target;

TEST_F(TargetModelTest, OddFiveByteBlockReadsByteThenTwoWords) {
  PutRam(0x1001, {0x11, 0x22, 0x33, 0x44, 0x55});
  board->frameLog.clear();
  uint8_t buffer[5] = {};
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0x1001, buffer, 5), 5);
  const uint8_t expected[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(std::memcmp(buffer, expected, 5), 0);
  auto reads = Commands(kBdmReadData);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0][1], 0x0000u);  // byte
  EXPECT_EQ(reads[0][2], 0x1001u);
  EXPECT_EQ(reads[1][1], 0x4000u);  // word
  EXPECT_EQ(reads[1][2], 0x1002u);
  EXPECT_EQ(reads[2][1], 0x4000u);
  EXPECT_EQ(reads[2][2], 0x1004u);
}

TEST_F(TargetModelTest, EmptyAndSingleByteBlockReads) {
  uint8_t buffer[2] = {0xEE, 0xEE};
  board->frameLog.clear();
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0x1000, buffer, 0), 0);
  EXPECT_TRUE(board->frameLog.empty());
  PutRam(0x1000, {0x5A});
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0x1000, buffer, 1), 1);
  EXPECT_EQ(buffer[0], 0x5A);
  auto reads = Commands(kBdmReadData);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0][1], 0x0000u);
}

TEST_F(TargetModelTest, FailingWordStopsBlockReadWithShortCount) {
  // 0xFF000-0xFF6FF holds no module on the 68HC16Z1: nothing answers there.
  uint8_t buffer[8] = {};
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0xFEFFC, buffer, 8), 4);
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0xFEFFB, buffer, 8), 5);
  // The last single byte failing loses only that byte.
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0xFEFFC, buffer, 5), 4);
  // An odd first byte that fails gives nothing.
  EXPECT_EQ(ReadTargetBlock(kSpaceData, 0xFF001, buffer, 4), 0);
  // A block write into the hole stops at the first word that fails.
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(WriteTargetBlock(kSpaceData, 0xFEFFC, data, 6), 4);
  EXPECT_EQ(board->ram[0xFEFFC], 1);
  EXPECT_EQ(board->ram[0xFEFFF], 4);
}

TEST_F(TargetModelTest, BigEndianItemsInDataSpace) {
  ASSERT_EQ(WriteTargetLong(kSpaceData, 0x2000, 0x12345678), 1);
  EXPECT_EQ(board->ram[0x2000], 0x12);
  EXPECT_EQ(board->ram[0x2003], 0x78);
  uint16_t word = 0;
  ASSERT_EQ(ReadTargetWord(kSpaceData, 0x2002, &word), 1);
  EXPECT_EQ(word, 0x5678);
  uint8_t byte = 0;
  ASSERT_EQ(ReadTargetByte(kSpaceData, 0x2001, &byte), 1);
  EXPECT_EQ(byte, 0x34);
  // Unknown space codes behave as data space.
  ASSERT_EQ(WriteTargetWord(9, 0x2004, 0xBEEF), 1);
  EXPECT_EQ(board->ram[0x2004], 0xBE);
}

TEST_F(TargetModelTest, ProgramSpaceLongsAndBytes) {
  ASSERT_EQ(WriteTargetLong(kSpaceProgram, 0x3000, 0xCAFEF00D), 1);
  EXPECT_EQ(board->ram[0x3000], 0xCA);
  EXPECT_EQ(board->ram[0x3001], 0xFE);
  EXPECT_EQ(board->ram[0x3002], 0xF0);
  EXPECT_EQ(board->ram[0x3003], 0x0D);
  uint32_t value = 0;
  ASSERT_EQ(ReadTargetLong(kSpaceProgram, 0x3000, &value), 1);
  EXPECT_EQ(value, 0xCAFEF00Du);
  EXPECT_EQ(Commands(kBdmWriteProgram).size(), 2u);
  // A program byte replaces the high byte of the word at the address.
  ASSERT_EQ(WriteTargetByte(kSpaceProgram, 0x3000, 0x77), 1);
  EXPECT_EQ(board->ram[0x3000], 0x77);
  EXPECT_EQ(board->ram[0x3001], 0xFE);
  // Program-space block writes use the program command, the odd tail a data byte write.
  const uint8_t data[3] = {0xA1, 0xA2, 0xA3};
  board->frameLog.clear();
  EXPECT_EQ(WriteTargetBlock(kSpaceProgram, 0x3010, data, 3), 3);
  EXPECT_EQ(Commands(kBdmWriteProgram).size(), 1u);
  EXPECT_EQ(Commands(kBdmWriteData).size(), 1u);
  EXPECT_EQ(board->ram[0x3012], 0xA3);
}

TEST_F(TargetModelTest, ShadowSpaceWhileTargetRuns) {
  PutRam(0x4000, {0xDE, 0xAD, 0xBE, 0xEF});
  ASSERT_EQ(ResetTarget(1, 0), 0);  // let it run; result is TargetInBdm
  ASSERT_FALSE(TargetInBdm());
  uint8_t buffer[4] = {};
  EXPECT_EQ(ReadTargetBlock(kSpaceShadow, 0x4000, buffer, 4), 4);
  EXPECT_EQ(buffer[0], 0xDE);
  EXPECT_EQ(buffer[3], 0xEF);
  uint32_t value = 0;
  EXPECT_EQ(ReadTargetLong(kSpaceShadow, 0x4000, &value), 1);
  EXPECT_EQ(value, 0xDEADBEEFu);

  EXPECT_EQ(WriteTargetByte(kSpaceShadow, 0x4000, 1), 0);
  EXPECT_EQ(WriteTargetWord(kSpaceShadow, 0x4000, 1), 0);
  EXPECT_EQ(WriteTargetLong(kSpaceShadow, 0x4000, 1), 0);
  // The single items never reached the link; the block write is attempted anyway and the
  // command layer refuses it, since a running target does not take BDM commands.
  EXPECT_TRUE(Commands(kBdmWriteData).empty());
  const uint8_t data[2] = {1, 2};
  EXPECT_EQ(WriteTargetBlock(kSpaceShadow, 0x4000, data, 2), 0);
  EXPECT_EQ(Commands(kBdmWriteData).size(), 1u);
  EXPECT_EQ(board->ram[0x4000], 0xDE);
}

TEST_F(TargetModelTest, ShadowSpaceWritesWhenHalted) {
  ASSERT_TRUE(TargetInBdm());
  EXPECT_EQ(WriteTargetWord(kSpaceShadow, 0x4000, 0x1234), 1);
  uint16_t word = 0;
  EXPECT_EQ(ReadTargetWord(kSpaceShadow, 0x4000, &word), 1);
  EXPECT_EQ(word, 0x1234);
}

TEST(TargetSpaces, SpaceList) {
  uint8_t code = 0xFF;
  const char* name = nullptr;
  ASSERT_EQ(GetDefaultSpace(&code, &name), 1);
  EXPECT_EQ(code, 1);
  EXPECT_STREQ(name, "Data memory");
  ASSERT_EQ(NextSpace(&code, &name), 1);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(name, "Program memory");
  EXPECT_EQ(NextSpace(&code, &name), 0);
  uint8_t unknown = 6;
  EXPECT_EQ(NextSpace(&unknown, &name), 0);
  ASSERT_EQ(GetSpaceName(0, &name), 1);
  EXPECT_STREQ(name, "Program memory");
  EXPECT_EQ(GetSpaceName(6, &name), 0);
  EXPECT_EQ(IsValidSpace(0), 1);
  EXPECT_EQ(IsValidSpace(1), 1);
  EXPECT_EQ(IsValidSpace(6), 0);
  EXPECT_EQ(FindSpaceByName("program MEMORY", &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FindSpaceByName("Program", &code), 0);
}

}  // namespace
}  // namespace target_model_test
