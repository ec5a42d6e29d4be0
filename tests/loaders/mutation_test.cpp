// Every reader over a few thousand mutated copies of small valid fixtures (bytes flipped,
// inserted, deleted, runs duplicated, the file cut short): each must end cleanly. Under
// the sanitizers this catches reads and writes outside the readers' buffers. The
// mutations come from a fixed seed, so a failure repeats.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/reader_harness.h"
#include <gtest/gtest.h>

namespace {

using readerharness::Reader;

// The whole generator is this one 64-bit state, so two instances started from the same value yield
// the same sequence.
struct Rng {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator that wraps at 2^64 repeat after short periods (bit 0 just
    // alternates), so only the top 31 bits are handed out.
    return static_cast<uint32_t>(state >> 33);
  }
  // A bound of 0 gives 0 without dividing and without advancing the state.
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

// Applies one to six random edits to a copy of seed. The position is drawn anew for each edit
// because the one before may have changed the length or emptied the string.
std::string Mutate(const std::string& seed, Rng& rng) {
  std::string s = seed;
  const int steps = 1 + static_cast<int>(rng.Below(6));
  static const char kInteresting[] = {'\0', '\n', '\r', ' ', 'S', '0', '9', 'F', '#', '%', '\x7F', '\xFF', '\x80'};
  for (int i = 0; i < steps; ++i) {
    const size_t at = s.empty() ? 0 : rng.Below(static_cast<uint32_t>(s.size()));
    switch (rng.Below(6)) {
      case 0: if (!s.empty()) s[at] = static_cast<char>(rng.Next()); break;
      case 1: s.insert(at, 1, kInteresting[rng.Below(sizeof kInteresting)]); break;
      case 2: if (!s.empty()) s.erase(at, 1 + rng.Below(4)); break;
      // substr returns a separate copy, clamped at the end of the string, so a run of up to 40
      // bytes is doubled in place.
      case 3: if (!s.empty()) s.insert(at, s.substr(at, 1 + rng.Below(40))); break;
      // The bound is size + 1, so the result ranges from empty to uncut.
      case 4: s.resize(rng.Below(static_cast<uint32_t>(s.size() + 1))); break;
      case 5: if (!s.empty()) s[at] = kInteresting[rng.Below(sizeof kInteresting)]; break;
    }
  }
  return s;
}

std::string PeMapSeed() {
  std::string h = "P&E ";
  h += std::string(23, '\0');
  h += std::string("\x00\x03\x02", 3);
  h += "main.c io.asm\n";
  h += std::string("\x00\x10\x00\x00\x01\x00\x05", 7) + "main" + std::string(1, '\0');
  h += std::string("\x10\x10\x00\x00\x02\x00\x00", 7) + std::string(1, '\0');
  h += std::string("\x20\x10\x00\x00\x00\x00\x09", 7) + "x" + std::string(1, '\0');
  return h;
}

// The seeds run unchanged first. Each round then mutates an original seed, not the previous
// result, so damage does not pile up. seeds must not be empty, since one is picked by index.
void RunMutations(Reader reader, const std::vector<std::string>& seeds, int rounds) {
  Rng rng{0x1234567u + static_cast<uint64_t>(reader)};
  for (const std::string& seed : seeds) {
    readerharness::RunReader(reader, reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
  }
  for (int i = 0; i < rounds; ++i) {
    const std::string input = Mutate(seeds[rng.Below(static_cast<uint32_t>(seeds.size()))], rng);
    readerharness::RunReader(reader, reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

class MutationTest : public ::testing::Test {
 protected:
  void SetUp() override { readerharness::StartBoard(); }
  void TearDown() override {
    loaders::ResetLoaders();
    platform::ResetWindowLayer();
    sim::ResetSimulatedBoard();
  }
};

TEST_F(MutationTest, SRecords) {
  RunMutations(Reader::SRecords, {"S00600004844521B\nS1051000ABCD72\nS2060120001234A2\nS9030000FC\n", "S1051001ABCD71\nS5030001FB\n"},
      3000);
}

TEST_F(MutationTest, PeMap) { RunMutations(Reader::PeMap, {PeMapSeed()}, 3000); }

TEST_F(MutationTest, Avocet) {
  RunMutations(Reader::Avocet, {"SG seg 0x0\nSY alpha 0x1234\nAS beta 0xFF00\nSY gamma 0x10\n"}, 3000);
}

TEST_F(MutationTest, HexRecords) {
  RunMutations(Reader::HexRecords, {"#004main5C\n#10100002ABCDB1\n#30101005entryDF\n#95C\n"}, 3000);
}

TEST_F(MutationTest, Dispatch) {
  RunMutations(Reader::Dispatch,
      {"  S1051000ABCD72\nS9030000FC\n", "SY a 0x1\n", "#95C\n", ":00000001FF\n", std::string("\xE0\x01", 2),
       std::string("\xAB\xCD", 2), "M", "$", std::string("\x01\x81", 2)},
      3000);
}

}  // namespace
