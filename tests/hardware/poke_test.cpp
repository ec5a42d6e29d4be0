// The poke queue: a write queued while the target runs waits for the target program's ready
// value in the flag word, is then written with the target stopped for the moment, the flag
// cleared and the target resumed; a halted target is written at once; disabled pokes are
// refused and dropped.
#include "cpu16/asm.h"
#include "tests/hardware/hardware_fixture.h"

namespace hwtest {
namespace {

class PokeTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    Settings({{"System/DDE poke enabled", "Yes"}, {"System/DDE poke flag at", "2000"}});
    Start();
    std::string hex;
    ASSERT_TRUE(cpu16::Assemble(0x400, "BRA 400", hex));
    const std::vector<uint8_t> loop = cpu16::AsmHexToBytes(hex);
    for (size_t i = 0; i < loop.size(); ++i) board->ram[0x400 + i] = loop[i];
    ASSERT_EQ(target::ResetTarget(0, 0), 1);
  }
  uint16_t Word(uint32_t a) const { return static_cast<uint16_t>(board->ram[a] << 8 | board->ram[a + 1]); }
};

TEST_F(PokeTest, ARunningTargetIsWrittenOnlyWhenTheFlagIsReady) {
  ASSERT_EQ(target::ResumeTarget(0), 1);
  ASSERT_FALSE(target::TargetInBdm());
  ASSERT_EQ(target::queuePoke(0x3000, 0x1234, 1), 1);
  ASSERT_EQ(target::queuePoke(0x3004, 0xCAFEF00D, 2), 1);
  target::servicePokeQueue();
  target::servicePokeQueue();
  EXPECT_EQ(Word(0x3000), 0);  // the flag is not ready: waiting
  EXPECT_EQ(target::MiscSetup().pokes.size(), 2u);
  board->ram[0x2000] = 0xA5;
  board->ram[0x2001] = 0xA5;
  target::servicePokeQueue();  // one request per tick
  EXPECT_EQ(Word(0x3000), 0x1234);
  EXPECT_EQ(Word(0x2000), 0);
  EXPECT_EQ(target::MiscSetup().pokes.size(), 1u);
  EXPECT_FALSE(target::TargetInBdm());  // running on
  target::servicePokeQueue();  // the flag is 0 again: the second waits for the program
  EXPECT_EQ(target::MiscSetup().pokes.size(), 1u);
  board->ram[0x2000] = 0xA5;
  board->ram[0x2001] = 0xA5;
  target::servicePokeQueue();
  EXPECT_EQ(Word(0x3004), 0xCAFE);
  EXPECT_EQ(Word(0x3006), 0xF00D);
  EXPECT_TRUE(target::MiscSetup().pokes.empty());
}

TEST_F(PokeTest, AHaltedTargetIsWrittenAtOnce) {
  ASSERT_TRUE(target::TargetInBdm());
  ASSERT_EQ(target::queuePoke(0x3001, 0x77, 0), 1);
  target::servicePokeQueue();
  EXPECT_EQ(board->ram[0x3001], 0x77);
  EXPECT_TRUE(target::MiscSetup().pokes.empty());
}

TEST_F(PokeTest, DisabledPokesAreRefusedAndQueuedOnesDropped) {
  ASSERT_EQ(target::queuePoke(0x3000, 1, 0), 1);
  target::MiscSetup().pokeEnabled = false;
  EXPECT_EQ(target::queuePoke(0x3000, 1, 0), 0);
  target::servicePokeQueue();
  EXPECT_TRUE(target::MiscSetup().pokes.empty());
  EXPECT_EQ(board->ram[0x3000], 0);
}

}  // namespace
}  // namespace hwtest
