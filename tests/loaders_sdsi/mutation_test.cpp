// Damaged SDSI files: a fixed sequence of byte mutations of a complete program (data
// records, modules, functions with argument lists, blocks, location lists, every type
// description); each load must end without a crash or a hang, and then every deferred type
// is completed from the damaged file, which must end cleanly too.
#include "loaders/load_state.h"
#include "loaders/sdsi.h"
#include "symbols/lookup.h"
#include "symbols/symbols.h"
#include "symbols/types.h"
#include "tests/loaders/loader_fixture.h"
#include "tests/support/sdsi_writer.h"

namespace {

using namespace sdsiwriter;

std::string Fixture(uint16_t order, bool swapped) {
  Sdsi s(order, swapped);
  s.sections = {0x1000, 0x2000};
  s.data = {{0, std::vector<uint8_t>(40, 1)}, {1, std::vector<uint8_t>(8, 2)}, {0, std::vector<uint8_t>(8, 3)}};
  const uint32_t node = s.Add({'t', 0, 0, 0, 6, "node"});
  s.Add({'b', 0, 0, kShort, 0, "v"});
  s.Add({'b', node, 0, static_cast<uint16_t>(kStructType | First(kPointerTo)), 2, "next"});
  s.Add({'v', 0, 0, 0, 2, "inner"});
  s.Add({'b', 0, 0, kChar, 0, "c"});
  s.Add({'w', 0, 0, 0, 0, "", false});
  s.Add({'u', 0, 0, 0, 0, "", false});
  const uint32_t e = s.Add({'x', 0, 0, 0, 2, "e"});
  s.Add({0, 0, 0, 0, 1, "one"});
  s.Add({'y', 0, 0, 0, 0, "", false});
  s.Add({'c', 0, 0, static_cast<uint16_t>(kLong | First(kArrayOf)), 0, "longs", true, {4}});
  s.Add({'p', 0, 0, 0, 0, "m.c"});
  s.Add({2, node, 1, kStructType, 0x2000, "_n"});
  s.Add({8, e, 2, kEnumType, 0x2010, "en"});
  s.Add({16, 0, 3, static_cast<uint16_t>(kInt | First(kPointerTo) | Second(kArrayOf)), 0x1000, "f", true, {3}});
  const uint32_t pointer = s.Add({0, 0, 0, 0, 0, "", false});
  s.Add({18, 0, 4, 0, 0x1004, "", false});
  s.Add({0x60, node, 0, static_cast<uint16_t>(kStructType | First(kArrayOf)), 4, "arr", true, {2}});
  s.Add({'a', 0, 0, kBitFieldType, 1, "bits", true, {3, 2, 2}});
  s.Add({19, 0, 0, 0, 0x1008, "", false});
  s.Add({'f', 0, 0, kShort, 1, "moving"});
  s.Add({0, 0x1000, 0, 0, 2, "", false, {2u << 28}});
  s.Add({17, 0, 0, 0, 0x1010, "", false});
  s.Add({'q', 0, 0, 0, 0, "", false});
  const uint32_t arguments = s.Add({'r', 0, 0, 0, 0, "", false});
  s.Add({0x60, 0, 0, kInt, 4, "argc"});
  s.Add({'s', 0, 0, 0, 0, "", false});
  s.SetB(pointer, arguments - s.SymbolBase());
  s.Add({'q', 0, 0, 0, 0, "", false});
  s.Add({8, 0, 0, kLong, 0x2020, "gl"});
  return s.Build();
}

int Complete(symbols::ElementHandle type, void*) {
  symbols::CompleteType(type);
  return 1;
}

using SdsiMutationTest = loadertest::LoaderTest;

TEST_F(SdsiMutationTest, MutatedFilesEndCleanly) {
  const std::string goods[] = {Fixture(0x0100, false), Fixture(0x0200, true), Fixture(0x0300, false)};
  uint32_t seed = 31337;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int run = 0; run < 3000; ++run) {
    std::string file = goods[run % 3];
    for (int e = 0, edits = 1 + static_cast<int>(next() % 4); e < edits; ++e) {
      // The magic and byte-order word stay most of the time, so the damage reaches the tables.
      const size_t at = 4 + next() % (file.size() - 4);
      switch (next() % 4) {
        case 0: file[at] = static_cast<char>(next()); break;
        case 1: file[at] = static_cast<char>(next() % 20); break;
        case 2: file[at] = static_cast<char>(0xFF); break;
        default: file.erase(at, 1 + next() % 8); break;
      }
      if (file.size() < 8) file = goods[0];
    }
    LoadFrom(file, true, [run](std::FILE* f) { return loaders::loadSdsi(f, static_cast<int>(run % 3)); });
    symbols::WalkTypes(Complete, nullptr);
    loaders::ResetLoaders();  // closes the file
    symbols::ResetSymbolDatabase();
    Boxes();
  }
}

}  // namespace
